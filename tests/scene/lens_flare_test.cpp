/*
 * Checks the exact renderer calls cLensFlare makes, against a recording renderer whose Project
 * returns (112, 84, 0) for a light translated to (10, 20, 30). A render measures the light with
 * two occlusion-query passes over a small box around it. It then projects the light and draws each
 * textured element as a 2D rect whose colour scales with the second query result over the first,
 * and restores every state it changed. Further tests cover camera-bound lights, out-of-range
 * element indices and renderers whose queries fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_engine.h"
#include "support/recording_renderer.h"
#include "scene/lens_flare_impl.h"
#include "video/camera.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

struct LensFlare : ::testing::Test
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    cLensFlare* flare = new cLensFlare();

    void SetUp() override
    {
        flare->SetTransform(sMatrix4::Translation({10, 20, 30}).m);
        renderer.projectResult = {112, 84, 0};
    }

    void TearDown() override
    {
        // The flare is freed through Release, not delete, and every resource it created on the
        // renderer must have been released by then.
        flare->Release();
        EXPECT_TRUE(renderer.Unreleased().empty());
    }

    // Clears the log first, so the result holds only this Render's calls; a null camera uses the
    // light's own translation.
    std::vector<std::string> RenderCalls(ICamera* camera = nullptr)
    {
        renderer.calls.clear();
        flare->Render(camera);
        return renderer.calls;
    }
};

TEST_F(LensFlare, QueriesTheLightBoxThenDrawsDimmedFlaresTowardsTheCentre)
{
    flare->SetFlareTexture(0, "sun.tga");
    flare->SetFlareTexture(7, "ring.tga");
    flare->SetFlareSize(7, {64, 64});
    // Results for the two query passes in order: 50 of 100 halves the flare colour from 255 to
    // 127.
    renderer.queries[0]->scriptedResults = {100, 50};
    // The sun rect is 128 pixels square around the projected point, 112 ± 64 giving 48 to 176
    // across and 84 ± 64 giving 20 to 148 down, while element 7 lands centred on (512, 384).
    // Pushed transforms are popped in reverse order.
    const std::vector<std::string> expected = {
        "Begin query0",
        "SetDepthWrite false",
        "SetColorWrite false",
        "SetDepthFunc 8",
        "RenderSolidBox (9, 19, 29)-(11, 21, 31) (255, 255, 255, 255)",
        "SetDepthFunc 4",
        "End query0",
        "GetResult query0",
        "Begin query0",
        "RenderSolidBox (9, 19, 29)-(11, 21, 31) (255, 255, 255, 255)",
        "End query0",
        "SetColorWrite true",
        "SetDepthWrite true",
        "GetResult query0",
        "Project (10, 20, 30)",
        "PushTransform 3",
        "PushTransform 0",
        "PushTransform 2",
        "SetProjection 0 0 0 0.01 1000 -1 -1",
        "SetTransform 0 (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) false",
        "SetTransform 2 (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) false",
        "SetBlendMode 7 2",
        "SetDepthWrite false",
        "SetTexture sun.tga 0",
        "RenderRect2D null (48, 20, 176, 148) (0, 0, 1, 1) (127, 127, 127, 255)",
        "SetTexture ring.tga 0",
        "RenderRect2D null (448, 320, 576, 448) (0, 0, 1, 1) (127, 127, 127, 255)",
        "SetTexture null 0",
        "SetDepthWrite true",
        "SetBlendMode 0 0",
        "PopTransform 2",
        "PopTransform 0",
        "PopTransform 3",
    };
    EXPECT_EQ(RenderCalls(), expected);
}

TEST_F(LensFlare, LightOnTheScreenCentreStacksEveryFlareOnIt)
{
    // Only elements with a texture draw a rect, as the two rects of the first test show.
    for (u32 i = 0; i < kLensFlareElements; ++i)
        flare->SetFlareTexture(i, "f.tga");
    // With the light projected onto (512, 384) every element is centred there, and without
    // scripted query results the colour stays at 255.
    renderer.projectResult = {512, 384, 0};
    RenderCalls();
    const auto rects = renderer.CallsStartingWith("RenderRect2D");
    ASSERT_EQ(rects.size(), 10u);
    for (const auto& rect : rects)
        EXPECT_EQ(rect, "RenderRect2D null (448, 320, 576, 448) (0, 0, 1, 1) (255, 255, 255, 255)");
}

TEST_F(LensFlare, BoxCoveringNoPixelDrawsNoFlare)
{
    flare->SetFlareTexture(0, "sun.tga");
    // No pixel passes, so rendering stops after the second result, before Project, with depth
    // writes already restored.
    renderer.queries[0]->scriptedResults = {0, 0};
    const auto calls = RenderCalls();
    EXPECT_TRUE(renderer.CallsStartingWith("RenderRect2D").empty());
    EXPECT_EQ(calls.back(), "GetResult query0");
    EXPECT_TRUE(renderer.GetDepthWrite());
}

TEST_F(LensFlare, LightBoundToTheCameraSitsAHundredUnitsAlongItsDirection)
{
    flare->SetFlareTexture(0, "sun.tga");
    flare->SetBoundToCamera(true);
    // Bound to the camera, the translation is a direction: (0, 10, 0) normalised, times 100, added
    // to camera (1, 2, 3) gives (1, 102, 3); the box spans one unit either side.
    flare->SetTransform(sMatrix4::Translation({0, 10, 0}).m);
    cCamera camera;
    camera.position = {1, 2, 3};
    RenderCalls(&camera);
    EXPECT_EQ(renderer.CallsStartingWith("RenderSolidBox")[0],
              "RenderSolidBox (0, 101, 2)-(2, 103, 4) (255, 255, 255, 255)");
    EXPECT_EQ(renderer.CallsStartingWith("Project")[0], "Project (1, 102, 3)");

    // Without a direction there is no light.
    flare->SetTransform(sMatrix4::Identity().m);
    // The call list is empty, so even the occlusion query is skipped.
    EXPECT_TRUE(RenderCalls(&camera).empty());
    // Without a camera the translation is the position.
    EXPECT_EQ(renderer.CallsStartingWith("RenderSolidBox").size(), 0u);
    RenderCalls(nullptr);
    // Two boxes, one per query pass.
    EXPECT_EQ(renderer.CallsStartingWith("RenderSolidBox").size(), 2u);
}

TEST_F(LensFlare, ElementsOutsideTheTenAreRefused)
{
    flare->SetFlareTexture(3, "a.tga");
    flare->SetFlareSize(3, {5, 6});
    EXPECT_STREQ(flare->GetFlareTextureName(3), "a.tga");
    EXPECT_EQ(flare->GetFlareSize(3), (sVector2{5, 6}));
    renderer.calls.clear();
    // Index 10 is one past the last element: setters ignore it without any renderer call, and
    // getters give null, an empty name or a zero size.
    flare->SetFlareTexture(10, "b.tga");
    flare->SetFlareSize(10, {1, 1});
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(flare->GetFlareTexture(10), nullptr);
    EXPECT_STREQ(flare->GetFlareTextureName(12), "");
    EXPECT_EQ(flare->GetFlareSize(10), (sVector2{0, 0}));
    flare->SetFlareTexture(3, "");
    EXPECT_STREQ(flare->GetFlareTextureName(3), "");
    EXPECT_EQ(flare->GetType(), ENTITY_LENS_FLARE);
}

TEST(LensFlareWithoutQueries, DrawsAtFullStrengthWhileTheLightIsInFront)
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    // When queries fail, Render skips the box and draws at full strength, and the projected depth
    // alone decides visibility: 0.5 draws, 1.5 does not.
    renderer.queriesFail = true;
    cLensFlare* flare = new cLensFlare();
    flare->SetFlareTexture(0, "sun.tga");
    renderer.projectResult = {512, 384, 0.5f};
    flare->Render(nullptr);
    EXPECT_TRUE(renderer.CallsStartingWith("RenderSolidBox").empty());
    EXPECT_EQ(renderer.CallsStartingWith("RenderRect2D"),
              (std::vector<std::string>{"RenderRect2D null (448, 320, 576, 448) (0, 0, 1, 1) (255, 255, 255, 255)"}));
    // Behind the camera: nothing.
    renderer.projectResult = {512, 384, 1.5f};
    renderer.calls.clear();
    flare->Render(nullptr);
    EXPECT_TRUE(renderer.CallsStartingWith("RenderRect2D").empty());
    flare->Release();
    EXPECT_TRUE(renderer.Unreleased().empty());
}

} // namespace
