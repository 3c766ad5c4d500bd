/*
 * Checks the per-frame logic of the fake-backed screensaver and the loading screen: which path is
 * picked, how the camera moves along it, the exact order of renderer calls in a frame, the
 * end-of-path fade, the clock and FPS text, and the mouse-move limit. FrameTest resets g_Settings
 * to the defaults with the clock off before each test and clears any injected local time
 * afterwards. Renderer calls are recorded as strings, and CallsFrom cuts the record from the first
 * call with a given prefix. LoadingScreenTest feeds progress fractions to cLoadingScreen and
 * counts the bar cells by the texture bound before each rectangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <win_test_hooks.h>

#include "app_fakes.h"
#include "core/exception.h"
#include "loading_screen.h"
#include "settings.h"

namespace apptest {
namespace {

// Three points the usable test paths share; whether a path is usable is decided by its speed and
// whether it has points.
const std::vector<sVector3> kLine = {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 5.0f, 0.0f}};

class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cWin32Settings::SetDefaults(g_Settings);
        // The clock is off, so recorded frames hold no print that depends on the time.
        g_Settings.bShowClock = 0;
    }
    // Clears the local time injected by ClockText, so later tests read the normal clock.
    void TearDown() override { WinTestSetLocalTime(nullptr); }

    // The calls recorded from the first one that begins with `from`.
    tCalls CallsFrom(const std::string& from) const
    {
        const tCalls& calls = m_saver.renderer.calls;
        // rfind(from, 0) == 0 is a prefix test; when no call matches, the iterator is end() and
        // the slice is empty.
        auto it = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(from, 0) == 0; });
        return tCalls(it, calls.end());
    }

    cTestScreensaver m_saver;
};

// Paths with no points, zero speed or negative speed are never picked. In each of 20 cycles, five
// picks from five usable paths must show every one, so each appears exactly once before any
// repeats.
TEST_F(FrameTest, EveryCycleShowsEachUsablePathOnce)
{
    std::set<IScenePath*> usable;
    for (int i = 0; i < 5; ++i)
        usable.insert(m_saver.scene.AddPath("path" + std::to_string(i), 0.1f, kLine));
    m_saver.scene.AddPath("no segments", 0.1f, {});
    m_saver.scene.AddPath("standing", 0.0f, kLine);
    m_saver.scene.AddPath("backwards", -1.0f, kLine);

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        std::set<IScenePath*> shown;
        for (size_t i = 0; i < usable.size(); ++i)
        {
            m_saver.SelectNextPath();
            ASSERT_TRUE(usable.count(m_saver.GetCurrentPath()));
            shown.insert(m_saver.GetCurrentPath());
        }
        EXPECT_EQ(shown, usable) << "cycle " << cycle;
    }
}

// The index counts only usable paths: "standing" is skipped, so "2" names usable[2] and the count
// in the message is 3. "3" is out of range, "-1" is negative, and "x" and "1x" are not whole
// numbers.
TEST_F(FrameTest, QuorbelPathFliesOnePathOverAndOver)
{
    std::vector<IScenePath*> usable;
    m_saver.scene.AddPath("standing", 0.0f, kLine);
    for (int i = 0; i < 3; ++i)
        usable.push_back(m_saver.scene.AddPath("path" + std::to_string(i), 0.5f, kLine));
    setenv("QUORBEL_PATH", "2", 1);
    m_saver.SelectNextPath();
    // At speed 0.5 and frame time 0.5, five frames pass the end of the path, yet the same path
    // stays current.
    m_saver.engine.frameTime = 0.5f;
    for (int frame = 0; frame < 5; ++frame)
    {
        ASSERT_TRUE(m_saver.Render());
        EXPECT_EQ(m_saver.GetCurrentPath(), usable[2]) << "frame " << frame;
    }

    for (const char* wrong : {"3", "-1", "x", "1x"})
    {
        setenv("QUORBEL_PATH", wrong, 1);
        try
        {
            m_saver.SelectNextPath();
            ADD_FAILURE() << "no exception for '" << wrong << "'";
        }
        catch (const quorbel::cException& e)
        {
            EXPECT_EQ(std::string(e.GetMessage()), "cScreensaver::SelectNextPath : QUORBEL_PATH='" +
                                                       std::string(wrong) +
                                                       "' names no camera path (there are 3)");
        }
    }
    unsetenv("QUORBEL_PATH");
}

// With only a zero-speed path nothing is selected, and Render throws instead of drawing.
TEST_F(FrameTest, NoUsablePathEndsTheFrameWithAnError)
{
    m_saver.scene.AddPath("standing", 0.0f, kLine);
    m_saver.SelectNextPath();
    EXPECT_EQ(m_saver.GetCurrentPath(), nullptr);
    try
    {
        m_saver.Render();
        FAIL() << "no exception";
    }
    catch (const quorbel::cException& e)
    {
        EXPECT_STREQ(e.GetMessage(), "cScreensaver::Render : no paths found");
    }
}

// Each frame adds speed times frame time, 0.5 × 0.5 = 0.25. The times are 0.25, 0.5, 0.75, then
// 1.0 wraps to 0.0, then 0.25. The camera's x and y follow the path point at that time, and the
// scene and engine run once per frame.
TEST_F(FrameTest, TheCameraFliesAlongThePathAndStartsOver)
{
    IScenePath* path = m_saver.scene.AddPath("only", 0.5f, kLine);
    m_saver.SelectNextPath();
    m_saver.engine.frameTime = 0.5f;

    const f32 expected[] = {0.25f, 0.5f, 0.75f, 0.0f, 0.25f};
    for (f32 t : expected)
    {
        ASSERT_TRUE(m_saver.Render());
        EXPECT_FLOAT_EQ(m_saver.GetPathTime(), t);
        EXPECT_EQ(m_saver.GetCurrentPath(), path);
        const sVector3 point = path->GetPoint(t);
        EXPECT_FLOAT_EQ(m_saver.camera.position.x, point.x);
        EXPECT_FLOAT_EQ(m_saver.camera.position.y, point.y);
    }
    EXPECT_EQ(m_saver.scene.renders, 5);
    EXPECT_EQ(m_saver.engine.updates, 5);
}

// The fog colour becomes the clear colour passed to begin frame, and 59.94 prints as 59.9. At time
// 0.25 the fade rectangle is still drawn, with alpha 0, between the depth-write toggles; the FPS
// overlay follows, then end frame.
TEST_F(FrameTest, FrameOrder)
{
    m_saver.scene.AddPath("only", 0.5f, kLine);
    m_saver.scene.environment.SetFogColor(sColor(u8{10}, u8{20}, u8{30}, u8{255}));
    m_saver.SelectNextPath();
    g_Settings.bShowFPS = 1;
    m_saver.engine.fps = 59.94f;
    ASSERT_TRUE(m_saver.Render());
    const tCalls expected = {
        "fill 1",
        "begin frame 10 20 30",
        "projection matrix",
        "camera",
        "axes",
        "projection 0 0 0 0.01 1000 -1 -1",
        "transform 0 identity",
        "transform 2 identity",
        "depth write 0",
        "blend 7 8",
        "texture none 0",
        "rect none 0 0 801 601 uv 0 0 1 1 colour 0 0 0 0",
        "blend 0 0",
        "depth write 1",
        "projection 0 0 0 0.01 1000 -1 -1",
        "blend 7 8",
        "font colour 1.00 1.00 1.00 0.75",
        "print 10 0 'FPS: 59.9'",
        "blend 0 0",
        "end frame",
    };
    EXPECT_EQ(m_saver.renderer.calls, expected);
}

// Alpha is 0 up to 0.975 and then rises in a straight line to 1 at 1.0: (0.9875 − 0.975) / 0.025 =
// 0.5. RenderFade(0.5) sends 127, half of 255 with the fraction dropped.
TEST_F(FrameTest, FadeDarkensTheLastPartOfEachPath)
{
    const struct
    {
        f32 t;
        f32 alpha;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.975f, 0.0f}, {0.9875f, 0.5f}, {0.99375f, 0.75f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(cScreensaver::FadeAlpha(c.t), c.alpha, 1e-5f) << c.t;

    m_saver.RenderFade(0.5f);
    EXPECT_EQ(CallsFrom("rect"), (tCalls{"rect none 0 0 801 601 uv 0 0 1 1 colour 0 0 0 127", "blend 0 0",
                                         "depth write 1"}));
}

// Each field has two digits, joined by " : ". The text is 12 characters of 10 pixels, so 670 + 120
// + 10 = 800, the screen width these recordings use.
TEST_F(FrameTest, ClockText)
{
    EXPECT_EQ(cScreensaver::FormatClock(9, 5, 30), "09 : 05 : 30");
    EXPECT_EQ(cScreensaver::FormatClock(23, 59, 7), "23 : 59 : 07");
    EXPECT_EQ(cScreensaver::FormatClock(0, 0, 0), "00 : 00 : 00");
    EXPECT_EQ(cScreensaver::FormatClock(10, 10, 10), "10 : 10 : 10");

    SYSTEMTIME time{};
    time.wHour = 23;
    time.wMinute = 59;
    time.wSecond = 7;
    WinTestSetLocalTime(&time);
    m_saver.RenderClock();
    // 12 characters of 10 pixels, 10 pixels from the right edge.
    EXPECT_EQ(CallsFrom("print"), (tCalls{"print 670 0 '23 : 59 : 07'", "blend 0 0"}));
}

// Each RenderFPS records five calls with the print as the fourth, so the second print is at index
// 8. The number is right-aligned in four characters, and 123.5 is not cut. Without the overlay
// font, neither overlay records anything.
TEST_F(FrameTest, FPSTextAndNoOverlaysWithoutTheFont)
{
    m_saver.RenderFPS(7.0f);
    m_saver.RenderFPS(123.46f);
    EXPECT_EQ(m_saver.renderer.calls[3], "print 10 0 'FPS:  7.0'");
    EXPECT_EQ(m_saver.renderer.calls[8], "print 10 0 'FPS: 123.5'");

    m_saver.renderer.calls.clear();
    m_saver.DropOverlayFont();
    m_saver.RenderFPS(60.0f);
    m_saver.RenderClock();
    EXPECT_TRUE(m_saver.renderer.calls.empty());
}

// The first call stores the start and returns false, and so does a second call at the same place.
// A move of 5 or more on one axis ends the run. (96, 103) is 5 away in a straight line but under 5
// on each axis, so it does not.
TEST_F(FrameTest, MouseThreshold)
{
    const struct
    {
        sVector2 start;
        sVector2 moved;
        bool ends;
    } cases[] = {
        {{100.0f, 100.0f}, {104.9f, 100.0f}, false}, {{100.0f, 100.0f}, {105.0f, 100.0f}, true},
        {{100.0f, 100.0f}, {100.0f, 95.0f}, true},   {{100.0f, 100.0f}, {96.0f, 103.0f}, false},
        // A first position of (-1, -1) is a position like any other.
        {{-1.0f, -1.0f}, {2.5f, -1.0f}, false},      {{-1.0f, -1.0f}, {4.0f, -1.0f}, true},
    };
    for (const auto& c : cases)
    {
        cTestScreensaver saver;
        saver.input.mouse = c.start;
        EXPECT_FALSE(saver.HasMouseMoved());
        EXPECT_FALSE(saver.HasMouseMoved());
        saver.input.mouse = c.moved;
        EXPECT_EQ(saver.HasMouseMoved(), c.ends) << c.moved.x << ", " << c.moved.y;
    }
}

// A moved mouse makes Render return false before any renderer call is made.
TEST_F(FrameTest, AMovedMouseEndsTheRunBeforeDrawing)
{
    m_saver.scene.AddPath("only", 0.5f, kLine);
    m_saver.SelectNextPath();
    ASSERT_TRUE(m_saver.Render());
    m_saver.renderer.calls.clear();
    m_saver.input.mouse.x += 20.0f;
    EXPECT_FALSE(m_saver.Render());
    EXPECT_TRUE(m_saver.renderer.calls.empty());
}

class LoadingScreenTest : public ::testing::Test
{
protected:
    cFakeEngine m_engine;
    cFakeRenderer m_renderer;
};

// The filled counts fit one plus the fraction times 50, rounded down: 0.02 gives 1 + 1 = 2 and
// 0.999 gives 1 + 49 = 50. Fractions below 0, above 1 or NaN are clamped, so at least one cell is
// filled.
TEST_F(LoadingScreenTest, BarCells)
{
    ITexture2D* bar = m_renderer.AddTexture("bar", 8, 8);
    ITexture2D* splash = m_renderer.AddTexture("splash", 256, 128);
    ITexture2D* unfilled = m_renderer.AddTexture("unfilled", 8, 8);
    cLoadingScreen screen(&m_engine, &m_renderer, bar, splash, unfilled);

    const struct
    {
        f32 fraction;
        int filled;
    } cases[] = {{0.0f, 1}, {0.01f, 1}, {0.02f, 2}, {0.5f, 26}, {0.999f, 50}, {1.0f, 51},
                 {-3.0f, 1}, {7.0f, 51}, {std::numeric_limits<f32>::quiet_NaN(), 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        m_renderer.calls.clear();
        screen.OnProgress(c.fraction, "loading");
        int filled = 0, unfilledCells = 0;
        std::string bound;
        for (const std::string& call : m_renderer.calls)
        {
            if (call.rfind("texture ", 0) == 0)
                bound = call;
            else if (call.rfind("rect none", 0) == 0)
                (bound == "texture bar 0" ? filled : unfilledCells)++;
        }
        EXPECT_EQ(filled, c.filled);
        EXPECT_EQ(unfilledCells, cLoadingScreen::kCells - c.filled);
        EXPECT_EQ(cLoadingScreen::FilledCells(c.fraction), c.filled);
    }
}

// The 256 × 128 splash is centred on 800 × 600 at 272..528, 236..364. Bar cells are 8 pixels wide
// and 8 apart, so cell 51 starts at 272 + 50 × 8 = 672. The frame ends by restoring projection
// mode 1.
TEST_F(LoadingScreenTest, OneFrameWithTheSplashCentred)
{
    ITexture2D* bar = m_renderer.AddTexture("bar", 8, 8);
    ITexture2D* splash = m_renderer.AddTexture("splash", 256, 128);
    cLoadingScreen screen(&m_engine, &m_renderer, bar, splash, nullptr);
    screen.OnProgress(1.0f, "done");
    const tCalls& calls = m_renderer.calls;
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(tCalls(calls.begin(), calls.begin() + 5),
              (tCalls{"begin frame", "projection 0 0 0 0.01 1000 -1 -1", "blend 7 8",
                      "rect splash 272 236 528 364 uv 0 0 1 1 colour 255 255 255 255", "texture bar 0"}));
    EXPECT_EQ(calls[5], "rect none 272 10 280 18 uv 0 0 1 1 colour 255 255 255 255");
    EXPECT_EQ(calls[5 + 50], "rect none 672 10 680 18 uv 0 0 1 1 colour 255 255 255 255");
    EXPECT_EQ(tCalls(calls.end() - 4, calls.end()),
              (tCalls{"texture none 0", "blend 0 0", "projection 1 0 0 0.01 1000 -1 -1", "end frame"}));
}

// With the splash or the bar texture missing, OnProgress draws nothing at all, not even begin
// frame.
TEST_F(LoadingScreenTest, NothingWithoutTheTextures)
{
    ITexture2D* bar = m_renderer.AddTexture("bar", 8, 8);
    cLoadingScreen withoutSplash(&m_engine, &m_renderer, bar, nullptr, bar);
    withoutSplash.OnProgress(0.5f, "");
    cLoadingScreen withoutBar(&m_engine, &m_renderer, nullptr, bar, bar);
    withoutBar.OnProgress(0.5f, "");
    EXPECT_TRUE(m_renderer.calls.empty());
}

} // namespace
} // namespace apptest
