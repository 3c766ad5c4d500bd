/*
 * Animates and draws a fixed swarm of ten butterflies, each a two-wing mesh of six vertices. Init
 * fills a static index buffer once, scatters the butterflies at random and writes their vertices.
 * Render calls Update with the engine frame time, which moves each butterfly, rewrites its
 * vertices and sometimes picks a new velocity, then draws all of them in one indexed call between
 * render states it sets and restores.
 */
#include "scene/butterflies_impl.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/exception.h"
#include "scene/entity_draws.h"
#include "scene/entity_texture.h"
#include "video/buffer.h"
#include "video/renderer.h"

namespace quorbel::scene {

namespace {

struct sButterflyVertex
{
    f32 x, y, z;
    f32 u, v;
};
static_assert(sizeof(sButterflyVertex) == 20);

constexpr u32 kVerticesPerButterfly = 6;
constexpr u32 kIndicesPerButterfly = 12;
constexpr u32 kVertexCount = kButterflyCount * kVerticesPerButterfly;
constexpr u32 kIndexCount = kButterflyCount * kIndicesPerButterfly;
// kHalfSpan is the half width across the wings (x), kHalfLength the half length along the body
// (z).
constexpr f32 kWingLimit = 0.25f;
constexpr f32 kHalfSpan = 0.225f;
constexpr f32 kHalfLength = 0.25f;

const video::sVertexElement kButterflyLayout[] = {
    {0, video::T_FLOAT, 3, video::VERTEX_POSITION},
    {12, video::T_FLOAT, 2, video::VERTEX_TEXCOORD0},
    {0, 0, 0, video::VERTEX_END},
};

// u is 0 at the left wing tip, 0.5 on the hinge and 1 at the right tip, so the texture spans both
// wings.
const f32 kTexCoords[kVerticesPerButterfly][2] = {{0, 0}, {0, 1}, {0.5f, 0}, {0.5f, 1}, {1, 0}, {1, 1}};
// Two wings of two triangles hinged on vertices 2 and 3.
const u16 kWingIndices[kIndicesPerButterfly] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};

void WriteVertices(const sButterfly& butterfly, sButterflyVertex* out)
{
    const sVector3& p = butterfly.position;
    const f32 w = butterfly.wing;
    // The hinge vertices 2 and 3 sit on the body at y; the four tip vertices rise by the wing
    // value, so with wing 0.25 the tips are 0.25 above the body and with -0.25 below it.
    const sVector3 corners[kVerticesPerButterfly] = {
        {p.x - kHalfSpan, p.y + w, p.z - kHalfLength}, {p.x - kHalfSpan, p.y + w, p.z + kHalfLength},
        {p.x, p.y, p.z - kHalfLength},                 {p.x, p.y, p.z + kHalfLength},
        {p.x + kHalfSpan, p.y + w, p.z - kHalfLength}, {p.x + kHalfSpan, p.y + w, p.z + kHalfLength},
    };
    for (u32 i = 0; i < kVerticesPerButterfly; ++i)
        out[i] = {corners[i].x, corners[i].y, corners[i].z, kTexCoords[i][0], kTexCoords[i][1]};
}

} // namespace

cButterflies::cButterflies(IResourceManager* owner, const sVector3& baseVelocity, f32 speedVariance)
    : m_owner(owner), m_baseVelocity(baseVelocity), m_speedVariance(speedVariance)
{
}

cButterflies::~cButterflies()
{
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    if (m_indexBuffer)
        m_indexBuffer->Release();
    ReleaseEntityTexture(m_texture);
}

void cButterflies::Init()
{
    if (!g_pRenderer || !g_pEngine)
        ThrowException("cButterflies::Init : no renderer");
    m_indexBuffer = g_pRenderer->CreateIndexBuffer(video::BUFFER_STATIC, video::T_USHORT, kIndexCount * sizeof(u16));
    m_vertexBuffer = g_pRenderer->CreateVertexBuffer(video::BUFFER_STATIC, kButterflyLayout,
                                                     sizeof(sButterflyVertex), kVertexCount * sizeof(sButterflyVertex));
    if (!m_indexBuffer || !m_vertexBuffer)
        ThrowException("cButterflies::Init : failed to create buffers");

    u16 indices[kIndexCount];
    for (u32 b = 0; b < kButterflyCount; ++b)
        for (u32 k = 0; k < kIndicesPerButterfly; ++k)
            indices[b * kIndicesPerButterfly + k] = static_cast<u16>(b * kVerticesPerButterfly + kWingIndices[k]);
    m_indexBuffer->SetData(indices, sizeof(indices));

    for (sButterfly& butterfly : m_butterflies) {
        // A random direction scaled by a distance in [0, range] places each butterfly within a
        // sphere of radius range around the origin.
        sVector3 direction{g_pEngine->RandomFloat(-1.0f, 1.0f), g_pEngine->RandomFloat(-1.0f, 1.0f),
                           g_pEngine->RandomFloat(-1.0f, 1.0f)};
        Normalize(direction, direction);
        const f32 distance = g_pEngine->RandomFloat(0.0f, m_range);
        butterfly.position = direction * distance;
        butterfly.velocity = m_baseVelocity;
        // The start may lie outside the wing limits; the first Move clamps it into [-0.25, 0.25].
        butterfly.wing = g_pEngine->RandomFloat(-1.0f, 1.0f);
        butterfly.wingDirection = -1.0f;
    }
    sButterflyVertex vertices[kVertexCount];
    for (u32 b = 0; b < kButterflyCount; ++b)
        WriteVertices(m_butterflies[b], vertices + b * kVerticesPerButterfly);
    m_vertexBuffer->SetData(vertices, sizeof(vertices));
}

void cButterflies::Release()
{
    delete this;
}

void cButterflies::SetTransform(const f32* matrix)
{
    if (matrix)
        std::memcpy(m_world.m, matrix, sizeof(m_world.m));
}

void cButterflies::SetTexture(const char* file)
{
    LoadEntityTexture(m_texture, file);
}

const char* cButterflies::GetTextureName()
{
    return EntityTextureName(m_texture);
}

void cButterflies::Move(sButterfly& butterfly, f32 dt) const
{
    // With wing speed 10 and a 0.02 s frame the wing moves 0.2 per call, crossing the 0.5 span
    // between limits in three calls.
    butterfly.wing += butterfly.wingDirection * m_wingSpeed * dt;
    butterfly.position += butterfly.velocity * dt;
    // Each axis is clamped separately, so the swarm stays inside a cube of half side range.
    butterfly.position.x = std::clamp(butterfly.position.x, -m_range, m_range);
    butterfly.position.y = std::clamp(butterfly.position.y, -m_range, m_range);
    butterfly.position.z = std::clamp(butterfly.position.z, -m_range, m_range);
    // At a limit the wing turns back towards the other one.
    if (butterfly.wing >= kWingLimit) {
        butterfly.wing = kWingLimit;
        butterfly.wingDirection = -1.0f;
    } else if (butterfly.wing <= -kWingLimit) {
        butterfly.wing = -kWingLimit;
        butterfly.wingDirection = 1.0f;
    }
}

void cButterflies::Update(f32 dt)
{
    if (!m_vertexBuffer || !g_pEngine)
        return;
    auto* vertices = static_cast<sButterflyVertex*>(m_vertexBuffer->Lock(true));
    for (u32 b = 0; b < kButterflyCount; ++b) {
        sButterfly& butterfly = m_butterflies[b];
        Move(butterfly, dt);
        // Without a lock the butterflies still move; only their vertices are not rewritten this
        // frame.
        if (vertices)
            WriteVertices(butterfly, vertices + b * kVerticesPerButterfly);
        // A new velocity is drawn only when the random integer exceeds the change chance, so a
        // higher chance means fewer changes; with the default 94 only draws above 94 change it.
        if (m_changeChance < g_pEngine->RandomInt(0, 100)) {
            const f32 vx = g_pEngine->RandomFloat(-m_speedVariance, m_speedVariance);
            const f32 vy = g_pEngine->RandomFloat(-m_speedVariance, m_speedVariance);
            const f32 vz = g_pEngine->RandomFloat(-m_speedVariance, m_speedVariance);
            // The base velocity plus an offset of up to the speed variance on each axis.
            butterfly.velocity = m_baseVelocity + sVector3{vx, vy, vz};
        }
    }
    if (vertices)
        m_vertexBuffer->Unlock();
}

void cButterflies::Render()
{
    video::IRenderer* renderer = g_pRenderer;
    if (!renderer || !g_pEngine || !m_vertexBuffer || !m_indexBuffer)
        return;
    // Moving happens here, so the swarm animates only on frames it is drawn.
    Update(g_pEngine->GetFrameTime());
    // Culling is off so both faces of each wing show; the alpha test drops texels below 0.5.
    renderer->SetCullMode(video::CULL_NONE);
    renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    renderer->SetAlphaTest(video::CMP_GEQUAL, 0.5f);
    renderer->SetTexture(m_texture, 0);
    renderer->PushTransform(video::MATRIX_WORLD);
    renderer->SetTransform(video::MATRIX_WORLD, m_world, true);
    renderer->SetVertexBuffer(m_vertexBuffer);
    renderer->SetIndexBuffer(m_indexBuffer);
    renderer->RenderIndexedPrimitivesRange(video::PRIM_TRIANGLES, 0, 0, kVertexCount, kIndexCount);
    renderer->SetIndexBuffer(nullptr);
    renderer->SetVertexBuffer(nullptr);
    // The states are undone in reverse order, and culling returns to clockwise.
    renderer->PopTransform(video::MATRIX_WORLD);
    renderer->SetTexture(nullptr, 0);
    renderer->SetAlphaTest(video::CMP_OFF, 0.5f);
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
    renderer->SetCullMode(video::CULL_CW);
}

void RenderButterfliesEntity(IButterflies* butterflies)
{
    if (auto* swarm = dynamic_cast<cButterflies*>(butterflies))
        swarm->Render();
}

IButterflies* NewButterflies(IResourceManager* owner, const sVector3& centre, f32 value)
{
    // centre is passed on as the base velocity and value as the speed variance.
    auto* butterflies = new cButterflies(owner, centre, value);
    try {
        butterflies->Init();
    } catch (...) {
        // Release deletes the object, whose destructor frees any buffer Init made before it threw;
        // the exception then goes on to the caller.
        butterflies->Release();
        throw;
    }
    return butterflies;
}

} // namespace quorbel::scene
