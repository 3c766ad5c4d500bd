#pragma once

#include "core/math.h"
#include "scene/butterflies.h"

namespace quorbel::scene {

constexpr u32 kButterflyCount = 10;

struct sButterfly
{
    sVector3 position;
    sVector3 velocity;
    // Kept in [-0.25, 0.25].
    f32 wing = 0.0f;
    // +1 or -1.
    f32 wingDirection = -1.0f;
};

// Ten butterflies drifting in a cube of half side "range" around the
// entity's position, flapping their wings.
class cButterflies : public IButterflies
{
public:
    // Base velocity and speed variance as given; change chance 94, wing
    // speed 10, range 10. Init makes the buffers and places the butterflies.
    cButterflies(IResourceManager* owner, const sVector3& baseVelocity, f32 speedVariance);
    ~cButterflies() override;
    cButterflies(const cButterflies&) = delete;
    cButterflies& operator=(const cButterflies&) = delete;

    // Throws cException when a buffer cannot be made.
    void Init();

    void Release() override;
    u32 GetType() const override { return ENTITY_BUTTERFLIES; }
    sMatrix4* GetTransform() override { return &m_world; }
    void SetTransform(const f32* matrix) override;
    void SetBaseVelocity(const sVector3& velocity) override { m_baseVelocity = velocity; }
    void SetSpeedVariance(f32 variance) override { m_speedVariance = variance; }
    void SetChangeChance(s32 chance) override { m_changeChance = chance; }
    void SetWingSpeed(f32 speed) override { m_wingSpeed = speed; }
    void SetRange(f32 range) override { m_range = range; }
    void SetTexture(const char* file) override;
    const sVector3& GetBaseVelocity() const override { return m_baseVelocity; }
    f32 GetSpeedVariance() const override { return m_speedVariance; }
    s32 GetChangeChance() const override { return m_changeChance; }
    f32 GetWingSpeed() const override { return m_wingSpeed; }
    f32 GetRange() const override { return m_range; }
    const char* GetTextureName() override;
    video::ITexture2D* GetTexture() override { return m_texture; }

    // Moves them by the engine's frame time and draws them.
    void Render();
    // Moves them by dt seconds and rewrites the vertices.
    void Update(f32 dt);

    sButterfly* GetButterflies() { return m_butterflies; }

private:
    void Move(sButterfly& butterfly, f32 dt) const;

    IResourceManager* m_owner;
    sMatrix4 m_world = sMatrix4::Identity();
    sVector3 m_baseVelocity;
    f32 m_speedVariance;
    video::IVertexBuffer* m_vertexBuffer = nullptr;
    video::IIndexBuffer* m_indexBuffer = nullptr;
    sButterfly m_butterflies[kButterflyCount];
    s32 m_changeChance = 94;
    f32 m_wingSpeed = 10.0f;
    f32 m_range = 10.0f;
    video::ITexture2D* m_texture = nullptr;
};

} // namespace quorbel::scene
