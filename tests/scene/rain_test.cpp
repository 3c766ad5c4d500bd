/*
 * Tests cRain, which places its drops as billboards in a ring around the viewer using the engine's
 * random fractions. The fixture's Drops helper reads the drop vertices back from the last vertex
 * buffer the recording renderer made, and the tests check drop placement, the growth of drop size
 * with distance, which setters rescale in place and which rebuild the set, the values the setters
 * reject, and the handling of the texture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/exception.h"
#include "fake_engine.h"
#include "support/recording_renderer.h"
#include "scene/billboard_set_impl.h"
#include "scene/rain_impl.h"
#include "scene/resource_manager.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

struct Rain : ::testing::Test
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    cResourceManager manager;

    // The drops of the rain's current set, one vertex per drop after checking
    // that the four vertices of each drop agree.
    std::vector<sBillboardVertex> Drops(const IRain& rain)
    {
        // The newest vertex buffer is taken as the rain's current set, so after a rebuild the
        // helper reads the new drops.
        const auto& buffer = *renderer.vertexBuffers.back();
        std::vector<sBillboardVertex> vertices(buffer.data.size() / sizeof(sBillboardVertex));
        std::memcpy(vertices.data(), buffer.data.data(), buffer.data.size());
        std::vector<sBillboardVertex> drops;
        // Each drop takes 4 consecutive vertices that must share x, z and both sizes; only the
        // first of the four is kept.
        for (u32 i = 0; i < rain.GetTotalBillboards(); ++i) {
            const sBillboardVertex& first = vertices[i * 4];
            for (u32 c = 1; c < 4; ++c) {
                const sBillboardVertex& other = vertices[i * 4 + c];
                EXPECT_EQ(other.x, first.x);
                EXPECT_EQ(other.z, first.z);
                EXPECT_EQ(other.size1, first.size1);
                EXPECT_EQ(other.size2, first.size2);
            }
            drops.push_back(first);
        }
        return drops;
    }
};

TEST_F(Rain, DropDrawsAngleDistanceAndHeightInOrder)
{
    // 90 degrees, distance 2 + 0.5 x 8 = 6, height 0.5.
    engine.randomFractions = {0.25f, 0.5f, 0.75f};
    // Size grows by t = (6 - 2) / (10 - 2) = 0.5, so width is 1 x 1.5 = 1.5 and height 2 x 1.5 =
    // 3. The height fraction 0.75 maps onto -1..1 as -1 + 2 x 0.75 = 0.5.
    IRain* rain = new cRain(&manager, 1, 10.0f, 1.0f, 2.0f);
    const auto drops = Drops(*rain);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_NEAR(drops[0].x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(drops[0].y, 0.5f);
    EXPECT_FLOAT_EQ(drops[0].z, 6.0f);
    EXPECT_FLOAT_EQ(drops[0].size1, 1.5f);
    EXPECT_FLOAT_EQ(drops[0].size2, 3.0f);
    EXPECT_EQ(std::vector<u8>(drops[0].color, drops[0].color + 4), (std::vector<u8>{255, 255, 255, 255}));
    EXPECT_EQ(rain->GetType(), ENTITY_RAIN);
    rain->Release();
    EXPECT_TRUE(renderer.Unreleased().empty());
}

TEST_F(Rain, DropsStayInTheRingAndGrowOutwards)
{
    engine.randomFractions = {0.0f, 1.0f, 0.3f, 0.9f, 0.1f, 0.6f, 0.45f};
    IRain* rain = new cRain(&manager, 50, 20.0f, 0.1f, 0.5f);
    for (const auto& drop : Drops(*rain)) {
        const f32 r = std::sqrt(drop.x * drop.x + drop.z * drop.z);
        EXPECT_GE(r, 2.0f - 1e-4f);
        EXPECT_LE(r, 20.0f + 1e-4f);
        EXPECT_GE(drop.y, -1.0f);
        EXPECT_LE(drop.y, 1.0f);
        // t runs from 0 at the inner radius 2 to 1 at the rain's radius 20, so drops at the outer
        // edge are twice the base size.
        const f32 t = (r - 2.0f) / 18.0f;
        EXPECT_NEAR(drop.size1, 0.1f * (1 + t), 1e-5f);
        EXPECT_NEAR(drop.size2, 0.5f * (1 + t), 1e-5f);
    }
    rain->Release();
}

TEST_F(Rain, SizeChangesRescaleInPlaceAndCountOrRadiusRebuild)
{
    engine.randomFractions = {0.1f, 0.5f, 0.2f, 0.7f, 1.0f};
    IRain* rain = new cRain(&manager, 8, 10.0f, 1.0f, 1.0f);
    const auto before = Drops(*rain);
    const std::size_t sets = renderer.vertexBuffers.size();

    // Width and height changes must rescale the existing drops without making a new vertex buffer.
    // Positions stay, and each size is multiplied by the new base over the old.
    rain->SetBillboardWidth(2.0f);
    rain->SetBillboardHeight(3.0f);
    EXPECT_EQ(renderer.vertexBuffers.size(), sets);
    const auto after = Drops(*rain);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x);
        EXPECT_NEAR(after[i].size1, before[i].size1 * 2.0f, 1e-4f);
        EXPECT_NEAR(after[i].size2, before[i].size2 * 3.0f, 1e-4f);
    }

    // Changing the count and changing the radius each rebuild the set, which adds 2 vertex buffers
    // in total.
    rain->SetTotalBillboards(3);
    EXPECT_EQ(rain->GetBillboardSet()->GetBillboardCount(), 3u);
    rain->SetRadius(30.0f);
    EXPECT_EQ(rain->GetRadius(), 30.0f);
    EXPECT_EQ(renderer.vertexBuffers.size(), sets + 2);
    rain->Release();
    EXPECT_TRUE(renderer.Unreleased().empty());
}

// Each rejected call must throw its message and leave the rain as it was: radius 10 and 8 drops.
TEST_F(Rain, SettersRefuseWhatARainCannotHave)
{
    IRain* rain = new cRain(&manager, 8, 10.0f, 1.0f, 1.0f);
    const struct
    {
        std::function<void()> set;
        std::string message;
    } cases[] = {
        {[&] { rain->SetRadius(1.5f); }, "cRain::SetRadius : rain radius must be greater than 2, found 1.5"},
        {[&] { rain->SetRadius(std::numeric_limits<f32>::infinity()); },
         "cRain::SetRadius : rain radius must be finite, found inf"},
        {[&] { rain->SetTotalBillboards(16385); },
         "cRain::SetTotalBillboards : totalBillboards must be between 0 and 16384, found 16385"},
    };
    for (const auto& c : cases) {
        try {
            c.set();
            ADD_FAILURE() << "nothing thrown for " << c.message;
        } catch (const cException& e) {
            EXPECT_EQ(c.message, e.GetMessage());
        }
    }
    EXPECT_EQ(10.0f, rain->GetRadius());
    EXPECT_EQ(8u, rain->GetTotalBillboards());
    rain->Release();
}

// With a radius of 2 or less there is no ring for t to span, and every drop keeps the base sizes.
TEST_F(Rain, RadiusOfTwoOrLessUsesTheBaseSizes)
{
    for (f32 radius : {2.0f, 1.0f}) {
        IRain* rain = new cRain(&manager, 4, radius, 0.25f, 0.5f);
        for (const auto& drop : Drops(*rain)) {
            EXPECT_EQ(drop.size1, 0.25f);
            EXPECT_EQ(drop.size2, 0.5f);
        }
        rain->Release();
    }
}

TEST_F(Rain, TextureIsReplacedAndNamed)
{
    IRain* rain = new cRain(&manager, 1, 5.0f, 1.0f, 1.0f);
    EXPECT_STREQ(rain->GetTextureName(), "");
    rain->SetTexture("drop.tga");
    EXPECT_STREQ(rain->GetTextureName(), "drop.tga");
    // An empty name clears the texture. The texture set last must then be released together with
    // the rain, leaving nothing unreleased.
    rain->SetTexture("");
    EXPECT_EQ(rain->GetTexture(), nullptr);
    rain->SetTexture("drop.tga");
    rain->Release();
    EXPECT_TRUE(renderer.Unreleased().empty());
}

} // namespace
