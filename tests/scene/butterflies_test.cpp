/*
 * Tests the swarm that NewButterflies makes: its default settings, where it places each butterfly
 * from the engine's random fractions, how Update moves bodies and flaps wings within their limits,
 * and the state changes RenderButterfliesEntity records around one draw. The fake engine hands out
 * the listed fractions in order and the middle of the range after them, so each test lists only
 * the draws it needs. TearDown releases the swarm when one was made and expects every renderer
 * object freed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/exception.h"
#include "fake_engine.h"
#include "support/recording_renderer.h"
#include "scene/butterflies_impl.h"
#include "scene/entity_draws.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

struct Butterflies : ::testing::Test
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    cButterflies* swarm = nullptr;

    void Make(const sVector3& velocity = {1, 0, 0}, f32 variance = 0.5f)
    {
        // Casts the interface to cButterflies to reach its getters and its butterfly array.
        swarm = static_cast<cButterflies*>(NewButterflies(nullptr, velocity, variance));
    }
    void TearDown() override
    {
        if (swarm)
            swarm->Release();
        EXPECT_TRUE(renderer.Unreleased().empty());
    }
    // Position x, y, z and u, v of one vertex.
    std::vector<f32> Vertex(u32 index) const
    {
        std::vector<f32> values(5);
        // Each vertex is 20 bytes, five floats: position, then texture coordinates.
        std::memcpy(values.data(), renderer.vertexBuffers[0]->data.data() + index * 20, 20);
        return values;
    }
};

TEST_F(Butterflies, SettingsAndPlacementFollowTheDrawOrder)
{
    // Direction (0.6, 0, 0.8) after normalising (1.2, 0, 1.6), distance 5, wing 0.
    engine.randomFractions = {0.8f, 0.5f, 0.9f, 0.5f, 0.5f};
    Make({1, 2, 3}, 0.75f);
    EXPECT_EQ(swarm->GetBaseVelocity(), (sVector3{1, 2, 3}));
    EXPECT_EQ(swarm->GetSpeedVariance(), 0.75f);
    EXPECT_EQ(swarm->GetChangeChance(), 94);
    EXPECT_EQ(swarm->GetWingSpeed(), 10.0f);
    EXPECT_EQ(swarm->GetRange(), 10.0f);
    EXPECT_EQ(swarm->GetType(), ENTITY_BUTTERFLIES);
    const sButterfly& first = swarm->GetButterflies()[0];
    // The unit direction times distance 5 puts the first butterfly at (3, 0, 4).
    EXPECT_NEAR(first.position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(first.position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(first.position.z, 4.0f, 1e-5f);
    EXPECT_EQ(first.velocity, (sVector3{1, 2, 3}));
    EXPECT_EQ(first.wing, 0.0f);
    EXPECT_EQ(first.wingDirection, -1.0f);

    ASSERT_EQ(renderer.indexBuffers.size(), 1u);
    // 240 bytes are 120 indices and 1200 bytes are 60 vertices of 20 bytes: six vertices and
    // twelve indices, four triangles, for each of ten butterflies, with the second butterfly's
    // indices starting at vertex 6.
    EXPECT_EQ(renderer.indexBuffers[0]->data.size(), 240u);
    const std::vector<u16> indices = renderer.indexBuffers[0]->Indices();
    EXPECT_EQ(std::vector<u16>(indices.begin(), indices.begin() + 24),
              (std::vector<u16>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 6, 7, 8, 8, 7, 9, 8, 9, 10, 10, 9, 11}));
    EXPECT_EQ(renderer.vertexBuffers[0]->data.size(), 1200u);
}

TEST_F(Butterflies, VerticesSpreadTwoWingsFromTheBody)
{
    Make({0, 0, 0}, 0.0f);
    sButterfly& b = swarm->GetButterflies()[1];
    b.position = {1, 2, 3};
    b.wing = 0.0f;
    b.wingDirection = 1.0f;
    swarm->Update(0.01f);
    // Wing value 0.1 after 0.01 s at speed 10.
    const f32 w = 0.1f;
    // The body pair sits at the position with u 0.5; the wing tips lie 0.225 to either side,
    // raised by the wing value, and each pair spans z plus or minus 0.25 with v 0 and 1.
    const std::vector<std::vector<f32>> expected = {
        {1 - 0.225f, 2 + w, 2.75f, 0, 0},   {1 - 0.225f, 2 + w, 3.25f, 0, 1}, {1, 2, 2.75f, 0.5f, 0},
        {1, 2, 3.25f, 0.5f, 1},             {1.225f, 2 + w, 2.75f, 1, 0},     {1.225f, 2 + w, 3.25f, 1, 1},
    };
    for (u32 v = 0; v < 6; ++v) {
        // Butterfly 1's vertices follow the six of butterfly 0.
        const std::vector<f32> actual = Vertex(6 + v);
        for (u32 k = 0; k < 5; ++k)
            EXPECT_NEAR(actual[k], expected[v][k], 1e-5f) << "vertex " << v << " value " << k;
    }
}

TEST_F(Butterflies, PositionsStayInsideTheCubeAndWingsTurnAtTheirLimits)
{
    Make({0, 0, 0}, 0.0f);
    sButterfly& b = swarm->GetButterflies()[0];
    b.position = {9.9f, -9.9f, 0};
    b.velocity = {10, -10, 0};
    b.wing = 0.9f;
    b.wingDirection = -1.0f;
    // Chance 100 leaves the velocity alone, as the next test shows, so only the clamp moves the
    // position.
    swarm->SetChangeChance(100);
    swarm->Update(0.02f);
    // 9.9 + 10 * 0.02 = 10.1, and likewise -10.1, are held at the range of 10.
    EXPECT_EQ(b.position, (sVector3{10, -10, 0}));
    // 0.9 - 10 * 0.02 = 0.7 is held at the limit 0.25 with the direction kept at -1, so the next
    // step gives 0.05.
    EXPECT_EQ(b.wing, 0.25f);
    swarm->Update(0.02f);
    EXPECT_EQ(b.position, (sVector3{10, -10, 0}));
    EXPECT_NEAR(b.wing, 0.05f, 1e-6f);
    b.wing = -0.2f;
    swarm->Update(0.02f);
    // -0.2 - 0.2 = -0.4 is held at -0.25 and the direction turns to +1.
    EXPECT_EQ(b.wing, -0.25f);
    EXPECT_EQ(b.wingDirection, 1.0f);
}

TEST_F(Butterflies, ChangeChanceDecidesWhetherTheVelocityChanges)
{
    Make({1, 0, 0}, 0.5f);
    // RandomInt(0, 100) gives 100, then the three velocity draws give 0.5.
    engine.randomFractions = {1.0f, 1.0f, 1.0f, 1.0f};
    swarm->SetChangeChance(100);
    swarm->Update(0.0f);
    // A draw of 100 against chance 100 keeps the base velocity; chance -1 lets every butterfly
    // change, to the base plus 0.5 on each axis.
    EXPECT_EQ(swarm->GetButterflies()[0].velocity, (sVector3{1, 0, 0}));
    swarm->SetChangeChance(-1);
    swarm->Update(0.0f);
    for (u32 i = 0; i < kButterflyCount; ++i)
        EXPECT_EQ(swarm->GetButterflies()[i].velocity, (sVector3{1.5f, 0.5f, 0.5f}));
}

TEST_F(Butterflies, RenderDrawsAllTenWithTheEntityMatrix)
{
    Make();
    swarm->SetTexture("wing.tga");
    swarm->SetTransform(sMatrix4::Translation({5, 6, 7}).m);
    renderer.calls.clear();
    RenderButterfliesEntity(swarm);
    // The vertex buffer is rewritten first; the states are then set, the transform pushed, 60
    // vertices and 120 indices drawn, and everything undone in reverse order.
    const std::vector<std::string> expected = {
        "Lock vb0 true",
        "Unlock vb0",
        "SetCullMode 0",
        "SetBlendMode 7 8",
        "SetAlphaTest 6 0.5",
        "SetTexture wing.tga 0",
        "PushTransform 0",
        "SetTransform 0 (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1) true",
        "SetVertexBuffer vb0",
        "SetIndexBuffer ib0",
        "RenderIndexedPrimitivesRange 3 0 0 60 120",
        "SetIndexBuffer null",
        "SetVertexBuffer null",
        "PopTransform 0",
        "SetTexture null 0",
        "SetAlphaTest 0 0.5",
        "SetBlendMode 0 0",
        "SetCullMode 2",
    };
    EXPECT_EQ(renderer.calls, expected);
    EXPECT_STREQ(swarm->GetTextureName(), "wing.tga");
}

TEST_F(Butterflies, MissingBuffersFailTheConstruction)
{
    renderer.buffersFail = true;
    // The throw leaves swarm null, so TearDown skips Release.
    EXPECT_THROW(Make(), cException);
}

} // namespace
