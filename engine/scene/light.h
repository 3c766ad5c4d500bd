#pragma once

#include "scene/entity.h"

namespace quorbel::scene {

// A light source. Only the diffuse vector is stored by the directional light.
class ILight : public IEntity
{
public:
    virtual sVector3 GetAmbient() const = 0;
    virtual sVector3 GetSpecular() const = 0;
    virtual sVector3 GetDiffuse() const = 0;
    virtual void SetAmbient(const sVector3& value) = 0;
    virtual void SetSpecular(const sVector3& value) = 0;
    virtual void SetDiffuse(const sVector3& value) = 0;
};

// The pipelines light the scene along its direction.
class IDirectionalLight : public ILight
{
public:
    virtual const sVector3& GetDirection() const = 0;
    virtual void SetDirection(const sVector3& direction) = 0;
};

class cDirectionalLight : public IDirectionalLight
{
public:
    void Release() override;
    u32 GetType() const override { return ENTITY_DIRECTIONAL_LIGHT; }
    sMatrix4* GetTransform() override { return &m_world; }
    void SetTransform(const f32* matrix) override;

    // Nothing is stored behind these two: they report a zero vector.
    sVector3 GetAmbient() const override { return {}; }
    sVector3 GetSpecular() const override { return {}; }
    sVector3 GetDiffuse() const override { return m_diffuse; }
    void SetAmbient(const sVector3&) override {}
    void SetSpecular(const sVector3&) override {}
    void SetDiffuse(const sVector3& value) override { m_diffuse = value; }

    const sVector3& GetDirection() const override { return m_direction; }
    void SetDirection(const sVector3& direction) override { m_direction = direction; }

private:
    sMatrix4 m_world = sMatrix4::Identity();
    sVector3 m_direction;
    sVector3 m_diffuse;
};

} // namespace quorbel::scene
