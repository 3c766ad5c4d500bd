#pragma once

#include "core/math.h"
#include "scene/rain.h"

namespace quorbel::scene {

class cBillboardSet;

// Rain drops as billboards in a ring from 2 units out to the radius around
// the camera; drops further out are up to twice as large.
class cRain : public IRain
{
public:
    // Builds the drops at once.
    cRain(IResourceManager* owner, u32 totalBillboards, f32 radius, f32 width, f32 height);
    ~cRain() override;
    cRain(const cRain&) = delete;
    cRain& operator=(const cRain&) = delete;

    void Release() override;
    u32 GetType() const override { return ENTITY_RAIN; }
    sMatrix4* GetTransform() override { return &m_world; }
    void SetTransform(const f32* matrix) override;
    u32 GetTotalBillboards() const override { return m_totalBillboards; }
    f32 GetBillboardWidth() const override { return m_width; }
    f32 GetBillboardHeight() const override { return m_height; }
    f32 GetRadius() const override { return m_radius; }
    video::ITexture2D* GetTexture() override { return m_texture; }
    IBillboardSet* GetBillboardSet() override { return m_drops; }
    const char* GetTextureName() override;
    void SetTotalBillboards(u32 count) override;
    void SetBillboardWidth(f32 width) override;
    void SetBillboardHeight(f32 height) override;
    void SetRadius(f32 radius) override;
    // An empty name leaves the rain without texture.
    void SetTexture(const char* file) override;

private:
    void BuildDrops();
    void ResizeDrops();
    // How much a drop at that distance grows: 0 at 2 units, 1 at the radius;
    // 0 everywhere when the radius is 2 or less.
    f32 Growth(f32 distance) const;

    IResourceManager* m_owner;
    IBillboardSet* m_drops = nullptr;
    video::ITexture2D* m_texture = nullptr;
    f32 m_width;
    f32 m_height;
    f32 m_radius;
    u32 m_totalBillboards;
    sMatrix4 m_world = sMatrix4::Identity();
};

} // namespace quorbel::scene
