/*
 * Checks how a billboard's corners are placed and drawn. GetBillboardCorners turns a centre, a
 * viewer, a width and a height into four corners whose long edge lies along the axis (0, 1,
 * 1)/sqrt(2) and whose short edge faces the viewer. RenderBillboard sends one quad, between paired
 * state changes, to the recording renderer. Corner checks allow 1e-4 per component, and draw
 * checks compare the recorded call strings in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/frame_passes.h"
#include "pipeline_test_support.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;
using quorbeltest::cRecordingTexture;

namespace {

// An absolute tolerance of 1e-4 absorbs the rounding of the sqrt(2) factors in the expected
// corners.
void ExpectNear(const sVector3& expected, const sVector3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

} // namespace

TEST(BillboardDraw, CornersFaceTheViewerAroundAnAxisTiltedTowardPlusZ)
{
    const sVector3 position(10, 0, 0);
    // Each corner lies 3 from the centre along the axis, so its y and z offsets are 3/sqrt(2),
    // about 2.12; the width 2 is likewise the distance from the centre to each side edge.
    const f32 u = 3.0f * 0.70710678f;  // height 3 along (0, 1, 1) / sqrt(2)
    struct sCase
    {
        sVector3 viewer;
        sVector3 corners[4];
    };
    // Corners run up one side edge, across, and down the other, and the loop compares them in that
    // order. From +x the side axis is (0, 1, -1)/sqrt(2), so a step of 2 along it adds or takes
    // 1.414 from y and z.
    const sCase cases[] = {
        // From +z the side axis is +x, twice the width 2 wide.
        {{10, 0, 10}, {{8, -u, -u}, {8, u, u}, {12, u, u}, {12, -u, -u}}},
        // From +x the side axis lies in the y-z plane across the tilt.
        {{20, 0, 0},
         {{10, -u - 1.41421356f, -u + 1.41421356f},
          {10, u - 1.41421356f, u + 1.41421356f},
          {10, u + 1.41421356f, u - 1.41421356f},
          {10, -u + 1.41421356f, -u - 1.41421356f}}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.viewer.x);
        sVector3 corners[4];
        // ASSERT ends the case when no corners come back, so unset values are never compared.
        ASSERT_TRUE(GetBillboardCorners(position, c.viewer, 2.0f, 3.0f, corners));
        for (int i = 0; i < 4; ++i)
            ExpectNear(c.corners[i], corners[i]);
    }
}

TEST(BillboardDraw, AViewerOnTheBillboardOrOnItsAxisGetsNoCorners)
{
    sVector3 corners[4];
    // The viewer at the centre, and viewers at (0, 5, 5) and (0, -5, -5) from it, lie on the axis
    // and give no facing; one unit off, at (0, 5, 6), they do.
    EXPECT_FALSE(GetBillboardCorners({1, 2, 3}, {1, 2, 3}, 1, 1, corners));
    EXPECT_FALSE(GetBillboardCorners({1, 2, 3}, {1, 7, 8}, 1, 1, corners));
    EXPECT_FALSE(GetBillboardCorners({1, 2, 3}, {1, -3, -2}, 1, 1, corners));
    EXPECT_TRUE(GetBillboardCorners({1, 2, 3}, {1, 7, 9}, 1, 1, corners));
}

TEST(BillboardDraw, TheQuadKeepsTheBillboardTextureAndRestoresDepthWritesAndCulling)
{
    cRecordingRenderer renderer;
    cRecordingTexture* texture = static_cast<cRecordingTexture*>(renderer.CreateTexture("leaf.tga"));
    struct cTextured : cFakeBillboard
    {
        video::ITexture2D* texture = nullptr;
        video::ITexture2D* GetTexture() override { return texture; }
    } entity;
    entity.texture = texture;
    entity.SetWidth(1);
    entity.SetHeight(1);
    // Translation (0, 0, 5) sits in the last row; with the viewer at (0, 0, 10) and sizes 1, the
    // first corner is (-1, 0, 5) less 1/sqrt(2) in y and z.
    const f32 at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    entity.SetTransform(at);
    // Drops the texture creation so only RenderBillboard's calls are counted.
    renderer.calls.clear();
    RenderBillboard(&entity, {0, 0, 10});
    ASSERT_EQ(7u, renderer.calls.size());
    EXPECT_EQ("SetDepthWrite false", renderer.calls[0]);
    EXPECT_EQ("SetCullMode 0", renderer.calls[1]);
    EXPECT_EQ("SetTexture leaf.tga 0", renderer.calls[2]);
    EXPECT_EQ(0u, renderer.calls[3].find("RenderQuad3D null (-1, -0.707107, 4.29289)"));
    EXPECT_NE(std::string::npos, renderer.calls[3].find("(0, 0, 1, 1) (255, 255, 255, 255)"));
    EXPECT_EQ("SetTexture null 0", renderer.calls[4]);
    EXPECT_EQ("SetCullMode 2", renderer.calls[5]);
    EXPECT_EQ("SetDepthWrite true", renderer.calls[6]);
    texture->Release();

    // Seen from its own axis nothing is drawn and no state changes.
    renderer.calls.clear();
    // From the centre (0, 0, 5) this viewer lies at (0, 5, 5), on the axis.
    RenderBillboard(&entity, {0, 5, 10});
    EXPECT_TRUE(renderer.calls.empty());
}
