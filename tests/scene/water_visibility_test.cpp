#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "scene/water_visibility.h"
#include "scene_fakes.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

// Low dry ground at height 1 over 256 by 256 units, with a pond 10 deep
// over x and z from 100 to 110.
class cPondTerrain final : public cFakeTerrain
{
public:
    static constexpr u32 kSize = 256;

    u32 GetSize() const override { return kSize; }
    f32 GetHorizontalScale() const override { return 1.0f; }
    u32 GetHeightMap(f32*& heights) override
    {
        ++reads;
        heights = new f32[kSize * kSize];
        for (u32 z = 0; z < kSize; ++z)
            for (u32 x = 0; x < kSize; ++x)
                heights[z * kSize + x] = (x >= 100 && x <= 110 && z >= 100 && z <= 110) ? -10.0f : 1.0f;
        return kSize * kSize * sizeof(f32);
    }

    int reads = 0;
};

sAABB Box(sVector3 min, sVector3 max)
{
    return {min, max};
}

class WaterVisibility : public testing::Test
{
protected:
    // Above the middle of the land, looking down towards the pond.
    void Look(ITerrain* terrain, f32 level = 0.0f)
    {
        sMatrix4 view, projection;
        MatrixLookAt(m_eye, {105.0f, 0.0f, 105.0f}, {0.0f, 1.0f, 0.0f}, view);
        MatrixPerspective(projection, 90.0f, 4.0f / 3.0f, 0.05f, 500.0f);
        m_visibility.Update(terrain, level, view * projection, m_eye);
    }

    sVector3 m_eye{105.0f, 20.0f, 60.0f};
    cWaterVisibility m_visibility;
    cPondTerrain* m_terrain = new cPondTerrain;

    void TearDown() override { m_terrain->Release(); }
};

} // namespace

TEST_F(WaterVisibility, MirrorImagesShowOnlyWhereTheWaterCanBeSeen)
{
    Look(m_terrain);
    const struct
    {
        const char* what;
        sAABB box;
        bool shows;
    } cases[] = {
        {"a plant in the pond", Box({104.0f, -2.0f, 104.0f}, {106.0f, 4.0f, 106.0f}), true},
        {"a plant on the far shore of the pond", Box({104.0f, 1.0f, 111.0f}, {106.0f, 5.0f, 113.0f}), true},
        {"a plant below the water", Box({104.0f, -6.0f, 104.0f}, {106.0f, -1.0f, 106.0f}), false},
        {"a plant on dry land far from the pond", Box({60.0f, 1.0f, 100.0f}, {62.0f, 5.0f, 102.0f}), false},
        {"a plant whose mirror image is below the screen", Box({104.0f, 1.0f, 62.0f}, {106.0f, 5.0f, 66.0f}),
         false},
        {"a plant behind the camera", Box({104.0f, 10.0f, 20.0f}, {106.0f, 14.0f, 22.0f}), false},
        {"a plant reaching behind the camera", Box({104.0f, 10.0f, 30.0f}, {106.0f, 14.0f, 70.0f}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shows, m_visibility.MayShowMirrorImage(c.box)) << c.what;
}

TEST_F(WaterVisibility, BeyondTheTerrainAndWithoutOneAllIsWater)
{
    const sAABB farFromPond = Box({60.0f, 1.0f, 100.0f}, {62.0f, 5.0f, 102.0f});
    Look(nullptr);
    EXPECT_TRUE(m_visibility.MayShowMirrorImage(farFromPond));

    // Seen from beyond the land's edge, the open water lies below the plant.
    m_eye = {105.0f, 20.0f, -40.0f};
    Look(m_terrain);
    EXPECT_TRUE(m_visibility.MayShowMirrorImage(Box({104.0f, 1.0f, 2.0f}, {106.0f, 5.0f, 4.0f})));
}

TEST_F(WaterVisibility, TheGroundIsMeasuredOncePerLevel)
{
    Look(m_terrain);
    Look(m_terrain);
    EXPECT_EQ(1, m_terrain->reads);
    // At level 20 the whole land is under water.
    Look(m_terrain, 20.0f);
    EXPECT_EQ(2, m_terrain->reads);
    EXPECT_TRUE(m_visibility.MayShowMirrorImage(Box({60.0f, 20.0f, 100.0f}, {62.0f, 24.0f, 102.0f})));
}

TEST_F(WaterVisibility, TheTargetsAreReadOnlyBelowTheHorizonAroundTheWater)
{
    f32 ndc[4];
    Look(m_terrain);
    ASSERT_TRUE(m_visibility.GetReadBounds(ndc));
    // The pond lies ahead, in the middle of the screen, and the open water
    // beyond the land reaches up to the horizon (about 0.44 up) but never
    // above it; the dry ground before the pond, at the bottom, is not read.
    EXPECT_LT(ndc[0], 0.0f);
    EXPECT_GT(ndc[2], 0.0f);
    EXPECT_GT(ndc[1], -0.5f);
    EXPECT_GT(ndc[3], 0.3f);
    EXPECT_LT(ndc[3], 0.6f);

    // Looking straight up into the sky there is no water to read for.
    sMatrix4 view, projection;
    MatrixLookAt(m_eye, m_eye + sVector3(0.0f, 10.0f, 1.0f), {0.0f, 1.0f, 0.0f}, view);
    MatrixPerspective(projection, 60.0f, 1.0f, 0.05f, 500.0f);
    m_visibility.Update(m_terrain, 0.0f, view * projection, m_eye);
    EXPECT_FALSE(m_visibility.GetReadBounds(ndc));
}
