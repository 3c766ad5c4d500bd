/*
 * Implements the shared RendererTest fixture. SetUp creates a kWidth x kHeight popup window on the
 * offscreen video driver. Create builds a cTestRenderer that logs into m_log and keeps its
 * creation output in createLog, and further helpers read render states and back-buffer pixels from
 * the device. TearDown destroys the renderer before the window and resets the Direct3D9 hooks, so
 * one test's hooks and objects do not carry into the next.
 */
#include "renderer_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/direct3d9/d3d9_test_hooks.h"
#include "platform/windows/win_test_hooks.h"

namespace videotest {

using namespace quorbel;

void RendererTest::SetUp()
{
    // The last argument 0 keeps any driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WinTestReset();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "renderertest";
    // The return value is not checked, since SetUp registers the class again for every test.
    RegisterClass(&wc);
    m_window = CreateWindowEx(0, "renderertest", "renderer", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
}

void RendererTest::TearDown()
{
    // The renderer was created for this window, so it is destroyed before the window.
    m_renderer.reset();
    if (m_window)
        DestroyWindow(m_window);
    D3D9TestResetHooks();
}

sEngineDesc RendererTest::Desc(u8 depthFlags, u32 multisample)
{
    sEngineDesc desc;
    desc.rendererId = RENDERER_DIRECT3D9;
    desc.depthFlags = depthFlags;
    desc.multisample = multisample;
    return desc;
}

bool RendererTest::Create(const sEngineDesc& desc, sRecordingOptions options)
{
    // Each call replaces any earlier renderer, so a test may call Create several times.
    m_renderer = std::make_unique<cTestRenderer>(&m_log, options);
    bool created = false;
    createLog = Logged([&] { created = m_renderer->Create(&desc, m_window, kWidth, kHeight, false); });
    return created;
}

DWORD RendererTest::RenderState(D3DRENDERSTATETYPE state)
{
    // Starts from a sentinel, so a failed read is not mistaken for a real zero state.
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(Device()->GetRenderState(state, &value), D3D_OK);
    return value;
}

// Copies the back buffer into a system-memory surface with GetRenderTargetData, locks it, and
// copies row by row because Pitch can exceed Width * 4. Each pixel is read as four bytes. On
// failure it returns an empty vector, which then fails the size check below.
std::vector<uint32_t> RendererTest::ReadBackBuffer()
{
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* back = nullptr;
    if (FAILED(Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return pixels;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(Device()->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                        nullptr)) &&
        SUCCEEDED(Device()->GetRenderTargetData(back, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                std::memcpy(&pixels[y * desc.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                            desc.Width * 4);
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    back->Release();
    EXPECT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    return pixels;
}

::testing::AssertionResult RendererTest::Near(uint32_t actual, uint32_t expected, int tolerance)
{
    // Compares only the low three bytes and ignores the top one. Example: 0x102030 against
    // 0x112030 with tolerance 1 differs by 1 in the byte at shift 16, so the check passes.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "got %06X, expected %06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace videotest
