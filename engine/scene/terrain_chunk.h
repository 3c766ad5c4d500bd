#pragma once

#include <vector>

#include "core/math.h"
#include "core/types.h"
#include "scene/terrain.h"
#include "video/buffer.h"

namespace quorbel::scene {

constexpr u32 kTerrainLevels = 8;
// Chunk cells are a power of two up to this (a side of 129 vertices keeps
// every index within 16 bits).
constexpr u32 kMaxChunkCells = 128;

// The chunk vertex as it lies in the vertex buffer (40 bytes).
struct sTerrainVertex
{
    sVector3 position;
    sVector3 normal;
    f32 colorU, colorV;
    f32 detailU, detailV;
};
static_assert(sizeof(sTerrainVertex) == 40);

// Position, normal, colour-map and detail coordinates, then the end record.
extern const video::sVertexElement g_TerrainVertexLayout[5];

// The triangle strip of one level for a chunk of side x side vertices:
// bands of 2^level cells joined by degenerate pairs. A level whose step
// exceeds the chunk's cells gives two indices that draw nothing.
std::vector<u16> BuildGeoMipmapStrip(u32 side, u32 level);

// Skirts: a wall hanging below the chunk's edges, so that neighbours drawn at
// different levels leave no cracks between them. One skirt vertex below each
// edge vertex, in ring order after the side x side grid vertices.
u32 GetSkirtVertexCount(u32 side);
// The ring of skirt walls of one level, one strip facing outward all round;
// empty for a level whose step exceeds the chunk's cells.
std::vector<u16> BuildSkirtStrip(u32 side, u32 level);
// The level's strip with its skirt ring, joined by degenerate triangles.
std::vector<u16> BuildChunkStrip(u32 side, u32 level);

// The eight index strips (with their skirts) of one chunk size, in static buffers shared by every
// chunk of a terrain (the indices are local to a chunk's vertex buffer).
class cGeoMipmaps
{
public:
    // Throws cException when a buffer cannot be made or filled.
    explicit cGeoMipmaps(u32 side);
    ~cGeoMipmaps();
    cGeoMipmaps(const cGeoMipmaps&) = delete;
    cGeoMipmaps& operator=(const cGeoMipmaps&) = delete;

    video::IIndexBuffer* GetBuffer(u32 level) const { return m_buffers[level]; }
    u32 GetCount(u32 level) const { return m_counts[level]; }

private:
    void ReleaseBuffers();

    video::IIndexBuffer* m_buffers[kTerrainLevels] = {};
    u32 m_counts[kTerrainLevels] = {};
};

// One square piece of the height field: its vertices in a static buffer, a
// copy of its heights for queries, and an occlusion query (none when the
// device cannot make one).
class cTerrainChunk : public ITerrainChunk
{
public:
    // Throws cException for a side above 129 vertices.
    cTerrainChunk(u16 index, u32 side, const cGeoMipmaps* levels);
    ~cTerrainChunk() override;
    cTerrainChunk(const cTerrainChunk&) = delete;
    cTerrainChunk& operator=(const cTerrainChunk&) = delete;

    // Builds the vertices from side x side heights (row-major) at the origin
    // given in cells, then the skirt vertices; throws cException when the
    // buffer cannot be made.
    void Generate(u32 originX, u32 originZ, const f32* heights, f32 colorMapScale, const sVector3& scale);

    video::IVertexBuffer* GetVertexBuffer() override { return m_vertexBuffer; }
    video::IIndexBuffer* GetIndexBuffer(u32 level) override { return m_levels->GetBuffer(level); }
    // The grid and the skirt vertices.
    u32 GetVertexCount() const override { return m_vertexCount; }
    u32 GetIndexCount(u32 level) const override { return m_levels->GetCount(level); }
    const sAABB* GetBoundingBox() const override { return &m_box; }

    u16 GetIndex() const { return m_index; }
    video::IOcclusionQuery* GetQuery() const { return m_query; }
    // Bilinear height at a point relative to the box minimum; 0 outside.
    f32 GetLocalHeight(f32 x, f32 z, const sVector3& scale) const;
    // The heights as the vertex buffer holds them (side x side, row-major).
    const std::vector<f32>& GetHeights() const { return m_heights; }
    u32 GetSide() const { return m_side; }
    // Re-reads the height copy from the vertex buffer; false when it cannot be locked.
    bool ReloadHeights();

private:
    void ComputeNormals(std::vector<sTerrainVertex>& vertices) const;
    void AddSkirtVertices(std::vector<sTerrainVertex>& vertices) const;

    u16 m_index;
    u32 m_side;
    u32 m_vertexCount = 0;
    sAABB m_box;
    std::vector<f32> m_heights;
    const cGeoMipmaps* m_levels;
    video::IVertexBuffer* m_vertexBuffer = nullptr;
    video::IOcclusionQuery* m_query = nullptr;
};

} // namespace quorbel::scene
