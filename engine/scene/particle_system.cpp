/*
 * Runs a particle simulation in which each particle owns one billboard of four corners.
 * CreateParticles sizes the particle array and the billboard set to the same count, so particle i
 * writes the corners starting at i*kBillboardVertices. Update locks the billboards once per call,
 * ages live particles in place and re-emits dead ones as the emission rate allows. Render draws,
 * and records the emitter position that later emissions start from. The system deletes itself when
 * Release brings its reference count to zero.
 */
#include "scene/particle_system_impl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/engine.h"
#include "core/log.h"
#include "scene/billboard_set_impl.h"
#include "scene/entity_texture.h"
#include "video/renderer.h"

namespace quorbel::scene {

namespace {

enum eEmitterType : u32
{
    EMIT_POINT = 0,
    EMIT_BOX = 1,
    EMIT_SPHERE = 2,
};

f32 Random(f32 lo, f32 hi)
{
    // Equal bounds skip the engine call and return the bound itself, so a zero variance gives the
    // exact value.
    return hi == lo ? lo : g_pEngine->RandomFloat(lo, hi);
}

sVector3 RandomAround(const sVector3& base, f32 variance)
{
    const f32 x = Random(base.x - variance, base.x + variance);
    const f32 y = Random(base.y - variance, base.y + variance);
    const f32 z = Random(base.z - variance, base.z + variance);
    return {x, y, z};
}

f32 RandomSize(f32 size, f32 variance)
{
    // Clamping keeps sizes non-negative; for example, size 1 with variance 2 draws from 0 to 3.
    return Random(std::max(size - variance, 0.0f), size + variance);
}

u8 Blend(u8 start, u8 end, f32 life)
{
    // Life 1 gives the start value and life 0 the end value; for example, start 255, end 0 and
    // life 0.25 give 63.75, which truncates to 63.
    return static_cast<u8>(static_cast<f32>(end) * (1.0f - life) + static_cast<f32>(start) * life);
}

} // namespace

cParticleSystem::~cParticleSystem()
{
    DestroyParticles();
    ReleaseEntityTexture(m_texture);
}

u32 cParticleSystem::Release()
{
    const u32 left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

IParticleSystem* cParticleSystem::AddRef()
{
    ++m_references;
    return this;
}

IBillboardSet* cParticleSystem::GetBillboardSet()
{
    return m_billboards.get();
}

void cParticleSystem::SetBlendMode(u32 source, u32 destination)
{
    m_sourceBlend = source;
    m_destBlend = destination;
}

bool cParticleSystem::SetTexture(const char* file)
{
    LoadEntityTexture(m_texture, file);
    return m_texture != nullptr;
}

void cParticleSystem::DestroyParticles()
{
    m_billboards.reset();
    m_particles.clear();
    m_particles.shrink_to_fit();
}

bool cParticleSystem::CreateParticles(u32 count)
{
    // The old particles and billboards are removed first, so a refused or failed call leaves the
    // system empty.
    DestroyParticles();
    if (count == 0 || count > kMaxParticles) {
        LogError("cParticleSystem::CreateParticles : failed to create particles, invalid amount\n");
        return false;
    }
    m_particles.assign(count, sParticle{});
    m_billboards = std::make_unique<cBillboardSet>();
    if (!m_billboards->CreateBillboards(count)) {
        DestroyParticles();
        LogError("cParticleSystem::CreateParticles : failed to create billboards\n");
        return false;
    }
    // Restarting the emission clock here makes the first emission under a positive rate wait one
    // full interval.
    m_lastEmission = g_pEngine ? g_pEngine->GetTime() : 0.0f;
    return true;
}

sVector3 cParticleSystem::EmissionPoint() const
{
    const f32* v = m_shape.values;
    switch (m_shape.type) {
    case EMIT_BOX: {
        const f32 x = Random(v[0], v[3]);
        const f32 y = Random(v[1], v[4]);
        const f32 z = Random(v[2], v[5]);
        return m_emitter + sVector3{x, y, z};
    }
    case EMIT_SPHERE: {
        const f32 u = g_pEngine->RandomFloat(0.0f, 1.0f);
        // cos(theta) = 2(1-u) - 1 = 1 - 2u, which is uniform on [-1,1], so directions spread
        // evenly over the sphere instead of bunching at the poles.
        const f32 theta = 2.0f * std::acos(std::sqrt(1.0f - u));
        const f32 phi = g_pEngine->RandomFloat(0.0f, 1.0f) * 2.0f * std::numbers::pi_v<f32>;
        const f32 distance = v[9] != 0.0f ? g_pEngine->RandomFloat(0.0f, 1.0f) * v[9] : 0.0f;
        const sVector3 direction{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        return m_emitter + direction * distance;
    }
    default:
        return m_emitter;
    }
}

void cParticleSystem::Emit(sParticle& particle, void* vertices)
{
    particle.velocity = RandomAround(m_settings.velocity, m_settings.velocityVariance);
    particle.acceleration = RandomAround(m_settings.acceleration, m_settings.accelerationVariance);
    particle.life = 1.0f;
    particle.decay = Random(m_settings.decay - m_settings.decayVariance, m_settings.decay + m_settings.decayVariance);
    particle.startSize = RandomSize(m_settings.startSize, m_settings.sizeVariance);
    particle.endSize = RandomSize(m_settings.endSize, m_settings.sizeVariance);
    const sVector3 centre = EmissionPoint();
    auto* corners = static_cast<sBillboardVertex*>(vertices);
    // Colour and size2 keep their old values until Age runs on the next Update.
    for (u32 c = 0; c < kBillboardVertices; ++c) {
        corners[c].x = centre.x;
        corners[c].y = centre.y;
        corners[c].z = centre.z;
        corners[c].size1 = 1.0f;
    }
}

void cParticleSystem::Age(sParticle& particle, void* vertices, f32 dt) const
{
    // The corners move with the velocity from before this step; velocity and life change only
    // after the corners are written.
    const sVector3 move = particle.velocity * dt;
    const f32 life = particle.life;
    // Size and colour run from the start values at life 1 to the end values at life 0; alpha is
    // life clamped to [0,1] and multiplied by 255.
    const f32 size = particle.startSize * life + particle.endSize * (1.0f - life);
    const sColor& start = m_settings.startColor;
    const sColor& end = m_settings.endColor;
    const u8 color[4] = {Blend(start.r, end.r, life), Blend(start.g, end.g, life), Blend(start.b, end.b, life),
                         static_cast<u8>(std::clamp(life, 0.0f, 1.0f) * 255.0f)};
    auto* corners = static_cast<sBillboardVertex*>(vertices);
    for (u32 c = 0; c < kBillboardVertices; ++c) {
        corners[c].x += move.x;
        corners[c].y += move.y;
        corners[c].z += move.z;
        corners[c].size1 = size;
        corners[c].size2 = size;
        std::copy(color, color + 4, corners[c].color);
    }
    particle.velocity += particle.acceleration * dt;
    particle.life -= particle.decay * dt;
}

void cParticleSystem::Update(f32 dt)
{
    if (m_particles.empty() || !m_billboards || !g_pEngine)
        return;
    if (dt == -1.0f)
        dt = g_pEngine->GetFrameTime();
    auto* vertices = static_cast<sBillboardVertex*>(m_billboards->Lock());
    // If the billboards cannot be locked, nothing ages or emits during this call.
    if (!vertices)
        return;
    const f32 now = g_pEngine->GetTime();
    for (std::size_t i = 0; i < m_particles.size(); ++i) {
        sParticle& particle = m_particles[i];
        sBillboardVertex* corners = vertices + i * kBillboardVertices;
        if (particle.life > 0.0f) {
            Age(particle, corners, dt);
            continue;
        }
        if (m_emissionRate > 0.0f) {
            // The elapsed time is scaled by 0.001 and compared with the interval 1/rate; for
            // example, rate 10 needs a gap of 100 unscaled units. Each emission resets the clock,
            // so at most one dead particle is emitted per interval. A rate of 0 or less re-emits
            // every dead particle at once.
            if ((now - m_lastEmission) * 0.001f < 1.0f / m_emissionRate)
                continue;
            m_lastEmission = now;
        }
        Emit(particle, corners);
    }
    m_billboards->Unlock();
}

void cParticleSystem::Render(const sVector3& position)
{
    video::IRenderer* renderer = g_pRenderer;
    if (!m_billboards || !renderer)
        return;
    // The stored position feeds the next Update's emissions; particles already in flight keep
    // their positions.
    m_emitter = position;
    renderer->SetDepthWrite(false);
    renderer->SetBlendMode(static_cast<video::eBlendFactor>(m_sourceBlend),
                           static_cast<video::eBlendFactor>(m_destBlend));
    m_billboards->Render();
    // After drawing, blending is switched off and depth writing is turned back on for later draws.
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
    renderer->SetDepthWrite(true);
}

IParticleSystem* NewParticleSystem()
{
    return new cParticleSystem();
}

} // namespace quorbel::scene
