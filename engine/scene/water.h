/*
 * Declares the water entity interface and its implementation, which keeps colour, density, speed
 * and level as plain values that the setters store unchecked and the getters return, plus a world
 * matrix starting as identity.
 */
#pragma once

#include "core/color.h"
#include "scene/entity.h"

namespace quorbel::scene {

class IResourceManager;

// The water plane; its level is the plane's height.
class IWater : public IEntity
{
public:
    virtual void SetColor(const sColor& color) = 0;
    virtual void SetDensity(f32 density) = 0;
    virtual void SetSpeed(f32 speed) = 0;
    virtual void SetLevel(f32 level) = 0;
    virtual sColor GetColor() const = 0;
    virtual f32 GetDensity() const = 0;
    virtual f32 GetSpeed() const = 0;
    virtual f32 GetLevel() const = 0;
};

class cWater : public IWater
{
public:
    cWater(IResourceManager* owner, const sColor& color, f32 density, f32 speed, f32 level);

    // Deletes the object itself, so it must have been created with new and must not be used
    // afterwards.
    void Release() override;
    u32 GetType() const override { return ENTITY_WATER; }
    sMatrix4* GetTransform() override { return &m_world; }
    void SetTransform(const f32* matrix) override;

    void SetColor(const sColor& color) override { m_color = color; }
    void SetDensity(f32 density) override { m_density = density; }
    void SetSpeed(f32 speed) override { m_speed = speed; }
    void SetLevel(f32 level) override { m_level = level; }
    sColor GetColor() const override { return m_color; }
    f32 GetDensity() const override { return m_density; }
    f32 GetSpeed() const override { return m_speed; }
    f32 GetLevel() const override { return m_level; }

private:
    IResourceManager* m_owner;
    sColor m_color;
    f32 m_density;
    f32 m_speed;
    f32 m_level;
    // Copied whole by SetTransform and returned by pointer from GetTransform, so callers can
    // change it in place.
    sMatrix4 m_world = sMatrix4::Identity();
};

} // namespace quorbel::scene
