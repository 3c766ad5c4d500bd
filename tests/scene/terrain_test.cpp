/*
 * Builds whole terrains through MakeTerrain against a recording renderer and checks them from
 * outside. It covers the chunk quadtree, height and chunk queries, the height map copy, the
 * colour, blend and light maps, layer settings, and the draw pass with its levels, frustum marks
 * and ring-by-ring occlusion queries. Chunks are reached through cTerrain's chunk table, and draws
 * are read back from the renderer's call log. Each test declares its renderer before the terrain,
 * so the terrain is destroyed while the renderer still exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene_files.h"
#include "terrain_test_support.h"
#include "video/camera.h"

using namespace quorbel::video;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;
using quorbeltest::cRecordingTexture;
using quorbeltest::cRecordingVertexBuffer;

namespace {

// Assumes the terrain came from NewTerrain and so is a cTerrain; the table keeps chunks row by
// row, so chunk (x, z) is entry z * n + x.
cTerrainChunk& ChunkAt(ITerrain& terrain, u32 x, u32 z)
{
    const sChunkTable& table = static_cast<cTerrain&>(terrain).GetChunkTable();
    return *static_cast<cTerrainChunk*>(table.chunks[z * table.n + x]);
}

// rfind at position 0 only matches at the start, so this drops every call that begins with the
// prefix and keeps the rest in order.
std::vector<std::string> Without(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        if (call.rfind(prefix, 0) != 0)
            kept.push_back(call);
    }
    return kept;
}

} // namespace

TEST(Terrain, QuadtreeOfTwoByTwoChunks)
{
    cRecordingRenderer renderer;
    const std::vector<f32> heights = RampHeights(64);
    // 64 samples at scale 1 in chunks of 32 make 2 by 2 chunks over 64 units. The root holds no
    // chunk, and its four children are leaves in row order.
    tTerrain terrain = MakeTerrain(&heights, 64, 0, 1.0f, 32);
    sChunkGridNode* root = terrain->GetChunkGrid();
    EXPECT_EQ(nullptr, root->chunk);
    ASSERT_NE(nullptr, root->children);
    EXPECT_FLOAT_EQ(64.0f, root->box.max.x);
    EXPECT_FLOAT_EQ(64.0f, root->box.max.z);
    EXPECT_FLOAT_EQ(6363.0f, root->box.max.y); // sample (63, 63) of chunk (1, 1)
    const u32 order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (u32 i = 0; i < 4; ++i) {
        const sChunkGridNode& child = root->children[i];
        EXPECT_EQ(nullptr, child.children);
        EXPECT_EQ(&ChunkAt(*terrain, order[i][0], order[i][1]), child.chunk);
        // Each leaf box takes its height from its own chunk's box.
        EXPECT_FLOAT_EQ(child.chunk->GetBoundingBox()->max.y, child.box.max.y);
    }

    // Four levels deep: inner boxes reach their highest child.
    tTerrain big = MakeTerrain(nullptr, 128, 0, 2.0f, 32);
    // 128 samples at scale 2 give 4 by 4 chunks over 256 units. Child 3 is the far quadrant, 128
    // to 256 on both axes, whose children 2 and 3 are chunks (2, 3) and (3, 3).
    const sChunkGridNode& quadrant = big->GetChunkGrid()->children[3];
    ASSERT_NE(nullptr, quadrant.children);
    EXPECT_FLOAT_EQ(128.0f, quadrant.box.min.x);
    EXPECT_FLOAT_EQ(256.0f, quadrant.box.max.z);
    EXPECT_EQ(&ChunkAt(*big, 3, 3), quadrant.children[3].chunk);
    EXPECT_EQ(&ChunkAt(*big, 2, 3), quadrant.children[2].chunk);
}

TEST(Terrain, HeightQueries)
{
    cRecordingRenderer renderer;
    const std::vector<f32> heights = RampHeights(64);
    // Scale 2 puts a sample every 2 units, and the ramp value at sample (sx, sz) is sz * 100 + sx.
    // At (11, 5) the sample coordinates are (5.5, 2.5), and blending 205, 206, 305 and 306 gives
    // 255.5.
    tTerrain terrain = MakeTerrain(&heights, 64, 0, 2.0f, 32);
    const struct
    {
        f32 x, z, height;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},
        {10.0f, 4.0f, 205.0f},   // sample (2, 5)
        {11.0f, 4.0f, 205.5f},   // halfway along x
        {11.0f, 5.0f, 255.5f},   // and along z
        {64.0f, 10.0f, 532.0f},  // the shared edge of two chunks: its own height
        {64.0f, 64.0f, 3232.0f}, // the corner of four chunks
        {127.0f, 0.0f, 81.5f},   // towards the last column, which reads the next row
        {128.0f, 10.0f, 600.0f}, // the last column itself
        {-0.5f, 3.0f, 0.0f},     // outside
        {129.0f, 3.0f, 0.0f},
        {3.0f, 200.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.height, terrain->GetHeight(c.x, c.z), 1e-3f) << c.x << ", " << c.z;

    sAABB box{};
    // At scale 2, chunk (1, 0) covers x from 64 to 128, so its box starts at 64.
    EXPECT_TRUE(terrain->GetChunkBounds(70.0f, 3.0f, box));
    EXPECT_FLOAT_EQ(64.0f, box.min.x);
    IVertexBuffer* buffer = nullptr;
    // The point (70, 70) lies in chunk (1, 1).
    EXPECT_TRUE(terrain->GetChunkVertexBuffer(70.0f, 70.0f, buffer));
    EXPECT_EQ(ChunkAt(*terrain, 1, 1).GetVertexBuffer(), buffer);
    // Outside: false, the outputs untouched.
    box.min.x = -7.0f;
    EXPECT_FALSE(terrain->GetChunkBounds(-1.0f, 3.0f, box));
    EXPECT_FLOAT_EQ(-7.0f, box.min.x);
    EXPECT_FALSE(terrain->GetChunkVertexBuffer(3.0f, 300.0f, buffer));
    // The buffer still holds what the earlier successful call wrote.
    EXPECT_EQ(ChunkAt(*terrain, 1, 1).GetVertexBuffer(), buffer);
}

TEST(Terrain, HeightMapRoundTripAndChunkHeightReload)
{
    cRecordingRenderer renderer;
    std::vector<f32> heights(128 * 128);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = std::sin(static_cast<f32>(i) * 0.37f) * 20.0f;
    tTerrain terrain = MakeTerrain(&heights, 128, 0, 1.0f, 32);
    f32* out = nullptr;
    // The return value is a byte count: 128 * 128 samples of 4 bytes. The test takes ownership of
    // the array and frees it with delete[] through the unique_ptr.
    ASSERT_EQ(128u * 128u * 4u, terrain->GetHeightMap(out));
    const std::unique_ptr<f32[]> owned(out);
    EXPECT_EQ(heights, std::vector<f32>(out, out + heights.size()));

    // Edit a vertex in the buffer: the height copy follows on request.
    cTerrainChunk& chunk = ChunkAt(*terrain, 2, 1);
    // Chunk (2, 1) covers x 64 to 96 and z 32 to 64. With 33 vertices per row, vertex 4 * 33 + 6
    // is row 4, column 6, the one at (70, 36). The write lands 4 bytes in, on the vertex's second
    // float, which the height query later reads back.
    auto& data = static_cast<cRecordingVertexBuffer*>(chunk.GetVertexBuffer())->data;
    const f32 raised = 1000.0f;
    std::memcpy(&data[(4 * 33 + 6) * sizeof(sTerrainVertex) + 4], &raised, sizeof(raised));
    // GetHeight reads a separate copy, so the buffer edit is not seen until UpdateChunkHeights
    // reloads that chunk's heights from its buffer.
    EXPECT_NE(raised, terrain->GetHeight(70.0f, 36.0f));
    terrain->UpdateChunkHeights(70.0f, 36.0f);
    EXPECT_FLOAT_EQ(raised, terrain->GetHeight(70.0f, 36.0f));

}

namespace {

// A vertex buffer that cannot be locked.
class cUnlockableBuffer : public cRecordingVertexBuffer
{
public:
    using cRecordingVertexBuffer::cRecordingVertexBuffer;
    // Every Lock fails, so no vertex buffer made through this renderer can be read.
    void* Lock(bool) override { return nullptr; }
};

class cUnlockableRenderer : public cRecordingRenderer
{
public:
    IVertexBuffer* CreateVertexBuffer(eBufferUsage usage, const sVertexElement* format, u32 stride,
                                      u32 bytes) override
    {
        // Kept in the renderer's vertexBuffers list, which owns it through the unique_ptr.
        vertexBuffers.push_back(std::make_unique<cUnlockableBuffer>(*this, "locked", usage, format, stride, bytes));
        return vertexBuffers.back().get();
    }
};

} // namespace

TEST(Terrain, HeightMapFailsWhenABufferCannotBeLocked)
{
    cUnlockableRenderer renderer;
    tTerrain terrain = MakeTerrain(nullptr, 64, 0, 1.0f, 32);
    // Starts as a non-null pointer that was never allocated, so the check below shows that a
    // failed GetHeightMap writes null to its output and returns 0.
    f32* none = reinterpret_cast<f32*>(&renderer);
    EXPECT_EQ(0u, terrain->GetHeightMap(none));
    EXPECT_EQ(nullptr, none);
}

TEST(Terrain, MapsAndLayers)
{
    cRecordingRenderer renderer;
    {
        // A map size of 0 gives no colour or blend map, and no texture is created.
        tTerrain bare = MakeTerrain(nullptr, 32, 0, 1.0f, 32);
        EXPECT_EQ(nullptr, bare->GetColorMap());
        EXPECT_EQ(nullptr, bare->GetBlendMap());
        EXPECT_TRUE(renderer.CallsStartingWith("CreateTexture").empty());
    }
    // With map size 16, the colour map is filled with 0x80 at 3 bytes per pixel and the blend map
    // with zeros at 4, both with anisotropy 16; no lightmap is made.
    tTerrain terrain = MakeTerrain(nullptr, 32, 16, 1.0f, 32);
    auto* color = static_cast<cRecordingTexture*>(terrain->GetColorMap());
    auto* blend = static_cast<cRecordingTexture*>(terrain->GetBlendMap());
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, blend);
    EXPECT_EQ(nullptr, terrain->GetLightmap());
    EXPECT_EQ(std::vector<u8>(16 * 16 * 3, 0x80), color->pixels);
    EXPECT_EQ(std::vector<u8>(16 * 16 * 4, 0), blend->pixels);
    EXPECT_EQ(16, color->anisotropy);
    EXPECT_EQ(16, blend->anisotropy);

    // Asking for the current size keeps the texture. A new size releases the old one, whose count
    // falls to 0, and makes an 8-wide map.
    EXPECT_TRUE(terrain->CreateColorMap(16));
    EXPECT_EQ(color, terrain->GetColorMap()); // same size: kept
    EXPECT_TRUE(terrain->CreateColorMap(8));
    EXPECT_EQ(0, color->references);
    EXPECT_EQ(8u, terrain->GetColorMap()->GetWidth());
    // The lightmap starts zero-filled at 3 bytes per pixel, and a blend map size of 0 removes the
    // blend map.
    EXPECT_TRUE(terrain->CreateLightmap(4));
    EXPECT_EQ(std::vector<u8>(4 * 4 * 3, 0), static_cast<cRecordingTexture*>(terrain->GetLightmap())->pixels);
    EXPECT_TRUE(terrain->CreateBlendMap(0));
    EXPECT_EQ(nullptr, terrain->GetBlendMap());

    // A name in missingFiles fails to load: the call returns false and leaves the layer empty
    // rather than keeping its old texture. An empty name clears a layer and counts as success;
    // index 5 is refused while 4 is accepted.
    renderer.missingFiles.insert("missing.tga");
    EXPECT_TRUE(terrain->SetLayerTexture(1, "rock.tga"));
    EXPECT_EQ("rock.tga", terrain->GetLayerTexture(1)->GetName());
    EXPECT_FALSE(terrain->SetLayerTexture(1, "missing.tga"));
    EXPECT_EQ(nullptr, terrain->GetLayerTexture(1));
    EXPECT_TRUE(terrain->SetLayerTexture(4, "sand.tga"));
    EXPECT_TRUE(terrain->SetLayerTexture(4, ""));
    EXPECT_EQ(nullptr, terrain->GetLayerTexture(4));
    EXPECT_FALSE(terrain->SetLayerTexture(5, "rock.tga"));
    EXPECT_EQ(nullptr, terrain->GetLayerTexture(5));
    terrain->SetLayerTexture(0, "grass.tga");
    // Tiling for index 9 is ignored and reads back as zero, and layer 0 keeps a zero tiling when
    // only its texture is set.
    terrain->SetLayerTiling(2, {3.0f, 4.0f});
    terrain->SetLayerTiling(9, {5.0f, 6.0f});
    EXPECT_FLOAT_EQ(4.0f, terrain->GetLayerTiling(2).y);
    EXPECT_FLOAT_EQ(0.0f, terrain->GetLayerTiling(9).x);
    EXPECT_FLOAT_EQ(0.0f, terrain->GetLayerTiling(0).x);

    // Release returns the count left: 1 once the AddRef is undone, which is the reference tTerrain
    // holds.
    EXPECT_EQ(2u, terrain->AddRef()->Release() + 1);
    terrain.reset();
    // Dropping that last reference must release every texture and buffer the terrain made.
    EXPECT_TRUE(renderer.Unreleased().empty());
}

// --- drawing ---

namespace {

// Chunks of 32 cells: 1217 vertices (1089 in the grid, 128 below the edges);
// level 0 draws 2434 indices (2174 in the strip, 2 joining, 258 skirt), level 1
// 708 (576, 2, 130).
class TerrainDrawing : public testing::Test
{
protected:
    void SetUp() override
    {
        // 64 samples in chunks of 32 give four chunks over 64 units, all at height 0 since no
        // heights are given, with the camera at the middle of chunk 0. Construction calls are
        // cleared so that only Update's calls show.
        m_terrain = MakeTerrain(nullptr, 64, 0, 1.0f, 32);
        m_camera.position = {16.0f, 0.0f, 16.0f};
        m_renderer.calls.clear();
    }

    // The draw lines: "vbN ibL count".
    std::vector<std::string> Draws() const
    {
        // Each draw line joins the names of the vertex and index buffers last bound with the
        // draw's arguments; substr skips each prefix with its space, 16, 15 and 24 characters.
        std::vector<std::string> draws;
        std::string vertices, indices;
        for (const std::string& call : m_renderer.calls) {
            if (call.rfind("SetVertexBuffer ", 0) == 0)
                vertices = call.substr(16);
            else if (call.rfind("SetIndexBuffer ", 0) == 0)
                indices = call.substr(15);
            else if (call.rfind("RenderIndexedPrimitives ", 0) == 0)
                draws.push_back(vertices + " " + indices + " " + call.substr(24));
        }
        return draws;
    }

    cRecordingRenderer m_renderer;
    tTerrain m_terrain;
    cCamera m_camera;
};

} // namespace

TEST_F(TerrainDrawing, WithoutCameraEveryChunkAtLevelZeroThenTheRendererIsReset)
{
    // Without a camera, the frustum flag culls nothing and each chunk draws at level 0. The
    // triangle count is the index count less 2 per chunk: 2434 - 2.
    EXPECT_EQ(4u * 2432u, m_terrain->Update(100.0f, TERRAIN_CULL_FRUSTUM, nullptr));
    EXPECT_EQ((std::vector<std::string>{"vb0 ib0 4 0 1217 2434", "vb1 ib0 4 0 1217 2434", "vb2 ib0 4 0 1217 2434",
                                        "vb3 ib0 4 0 1217 2434"}),
              Draws());
    // After the last draw: nothing bound, fog on for the vegetation pass, off at the end.
    auto last = std::find_if(m_renderer.calls.rbegin(), m_renderer.calls.rend(), [](const std::string& call) {
        return call.rfind("RenderIndexedPrimitives ", 0) == 0;
    });
    ASSERT_NE(m_renderer.calls.rend(), last);
    // last.base() points one past the last draw, so the 12 calls from there are the reset, and the
    // final call must still follow them.
    const auto reset = last.base();
    ASSERT_GE(m_renderer.calls.end() - reset, 13);
    EXPECT_EQ((std::vector<std::string>{"SetShader null", "SetVertexBuffer null", "SetIndexBuffer null",
                                        "SetTexture null 0", "SetTexture null 1", "SetTexture null 2",
                                        "SetTexture null 3", "SetTexture null 4", "SetTexture null 5",
                                        "SetTexture null 6", "SetTexture null 7", "SetFogMode 3"}),
              std::vector<std::string>(reset, reset + 12));
    EXPECT_EQ("SetFogMode 0", m_renderer.calls.back());
}

TEST_F(TerrainDrawing, LevelsFollowTheCameraDistance)
{
    // Chunk 0 holds the camera; chunks 1 and 2 are 16 away, chunk 3 22.6.
    const u32 triangles = m_terrain->Update(100.0f, 0, &m_camera);
    // With distance 100 a level spans 12.5, so chunks at 16 and 22.6 both get level 1, drawn from
    // index buffer ib1 with 708 indices, or 706 triangles.
    EXPECT_EQ((std::vector<std::string>{"vb0 ib0 4 0 1217 2434", "vb1 ib1 4 0 1217 708", "vb2 ib1 4 0 1217 708",
                                        "vb3 ib1 4 0 1217 708"}),
              Draws());
    EXPECT_EQ(2432u + 3u * 706u, triangles);
    // Levels 6 and 7 draw nothing and are not sent.
    m_renderer.calls.clear();
    // From (16, 0, -30) with distance 40 a level spans 5. Chunk 0 is 30 away and chunk 1 is 34,
    // both level 6; chunks 2 and 3 are at least 62 away, level 7.
    m_camera.position = {16.0f, 0.0f, -30.0f};
    EXPECT_EQ(0u, m_terrain->Update(40.0f, 0, &m_camera));
    EXPECT_TRUE(Draws().empty());
    // A distance of 0 or below draws at level 0.
    m_renderer.calls.clear();
    EXPECT_EQ(4u * 2432u, m_terrain->Update(0.0f, 0, &m_camera));
}

TEST_F(TerrainDrawing, FrustumCullingMarksAndSkipsChunks)
{
    // Sees x below 31 only: chunks 0 and 2.
    m_camera.frustum->SetPlane(0, -1.0f, 0.0f, 0.0f, 31.0f);
    // The plane keeps x below 31, which chunks 0 and 2, spanning 0 to 32, reach and chunks 1 and 3
    // do not.
    EXPECT_EQ(2u * 2432u, m_terrain->Update(1000.0f, TERRAIN_CULL_FRUSTUM, &m_camera));
    EXPECT_EQ((std::vector<std::string>{"vb0 ib0 4 0 1217 2434", "vb2 ib0 4 0 1217 2434"}), Draws());
    const sChunkTable& table = static_cast<cTerrain&>(*m_terrain).GetChunkTable();
    // visible follows chunk table order, z * 2 + x, and marks only chunks that passed the frustum.
    EXPECT_EQ((std::vector<u8>{1, 0, 1, 0}), table.visible);
    // Without the flag nothing is culled, and no chunk is marked.
    m_renderer.calls.clear();
    EXPECT_EQ(4u * 2432u, m_terrain->Update(1000.0f, 0, &m_camera));
    // The marks are cleared on each Update, even when no culling is asked for.
    EXPECT_EQ((std::vector<u8>{0, 0, 0, 0}), table.visible);
    // The ring walk draws marked chunks only: without the frustum flag, none.
    m_renderer.calls.clear();
    // With occlusion alone the walk finds no marked chunk, so no query begins and nothing is
    // drawn.
    EXPECT_EQ(0u, m_terrain->Update(1000.0f, TERRAIN_CULL_OCCLUSION, &m_camera));
    EXPECT_EQ((std::vector<u8>{0, 0, 0, 0}), table.visible);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(m_renderer.CallsStartingWith("Begin").empty());
}

TEST_F(TerrainDrawing, OcclusionRingsTestEachRingAgainstTheNearerOnes)
{
    // Query i here belongs to chunk i, so this hides chunk 3.
    m_renderer.queries[3]->result = 0; // chunk 3 hidden
    const u32 triangles = m_terrain->Update(1000.0f, TERRAIN_CULL_FRUSTUM | TERRAIN_CULL_OCCLUSION, &m_camera);
    // Each ring's boxes are drawn under queries with culling, colour writes and depth writes off.
    // Each result is then read in ring order, and a chunk that passed is drawn right away; chunk
    // 3's zero result skips its draw. The boxes are flat because the heights are all 0.
    EXPECT_EQ(3u * 2432u, triangles);
    // Ring 0 is drawn without a query; ring 1 is (0, 1), (1, 1), (1, 0).
    const std::vector<std::string> expected = {
        "SetVertexBuffer vb0",
        "SetIndexBuffer ib0",
        "RenderIndexedPrimitives 4 0 1217 2434",
        "SetCullMode 0",
        "SetColorWrite false",
        "SetDepthWrite false",
        "Begin query2",
        "RenderSolidBox (0, 0, 32)-(32, 0, 64) (255, 255, 255, 255)",
        "End query2",
        "Begin query3",
        "RenderSolidBox (32, 0, 32)-(64, 0, 64) (255, 255, 255, 255)",
        "End query3",
        "Begin query1",
        "RenderSolidBox (32, 0, 0)-(64, 0, 32) (255, 255, 255, 255)",
        "End query1",
        "SetDepthWrite true",
        "SetColorWrite true",
        "SetCullMode 2",
        "GetResult query2",
        "SetVertexBuffer vb2",
        "SetIndexBuffer ib0",
        "RenderIndexedPrimitives 4 0 1217 2434",
        "GetResult query3",
        "GetResult query1",
        "SetVertexBuffer vb1",
        "SetIndexBuffer ib0",
        "RenderIndexedPrimitives 4 0 1217 2434",
    };
    EXPECT_EQ(expected, std::vector<std::string>(m_renderer.calls.begin(), m_renderer.calls.begin() + 27));
}

TEST_F(TerrainDrawing, RingsReachTheTableFromOutsideAndSkipCulledChunks)
{
    // At x = -100 the camera is in no chunk; with distance 0, every chunk the rings reach is drawn
    // at level 0.
    m_camera.position = {-100.0f, 0.0f, 40.0f};
    EXPECT_EQ(4u * 2432u, m_terrain->Update(0.0f, TERRAIN_CULL_FRUSTUM | TERRAIN_CULL_OCCLUSION, &m_camera));
    // Culled chunks get neither a query nor a draw.
    m_renderer.calls.clear();
    m_camera.frustum->SetPlane(0, -1.0f, 0.0f, 0.0f, 31.0f);
    EXPECT_EQ(2u * 2432u, m_terrain->Update(0.0f, TERRAIN_CULL_FRUSTUM | TERRAIN_CULL_OCCLUSION, &m_camera));
    // Only chunks 0 and 2, which passed the frustum, get a query.
    EXPECT_EQ(2u, m_renderer.CallsStartingWith("Begin").size());
    EXPECT_EQ((std::vector<std::string>{"vb0 ib0 4 0 1217 2434", "vb2 ib0 4 0 1217 2434"}), Draws());
}

namespace {

class cQuerylessRenderer : public cRecordingRenderer
{
public:
    // With no query objects, the occlusion step has nothing to ask.
    IOcclusionQuery* CreateOcclusionQuery() override { return nullptr; }
};

} // namespace

TEST(TerrainWithoutQueries, ChunksCountAsVisible)
{
    cQuerylessRenderer renderer;
    tTerrain terrain = MakeTerrain(nullptr, 64, 0, 1.0f, 32);
    cCamera camera;
    camera.position = {16.0f, 0.0f, 16.0f};
    // Every chunk is drawn, no box is rendered and no Begin call appears in the log.
    EXPECT_EQ(4u * 2432u, terrain->Update(0.0f, TERRAIN_CULL_FRUSTUM | TERRAIN_CULL_OCCLUSION, &camera));
    EXPECT_TRUE(renderer.CallsStartingWith("RenderSolidBox").empty());
    EXPECT_EQ(Without(renderer.calls, "Begin"), renderer.calls);
}
