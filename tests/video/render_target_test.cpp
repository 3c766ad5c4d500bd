/*
 * Tests the Direct3D9 renderer's render targets on top of the shared RendererTest fixture, which
 * creates a device in SetUp before every case. Each case creates targets through
 * CreateRenderTarget and checks them twice: once through the engine interfaces, and once by asking
 * the device directly which surface, texture and sampler state it holds. The cases cover the
 * mapping of formats to device formats, the rejection and logging of targets that cannot be made,
 * drawing into a target and restoring the previous state afterwards, releasing a target that is
 * still bound, and binding the target's texture with its addressing mode.
 */
#include <cstring>

#include "renderer_fixture.h"
#include "video/d3d9/direct3d9_render_target.h"
#include "video/texture.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

class RenderTargetTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        CreateOrFail();
    }
    // The tests only compare the returned pointer for identity and never call through it, so the
    // reference that GetRenderTarget adds is dropped at once.
    IDirect3DSurface9* CurrentSurface()
    {
        IDirect3DSurface9* surface = nullptr;
        Device()->GetRenderTarget(0, &surface);
        if (surface)
            surface->Release(); // kept alive by its owner
        return surface;
    }
    // Copies the renderer's matrix for one mode into a value, so a test can compare it with a
    // later copy.
    sMatrix4 Transform(int mode)
    {
        sMatrix4 m;
        m_renderer->GetTransform(mode, m.m);
        return m;
    }
};

TEST_F(RenderTargetTest, FormatsMapToDeviceFormats)
{
    // Every format, including R32F, is expected to use four bytes per pixel, so an 8x4 target
    // reports 8 * 4 * 4 = 128 bytes.
    const struct {
        int format;
        D3DFORMAT expected;
    } cases[] = {{0, D3DFMT_X8R8G8B8}, {1, D3DFMT_X8R8G8B8}, {2, D3DFMT_A8R8G8B8},
                 {3, D3DFMT_R32F},     {4, D3DFMT_R32F},     {5, D3DFMT_R32F}};
    for (const auto& c : cases) {
        IRenderTarget* target = m_renderer->CreateRenderTarget(8, 4, static_cast<eRenderTargetFormat>(c.format), 0);
        ASSERT_NE(target, nullptr) << c.format;
        auto* texture = dynamic_cast<cDirect3D9RenderTargetTexture*>(target->GetTexture());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetFormat(), c.expected) << c.format;
        EXPECT_EQ(target->GetWidth(), 8);
        EXPECT_EQ(target->GetHeight(), 4);
        EXPECT_EQ(texture->GetWidth(), 8u);
        EXPECT_EQ(texture->GetName(), "__memory");
        EXPECT_EQ(texture->GetMemoryUsage(), 8u * 4u * 4u);
        // A target created with a last argument of 0 has no depth texture, and its clear colour
        // starts as all-zero.
        EXPECT_EQ(target->GetDepthTexture(), nullptr);
        EXPECT_EQ(target->GetClearColor(), sColor(u8(0), u8(0), u8(0), u8(0)));
        target->Release();
    }
}

TEST_F(RenderTargetTest, TargetsThatCannotBeMadeAreNotReturned)
{
    const struct {
        int width, height, format;
    } cases[] = {{8, 8, 6}, {8, 8, -1}, {0, 8, 2}, {8, -3, 2}};
    for (const auto& c : cases) {
        // Starts from a non-null value, so the null check proves that CreateRenderTarget stored
        // null rather than leaving the variable untouched.
        IRenderTarget* target = reinterpret_cast<IRenderTarget*>(1);
        const std::string log = Logged([&] {
            target = m_renderer->CreateRenderTarget(c.width, c.height, static_cast<eRenderTargetFormat>(c.format), 0);
        });
        EXPECT_EQ(target, nullptr);
        // rfind with position 0 tests for a prefix; the result is 0 only when the log starts with
        // the text.
        EXPECT_EQ(log.rfind("Creating render target... ", 0), 0u) << log;
        EXPECT_NE(log.find("cDirect3D9RenderTarget::CreateRenderTarget : "), std::string::npos) << log;
        // The last seven characters must be "failed\n", so the failure line is the final output.
        EXPECT_EQ(log.substr(log.size() - 7), "failed\n") << log;
    }
    IRenderTarget* target = nullptr;
    const std::string log = Logged([&] { target = m_renderer->CreateRenderTarget(4, 4, RT_FORMAT_RGBA, 0); });
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(log, "Creating render target... succeeded\n");
    target->Release();
}

TEST_F(RenderTargetTest, DrawingGoesIntoTheTextureUprightAndEverythingIsRestored)
{
    IRenderTarget* target = m_renderer->CreateRenderTarget(16, 8, RT_FORMAT_RGBA, 0);
    ASSERT_NE(target, nullptr);
    target->SetClearColor(sColor(u8(0), u8(0), u8(255), u8(255)));

    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    // The viewport and the world transform are set away from their defaults, so the restore check
    // after unbinding would notice a reset to defaults.
    m_renderer->SetViewport(2, 3, 20, 10);
    sMatrix4 world = sMatrix4::Identity();
    world.m[12] = 5.0f;
    m_renderer->SetTransform(MATRIX_WORLD, world, false);
    int viewportBefore[4];
    m_renderer->GetViewport(viewportBefore);
    const sMatrix4 projectionBefore = Transform(MATRIX_PROJECTION);
    IDirect3DSurface9* backBuffer = CurrentSurface();

    // Binding the target switches the device surface and resizes the viewport to the target, 16x8
    // here.
    m_renderer->SetRenderTarget(target);
    EXPECT_NE(CurrentSurface(), backBuffer);
    int viewport[4];
    m_renderer->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);
    m_renderer->SetTransform(MATRIX_WORLD, nullptr, false);
    m_renderer->SetProjection(0, 16, 8, 0.001, 1000.0, -1, -1);
    // The lower half of the target, counted from the bottom as on screen.
    const float rect[4] = {-1, -1, 17, 4};
    m_renderer->RenderRect2D(nullptr, rect, nullptr, sColor(u8(255), u8(0), u8(0), u8(255)));
    // The target is unbound before EndFrame; that unbinding is what should restore the back
    // buffer, the viewport and both matrices.
    m_renderer->SetRenderTarget(nullptr);
    m_renderer->EndFrame();

    EXPECT_EQ(CurrentSurface(), backBuffer);
    int viewportAfter[4];
    m_renderer->GetViewport(viewportAfter);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(viewportAfter[i], viewportBefore[i]) << i;
    const sMatrix4 worldAfter = Transform(MATRIX_WORLD), projectionAfter = Transform(MATRIX_PROJECTION);
    EXPECT_EQ(std::memcmp(worldAfter.m, world.m, sizeof world.m), 0);
    EXPECT_EQ(std::memcmp(projectionAfter.m, projectionBefore.m, sizeof world.m), 0);

    std::vector<u8> pixels;
    ASSERT_TRUE(target->GetTexture()->ReadData(pixels));
    ASSERT_EQ(pixels.size(), 16u * 8u * 4u);
    // Index example: x = 8 on row 5 gives (5 * 16 + 8) * 4 = 352. In the data from ReadData, byte
    // 0 of a pixel holds red and byte 2 holds blue, as the expectations below require.
    auto pixel = [&](int x, int rowFromTop) { return &pixels[(rowFromTop * 16 + x) * 4]; };
    // Rows as on the device: the top of the drawing first.
    for (int row : {0, 3}) {
        EXPECT_EQ(pixel(8, row)[0], 0) << row;
        EXPECT_EQ(pixel(8, row)[2], 255) << row;
    }
    for (int row : {5, 7}) {
        EXPECT_EQ(pixel(8, row)[0], 255) << row;
        EXPECT_EQ(pixel(8, row)[2], 0) << row;
    }
    target->Release();
}

// The target is bound both as the render target and on texture stage 0 before it is released.
// Releasing it must empty both slots and put the back buffer back on the device.
TEST_F(RenderTargetTest, ReleasingTheBoundTargetGoesBackToTheBackBuffer)
{
    IDirect3DSurface9* backBuffer = CurrentSurface();
    IRenderTarget* target = m_renderer->CreateRenderTarget(8, 8, RT_FORMAT_DEFAULT, 0);
    ASSERT_NE(target, nullptr);
    m_renderer->SetRenderTarget(target);
    m_renderer->SetTexture(target->GetTexture(), 0);
    target->Release();
    EXPECT_EQ(m_renderer->GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(m_renderer->GetBoundTexture(0), nullptr);
    EXPECT_EQ(CurrentSurface(), backBuffer);
}

// The clamp mode is set on the texture before binding, and the test reads it back from the
// device's sampler state for stage 2.
TEST_F(RenderTargetTest, TextureBindsWithItsAddressing)
{
    IRenderTarget* target = m_renderer->CreateRenderTarget(8, 8, RT_FORMAT_RGBA, 0);
    ASSERT_NE(target, nullptr);
    target->GetTexture()->SetClamp(1);
    m_renderer->SetTexture(target->GetTexture(), 2);
    DWORD address = 0;
    Device()->GetSamplerState(2, D3DSAMP_ADDRESSU, &address);
    EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture adds a reference, which is dropped below after the comparison.
    Device()->GetTexture(2, &bound);
    EXPECT_EQ(bound, dynamic_cast<cDirect3D9RenderTargetTexture*>(target->GetTexture())->GetD3DTexture());
    if (bound)
        bound->Release();
    m_renderer->SetTexture(nullptr, 2);
    target->Release();
}

} // namespace
} // namespace videotest
