/*
 * Checks sprite drawing and frame animation against a recording renderer. The fixture cuts a 256
 * by 256 texture into a 64 by 64 frame grid. DrawnUV renders once and extracts the texture
 * rectangle of the RenderRect2D call. The fake engine's time drives the animation, because each
 * Render may step the frame. Animations are laid out on the grid one after another, each starting
 * on a fresh row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/exception.h"
#include "fake_engine.h"
#include "support/recording_renderer.h"
#include "scene/sprite_impl.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

struct Sprite : ::testing::Test
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    // 256 x 256 texture in 64 x 64 frames: 4 columns and 4 rows.
    cSprite* sprite = nullptr;

    void SetUp() override
    {
        // The 32 and 16 match the drawn rectangle at scale 1: the rotation test draws at x scale 2
        // and gets a 64 by 16 rectangle.
        sprite = new cSprite(renderer.CreateTexture(nullptr, 256, 256, 4), 32, 16);
        sprite->SetFrameSize(64, 64);
    }
    void TearDown() override
    {
        sprite->Release();
        EXPECT_TRUE(renderer.Unreleased().empty());
    }
    // The texture coordinates of the next draw.
    std::string DrawnUV()
    {
        renderer.calls.clear();
        sprite->Render(100, 50, 0, 1, 1);
        const std::string line = renderer.CallsStartingWith("RenderRect2D").at(0);
        // The first bracketed group of the line is the destination rectangle. Searching from after
        // its closing bracket returns the second group, the texture rectangle.
        const auto open = line.find('(', line.find(')') + 1);
        return line.substr(open, line.find(')', open) - open + 1);
    }
    // Two animations: 6 frames (rows 0 and 1) and 3 frames from row 2.
    void MakeAnimations(u32 fps, bool looped)
    {
        ASSERT_TRUE(sprite->CreateAnimations(2));
        sprite->SetAnimationFrameCount(0, 6);
        sprite->SetAnimationFrameCount(1, 3);
        sprite->SetAnimationSpeed(0, fps);
        sprite->SetAnimationLooped(0, looped);
    }
};

TEST_F(Sprite, FrameGridPutsEachAnimationOnItsOwnRows)
{
    EXPECT_EQ(sprite->GetColumns(), 4u);
    EXPECT_EQ(sprite->GetRows(), 4u);
    MakeAnimations(0, false);
    // Six frames over four columns fill rows 0 and 1, so animation 1 starts on row 2. With four
    // frames it starts on row 1.
    EXPECT_EQ(sprite->GetFirstRow(1), 2u);
    sprite->SetAnimationFrameCount(0, 4);
    EXPECT_EQ(sprite->GetFirstRow(1), 1u);

    // Frame -1 of a new sprite is drawn as frame 0.
    EXPECT_EQ(sprite->GetCurrentFrame(), ~0u);
    // Row 0 is the top band of the texture, v 0.75 to 1, so row r spans v from 0.75 - 0.25 r to 1
    // - 0.25 r.
    EXPECT_EQ(DrawnUV(), "(0, 0.75, 0.25, 1)");
    sprite->PlayAnimation(1, 3);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2u);
    // Frame 2 of the animation on row 1.
    EXPECT_EQ(DrawnUV(), "(0.5, 0.5, 0.75, 0.75)");
    sprite->PlayAnimation(0, 6);
    // A start of 6 gives frame 5, which lands on column 1 of row 1 of the four-column grid.
    EXPECT_EQ(DrawnUV(), "(0.25, 0.5, 0.5, 0.75)");
}

TEST_F(Sprite, StepsAtTheFrameRateAndStopsOrLoopsAtTheEnd)
{
    MakeAnimations(10, false);
    sprite->PlayAnimation(0, -1);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
    std::vector<u32> frames;
    // Ten frames per second means 100 ms per step, and each step is timed from the draw that took
    // it. At 150 it steps, 200 is only 50 ms later and does not, and 300 steps again. Past frame
    // 5, the last of six, the unlooped animation holds and stops.
    for (f32 ms : {50.0f, 150.0f, 200.0f, 300.0f, 450.0f, 600.0f, 750.0f, 900.0f, 1050.0f}) {
        engine.time = ms;
        DrawnUV();
        frames.push_back(sprite->GetCurrentFrame());
    }
    EXPECT_EQ(frames, (std::vector<u32>{0, 1, 1, 2, 3, 4, 5, 5, 5}));
    EXPECT_EQ(sprite->GetAnimationState(), SPRITE_STOPPED);

    sprite->SetAnimationLooped(0, true);
    sprite->PlayAnimation(0, 6);
    // 150 ms after the draw at 1050, the looped animation steps past frame 5, wraps to 0 and keeps
    // playing.
    engine.time = 1200.0f;
    DrawnUV();
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
    EXPECT_EQ(sprite->GetAnimationState(), SPRITE_PLAYING);

    // No frames per second: no stepping.
    sprite->SetAnimationSpeed(0, 0);
    engine.time = 5000.0f;
    DrawnUV();
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
}

TEST_F(Sprite, PlayPauseAndStopFollowTheirRules)
{
    MakeAnimations(10, false);
    sprite->CreateAnimations(3);
    sprite->PlayAnimation(2, -1);
    engine.time = 500.0f;
    DrawnUV();
    // A 0-frame animation stops on frame 0.
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
    sprite->PlayAnimation(1, 2);
    sprite->PauseAnimation();
    EXPECT_EQ(sprite->GetAnimationState(), SPRITE_PAUSED);
    // Animation 5 does not exist, so this call only resumes the paused animation 1 on its current
    // frame.
    sprite->PlayAnimation(5, -1);
    EXPECT_EQ(sprite->GetCurrentAnimation(), 1u);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1u);
    EXPECT_EQ(sprite->GetAnimationState(), SPRITE_PLAYING);
    sprite->StopAnimation();
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
    EXPECT_EQ(sprite->GetAnimationState(), SPRITE_STOPPED);
}

TEST_F(Sprite, OutOfRangeIndicesAndBadFrameSizesAreIgnored)
{
    MakeAnimations(7, true);
    sprite->SetAnimationFrameCount(2, 9);
    sprite->SetAnimationSpeed(2, 9);
    sprite->SetAnimationLooped(2, true);
    EXPECT_EQ(sprite->GetAnimationFrameCount(2), 0u);
    EXPECT_EQ(sprite->GetAnimationSpeed(2), 0u);
    EXPECT_FALSE(sprite->IsAnimationLooped(2));
    EXPECT_EQ(sprite->GetAnimationSpeed(0), 7u);
    // Both sizes must be positive, so a zero width or a negative height leaves 64 by 64 in place.
    sprite->SetFrameSize(0, 32);
    sprite->SetFrameSize(32, -1);
    EXPECT_EQ(sprite->GetFrameSize(), (sVector2{64, 64}));
    ASSERT_TRUE(sprite->CreateAnimations(0));
    // With no animations the whole texture is drawn.
    EXPECT_EQ(DrawnUV(), "(0, 0, 1, 1)");
}

TEST_F(Sprite, DrawRotatesInDegreesAboutTheOrigin)
{
    sprite->SetOrigin(0, 6, 0);
    sprite->SetBlendMode(7, 8);
    sprite->SetColorRGBA(1, 0, 0, 1);
    renderer.calls.clear();
    // The rectangle is centred on (10, 20): 32 by 16 scaled by 2 in x gives x from -22 to 42 and y
    // from 12 to 28. The blend mode set before the draw is reset to 0 0 after it, inside the push
    // and pop.
    sprite->Render(10, 20, 90, 2, 1);
    ASSERT_EQ(renderer.calls.size(), 6u);
    EXPECT_EQ(renderer.calls[0], "PushTransform 0");
    EXPECT_EQ(renderer.calls[1], "SetBlendMode 7 8");
    EXPECT_EQ(renderer.calls[3], "RenderRect2D __memory (-22, 12, 42, 28) (0, 0, 1, 1) (255, 0, 0, 255)");
    EXPECT_EQ(renderer.calls[4], "SetBlendMode 0 0");
    EXPECT_EQ(renderer.calls[5], "PopTransform 0");

    f32 m[16];
    bool multiply = false;
    char flag[8] = {};
    ASSERT_EQ(std::sscanf(renderer.calls[2].c_str(),
                          "SetTransform 0 (%f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f) %7s", &m[0],
                          &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13],
                          &m[14], &m[15], flag),
              17);
    multiply = std::string(flag) == "true";
    EXPECT_TRUE(multiply);
    sMatrix4 world;
    std::copy(m, m + 16, world.m);
    // A quarter turn about (16, 20) takes (26, 20) to (16, 30).
    const sVector3 turned = world.TransformPoint({26, 20, 0});
    EXPECT_NEAR(turned.x, 16.0f, 1e-4f);
    EXPECT_NEAR(turned.y, 30.0f, 1e-4f);
}

TEST(SpriteCreation, FrameSizeStartsAsTheTextureAndMissingTexturesFail)
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    renderer.missingFiles.insert("gone.tga");
    // A texture the renderer cannot load makes NewSprite throw instead of returning a sprite.
    EXPECT_THROW(NewSprite("gone.tga", 1, 1), cException);
    ISprite* sprite = NewSprite("logo.tga", 10, 20);
    EXPECT_EQ(sprite->GetFrameSize(), (sVector2{64, 64}));
    EXPECT_EQ(sprite->GetAnimationState(), SPRITE_STOPPED);
    EXPECT_EQ(sprite->GetColor(), sColor(u8{255}, u8{255}, u8{255}, u8{255}));
    sprite->Release();
    EXPECT_TRUE(renderer.Unreleased().empty());
}

} // namespace
