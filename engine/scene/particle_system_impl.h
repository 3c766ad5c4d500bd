/*
 * Declares the concrete particle system behind IParticleSystem, along with the per-particle state
 * and the spawn settings that state is drawn from. Each sParticle pairs by index with one
 * billboard of the set the system owns. GetSettings returns the settings by reference, so callers
 * change them in place, and changed values apply from the next emission.
 */
#pragma once

#include <memory>
#include <vector>

#include "core/color.h"
#include "scene/billboard_set_impl.h"
#include "scene/particle_system.h"

namespace quorbel::scene {


// Most particles one system draws (16-bit billboard indices).
constexpr u32 kMaxParticles = 16384;

// Holds simulation state only; the position lives in the particle's billboard corners, which
// Update moves.
struct sParticle
{
    sVector3 velocity;
    sVector3 acceleration;
    // 1 at emission; dead at 0 or less.
    f32 life = 0.0f;
    // Life lost per second.
    f32 decay = 0.0f;
    f32 startSize = 0.0f;
    f32 endSize = 0.0f;
};

// How particles start and fade; each value with its variance drawn per particle.
struct sParticleSettings
{
    // Each vector is drawn per axis within plus or minus its variance.
    sVector3 acceleration;
    f32 accelerationVariance = 0.0f;
    sVector3 velocity;
    f32 velocityVariance = 0.0f;
    f32 decay = 0.5f;
    f32 decayVariance = 0.0f;
    sColor startColor{u8{255}, u8{255}, u8{255}, u8{255}};
    sColor endColor{u8{255}, u8{255}, u8{255}, u8{255}};
    f32 startSize = 1.0f;
    f32 endSize = 1.0f;
    // sizeVariance applies to both start and end size, which are drawn separately and never go
    // below 0.
    f32 sizeVariance = 0.0f;
};

class cParticleSystem : public IParticleSystem
{
public:
    cParticleSystem() = default;
    ~cParticleSystem() override;
    cParticleSystem(const cParticleSystem&) = delete;
    cParticleSystem& operator=(const cParticleSystem&) = delete;

    u32 Release() override;
    IParticleSystem* AddRef() override;
    // 0 or more than kMaxParticles particles are refused (logged).
    bool CreateParticles(u32 count) override;
    void DestroyParticles() override;
    void SetEmitterShape(const sEmitterShape& shape) override { m_shape = shape; }
    void SetBlendMode(u32 source, u32 destination) override;
    void SetReserved(f32) override {}
    void SetEmissionRate(f32 rate) override { m_emissionRate = rate; }
    bool SetTexture(const char* file) override;
    const sEmitterShape& GetEmitterShape() const override { return m_shape; }
    u32 GetSourceBlend() const override { return m_sourceBlend; }
    u32 GetDestBlend() const override { return m_destBlend; }
    f32 GetReserved() const override { return 0.0f; }
    f32 GetEmissionRate() const override { return m_emissionRate; }
    video::ITexture2D* GetTexture() override { return m_texture; }
    void Update(f32 dt) override;
    void Render(const sVector3& position) override;

    sParticleSettings& GetSettings() { return m_settings; }
    const std::vector<sParticle>& GetParticles() const { return m_particles; }
    IBillboardSet* GetBillboardSet();

private:
    void Emit(sParticle& particle, void* vertices);
    void Age(sParticle& particle, void* vertices, f32 dt) const;
    sVector3 EmissionPoint() const;

    // Written by Render and read when particles are emitted.
    sVector3 m_emitter;
    sParticleSettings m_settings;
    std::unique_ptr<cBillboardSet> m_billboards;
    video::ITexture2D* m_texture = nullptr;
    std::vector<sParticle> m_particles;
    sEmitterShape m_shape;
    // Passed to the renderer as eBlendFactor values in Render.
    u32 m_sourceBlend = 7;
    u32 m_destBlend = 8;
    f32 m_emissionRate = 0.0f;
    // Engine time of the last emission; CreateParticles resets it.
    f32 m_lastEmission = 0.0f;
    // Starts at 1 for the creator's reference.
    u32 m_references = 1;
};

} // namespace quorbel::scene
