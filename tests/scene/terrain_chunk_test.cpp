/*
 * Checks terrain geometry: the geomipmap index strips of each level, the closed skirt ring each
 * chunk strip adds, the shared static buffers, vertices and normals read from the height array,
 * and the errors for bad sizes and failed buffers. MakeTerrain builds a terrain against a
 * recording renderer, and ChunkAt picks one of its chunks. Strips are checked both as index lists
 * and, through StripTriangles, by the winding of the triangles they draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "scene_files.h"
#include "terrain_test_support.h"

using namespace quorbel::video;
using namespace scenetest;
using quorbeltest::cRecordingIndexBuffer;
using quorbeltest::cRecordingRenderer;
using quorbeltest::cRecordingVertexBuffer;

namespace {

ITerrainChunk& ChunkAt(ITerrain& terrain, u32 x, u32 z)
{
    // Chunks are stored row by row, n to a row, so chunk (x, z) sits at z * n + x.
    const sChunkTable& table = static_cast<cTerrain&>(terrain).GetChunkTable();
    return *table.chunks[z * table.n + x];
}

} // namespace

TEST(TerrainStrips, IndexCountsPerLevel)
{
    const struct
    {
        u32 cells;
        u32 counts[kTerrainLevels];
    } cases[] = {
        {32, {2174, 576, 160, 48, 16, 6, 2, 2}},
        {128, {33278, 8448, 2176, 576, 160, 48, 16, 6}},
        {1, {4, 2, 2, 2, 2, 2, 2, 2}},
    };
    // At level L a strip covers cells / 2^L bands of 2 * (cells / 2^L + 1) indices each. For 32
    // cells, level 0 is 32 bands of 66 plus 31 joining pairs, 2174. Level 1 is 16 bands of 34 plus
    // 16 pairs, 576. Once the step exceeds the cell count, only 2 indices remain.
    for (const auto& c : cases) {
        for (u32 level = 0; level < kTerrainLevels; ++level) {
            const std::vector<u16> strip = BuildGeoMipmapStrip(c.cells + 1, level);
            EXPECT_EQ(c.counts[level], strip.size()) << c.cells << " cells, level " << level;
            const u32 vertices = (c.cells + 1) * (c.cells + 1);
            EXPECT_TRUE(std::all_of(strip.begin(), strip.end(), [&](u16 i) { return i < vertices; }));
        }
    }
}

TEST(TerrainStrips, ChunkStripsAddAClosedSkirtRing)
{
    // The level's strip, two joining indices, then one surface and one skirt
    // index for each ring position of the level plus the first again.
    const u32 counts[kTerrainLevels] = {2434, 708, 228, 84, 36, 18, 2, 2};
    // Level 0 is 2174 + 2 + 2 * (128 + 1) = 2434. At level 6 only the 2-index level strip is left,
    // with no ring.
    for (u32 level = 0; level < kTerrainLevels; ++level) {
        const std::vector<u16> strip = BuildChunkStrip(33, level);
        EXPECT_EQ(counts[level], strip.size()) << "level " << level;
        EXPECT_TRUE(std::all_of(strip.begin(), strip.end(), [](u16 i) { return i < 33 * 33 + 128; }));
    }
    EXPECT_EQ(128u, GetSkirtVertexCount(33));
    // Skirt vertex k is 1089 + k. At step 32 the ring visits the surface corners 32, 0, 1056 and
    // 1088, pairs them with 1089, 1121, 1153 and 1185, then repeats the first pair to close.
    EXPECT_EQ((std::vector<u16>{32, 1089, 0, 1121, 1056, 1153, 1088, 1185, 32, 1089}), BuildSkirtStrip(33, 5));
    EXPECT_TRUE(BuildSkirtStrip(33, 6).empty());
}

TEST(TerrainStrips, SequencesJoinBandsWithDegeneratePairs)
{
    // At level 5 the 33 by 33 grid is one band from row 0 to row 32, followed by its trailing
    // pair.
    EXPECT_EQ((std::vector<u16>{0, 1056, 32, 1088, 1088, 1056}), BuildGeoMipmapStrip(33, 5));
    EXPECT_EQ((std::vector<u16>{0, 0}), BuildGeoMipmapStrip(33, 6));

    const std::vector<u16> level0 = BuildGeoMipmapStrip(33, 0);
    EXPECT_EQ((std::vector<u16>{0, 33, 1, 34}), std::vector<u16>(level0.begin(), level0.begin() + 4));
    // End of the first band: the last column, then the pair that carries the
    // strip to the start of the next band.
    EXPECT_EQ((std::vector<u16>{32, 65, 65, 33, 33, 66}), std::vector<u16>(level0.begin() + 64, level0.begin() + 70));
    // The last band has no trailing pair at level 0, and one above it.
    EXPECT_EQ((std::vector<u16>{1055, 1088}), std::vector<u16>(level0.end() - 2, level0.end()));
    const std::vector<u16> level1 = BuildGeoMipmapStrip(33, 1);
    EXPECT_EQ((std::vector<u16>{1088, 1056}), std::vector<u16>(level1.end() - 2, level1.end()));
}

TEST(TerrainChunks, BuffersAreStaticAndIndexStripsShared)
{
    cRecordingRenderer renderer;
    {
        // 64 by 64 in chunks of 32 makes four chunks, each with one vertex buffer and one query.
        // The eight index buffers hold one strip per level and are shared by every chunk. The
        // inner scope destroys the terrain before the release check.
        tTerrain terrain = MakeTerrain(nullptr, 64, 0, 1.0f, 32);
        ASSERT_NE(nullptr, terrain);
        EXPECT_EQ(8u, renderer.indexBuffers.size());
        ASSERT_EQ(4u, renderer.vertexBuffers.size());
        EXPECT_EQ(4u, renderer.queries.size());
        const cRecordingVertexBuffer& vb = *renderer.vertexBuffers[0];
        EXPECT_EQ(BUFFER_STATIC, vb.usage);
        // Stride 40 is position and normal, 12 bytes each, then two texture coordinate pairs of 8
        // bytes. Each chunk has 33 * 33 surface vertices plus 128 skirt vertices, 1217 in all.
        EXPECT_EQ(40u, vb.stride);
        EXPECT_EQ((33u * 33u + 128u) * 40u, vb.data.size());
        ASSERT_EQ(5u, vb.layout.size());
        const u32 expected[5][4] = {{0, T_FLOAT, 3, VERTEX_POSITION},
                                    {12, T_FLOAT, 3, VERTEX_NORMAL},
                                    {24, T_FLOAT, 2, VERTEX_TEXCOORD0},
                                    {32, T_FLOAT, 2, VERTEX_TEXCOORD1},
                                    {0, 0, 0, VERTEX_END}};
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_EQ(expected[i][0], vb.layout[i].offset);
            EXPECT_EQ(expected[i][1], vb.layout[i].dataType);
            EXPECT_EQ(expected[i][2], vb.layout[i].count);
            EXPECT_EQ(expected[i][3], vb.layout[i].usage);
        }
        EXPECT_EQ(VERTEX_END, vb.layout[4].usage);
        const cRecordingIndexBuffer& ib = *renderer.indexBuffers[5];
        EXPECT_EQ(BUFFER_STATIC, ib.usage);
        EXPECT_EQ(T_USHORT, ib.type);
        EXPECT_EQ(BuildChunkStrip(33, 5), ib.Indices());
        ITerrainChunk& a = ChunkAt(*terrain, 0, 0);
        ITerrainChunk& b = ChunkAt(*terrain, 1, 1);
        EXPECT_EQ(a.GetIndexBuffer(3), b.GetIndexBuffer(3));
        EXPECT_EQ(84u, b.GetIndexCount(3));
        EXPECT_EQ(1217u, b.GetVertexCount());
    }
    EXPECT_TRUE(renderer.Unreleased().empty());
}

TEST(TerrainChunks, RampGeometryKeepsTheRowStrideOfTheHeightArray)
{
    cRecordingRenderer renderer;
    const std::vector<f32> heights = RampHeights(64);
    tTerrain terrain = MakeTerrain(&heights, 64, 0, 2.0f, 32);
    ASSERT_NE(nullptr, terrain);

    const std::vector<sTerrainVertex> first = VerticesOf(ChunkAt(*terrain, 1, 0));
    // Row 3, column 5 of chunk (1, 0): sample (3, 37).
    const sTerrainVertex& v = first[3 * 33 + 5];
    // Spacing 2 puts column 37 at x 74 and row 3 at z 6. Colour coordinates divide by the
    // terrain's extent, 64 * 2 = 128, and detail coordinates scale by 0.25.
    EXPECT_FLOAT_EQ(74.0f, v.position.x);
    EXPECT_FLOAT_EQ(337.0f, v.position.y);
    EXPECT_FLOAT_EQ(6.0f, v.position.z);
    EXPECT_FLOAT_EQ(74.0f / 128.0f, v.colorU);
    EXPECT_FLOAT_EQ(6.0f / 128.0f, v.colorV);
    EXPECT_FLOAT_EQ(74.0f * 0.25f, v.detailU);
    EXPECT_FLOAT_EQ(6.0f * 0.25f, v.detailV);
    // The last column reads on into the next row's first sample.
    EXPECT_FLOAT_EQ(400.0f, first[3 * 33 + 32].position.y);

    const std::vector<sTerrainVertex> top = VerticesOf(ChunkAt(*terrain, 0, 1));
    // The far row (z = size) lies in the zero tail.
    for (u32 c = 0; c < 33; ++c)
        EXPECT_EQ(0.0f, top[32 * 33 + c].position.y);
    EXPECT_FLOAT_EQ(128.0f, top[32 * 33].position.z);

    const sAABB& box = *ChunkAt(*terrain, 1, 0).GetBoundingBox();
    // Chunk (1, 0) spans columns 32 to 64, which is x 64 to 128. Its top corner, row 32 column 64,
    // is index 32 * 64 + 64 at row stride 64.
    EXPECT_FLOAT_EQ(64.0f, box.min.x);
    EXPECT_FLOAT_EQ(0.0f, box.min.y);
    EXPECT_FLOAT_EQ(128.0f, box.max.x);
    EXPECT_FLOAT_EQ(64.0f, box.max.z);
    EXPECT_FLOAT_EQ(3300.0f, box.max.y); // sample (32, 64) = (33, 0)
}

namespace {

// The triangles of a strip with the winding every one of them is drawn with:
// odd triangles swap their first two corners. Degenerate ones are left out.
std::vector<std::array<u16, 3>> StripTriangles(const std::vector<u16>& strip)
{
    std::vector<std::array<u16, 3>> triangles;
    // Bounding by i + 2 < size keeps the unsigned index from wrapping when a strip has fewer than
    // three entries.
    for (std::size_t i = 0; i + 2 < strip.size(); ++i) {
        const u16 a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || b == c || a == c)
            continue;
        triangles.push_back(i % 2 == 0 ? std::array<u16, 3>{a, b, c} : std::array<u16, 3>{b, a, c});
    }
    return triangles;
}

} // namespace

TEST(TerrainChunks, SkirtsHangBelowTheEdgesAndFaceOutward)
{
    cRecordingRenderer renderer;
    std::vector<f32> heights(64 * 64);
    // These heights range from -5 to 17, so the skirt depth and the normal signs are tested on
    // uneven edges.
    for (u32 i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<f32>((i * 7919) % 23) - 5.0f;
    tTerrain terrain = MakeTerrain(&heights, 64, 0, 1.0f, 32);
    ASSERT_NE(nullptr, terrain);
    ITerrainChunk& chunk = ChunkAt(*terrain, 1, 0);
    const std::vector<sTerrainVertex> vertices = VerticesOf(chunk);
    ASSERT_EQ(33u * 33u + 128u, vertices.size());

    // Every skirt vertex stands under an edge vertex, one below the lowest one.
    f32 lowest = 1e9f;
    for (u32 r = 0; r < 33; ++r)
        for (u32 c = 0; c < 33; ++c)
            if (r == 0 || c == 0 || r == 32 || c == 32)
                lowest = std::min(lowest, vertices[r * 33 + c].position.y);
    for (u32 i = 33 * 33; i < vertices.size(); ++i) {
        const sVector3& p = vertices[i].position;
        EXPECT_FLOAT_EQ(lowest - 1.0f, p.y);
        EXPECT_TRUE(p.x == 32.0f || p.x == 64.0f || p.z == 0.0f || p.z == 32.0f) << p.x << "," << p.z;
    }

    // Drawn with the surface's winding, ground faces up and skirts outward.
    const sVector3 centre(48.0f, 0.0f, 16.0f);
    // Above level 5 the chunk strip is only the 2-index level strip, with nothing to check.
    for (u32 level = 0; level <= 5; ++level) {
        const std::vector<u16> strip =
            static_cast<cRecordingIndexBuffer*>(chunk.GetIndexBuffer(level))->Indices();
        u32 skirtTriangles = 0;
        for (const auto& t : StripTriangles(strip)) {
            const sVector3 &a = vertices[t[0]].position, &b = vertices[t[1]].position, &c = vertices[t[2]].position;
            const sVector3 n = Cross(b - a, c - a);
            const bool skirt = std::max({t[0], t[1], t[2]}) >= 33 * 33;
            if (!skirt) {
                ASSERT_GT(n.y, 0.0f) << "level " << level;
                continue;
            }
            ++skirtTriangles;
            const sVector3 outward = (a + b + c) * (1.0f / 3.0f) - centre;
            ASSERT_NEAR(0.0f, n.y, 1e-4f) << "level " << level;
            ASSERT_GT(n.x * outward.x + n.z * outward.z, 0.0f) << "level " << level;
        }
        // Two per edge step, all the way round.
        EXPECT_EQ(2u * (128u >> level), skirtTriangles) << "level " << level;
    }
}

TEST(TerrainChunks, FlatGroundHasUpNormalsEverywhere)
{
    cRecordingRenderer renderer;
    const std::vector<f32> flat(32 * 32, 5.0f);
    tTerrain terrain = MakeTerrain(&flat, 32, 0, 1.5f, 32);
    ASSERT_NE(nullptr, terrain);
    // Row 32 and the end of row 31 lie in the zero tail: rows below 30 are flat.
    const std::vector<sTerrainVertex> vertices = VerticesOf(ChunkAt(*terrain, 0, 0));
    // Row 31, column 32 is index 31 * 32 + 32 = 1024, the first index past the array.
    for (u32 r = 0; r < 30; ++r) {
        for (u32 c = 0; c < 33; ++c) {
            const sVector3& n = vertices[r * 33 + c].normal;
            ASSERT_FLOAT_EQ(0.0f, n.x) << r << "," << c;
            ASSERT_FLOAT_EQ(1.0f, n.y) << r << "," << c;
            ASSERT_FLOAT_EQ(0.0f, n.z) << r << "," << c;
        }
    }
    // Every corner rule keeps the normal up, the last row and column too.
    tTerrain zero = MakeTerrain(nullptr, 32, 0, 1.0f, 32);
    for (const sTerrainVertex& vertex : VerticesOf(ChunkAt(*zero, 0, 0)))
        ASSERT_FLOAT_EQ(1.0f, vertex.normal.y);
}

TEST(TerrainChunks, SizeErrors)
{
    cRecordingRenderer renderer;
    const struct
    {
        s32 size, chunk;
        const char* error;
    } cases[] = {
        {48, 32, "cTerrain::Create : terrain size must be a power of two, got 48"},
        {-64, 32, "cTerrain::Create : terrain size must be a power of two, got -64"},
        {8192, 32, "cTerrain::Create : terrain size must be a power of two, got 8192"},
        {64, 48, "cTerrain::Create : chunk size must be a power of two up to 128, got 48"},
        {512, 256, "cTerrain::Create : chunk size must be a power of two up to 128, got 256"},
        {64, 0, "cTerrain::Create : chunk size must be a power of two up to 128, got 0"},
        {64, 32, "(nothing thrown)"},
        {0, 32, "(nothing thrown)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error, ErrorOf([&] { MakeTerrain(nullptr, c.size, 0, 1.0f, c.chunk); })) << c.size;
    }
    EXPECT_EQ("cTerrainChunk::cTerrainChunk : chunk size exceeded( 258 )",
              ErrorOf([] { cTerrainChunk chunk(0, 258, nullptr); }));
    EXPECT_TRUE(renderer.Unreleased().empty());
}

namespace {

// Makes the given number of vertex buffers, then fails.
class cFailingRenderer : public cRecordingRenderer
{
public:
    IVertexBuffer* CreateVertexBuffer(eBufferUsage usage, const sVertexElement* format, u32 stride,
                                      u32 bytes) override
    {
        // With 2 left, the first two calls take the count to 0, and every later call fails.
        if (vertexBuffersLeft-- <= 0)
            return nullptr;
        return cRecordingRenderer::CreateVertexBuffer(usage, format, stride, bytes);
    }
    int vertexBuffersLeft = 1000;
};

} // namespace

TEST(TerrainChunks, FailedBuffersReleaseWhatWasMade)
{
    cFailingRenderer renderer;
    renderer.vertexBuffersLeft = 2;
    // Four chunks need four vertex buffers, so the third request fails; only the two that were
    // made are recorded.
    EXPECT_EQ("cTerrainChunk::Generate : failed to create vertex buffer",
              ErrorOf([] { MakeTerrain(nullptr, 64, 16, 1.0f, 32); }));
    EXPECT_EQ(2u, renderer.vertexBuffers.size());
    // The counter is already spent, so the expected index-buffer error shows that the level strips
    // are requested before any chunk's vertex buffer. With buffersFail set, the first strip, level
    // 0, fails.
    renderer.buffersFail = true;
    EXPECT_EQ("cTerrainChunk::GenerateGeoMipmaps : failed to create index buffer for mip level 0",
              ErrorOf([] { MakeTerrain(nullptr, 64, 16, 1.0f, 32); }));
    EXPECT_TRUE(renderer.Unreleased().empty());
}
