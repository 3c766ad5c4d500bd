/*
 * Builds the index strips shared by every chunk of one size, and the vertex data of each chunk of
 * the height field. BuildChunkStrip joins the grid strip of a level to the skirt ring of the same
 * level, and cGeoMipmaps uploads one such strip per level into static index buffers that each
 * cTerrainChunk only points at. Generate fills a chunk's grid vertices from its heights, derives
 * normals, appends the skirt vertices and uploads the result. The skirt vertices must be appended
 * in RingVertex order, because the skirt strips address skirt vertex j as side * side + j. The
 * chunk keeps a copy of its heights for GetLocalHeight, and ReloadHeights refreshes that copy from
 * the buffer.
 */
#include "scene/terrain_chunk.h"

#include <cstring>

#include "core/engine.h"
#include "core/exception.h"
#include "video/occlusion_query.h"
#include "video/renderer.h"

namespace quorbel::scene {

using video::IIndexBuffer;

const video::sVertexElement g_TerrainVertexLayout[5] = {
    {0, video::T_FLOAT, 3, video::VERTEX_POSITION},
    {12, video::T_FLOAT, 3, video::VERTEX_NORMAL},
    {24, video::T_FLOAT, 2, video::VERTEX_TEXCOORD0},
    {32, video::T_FLOAT, 2, video::VERTEX_TEXCOORD1},
    {0, 0, 0, video::VERTEX_END},
};

std::vector<u16> BuildGeoMipmapStrip(u32 side, u32 level)
{
    // A level skips 2^level vertices per band and per column. With side 33 (32 cells), level 5
    // steps 32 and still draws two triangles. Level 6 steps 64 and gets the two-index strip.
    const u32 step = 1u << level;
    if (side < 2 || step > side - 1)
        return {0, 0};
    std::vector<u16> strip;
    strip.reserve(side * side * 2);
    // Each band emits a top and a bottom vertex for each visited column. For side 3 at level 0
    // this gives 0,3,1,4,2,5, then the join 5,3, then 3,6,4,7,5,8: 14 indices in all. The last
    // column is reached only when the cells divide by the step, as power-of-two cell counts do.
    for (u32 r = 0; r < side - 1; r += step) {
        for (u32 c = 0; c < side; c += step) {
            strip.push_back(static_cast<u16>(side * r + c));
            strip.push_back(static_cast<u16>(side * (r + step) + c));
            // Repeating the band's last bottom vertex and then the next band's first vertex makes
            // degenerate triangles. Adding two indices keeps every band starting at an even place,
            // so its triangles keep their winding. At step 1 the band starting at side - 2 is the
            // last, so it gets no join.
            if (c == side - 1 && r != side - 2) {
                strip.push_back(static_cast<u16>(side * (r + step) + c));
                strip.push_back(static_cast<u16>(side * (r + step)));
            }
        }
    }
    return strip;
}

namespace {

// How far the skirts reach below the lowest edge vertex of their chunk.
constexpr f32 kSkirtMargin = 1.0f;

// The grid vertex at position j of the edge ring: along the first row
// towards x = 0, up the first column, along the last row, then down the last
// column. Each side of the ring faces outward when walked in this order.
u32 RingVertex(u32 side, u32 j)
{
    // j runs from 0 to 4 * (side - 1) - 1 and visits each edge vertex once. For side 3 the ring is
    // 2,1,0,3,6,7,8,5.
    const u32 s = side - 1;
    const u32 edge = j / s, t = j % s;
    switch (edge) {
    case 0:
        return s - t;
    case 1:
        return t * side;
    case 2:
        return s * side + t;
    default:
        return (s - t) * side + s;
    }
}

} // namespace

u32 GetSkirtVertexCount(u32 side)
{
    // Side 3 gives 8 and side 33 gives 128. A side below 2 gives no ring, which also keeps
    // RingVertex from dividing by zero.
    return side < 2 ? 0 : 4 * (side - 1);
}

std::vector<u16> BuildSkirtStrip(u32 side, u32 level)
{
    const u32 step = 1u << level;
    if (side < 2 || step > side - 1)
        return {};
    const u32 ring = GetSkirtVertexCount(side);
    const u32 first = side * side;
    std::vector<u16> strip;
    strip.reserve((ring / step + 1) * 2);
    // j runs up to ring inclusive and wraps to 0, so the strip closes where it began. Each edge
    // holds a multiple of the step, so the visited positions are the edge vertices the level's
    // grid uses, corners included. For side 3 at level 1, positions 0,2,4,6,0 pair grid vertices
    // 2,0,6,8,2 with skirt vertices 9,11,13,15,9.
    for (u32 j = 0; j <= ring; j += step) {
        const u32 at = j % ring;
        strip.push_back(static_cast<u16>(RingVertex(side, at)));
        strip.push_back(static_cast<u16>(first + at));
    }
    return strip;
}

std::vector<u16> BuildChunkStrip(u32 side, u32 level)
{
    std::vector<u16> strip = BuildGeoMipmapStrip(side, level);
    const std::vector<u16> skirt = BuildSkirtStrip(side, level);
    if (skirt.empty())
        return strip;
    // Degenerate joins; the skirt's first triangle starts at an even place
    // so that it keeps its winding.
    strip.push_back(strip.back());
    // For side 3 at level 0 the grid strip has 14 indices and the two join indices make 16, so no
    // pad is added and the skirt starts at place 16. An odd count gets the skirt's first index
    // once more.
    strip.push_back(skirt.front());
    if (strip.size() % 2 != 0)
        strip.push_back(skirt.front());
    strip.insert(strip.end(), skirt.begin(), skirt.end());
    return strip;
}

// --- cGeoMipmaps ---

cGeoMipmaps::cGeoMipmaps(u32 side)
{
    video::IRenderer* renderer = g_pRenderer;
    for (u32 level = 0; level < kTerrainLevels; ++level) {
        const std::vector<u16> strip = BuildChunkStrip(side, level);
        const u32 bytes = static_cast<u32>(strip.size() * sizeof(u16));
        IIndexBuffer* buffer =
            renderer ? renderer->CreateIndexBuffer(video::BUFFER_STATIC, video::T_USHORT, bytes) : nullptr;
        // A missing renderer counts as a failed buffer. The buffers made so far are released
        // before throwing, because a constructor that throws never runs its destructor.
        if (!buffer) {
            ReleaseBuffers();
            ThrowException("cTerrainChunk::GenerateGeoMipmaps : failed to create index buffer for mip level %u",
                           level);
        }
        m_buffers[level] = buffer;
        m_counts[level] = static_cast<u32>(strip.size());
        if (!buffer->SetData(strip.data(), bytes)) {
            ReleaseBuffers();
            ThrowException(
                "cTerrainChunk::GenerateGeoMipmaps : failed to load index data into buffer for mip level %u", level);
        }
    }
}

cGeoMipmaps::~cGeoMipmaps()
{
    ReleaseBuffers();
}

void cGeoMipmaps::ReleaseBuffers()
{
    for (IIndexBuffer*& buffer : m_buffers) {
        if (buffer)
            buffer->Release();
        buffer = nullptr;
    }
}

// --- cTerrainChunk ---

cTerrainChunk::cTerrainChunk(u16 index, u32 side, const cGeoMipmaps* levels)
    : m_index(index), m_side(side), m_levels(levels)
{
    // The upper bound keeps every grid and skirt index within 16 bits, since 129 * 129 + 512 is
    // below 65536. The normal and ring code need at least one cell.
    if (side > kMaxChunkCells + 1 || side < 2)
        ThrowException("cTerrainChunk::cTerrainChunk : chunk size exceeded( %u )", side);
    if (g_pRenderer)
        m_query = g_pRenderer->CreateOcclusionQuery();
}

cTerrainChunk::~cTerrainChunk()
{
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    if (m_query)
        m_query->Release();
}

void cTerrainChunk::Generate(u32 originX, u32 originZ, const f32* heights, f32 colorMapScale, const sVector3& scale)
{
    const u32 gridCount = m_side * m_side;
    m_vertexCount = gridCount + GetSkirtVertexCount(m_side);
    // Only the grid vertices exist at first. AddSkirtVertices grows the vector to m_vertexCount
    // before the upload, which reads that many vertices.
    std::vector<sTerrainVertex> vertices(gridCount);
    m_heights.assign(gridCount, 0.0f);
    const f32 x0 = static_cast<f32>(originX) * scale.x;
    const f32 z0 = static_cast<f32>(originZ) * scale.z;
    f32 maxY = 0.0f;
    for (u32 r = 0; r < m_side; ++r) {
        for (u32 c = 0; c < m_side; ++c) {
            const u32 i = r * m_side + c;
            sTerrainVertex& v = vertices[i];
            v.position = {static_cast<f32>(c) * scale.x + x0, scale.y * heights[i], static_cast<f32>(r) * scale.z + z0};
            m_heights[i] = v.position.y;
            if (v.position.y > maxY)
                maxY = v.position.y;
            // Colour-map coordinates come from the world position, so neighbouring chunks line up
            // on one map. Detail coordinates advance by 1 every 4 world units.
            v.colorU = v.position.x * colorMapScale;
            v.colorV = v.position.z * colorMapScale;
            v.detailU = v.position.x * 0.25f;
            v.detailV = v.position.z * 0.25f;
        }
    }
    // Normals come before the skirts because ComputeNormals reads only the grid, and each skirt
    // vertex copies the normal of the edge vertex above it.
    ComputeNormals(vertices);
    AddSkirtVertices(vertices);
    const f32 extent = static_cast<f32>(m_side - 1);
    m_box.min = {x0, 0.0f, z0};
    m_box.max = {x0 + extent * scale.x, maxY, z0 + extent * scale.z};

    const u32 bytes = m_vertexCount * sizeof(sTerrainVertex);
    if (g_pRenderer)
        m_vertexBuffer = g_pRenderer->CreateVertexBuffer(video::BUFFER_STATIC, g_TerrainVertexLayout,
                                                         sizeof(sTerrainVertex), bytes);
    if (!m_vertexBuffer)
        ThrowException("cTerrainChunk::Generate : failed to create vertex buffer");
    if (!m_vertexBuffer->SetData(vertices.data(), bytes))
        ThrowException("cTerrainChunk::Generate : failed to load vertex data into buffer");
}

// Each vertex takes the cross product of its edges towards a row and a column
// neighbour; the last row and column look backwards and flip the sign so the
// normal keeps pointing up.
void cTerrainChunk::ComputeNormals(std::vector<sTerrainVertex>& vertices) const
{
    const u32 s = m_side - 1;
    auto at = [&](u32 r, u32 c) -> const sVector3& { return vertices[r * m_side + c].position; };
    for (u32 r = 0; r < m_side; ++r) {
        for (u32 c = 0; c < m_side; ++c) {
            const sVector3& p = at(r, c);
            const bool lastRow = r == s, lastColumn = c == s;
            const sVector3 a = at(r, lastColumn ? c - 1 : c + 1) - p;
            const sVector3 b = at(lastRow ? r - 1 : r + 1, c) - p;
            sVector3 n;
            Normalize(n, Cross(b, a));
            // Comparing lastRow with lastColumn means the far corner, where both edges point back,
            // is not negated, because its two flips cancel.
            vertices[r * m_side + c].normal = lastRow != lastColumn ? -n : n;
        }
    }
}

// Below each edge vertex, with its normal and texture coordinates, at one
// depth for the whole ring: under the lowest edge vertex, so that every
// neighbour's edge, at any level, lies above the bottom of the wall.
void cTerrainChunk::AddSkirtVertices(std::vector<sTerrainVertex>& vertices) const
{
    const u32 ring = GetSkirtVertexCount(m_side);
    f32 bottom = 0.0f;
    // For edge heights 3, 5 and -2, the lowest is -2 and the wall bottom becomes -3 after the
    // margin.
    for (u32 j = 0; j < ring; ++j) {
        const f32 y = vertices[RingVertex(m_side, j)].position.y;
        if (j == 0 || y < bottom)
            bottom = y;
    }
    bottom -= kSkirtMargin;
    vertices.reserve(vertices.size() + ring);
    for (u32 j = 0; j < ring; ++j) {
        sTerrainVertex skirt = vertices[RingVertex(m_side, j)];
        skirt.position.y = bottom;
        vertices.push_back(skirt);
    }
}

f32 cTerrainChunk::GetLocalHeight(f32 x, f32 z, const sVector3& scale) const
{
    const u32 cells = m_side - 1;
    const f32 fx = x / scale.x, fz = z / scale.z;
    // The far edges belong to the chunk too: a shared edge answers its own height.
    if (!(fx >= 0.0f && fz >= 0.0f && fx <= static_cast<f32>(cells) && fz <= static_cast<f32>(cells)))
        return 0.0f;
    u32 ix = static_cast<u32>(fx), iz = static_cast<u32>(fz);
    // A point on the far edge, such as fx = 32 for side 33, has ix clamped to 31 and tx = 1. It
    // therefore takes the height of column 32 without reading past the row.
    if (ix >= cells)
        ix = cells - 1;
    if (iz >= cells)
        iz = cells - 1;
    const f32 tx = fx - static_cast<f32>(ix), tz = fz - static_cast<f32>(iz);
    const f32* row0 = &m_heights[iz * m_side + ix];
    const f32* row1 = row0 + m_side;
    return row0[0] * (1.0f - tx) * (1.0f - tz) + row0[1] * tx * (1.0f - tz) + row1[0] * (1.0f - tx) * tz +
           row1[1] * tx * tz;
}

bool cTerrainChunk::ReloadHeights()
{
    if (!m_vertexBuffer)
        return false;
    const auto* vertices = static_cast<const sTerrainVertex*>(m_vertexBuffer->Lock(false));
    if (!vertices)
        return false;
    // Only the first side x side vertices are read. Those are the grid; the skirt vertices follow
    // them in the buffer.
    for (u32 i = 0; i < m_heights.size(); ++i)
        m_heights[i] = vertices[i].position.y;
    m_vertexBuffer->Unlock();
    return true;
}

} // namespace quorbel::scene
