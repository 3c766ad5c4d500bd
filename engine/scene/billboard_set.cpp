/*
 * Builds and draws a batch of quads from one static vertex buffer and one static index buffer.
 * CreateBillboards sizes both for the count, writes each quad's four corner offsets and six
 * indices, and leaves centres, sizes and colours zeroed for callers to write between Lock and
 * Unlock; Render draws every quad in one indexed call.
 */
#include "scene/billboard_set_impl.h"

#include <vector>

#include "core/engine.h"
#include "core/log.h"
#include "video/buffer.h"
#include "video/renderer.h"

namespace quorbel::scene {

namespace {

// Byte offsets follow sBillboardVertex: the first four floats (centre and size1) feed texcoord 0,
// the next three (corner and size2) feed position, and the colour bytes start at 28.
const video::sVertexElement kBillboardLayout[] = {
    {0, video::T_FLOAT, 4, video::VERTEX_TEXCOORD0},
    {16, video::T_FLOAT, 3, video::VERTEX_POSITION},
    {28, video::T_UBYTE, 4, video::VERTEX_COLOR},
    {0, 0, 0, video::VERTEX_END},
};

const f32 kCorners[kBillboardVertices][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
// Two triangles per quad that share the diagonal from corner 3 to corner 1.
const u16 kQuadIndices[6] = {3, 0, 1, 3, 1, 2};

} // namespace

cBillboardSet::~cBillboardSet()
{
    DestroyBillboards();
}

void cBillboardSet::Release()
{
    delete this;
}

void* cBillboardSet::Lock()
{
    return m_vertexBuffer ? m_vertexBuffer->Lock(true) : nullptr;
}

void cBillboardSet::Unlock()
{
    if (m_vertexBuffer)
        m_vertexBuffer->Unlock();
}

void cBillboardSet::Render()
{
    video::IRenderer* renderer = g_pRenderer;
    if (!renderer || !m_vertexBuffer || !m_indexBuffer || m_count == 0)
        return;
    renderer->SetVertexBuffer(m_vertexBuffer);
    renderer->SetIndexBuffer(m_indexBuffer);
    // Each quad owns four vertices and six indices, so 10 billboards draw 40 vertices with 60
    // indices.
    renderer->RenderIndexedPrimitives(video::PRIM_TRIANGLES, 0, static_cast<int>(m_count * 4),
                                      static_cast<int>(m_count * 6));
    renderer->SetIndexBuffer(nullptr);
    renderer->SetVertexBuffer(nullptr);
}

bool cBillboardSet::CreateBillboards(u32 count)
{
    DestroyBillboards();
    if (count > kMaxBillboards) {
        LogError("cBillboardSet::CreateBillboards : %u billboards are more than %u\n", count, kMaxBillboards);
        return false;
    }
    // Zero billboards succeed with an empty set; a missing renderer fails only for a non-zero
    // count.
    if (count == 0 || !g_pRenderer)
        return count == 0;
    // Four 32-byte vertices per billboard: 100 billboards take 12800 bytes.
    const u32 bytes = count * kBillboardVertices * sizeof(sBillboardVertex);
    m_vertexBuffer = g_pRenderer->CreateVertexBuffer(video::BUFFER_STATIC, kBillboardLayout, sizeof(sBillboardVertex),
                                                     bytes);
    // Set before filling because FillCorners and FillIndices size their loops by it.
    m_count = count;
    if (!m_vertexBuffer || !m_vertexBuffer->SetData(nullptr, bytes) || !FillCorners() || !FillIndices()) {
        DestroyBillboards();
        return false;
    }
    return true;
}

bool cBillboardSet::FillCorners()
{
    auto* vertices = static_cast<sBillboardVertex*>(m_vertexBuffer->Lock(true));
    if (!vertices) {
        LogError("cBillboardSet::CreateBillboards : failed to lock vertex buffer\n");
        return false;
    }
    for (u32 i = 0; i < m_count * kBillboardVertices; ++i) {
        vertices[i] = sBillboardVertex{};
        vertices[i].cornerX = kCorners[i % kBillboardVertices][0];
        vertices[i].cornerY = kCorners[i % kBillboardVertices][1];
    }
    m_vertexBuffer->Unlock();
    return true;
}

bool cBillboardSet::FillIndices()
{
    const u32 bytes = m_count * 6 * sizeof(u16);
    m_indexBuffer = g_pRenderer->CreateIndexBuffer(video::BUFFER_STATIC, video::T_USHORT, bytes);
    if (!m_indexBuffer)
        return false;
    std::vector<u16> indices(m_count * 6);
    for (u32 i = 0; i < m_count; ++i) {
        for (u32 k = 0; k < 6; ++k)
            indices[i * 6 + k] = static_cast<u16>(i * 4 + kQuadIndices[k]);
    }
    return m_indexBuffer->SetData(indices.data(), bytes);
}

void cBillboardSet::DestroyBillboards()
{
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    if (m_indexBuffer)
        m_indexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
    m_count = 0;
}

IBillboardSet* NewBillboardSet()
{
    return new cBillboardSet();
}

} // namespace quorbel::scene
