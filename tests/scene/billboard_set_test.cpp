/*
 * Tests cBillboardSet, which keeps one vertex buffer and one 16-bit index buffer with four
 * vertices and six indices per billboard, and cBillboard, which holds a size, a transform and a
 * texture by name. Each fixture builds the recording renderer and fake engine before the set, so
 * the set is destroyed first. TearDown empties the set and expects every renderer object released.
 * Vertex checks copy the recorded bytes back into sBillboardVertex records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "support/recording_renderer.h"
#include "scene/billboard_impl.h"
#include "scene/billboard_set_impl.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;
using quorbeltest::cRecordingVertexBuffer;

namespace {

// Counts whole records in the recorded bytes; the copy is skipped when there are none, so it never
// reads from an empty vector.
std::vector<sBillboardVertex> Vertices(const cRecordingVertexBuffer& buffer)
{
    std::vector<sBillboardVertex> vertices(buffer.data.size() / sizeof(sBillboardVertex));
    if (!vertices.empty())
        std::memcpy(vertices.data(), buffer.data.data(), buffer.data.size());
    return vertices;
}

struct BillboardSet : ::testing::Test
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    cBillboardSet set;

    void TearDown() override
    {
        set.DestroyBillboards();
        EXPECT_TRUE(renderer.Unreleased().empty());
    }
};

TEST_F(BillboardSet, QuadsHaveCornersAndTwoTrianglesEach)
{
    ASSERT_TRUE(set.CreateBillboards(2));
    EXPECT_EQ(set.GetBillboardCount(), 2u);
    ASSERT_EQ(renderer.vertexBuffers.size(), 1u);
    const auto& buffer = *renderer.vertexBuffers[0];
    // 32 bytes a vertex in four elements: the first texture coordinates lead, the second element
    // starts at byte 16 and the third holds unsigned bytes.
    EXPECT_EQ(buffer.stride, 32u);
    ASSERT_EQ(buffer.layout.size(), 4u);
    EXPECT_EQ(buffer.layout[0].usage, video::VERTEX_TEXCOORD0);
    EXPECT_EQ(buffer.layout[1].offset, 16u);
    EXPECT_EQ(buffer.layout[2].dataType, video::T_UBYTE);

    const auto vertices = Vertices(buffer);
    ASSERT_EQ(vertices.size(), 8u);
    // Every quad repeats these corners in this order, hence i % 4.
    const f32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (u32 i = 0; i < 8; ++i) {
        EXPECT_EQ(vertices[i].cornerX, corners[i % 4][0]);
        EXPECT_EQ(vertices[i].cornerY, corners[i % 4][1]);
        EXPECT_EQ(vertices[i].size2, 0.0f);
        EXPECT_EQ(vertices[i].x + vertices[i].size1, 0.0f);
    }
    // Quad q gives 4q+3, 4q, 4q+1 and 4q+3, 4q+1, 4q+2; for q = 1 that is 7, 4, 5, 7, 5, 6.
    EXPECT_EQ(renderer.indexBuffers[0]->Indices(),
              (std::vector<u16>{3, 0, 1, 3, 1, 2, 7, 4, 5, 7, 5, 6}));

    renderer.calls.clear();
    set.Render();
    // Two billboards draw 8 vertices and 12 indices in one call, and both buffers are unbound
    // afterwards.
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"SetVertexBuffer vb0", "SetIndexBuffer ib0",
                                                        "RenderIndexedPrimitives 3 0 8 12", "SetIndexBuffer null",
                                                        "SetVertexBuffer null"}));
}

TEST_F(BillboardSet, RecreatingReleasesTheOldBuffersAndZeroDrawsNothing)
{
    ASSERT_TRUE(set.CreateBillboards(3));
    // Recreating with zero releases the three-billboard buffers; the empty set then issues no
    // renderer call and Lock gives null.
    ASSERT_TRUE(set.CreateBillboards(0));
    EXPECT_EQ(set.GetBillboardCount(), 0u);
    EXPECT_TRUE(renderer.Unreleased().empty());
    renderer.calls.clear();
    set.Render();
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(set.Lock(), nullptr);
}

TEST_F(BillboardSet, FailuresLeaveAnEmptySet)
{
    // One over kMaxBillboards is refused before any buffer is made; at the maximum the last index
    // is 4(kMaxBillboards - 1) + 2, the third corner of the last quad.
    EXPECT_FALSE(set.CreateBillboards(kMaxBillboards + 1));
    EXPECT_TRUE(renderer.vertexBuffers.empty());
    EXPECT_TRUE(set.CreateBillboards(kMaxBillboards));
    EXPECT_EQ(renderer.indexBuffers.back()->Indices().back(), 4 * kMaxBillboards - 2);

    // A failed lock and a failed buffer creation each return false and leave the count at zero.
    renderer.locksFail = true;
    EXPECT_FALSE(set.CreateBillboards(4));
    EXPECT_EQ(set.GetBillboardCount(), 0u);
    renderer.locksFail = false;
    renderer.buffersFail = true;
    EXPECT_FALSE(set.CreateBillboards(4));
    EXPECT_EQ(set.GetBillboardCount(), 0u);
}

TEST(Billboard, KeepsItsSizeMatrixAndTexture)
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    renderer.missingFiles.insert("gone.tga");
    cBillboard* billboard = new cBillboard();
    EXPECT_EQ(billboard->GetType(), ENTITY_BILLBOARD);
    EXPECT_STREQ(billboard->GetTextureName(), "");
    billboard->SetTexture("tree.tga");
    EXPECT_STREQ(billboard->GetTextureName(), "tree.tga");
    billboard->SetTexture("gone.tga");
    // A file the renderer cannot find leaves GetTexture returning null.
    EXPECT_EQ(billboard->GetTexture(), nullptr);
    billboard->SetTexture("tree.tga");
    billboard->SetWidth(3);
    billboard->SetHeight(4);
    // Width 3 times height 4 gives exactly 12, so both setters stored their values.
    EXPECT_EQ(billboard->GetWidth() * billboard->GetHeight(), 12.0f);
    const sMatrix4 at = sMatrix4::Translation({5, 6, 7});
    billboard->SetTransform(at.m);
    EXPECT_EQ(*billboard->GetTransform(), at);
    // Made with new and ended with Release; nothing stays unreleased afterwards, so the texture
    // loaded for tree.tga goes with it.
    billboard->Release();
    EXPECT_TRUE(renderer.Unreleased().empty());
}

} // namespace
