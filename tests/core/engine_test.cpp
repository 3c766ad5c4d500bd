/*
 * Tests the Win32 engine against fake subsystems recorded in g_fakes and Windows test hooks
 * (WinTest*). The hooks supply a manual clock, injected key and mouse messages, gamma ramps,
 * display modes and class-registration failures. Each test builds an engine with CreateEngine on a
 * window it made, or creates cWin32Engine directly and has it create its own window. It then
 * drives frames and checks three things: what the engine logged to stdout, the globals g_pEngine,
 * g_pInput, g_pFileSystem and g_pRenderer, and the events the fakes recorded. SetUp clears hook
 * and fake state before each test, and TearDown releases any engine a test leaves behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/engine.h"
#include "core/file.h"
#include "core/input.h"
#include "core/log.h"
#include "core/win32_engine.h"
#include "platform/windows/win_test_hooks.h"
#include "subsystem_fakes.h"
#include "support/temp_dir.h"

using namespace quorbel;
using testsupport::TempDir;

namespace {

// Default handling only, so the windows the tests create behave as plain application windows that
// the engine attaches to.
LRESULT CALLBACK AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

class EngineTest : public ::testing::Test
{
protected:
    // Hook state and fake modes from an earlier test, such as a failing renderer or class
    // registration, must not carry over. The manual clock makes frame times depend only on
    // WinTestAdvanceClock.
    void SetUp() override
    {
        WinTestReset();
        WinTestSetManualClock(true);
        g_fakes = sFakeSubsystems();
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = &AppWindowProc;
        windowClass.lpszClassName = "EngineTestApp";
        ASSERT_NE(RegisterClass(&windowClass), 0);
    }

    // Tests that never call Release leave g_pEngine set. Releasing it here, before the hooks are
    // reset, lets the engine tear down against the same fake state it was built on.
    void TearDown() override
    {
        if (g_pEngine)
            g_pEngine->Release();
        WinTestReset();
    }

    // WS_POPUP at the origin. The default 800x600 is the size the renderer and mouse expectations
    // later rely on.
    HWND MakeWindow(int width = 800, int height = 600)
    {
        HWND window = CreateWindowEx(0, "EngineTestApp", "app", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                     nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Only rendererId is set and the rest keeps its defaults. In these tests 3 is the id that
    // creates a Direct3D9 renderer, 1 is OpenGL, and 5 or 7 are rejected.
    static sEngineDesc Desc(u32 rendererId)
    {
        sEngineDesc desc;
        desc.rendererId = rendererId;
        return desc;
    }

    // Runs `action` and returns what it logged.
    template <class Action>
    static std::string Logged(Action&& action)
    {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    }

    // Null if g_pEngine is not a cWin32Engine.
    static cWin32Engine* Win32() { return dynamic_cast<cWin32Engine*>(g_pEngine); }

    // A frame as the application runs it: messages, then the engine's update.
    static void Frame()
    {
        // Messages must come first so injected input reaches the input system before Update polls
        // it and runs bindings.
        g_pEngine->ProcessMessages();
        g_pEngine->Update();
    }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(EngineTest, CreationOutcomesAndTheirLogLines)
{
    struct Case
    {
        const char* name;
        u32 rendererId;
        bool validWindow;
        bool rendererFails;
        bool created;
        const char* logPart;
    };
    // Every outcome logs the creation banner and the free-memory line. Only the first case returns
    // an engine, and all of them leave the four globals null afterwards.
    const Case cases[] = {
        {"direct3d9", 3, true, false, true, "Attaching to window...succeeded\n"},
        {"opengl", 1, true, false, false,
         "Attaching to window...succeeded\ncWin32Engine::CreateRenderer : OpenGL renderer isn't supported in this "
         "build\n"},
        {"renderer fails", 3, true, true, false, "Attaching to window...succeeded\n"},
        {"bad id", 7, true, false, false, "Attaching to window...cWin32Engine::AttachToWindow : invalid renderer id( 7 )\n"},
        {"no window", 3, false, false, false, "cWin32Engine::AttachToWindow : invalid window handle\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before CreateEngine so the fake renderer fails during attachment.
        g_fakes.rendererFails = c.rendererFails;
        HWND window = c.validWindow ? MakeWindow() : nullptr;
        IEngine* engine = nullptr;
        const std::string log = Logged([&] { engine = CreateEngine(window, Desc(c.rendererId)); });
        EXPECT_TRUE(Contains(log, "Win32 engine created\nOS: Windows ")) << log;
        EXPECT_TRUE(Contains(log, "K free\n\n")) << log;
        EXPECT_TRUE(Contains(log, c.logPart)) << log;
        EXPECT_EQ(engine != nullptr, c.created);
        EXPECT_EQ(g_pEngine, engine);
        if (c.created) {
            EXPECT_EQ(g_pInput, engine->GetInput());
            EXPECT_EQ(g_pFileSystem, engine->GetFileSystem());
            EXPECT_EQ(g_pRenderer, engine->GetRenderer());
            EXPECT_NE(g_pRenderer, nullptr);
            // The renderer gets the attached window and its 800x600 size.
            EXPECT_EQ(g_fakes.rendererWindow, window);
            EXPECT_EQ(g_fakes.rendererWidth, 800);
            EXPECT_EQ(g_fakes.rendererHeight, 600);
            EXPECT_EQ(engine->GetWidth(), 800);
            EXPECT_STREQ(engine->GetVersionString(), g_EngineVersion);
            engine->Release();
        }
        EXPECT_EQ(g_pEngine, nullptr);
        EXPECT_EQ(g_pInput, nullptr);
        EXPECT_EQ(g_pFileSystem, nullptr);
        EXPECT_EQ(g_pRenderer, nullptr);
    }
}

TEST_F(EngineTest, SecondEngineReplacesTheFirstAndAttachingTwiceFails)
{
    HWND first = MakeWindow();
    ASSERT_NE(CreateEngine(first, Desc(3)), nullptr);
    HWND second = MakeWindow(640, 480);
    // Creating a second engine releases the first one, and that release destroys the first window.
    IEngine* engine = CreateEngine(second, Desc(3));
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(IsWindow(first)); // released with the first engine
    EXPECT_EQ(engine->GetHeight(), 480);
    EXPECT_EQ(g_pEngine, engine);

    // An engine that is already attached refuses a second AttachToWindow, returns false and logs
    // why.
    const std::string log = Logged([&] { EXPECT_FALSE(Win32()->AttachToWindow(Desc(3), MakeWindow())); });
    EXPECT_EQ(log, "cWin32Engine::AttachToWindow : engine has already been attached\n");
}

TEST_F(EngineTest, ReleaseOrderAndGlobals)
{
    WORD desktop[3][256];
    WinTestGetGammaRamp(desktop);
    HWND window = MakeWindow();
    IEngine* engine = CreateEngine(window, Desc(3));
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(engine->GetSoundEngine(), nullptr);
    ASSERT_NE(engine->GetGUIManager(true), nullptr);
    engine->SetGamma(0.25f, 1.0f);
    // Cleared after the sound engine, GUI and gamma have been set up, so only events from Release
    // are compared.
    g_fakes.events.clear();

    const std::string log = Logged([&] { engine->Release(); });
    // Release clears the scene before destroying the GUI and the scene, and the renderer goes
    // last.
    const std::vector<std::string> expected = {"scene cleared", "gui destroyed", "scene destroyed",
                                               "sound destroyed", "renderer destroyed"};
    EXPECT_EQ(g_fakes.events, expected);
    EXPECT_FALSE(IsWindow(window));
    // The engine unregisters a class it never registered for a window it was
    // only attached to.
    EXPECT_TRUE(Contains(log, "Destroying window... cWin32Engine::DestroyWindow : No window class of that name is "
                              "registered.\n"))
        << log;
    // The desktop ramp saved before creation is back after Release, even though gamma was changed.
    WORD after[3][256];
    WinTestGetGammaRamp(after);
    EXPECT_EQ(std::memcmp(after, desktop, sizeof(after)), 0);
    EXPECT_EQ(g_pEngine, nullptr);
    EXPECT_EQ(g_pInput, nullptr);
    EXPECT_EQ(g_pFileSystem, nullptr);
    EXPECT_EQ(g_pRenderer, nullptr);
}

TEST_F(EngineTest, TimingFromADrivenClock)
{
    IEngine* engine = CreateEngine(MakeWindow(), Desc(3));
    ASSERT_NE(engine, nullptr);
    struct Step { double advanceMs; float frameTime; float fps; };
    // GetFPS is refreshed only once 750 ms have passed since the last refresh, and then equals one
    // over that frame's time. At 1566 ms that gives 1000 / 740. A zero-length frame leaves it
    // unchanged, so it stays finite.
    const Step steps[] = {
        {16.0, 0.016f, 0.0f},            // no sample before 750 ms
        {800.0, 0.8f, 1.25f},            // 816 ms: sampled from this frame alone
        {10.0, 0.01f, 1.25f},            // kept until 750 ms have passed
        {0.0, 0.0f, 1.25f},              // no time passed
        {740.0, 0.74f, 1000.0f / 740.0f}, // 1566 ms: 750 since the last sample
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.advanceMs);
        WinTestAdvanceClock(step.advanceMs);
        engine->Update();
        EXPECT_NEAR(engine->GetFrameTime(), step.frameTime, 1e-6f);
        EXPECT_NEAR(engine->GetFPS(), step.fps, 1e-4f);
        EXPECT_TRUE(std::isfinite(engine->GetFPS()));
    }
    // GetTime is in milliseconds: 16 + 800 + 10 + 0 + 740 = 1566.
    EXPECT_FLOAT_EQ(engine->GetTime(), 1566.0f);

    // Three days on, frames of 1/60 s are still measured exactly.
    WinTestAdvanceClock(3.0 * 24 * 3600 * 1000);
    // Three days is 259,200,000 ms, where a float has a spacing of 16 ms. Frames of 16.67 ms
    // measured to within 1e-6 s therefore show frame time is not a difference of two float totals.
    engine->Update();
    for (int i = 0; i < 3; ++i) {
        WinTestAdvanceClock(1000.0 / 60.0);
        engine->Update();
        EXPECT_NEAR(engine->GetFrameTime(), 1.0f / 60.0f, 1e-6f);
    }
}

TEST_F(EngineTest, GammaRamps)
{
    WORD desktop[3][256];
    WinTestGetGammaRamp(desktop);
    IEngine* engine = CreateEngine(MakeWindow(), Desc(3));
    ASSERT_NE(engine, nullptr);

    struct Case { float gamma; int step; };
    // Each channel entry i is the case's step times i, clamped to 0..65535. A step of 13005
    // reaches 65025 at i = 5 and saturates from i = 6. A step of -382 clamps every entry after the
    // first to 0.
    for (const Case& c : {Case{0.25f, 287}, Case{-0.25f, 223}, Case{1.0f, 383}, Case{100.0f, 13005},
                          Case{-5.0f, -382}}) {
        SCOPED_TRACE(c.gamma);
        engine->SetGamma(c.gamma, 0.5f);
        WORD ramp[3][256];
        WinTestGetGammaRamp(ramp);
        for (int i = 0; i < 256; ++i) {
            const long expected = std::min(std::max(static_cast<long>(c.step) * i, 0L), 65535L);
            ASSERT_EQ(ramp[0][i], expected) << i;
            ASSERT_EQ(ramp[1][i], expected) << i;
            ASSERT_EQ(ramp[2][i], expected) << i;
        }
        // The aux value is stored but does not change the ramp.
        EXPECT_EQ(engine->GetGamma(), c.gamma);
        EXPECT_EQ(engine->GetGammaAux(), 0.5f);
    }
    // Zero and NaN both restore the saved desktop ramp, and the aux value is still stored.
    for (float restore : {0.0f, NAN}) {
        engine->SetGamma(0.25f, 1.0f);
        engine->SetGamma(restore, 3.0f);
        WORD ramp[3][256];
        WinTestGetGammaRamp(ramp);
        EXPECT_EQ(std::memcmp(ramp, desktop, sizeof(ramp)), 0);
        EXPECT_EQ(engine->GetGammaAux(), 3.0f);
    }
}

TEST_F(EngineTest, RandomNumbersFromASeed)
{
    IEngine* engine = CreateEngine(MakeWindow(), Desc(3));
    ASSERT_NE(engine, nullptr);
    engine->SetRandomSeed(1);
    // The raw generator shows through a range of 32768 and 32767.
    EXPECT_EQ(engine->RandomInt(0, 32768), 41);
    EXPECT_EQ(engine->RandomInt(0, 32768), 18467);
    EXPECT_FLOAT_EQ(engine->RandomFloat(0.0f, 32767.0f), 6334.0f);
    // The fourth value 26500 gives 26500 % 10 + 10 = 10.
    EXPECT_EQ(engine->RandomInt(10, 20), 26500 % 10 + 10);
    const sVector2 v = engine->RandomVector2({0, 0}, {32767, 32767});
    EXPECT_FLOAT_EQ(v.x, 19169.0f);

    engine->SetRandomSeed(1);
    // Reseeding restarts the sequence at its first value.
    EXPECT_EQ(engine->RandomInt(0, 32768), 41); // the same sequence again

    // An empty range returns min without dividing by zero.
    EXPECT_EQ(engine->RandomInt(5, 5), 5);
    // A reversed range: rand() % (max - min) + min, so 41 % -5 + 10.
    engine->SetRandomSeed(1);
    // C++ remainder takes the sign of the dividend: 41 % -5 is 1, so 1 + 10 = 11.
    EXPECT_EQ(engine->RandomInt(10, 5), 11);
    EXPECT_EQ(engine->RandomInt(10, 5), 18467 % -5 + 10);
    // The widest range does not overflow.
    EXPECT_EQ(engine->RandomInt(INT_MIN, INT_MAX), 6334 + INT_MIN);
    EXPECT_EQ(engine->RandomFloat(2.0f, 2.0f), 2.0f);
    // Float results may equal either bound, and integer results stay below max.
    for (int i = 0; i < 2000; ++i) {
        const float f = engine->RandomFloat(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        const int n = engine->RandomInt(-3, 3);
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 3);
    }
}

TEST_F(EngineTest, SoundEngineOutcomesAreLoggedAndRemembered)
{
    IEngine* engine = CreateEngine(MakeWindow(), Desc(3));
    ASSERT_NE(engine, nullptr);

    g_fakes.soundMode = sFakeSubsystems::SOUND_THROWS;
    // A creation that throws is logged once. Later calls return null without logging or trying
    // again, as the creation count of 1 shows.
    std::string log = Logged([&] { EXPECT_EQ(engine->GetSoundEngine(), nullptr); });
    EXPECT_EQ(log, "Creating sound engine... cOpenALSoundEngine::Create : failed to open default sound device\n");
    log = Logged([&] { EXPECT_EQ(engine->GetSoundEngine(), nullptr); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(g_fakes.soundCreations, 1);
    engine->Release();

    g_fakes.soundMode = sFakeSubsystems::SOUND_NULL;
    engine = CreateEngine(MakeWindow(), Desc(3));
    log = Logged([&] { EXPECT_EQ(engine->GetSoundEngine(), nullptr); });
    // A creator that returns null without throwing logs "failed".
    EXPECT_EQ(log, "Creating sound engine... failed\n");
    engine->Release();

    g_fakes.soundMode = sFakeSubsystems::SOUND_WORKS;
    engine = CreateEngine(MakeWindow(), Desc(3));
    log = Logged([&] { EXPECT_NE(engine->GetSoundEngine(), nullptr); });
    EXPECT_EQ(log, "Creating sound engine... succeeded\n");
    // A working sound engine is updated once per engine Update.
    engine->Update();
    engine->Update();
    EXPECT_EQ(g_fakes.soundUpdates, 2);
}

TEST_F(EngineTest, GUIManagerOnlyOnRequest)
{
    IEngine* engine = CreateEngine(MakeWindow(), Desc(3));
    ASSERT_NE(engine, nullptr);
    // Passing false never creates the manager, so nothing is logged.
    std::string log = Logged([&] { EXPECT_EQ(engine->GetGUIManager(false), nullptr); });
    EXPECT_EQ(log, "");
    log = Logged([&] { EXPECT_NE(engine->GetGUIManager(true), nullptr); });
    EXPECT_EQ(log, "Crating GUI manager... ");
    // Once created, the GUI manager is updated once per Update.
    engine->Update();
    EXPECT_EQ(g_fakes.guiUpdates, 1);
}

TEST_F(EngineTest, KeyPressLatchesAndBindingsAcrossFrames)
{
    HWND window = MakeWindow();
    IEngine* engine = CreateEngine(window, Desc(3));
    ASSERT_NE(engine, nullptr);
    IInput* input = engine->GetInput();
    int once = 0, held = 0;
    struct Counter { int* count; void Hit() { ++*count; } };
    Counter onceCounter{&once}, heldCounter{&held};
    // Two bindings may share a key: "jump" fires once per press and "run" fires every frame while
    // the key is held.
    ASSERT_TRUE(input->AddKeyBinding("jump", KEY_A, tKeyAction(&onceCounter, &Counter::Hit), false));
    ASSERT_TRUE(input->AddKeyBinding("run", KEY_A, tKeyAction(&heldCounter, &Counter::Hit), true));
    // A name already in use and an empty action are both refused.
    EXPECT_FALSE(input->AddKeyBinding("run", KEY_B, tKeyAction(&onceCounter, &Counter::Hit), false));
    EXPECT_FALSE(input->AddKeyBinding("empty", KEY_B, tKeyAction(), false));

    // The binding step sees the keyboard of the previous frame's poll.
    struct Expect { bool down; int once; int held; };
    // Frame 0 sees the key still up, frames 1 and 2 see it down, and frame 3 still sees it down
    // although it was just released. Frame 5's press first shows in frame 6.
    const Expect frames[] = {
        {true, 0, 0}, {true, 1, 1}, {true, 1, 2}, {false, 1, 3}, {false, 1, 3}, {true, 1, 3}, {true, 2, 4},
    };
    int frame = 0;
    for (const Expect& e : frames) {
        SCOPED_TRACE(frame++);
        WinTestInjectKey(window, 'A', e.down);
        Frame();
        EXPECT_EQ(once, e.once);
        EXPECT_EQ(held, e.held);
    }
    // "run" keeps firing on its new key only.
    ASSERT_TRUE(input->SetBindingKey("run", KEY_B));
    EXPECT_FALSE(input->SetBindingKey("missing", KEY_B));
    Frame();
    EXPECT_EQ(held, 4);

    // Direct polling: pressed once per press, down while held.
    EXPECT_TRUE(input->IsKeyDown(KEY_A));
    EXPECT_FALSE(input->IsKeyPressed(KEY_A)); // latched by "jump"
    WinTestInjectKey(window, 'A', false);
    Frame();
    EXPECT_FALSE(input->IsKeyPressed(KEY_A));
    WinTestInjectKey(window, 'A', true);
    Frame();
    // IsKeyPressed reports a press once and then latches, so the second read is false.
    EXPECT_TRUE(input->IsKeyPressed(KEY_A));
    EXPECT_FALSE(input->IsKeyPressed(KEY_A));
    // These codes report neither down nor pressed.
    for (u32 bad : {90u, 91u, 1000u}) {
        EXPECT_FALSE(input->IsKeyDown(static_cast<eKeyCode>(bad)));
        EXPECT_FALSE(input->IsKeyPressed(static_cast<eKeyCode>(bad)));
    }
}

TEST_F(EngineTest, BindingsMayChangeTheBindingsWhileRunning)
{
    HWND window = MakeWindow();
    IEngine* engine = CreateEngine(window, Desc(3));
    ASSERT_NE(engine, nullptr);
    IInput* input = engine->GetInput();
    struct Actions
    {
        IInput* input;
        std::vector<std::string> calls;
        void First()
        {
            calls.push_back("a");
            input->RemoveKeyBinding("a");
            input->RemoveKeyBinding("b");
            // Registered during dispatch while the key is held.
            input->AddKeyBinding("c", KEY_SPACE, tKeyAction(this, &Actions::Third), true);
        }
        void Second() { calls.push_back("b"); }
        void Third() { calls.push_back("c"); }
    } actions{input, {}};
    input->AddKeyBinding("a", KEY_SPACE, tKeyAction(&actions, &Actions::First), true);
    input->AddKeyBinding("b", KEY_SPACE, tKeyAction(&actions, &Actions::Second), true);
    // Frame 1 sees the key up. In frame 2 "a" runs, removing "a" and "b", so "b" is skipped. The
    // "c" added there first runs in frame 3.
    WinTestInjectKey(window, VK_SPACE, true);
    Frame();
    Frame();
    Frame();
    const std::vector<std::string> expected = {"a", "c"};
    EXPECT_EQ(actions.calls, expected);
    // Removing an unknown name has no effect on the recorded calls.
    input->RemoveKeyBinding("missing");
}

TEST_F(EngineTest, MouseYCountsFromTheBottom)
{
    HWND window = MakeWindow(800, 600);
    IEngine* engine = CreateEngine(window, Desc(3));
    ASSERT_NE(engine, nullptr);
    WinTestInjectMouseMove(window, 0, 0);
    Frame();
    // Y counts from the bottom of the client area: 600 - 0 = 600, and 600 - 450 = 150.
    EXPECT_EQ(engine->GetInput()->GetMousePosition(), sVector2(0.0f, 600.0f));
    WinTestInjectMouseMove(window, 100, 450);
    Frame();
    EXPECT_EQ(engine->GetInput()->GetMousePosition(), sVector2(100.0f, 150.0f));

    // Coordinates are truncated to 10 and 20, and the OS cursor moves to client y 600 - 20 = 580.
    engine->GetInput()->SetMousePosition(sVector2(10.7f, 20.2f));
    EXPECT_EQ(engine->GetInput()->GetMousePosition(), sVector2(10.0f, 20.0f));
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    ASSERT_TRUE(ScreenToClient(window, &cursor));
    EXPECT_EQ(cursor.x, 10);
    EXPECT_EQ(cursor.y, 580);

    const int shown = WinTestCursorShowCount();
    engine->ShowCursor(false);
    // Hiding the cursor lowers the system show count by exactly one.
    EXPECT_EQ(WinTestCursorShowCount(), shown - 1);
}

TEST_F(EngineTest, OwnWindowProcedureReportsKeysAndFeedsTheGUI)
{
    g_pEngine = new cWin32Engine;
    const std::string log = Logged([] {
        // Windowed 640x480 at 32 bits. A refresh rate of -1 is logged as 60Hz, and the renderer is
        // asked for DEPTH_16.
        EXPECT_TRUE(g_pEngine->CreateWindow(RENDERER_DIRECT3D9, 640, 480, false, -1, 32));
    });
    EXPECT_TRUE(Contains(log, "Creating window 640x480x32@60Hz( windowed )... succeeded\n")) << log;
    EXPECT_EQ(g_fakes.rendererDesc.depthFlags, DEPTH_16);
    HWND window = Win32()->GetWindowHandle();
    IInput* input = g_pEngine->GetInput();
    // Centred on the screen.
    const sVector2 expectedPosition(static_cast<f32>(GetSystemMetrics(SM_CXSCREEN) / 2 - 320),
                                    static_cast<f32>(GetSystemMetrics(SM_CYSCREEN) / 2 - 240));
    EXPECT_EQ(g_pEngine->GetWindowPosition(), expectedPosition);
    g_pEngine->SetWindowCaption("caption");
    EXPECT_STREQ(g_pEngine->GetWindowCaption(), "caption");
    char text[32] = {};
    GetWindowText(window, text, sizeof(text));
    EXPECT_STREQ(text, "caption");

    EXPECT_EQ(input->GetLastKey(), KEY_NONE);
    WinTestInjectKey(window, 'B', true);
    Frame();
    // GetLastKey returns the last key once and then KEY_NONE.
    EXPECT_EQ(input->GetLastKey(), KEY_B);
    EXPECT_EQ(input->GetLastKey(), KEY_NONE);

    ASSERT_NE(g_pEngine->GetGUIManager(true), nullptr);
    WinTestInjectKey(window, 'B', false);
    WinTestInjectKey(window, 'C', true);
    WinTestInjectMouseMove(window, 5, 80);
    Frame();
    WinTestInjectMouseButton(window, VK_LBUTTON, true, 5, 80);
    WinTestInjectMouseButton(window, VK_LBUTTON, false, 5, 80);
    WinTestInjectMouseButton(window, VK_RBUTTON, true, 5, 80);
    WinTestInjectMouseButton(window, VK_RBUTTON, false, 5, 80);
    Frame();
    // The GUI receives key, character and button events, with y flipped to the 480-pixel client
    // height: 480 - 80 = 400.
    const std::vector<std::string> expected = {"key 22", "char 99", "down 5 400", "up 5 400", "rdown 5 400",
                                               "rup 5 400"};
    EXPECT_EQ(g_fakes.guiInput, expected);
}

TEST_F(EngineTest, CreateWindowFailuresAndFullScreen)
{
    g_pEngine = new cWin32Engine;
    struct Case { u32 id; int width; int height; const char* log; };
    const Case cases[] = {
        {5, 640, 480,
         "Creating window 640x480x32@60Hz( windowed )... cWin32Engine::CreateWindow : invalid renderer id( 5 )\n"},
        {3, 0, 480,
         "Creating window 0x480x32@60Hz( windowed )... cWin32Engine::CreateWindow : invalid width or height( "
         "width = 0, height = 480 )\n"},
    };
    for (const Case& c : cases) {
        const std::string log =
            Logged([&] { EXPECT_FALSE(g_pEngine->CreateWindow(c.id, c.width, c.height, false, -1, 32)); });
        EXPECT_EQ(log, c.log);
    }
    // Makes class registration fail with this error, so CreateWindow fails and logs the reason.
    // Passing 0 afterwards lets registration succeed again.
    WinTestFailClassRegistration(ERROR_NOT_ENOUGH_MEMORY);
    std::string log = Logged([&] { EXPECT_FALSE(g_pEngine->CreateWindow(3u, 640, 480, false, 75, 32)); });
    EXPECT_TRUE(Contains(log, "Creating window 640x480x32@75Hz( windowed )... cWin32Engine::CreateWindow : failed "
                              "to register window class, "))
        << log;
    WinTestFailClassRegistration(0);

    // Full screen switches the display mode to the window size and places the window at the
    // origin.
    log = Logged([&] { EXPECT_TRUE(g_pEngine->CreateWindow(3u, 640, 480, true, 60, 32)); });
    EXPECT_TRUE(Contains(log, "( fullscreen )... succeeded\n")) << log;
    int width = 0, height = 0, bits = 0;
    WinTestGetDisplayMode(&width, &height, &bits);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(g_pEngine->GetWindowPosition(), sVector2(0.0f, 0.0f));

    // Destroying the window restores the display mode.
    log = Logged([&] { g_pEngine->DestroyWindow(); });
    EXPECT_EQ(log, "Destroying window...  succeeded\n");
    EXPECT_FALSE(WinTestDisplayModeChanged());
    // A second destroy, and a caption change after it, each log an invalid-handle failure.
    log = Logged([&] { g_pEngine->DestroyWindow(); });
    EXPECT_EQ(log, "Destroying window... cWin32Engine::DestroyWindow : failed to destroy window, invalid window "
                   "handle\n");
    log = Logged([&] { g_pEngine->SetWindowCaption("x"); });
    EXPECT_EQ(log, "cWin32Engine::SetWindowCaption : failed to set window caption, invalid window handle\n");
}

TEST_F(EngineTest, RunEndsOnQuitAndOnTheCallback)
{
    IEngine* engine = CreateEngine(MakeWindow(), Desc(3));
    ASSERT_NE(engine, nullptr);
    // The queued quit message ends Run on its first pass, between the start and stop banners.
    PostQuitMessage(0);
    std::string log = Logged([&] { engine->Run(); });
    EXPECT_EQ(log, "Engine started\n\nEngine stopped\n");

    struct Frames
    {
        int calls = 0;
        // Each frame advances the clock by 10 ms and returns false on the third call, which ends
        // Run.
        bool Next()
        {
            WinTestAdvanceClock(10.0);
            return ++calls < 3;
        }
    } frames;
    // An empty callback is refused.
    EXPECT_FALSE(engine->SetFrameCallback(tFrameCallback()));
    EXPECT_TRUE(engine->SetFrameCallback(tFrameCallback(&frames, &Frames::Next)));
    engine->Run();
    EXPECT_EQ(frames.calls, 3);
    EXPECT_NEAR(engine->GetFrameTime(), 0.01f, 1e-6f);
}

TEST_F(EngineTest, ConfigLogFilesAndScenes)
{
    IEngine* engine = CreateEngine(MakeWindow(), Desc(3));
    ASSERT_NE(engine, nullptr);
    TempDir dir;
    // A null name logs an error and returns null.
    std::string log = Logged([&] { EXPECT_EQ(engine->OpenConfig(nullptr), nullptr); });
    EXPECT_EQ(log, "invalid file name\n");

    const std::string missing = dir.File("missing.cfg");
    log = Logged([&] { EXPECT_EQ(engine->OpenConfig(missing.c_str()), nullptr); });
    EXPECT_TRUE(Contains(log, "Opening config '" + missing + "'... ")) << log;
    // A failed open still completes its "Opening config" line, so the log does not end on the
    // trailing space.
    EXPECT_NE(log.back(), ' ');

    const std::string good = dir.File("good.cfg");
    testsupport::WriteFileBytes(good, "video { width 800 }\n");
    IConfig* config = nullptr;
    log = Logged([&] { config = engine->OpenConfig(good.c_str()); });
    ASSERT_NE(config, nullptr) << log;
    EXPECT_EQ(log, "Opening config '" + good + "'... succeeded\n");
    EXPECT_EQ(config->GetInt("video.width", 0), 800);
    config->Release();

    cLog* htmlLog = engine->OpenLog(dir.File("log.html").c_str());
    ASSERT_NE(htmlLog, nullptr);
    EXPECT_TRUE(htmlLog->IsOpen());
    htmlLog->Release();

    auto* common = dynamic_cast<cCommonEngine*>(engine);
    char block[4] = {1, 2, 3, 4};
    // Opens an IFile over the caller's memory block, sized by the given byte count.
    IFile* file = common->OpenFile(block, sizeof(block));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), 4u);
    file->Release();
    log = Logged([&] { EXPECT_EQ(common->OpenFile(nullptr, 4u), nullptr); });
    EXPECT_EQ(log, "cMemoryFile::Open : NULL pointer\n");
    // The log of the failed disk open is discarded and only the null result is checked.
    Logged([&] { EXPECT_EQ(common->OpenFile(missing.c_str(), "rb"), nullptr); });

    scene::IResourceManager* scene = nullptr;
    log = Logged([&] { scene = common->CreateScene(); });
    EXPECT_EQ(log, "Creating scene... succeeded\n");
    EXPECT_NE(scene, nullptr);
    // The scene comes from the fakes and is released through their helper.
    ReleaseFake(scene);
}

TEST(EngineVersion, NamesTheBuild)
{
    // The build stamp follows the compiler's date and time macro format, with a space-padded day.
    EXPECT_THAT(std::string(g_EngineVersion),
                ::testing::MatchesRegex("QuorbelEngine-release win32-x86 [A-Z][a-z][a-z] [ 0-9][0-9] [0-9]+ "
                                        "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]"));
}
