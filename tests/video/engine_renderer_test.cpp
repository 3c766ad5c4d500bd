/*
 * Checks that an engine created on a popup window attaches a Direct3D9 renderer that presents
 * frames with a back buffer of the window's size, and that camera mouse-look turns by the mouse's
 * offset from the window centre and clamps the pitch. The fixture creates the window and the
 * engine in SetUp, capturing stdout so the creation log can be searched, and releases the engine
 * and resets the Direct3D9 test hooks in TearDown. The tests reach the renderer and the input
 * through the globals g_pRenderer and g_pInput.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/engine.h"
#include "core/input.h"
#include "platform/direct3d9/d3d9_test_hooks.h"
#include "platform/windows/win_test_hooks.h"
#include "video/camera.h"
#include "video/d3d9/direct3d9_renderer.h"

using namespace quorbel;
using namespace quorbel::video;

namespace {

class EngineRendererTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override
    {
        // The final 0 means an SDL_VIDEODRIVER already set in the environment is kept; only an
        // unset one becomes the offscreen driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WinTestReset();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "enginerenderertest";
        RegisterClass(&wc);
        // The window is kWidth x kHeight (64 x 48), which is the back-buffer size the first test
        // expects the renderer to adopt.
        HWND window = CreateWindowEx(0, "enginerenderertest", "engine", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        sEngineDesc desc;
        ::testing::internal::CaptureStdout();
        m_engine = CreateEngine(window, desc);
        m_log = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(m_engine, nullptr) << m_log;
    }

    void TearDown() override
    {
        // An ASSERT in SetUp can end it before m_engine is assigned, so the engine may still be
        // null here.
        if (m_engine)
            m_engine->Release();
        D3D9TestResetHooks();
    }

    IEngine* m_engine = nullptr;
    std::string m_log;
};

TEST_F(EngineRendererTest, TheEngineAttachesADirect3D9RendererAndDraws)
{
    EXPECT_NE(m_log.find("Creating Direct3D9 renderer... succeeded\n"), std::string::npos) << m_log;
    auto* renderer = dynamic_cast<cDirect3D9Renderer*>(g_pRenderer);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(m_engine->GetRenderer(), g_pRenderer);

    // The presented count is read before and after, so only this one BeginFrame/EndFrame pair is
    // measured.
    const long before = WinTestFramesPresented();
    renderer->BeginFrame(sColor(u8(200), u8(100), u8(50), u8(255)));
    renderer->EndFrame();
    EXPECT_EQ(WinTestFramesPresented(), before + 1);
    IDirect3DSurface9* back = nullptr;
    // GetBackBuffer adds a reference to the surface, which is why it is released at the end of the
    // test.
    ASSERT_EQ(renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, UINT(kWidth));
    EXPECT_EQ(desc.Height, UINT(kHeight));
    back->Release();
}

TEST_F(EngineRendererTest, MouseLookTurnsAndKeepsThePitchInRange)
{
    scene::cCamera camera;
    // The centre of the 64 x 48 window is (32, 24).
    const int cx = kWidth / 2, cy = kHeight / 2;
    g_pInput->SetMousePosition(cx, cy);
    // With the mouse exactly at the centre there is no turn, so the camera keeps looking down -Z.
    camera.MouseLook(1.0f);
    EXPECT_EQ(camera.direction, sVector3(0, 0, -1));

    // Ten pixels left of the centre turns ten degrees to the left.
    g_pInput->SetMousePosition(cx - 10, cy);
    camera.MouseLook(1.0f);
    // Ten degrees in radians: direction x should be -sin(a), about -0.1736, and z should be
    // -cos(a), about -0.9848.
    const f32 a = 10.0f / 180.0f * kPi;
    EXPECT_NEAR(camera.direction.x, -std::sin(a), 1e-5f);
    EXPECT_NEAR(camera.direction.z, -std::cos(a), 1e-5f);
    EXPECT_NEAR(camera.right.Length(), 1.0f, 1e-5f);
    // MouseLook puts the mouse back at the centre after reading it, so every call measures a fresh
    // offset from the centre.
    EXPECT_EQ(g_pInput->GetMousePosition(), sVector2(float(cx), float(cy)));

    // Above the centre (y counts from the bottom) looks up.
    g_pInput->SetMousePosition(cx, cy + 5);
    camera.MouseLook(1.0f);
    // A level camera reports pitch 90, so five pixels up at factor 1 gives 95.
    EXPECT_FLOAT_EQ(camera.pitch, 95.0f);
    EXPECT_NEAR(camera.direction.y, std::sin(5.0f / 180.0f * kPi), 1e-5f);

    // Past straight up the pitch stops at 180 without turning.
    const sVector3 before = camera.direction;
    g_pInput->SetMousePosition(cx, cy + 20);
    // Twenty pixels at factor 5 would add 100 degrees and reach 195; the pitch stops at 180 and
    // the direction keeps the y it had at 95.
    camera.MouseLook(5.0f);
    EXPECT_FLOAT_EQ(camera.pitch, 180.0f);
    EXPECT_NEAR(camera.direction.y, before.y, 1e-5f);
    EXPECT_EQ(camera.up, sVector3(0, 1, 0));
}

} // namespace
