/*
 * Builds and draws a sky box of six textured quads on a box spanning x and z from -1 to 1 and y
 * from 0 to 1, kept centred on the camera. The constructor fills a static vertex buffer from the
 * fixed corner table, and an index buffer that reorders each quad's corners for a triangle strip.
 * The sky owns both buffers until its destructor releases them. SetTexture fills one slot per
 * face, and Render maps each quad to its face through the drawing-order table.
 */
#include "scene/sky_box_impl.h"

#include <cstring>

#include "core/engine.h"
#include "scene/entity_draws.h"
#include "scene/entity_texture.h"
#include "video/buffer.h"
#include "video/renderer.h"

namespace quorbel::scene {

namespace {

// One corner, with the position at byte 0 and the texture coordinate at byte 12, matching the
// layout below and the 20-byte stride.
struct sSkyVertex
{
    f32 x, y, z;
    f32 u, v;
};
static_assert(sizeof(sSkyVertex) == 20);

constexpr u32 kSkyVertexCount = 24;

const video::sVertexElement kSkyLayout[] = {
    {0, video::T_FLOAT, 3, video::VERTEX_POSITION},
    {12, video::T_FLOAT, 2, video::VERTEX_TEXCOORD0},
    {0, 0, 0, video::VERTEX_END},
};

// Four corners per quad: x = -1, x = +1, z = +1, z = -1, top, bottom.
const sSkyVertex kSkyVertices[kSkyVertexCount] = {
    {-1, 0, -1, 1, 0}, {-1, 0, 1, 0, 0},  {-1, 1, 1, 0, 1},  {-1, 1, -1, 1, 1},
    {1, 0, -1, 0, 0},  {1, 0, 1, 1, 0},   {1, 1, 1, 1, 1},   {1, 1, -1, 0, 1},
    {-1, 0, 1, 1, 0},  {1, 0, 1, 0, 0},   {1, 1, 1, 0, 1},   {-1, 1, 1, 1, 1},
    {-1, 0, -1, 0, 0}, {1, 0, -1, 1, 0},  {1, 1, -1, 1, 1},  {-1, 1, -1, 0, 1},
    {-1, 1, -1, 1, 1}, {1, 1, -1, 0, 1},  {1, 1, 1, 0, 0},   {-1, 1, 1, 1, 0},
    {-1, 0, -1, 1, 1}, {1, 0, -1, 0, 1},  {1, 0, 1, 0, 0},   {-1, 0, 1, 1, 0},
};

// The face drawn on each quad, in drawing order; the bottom comes last.
const u32 kQuadFaces[SKY_FACE_COUNT] = {SKY_LEFT, SKY_RIGHT, SKY_FRONT, SKY_BACK, SKY_TOP, SKY_BOTTOM};

} // namespace

cSky::cSky()
{
    CreateBuffers();
}

cSky::~cSky()
{
    for (auto*& texture : m_textures)
        ReleaseEntityTexture(texture);
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    if (m_indexBuffer)
        m_indexBuffer->Release();
}

void cSky::CreateBuffers()
{
    if (!g_pRenderer)
        return;
    m_vertexBuffer = g_pRenderer->CreateVertexBuffer(video::BUFFER_STATIC, kSkyLayout, sizeof(sSkyVertex),
                                                      sizeof(kSkyVertices));
    if (m_vertexBuffer)
        m_vertexBuffer->SetData(kSkyVertices, sizeof(kSkyVertices));

    // The table lists each quad's corners going round its edge, so a strip needs the last two
    // swapped: quad 2 gets indices 8, 9, 11, 10, giving triangles 8-9-11 and 9-11-10.
    u16 indices[kSkyVertexCount];
    for (u16 quad = 0; quad < SKY_FACE_COUNT; ++quad) {
        const u16 base = static_cast<u16>(quad * 4);
        indices[quad * 4 + 0] = base;
        indices[quad * 4 + 1] = static_cast<u16>(base + 1);
        indices[quad * 4 + 2] = static_cast<u16>(base + 3);
        indices[quad * 4 + 3] = static_cast<u16>(base + 2);
    }
    m_indexBuffer = g_pRenderer->CreateIndexBuffer(video::BUFFER_STATIC, video::T_USHORT, sizeof(indices));
    if (m_indexBuffer)
        m_indexBuffer->SetData(indices, sizeof(indices));
}

void cSky::Release()
{
    delete this;
}

void cSky::SetTransform(const f32* matrix)
{
    if (matrix)
        std::memcpy(m_world.m, matrix, sizeof(m_world.m));
}

void cSky::SetTexture(u32 face, const char* file)
{
    if (face >= SKY_FACE_COUNT)
        return;
    // The slot is passed by reference so the loader can replace the face's texture; the clamp is
    // set only when a texture came back.
    LoadEntityTexture(m_textures[face], file);
    if (m_textures[face])
        m_textures[face]->SetClamp(2);
}

const char* cSky::GetTextureName(u32 face)
{
    return face < SKY_FACE_COUNT ? EntityTextureName(m_textures[face]) : "";
}

video::ITexture2D* cSky::GetTexture(u32 face)
{
    return face < SKY_FACE_COUNT ? m_textures[face] : nullptr;
}

void cSky::Render(const sVector3& cameraPosition)
{
    video::IRenderer* renderer = g_pRenderer;
    if (!renderer || !m_vertexBuffer || !m_indexBuffer)
        return;
    renderer->PushTransform(video::MATRIX_WORLD);
    // Only the camera position places the box, and m_world plays no part; a y offset of 2 with the
    // camera at y 5 puts the box floor at y 7.
    const sVector3 origin{cameraPosition.x, cameraPosition.y + m_yOffset, cameraPosition.z};
    renderer->SetTransform(video::MATRIX_WORLD, sMatrix4::Translation(origin), true);
    // The faces are seen from inside the box, so nothing is culled; with depth writes off, the sky
    // leaves the depth buffer to whatever is drawn after it.
    renderer->SetCullMode(video::CULL_NONE);
    renderer->SetDepthWrite(false);
    renderer->SetVertexBuffer(m_vertexBuffer);
    renderer->SetIndexBuffer(m_indexBuffer);
    for (u32 quad = 0; quad < SKY_FACE_COUNT; ++quad) {
        video::ITexture2D* texture = m_textures[kQuadFaces[quad]];
        // A missing bottom texture skips that quad, while the other faces draw even without a
        // texture.
        if (kQuadFaces[quad] == SKY_BOTTOM && !texture)
            continue;
        renderer->SetTexture(texture, 0);
        renderer->RenderIndexedPrimitivesRange(video::PRIM_TRIANGLE_STRIP, 0, static_cast<int>(quad * 4),
                                               kSkyVertexCount, 4);
    }
    renderer->SetIndexBuffer(nullptr);
    renderer->SetVertexBuffer(nullptr);
    // Sets back depth writes, clockwise culling and the pushed world matrix for whatever is drawn
    // next.
    renderer->SetDepthWrite(true);
    renderer->SetCullMode(video::CULL_CW);
    renderer->PopTransform(video::MATRIX_WORLD);
}

void RenderSkyEntity(ISky* sky, const sVector3& position)
{
    // Does nothing for a null sky or for one that is not a cSky.
    if (auto* box = dynamic_cast<cSky*>(sky))
        box->Render(position);
}

ISky* NewSkyBox()
{
    return new cSky();
}

} // namespace quorbel::scene
