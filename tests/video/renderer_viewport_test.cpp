/*
 * Checks that the renderer can draw into a second window through a viewport, and that it falls
 * back to its own window when that viewport goes. SetUp creates the renderer and a small popup
 * window. CreateViewport wraps that window in an IViewport, and SetCurrentViewport sends
 * BeginFrame and EndFrame to the viewport's swap chain. CentreOf reads the centre pixel of any
 * swap chain, and the recording log tells a device Present apart from a swap-chain one.
 */
#include "renderer_fixture.h"

#include "platform/windows/win_test_hooks.h"
#include "video/d3d9/direct3d9_viewport.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

class RendererViewportTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        CreateOrFail();
        // A 32 by 32 popup window for the viewport, separate from the renderer's own window.
        m_other = CreateWindowEx(0, "renderertest", "other", WS_POPUP, 100, 0, 32, 32, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(m_other, nullptr);
    }

    void TearDown() override
    {
        RendererTest::TearDown();
        if (m_other)
            DestroyWindow(m_other);
    }

    // The colour at the centre of a swap chain's back buffer.
    uint32_t CentreOf(IDirect3DSwapChain9* chain)
    {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // Render-target surfaces can't be locked, so the back buffer is first copied into a
        // system-memory surface of the same size and format.
        Device()->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
        Device()->GetRenderTargetData(back, copy);
        D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        // The centre pixel, taking 4 bytes per pixel and stepping rows by the lock pitch, which
        // can exceed the width times 4.
        const uint32_t pixel = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                  (desc.Height / 2) * locked.Pitch + desc.Width / 2 * 4);
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return pixel;
    }

    HWND m_other = nullptr;
};

TEST_F(RendererViewportTest, FramesGoToTheCurrentViewport)
{
    IViewport* viewport = m_renderer->CreateViewport(m_other);
    ASSERT_NE(viewport, nullptr);
    auto* d3dViewport = dynamic_cast<cDirect3D9Viewport*>(viewport);
    ASSERT_NE(d3dViewport, nullptr);
    m_renderer->SetCurrentViewport(viewport);
    EXPECT_EQ(m_renderer->GetCurrentViewport(), viewport);
    m_log.Clear();
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(255), u8(255)));
    m_renderer->EndFrame();
    // A count of 0 after the log was cleared means the frame went out through the swap chain.
    EXPECT_EQ(m_log.Count("Present"), 0); // through the swap chain, not the device
    EXPECT_TRUE(Near(CentreOf(d3dViewport->GetSwapChain()), 0xFF0000FF));

    // Destroying the current viewport leaves the renderer drawing into its own
    // window again.
    viewport->Release();
    EXPECT_EQ(m_renderer->GetCurrentViewport(), nullptr);
    m_renderer->BeginFrame(sColor(u8(0), u8(255), u8(0), u8(255)));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    EXPECT_EQ(m_log.Count("Present"), 1);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Near(At(pixels, kWidth / 2, kHeight / 2), 0xFF00FF00));
}

TEST_F(RendererViewportTest, WindowWithoutSwapChainGivesNullAndOneLogLine)
{
    // A non-null start value, so the null result proves CreateViewport returned null.
    IViewport* viewport = reinterpret_cast<IViewport*>(1);
    // The handle names no window, so the swap chain is refused; the error comes back as one stdout
    // line carrying both callers' prefixes.
    const std::string log = Logged([&] { viewport = m_renderer->CreateViewport(reinterpret_cast<HWND>(0x7fff)); });
    EXPECT_EQ(viewport, nullptr);
    EXPECT_EQ(log, "cCommonRenderer::CreateViewport : cDirect3D9Viewport::Create : failed to create viewport, "
                   "The method call is invalid\n");
}

} // namespace
} // namespace videotest
