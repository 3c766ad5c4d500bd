#include <d3d9.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "scene/render_queue.h"
#include "scene/static_mesh_impl.h"
#include "video/d3d9/direct3d9_renderer.h"
#include "mesh_test_support.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr u32 kBlack = 0xFF000000;
constexpr u32 kGreen = 0xFF00FF00;
constexpr u32 kRed = 0xFFFF0000;

// Two quads in pixel units: "left" green over x 4..28, "right" over x 36..60
// with the file colour 0 0 1, whose bytes the device reads as a D3DCOLOR red.
const char* const kQuads =
    "node \"left\" {\n"
    " vertices 4 { 4 4 0 28 4 0 28 44 0 4 44 0 }\n"
    " colors 4 { 0 1 0 0 1 0 0 1 0 0 1 0 }\n"
    " faces 2 { 0 1 2 0 2 3 }\n"
    "}\n"
    "node \"right\" {\n"
    " vertices 4 { 36 4 0 60 4 0 60 44 0 36 44 0 }\n"
    " colors 4 { 0 0 1 0 0 1 0 0 1 0 0 1 }\n"
    " faces 2 { 0 1 2 0 2 3 }\n"
    "}\n";

// A Direct3D 9 renderer on a small headless window, installed as the
// engine's renderer.
class StaticMeshPixels : public testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "meshpixels";
        RegisterClass(&wc);
        m_window = CreateWindowEx(0, "meshpixels", "meshes", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(nullptr, m_window);
        m_renderer = std::make_unique<video::cDirect3D9Renderer>();
        sEngineDesc desc;
        bool created = false;
        CapturedOutput([&] { created = m_renderer->Create(&desc, m_window, kWidth, kHeight, false); });
        ASSERT_TRUE(created);
        m_previous = g_pRenderer;
        g_pRenderer = m_renderer.get();
    }

    void TearDown() override
    {
        if (m_renderer)
            g_pRenderer = m_previous;
        m_renderer.reset();
        if (m_window)
            DestroyWindow(m_window);
    }

    // Pixel units with y from the bottom, no culling or lighting.
    void PixelSpace()
    {
        m_renderer->SetOrthographicProjection(0, 0, kWidth, kHeight, -1, 1);
        m_renderer->SetTransform(video::MATRIX_VIEW, sMatrix4::Identity(), false);
        m_renderer->SetTransform(video::MATRIX_WORLD, sMatrix4::Identity(), false);
        m_renderer->SetCullMode(video::CULL_NONE);
        m_renderer->SetLighting(false);
    }

    // The back buffer as A8R8G8B8 words, rows top first.
    std::vector<u32> ReadBackBuffer()
    {
        std::vector<u32> pixels;
        IDirect3DDevice9* device = m_renderer->GetDevice();
        IDirect3DSurface9* back = nullptr;
        if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return pixels;
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
            SUCCEEDED(device->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
                for (UINT y = 0; y < desc.Height; ++y)
                    std::memcpy(&pixels[y * desc.Width], static_cast<u8*>(locked.pBits) + y * locked.Pitch,
                                desc.Width * 4);
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        back->Release();
        return pixels;
    }

    // The pixel at x and y counted from the bottom, without alpha.
    static u32 At(const std::vector<u32>& pixels, int x, int y)
    {
        return pixels.at(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) | 0xFF000000;
    }

    cSceneFiles m_files;
    HWND m_window = nullptr;
    std::unique_ptr<video::cDirect3D9Renderer> m_renderer;
    video::IRenderer* m_previous = nullptr;
};

} // namespace

TEST_F(StaticMeshPixels, ALoadedMeshDrawsItsSubsetsWhereItsVerticesAre)
{
    m_files.Write("quads.mesh", kQuads);
    cStaticMesh mesh(nullptr);
    bool loaded = false;
    const std::string log = CapturedOutput([&] { loaded = mesh.Load("quads.mesh", kSceneMeshLoadFlags); });
    ASSERT_TRUE(loaded) << log;
    ASSERT_EQ(2u, mesh.GetSubsetCount());

    PixelSpace();
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    RenderStaticMesh(&mesh);
    std::vector<u32> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    ASSERT_EQ(static_cast<std::size_t>(kWidth) * kHeight, pixels.size());
    EXPECT_EQ(kGreen, At(pixels, 16, 24));
    EXPECT_EQ(kRed, At(pixels, 48, 24));
    EXPECT_EQ(kBlack, At(pixels, 32, 24));
    EXPECT_EQ(kBlack, At(pixels, 16, 46));

    // Through the queue each item carries its placement: 32 pixels right.
    tRenderQueue queue;
    AddMeshToRenderQueue(queue, &mesh, sMatrix4::Translation({32, 0, 0}).m, 1.0f, 0.0f);
    SortRenderQueue(queue);
    PixelSpace();
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    DrawRenderQueue(queue);
    pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(kBlack, At(pixels, 16, 24));
    EXPECT_EQ(kGreen, At(pixels, 48, 24));
}
