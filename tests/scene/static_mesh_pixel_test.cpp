#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "scene/render_queue.h"
#include "scene/static_mesh_impl.h"
#include "video/render_target.h"
#include "video/texture.h"
#include "video/d3d9/direct3d9_renderer.h"
#include "mesh_test_support.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr u32 kBlack = 0x000000;
constexpr u32 kGreen = 0x00FF00;
constexpr u32 kRed = 0xFF0000;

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

    // Draws into a render target of the window's size, in pixel units with y
    // from the bottom, without culling or lighting; the pixels as R, G, B, A
    // bytes with the top row first.
    template <class Draw>
    std::vector<u8> DrawnPixels(Draw draw)
    {
        std::vector<u8> pixels;
        video::IRenderTarget* target = m_renderer->CreateRenderTarget(kWidth, kHeight, video::RT_FORMAT_RGBA, 0);
        if (!target)
            return pixels;
        target->SetClearColor(sColor(u8(0), u8(0), u8(0), u8(255)));
        m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
        m_renderer->SetRenderTarget(target);
        m_renderer->SetOrthographicProjection(0, 0, kWidth, kHeight, -1, 1);
        m_renderer->SetTransform(video::MATRIX_VIEW, sMatrix4::Identity(), false);
        m_renderer->SetTransform(video::MATRIX_WORLD, sMatrix4::Identity(), false);
        m_renderer->SetCullMode(video::CULL_NONE);
        m_renderer->SetLighting(false);
        draw();
        m_renderer->SetRenderTarget(nullptr);
        m_renderer->EndFrame();
        target->GetTexture()->ReadData(pixels);
        target->Release();
        return pixels;
    }

    // The pixel at x and y counted from the bottom as 0xRRGGBB.
    static u32 At(const std::vector<u8>& pixels, int x, int y)
    {
        const u8* p = &pixels.at((static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4);
        return u32{p[0]} << 16 | u32{p[1]} << 8 | p[2];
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

    std::vector<u8> pixels = DrawnPixels([&] { RenderStaticMesh(&mesh); });
    ASSERT_EQ(static_cast<std::size_t>(kWidth) * kHeight * 4, pixels.size());
    EXPECT_EQ(kGreen, At(pixels, 16, 24));
    EXPECT_EQ(kRed, At(pixels, 48, 24));
    EXPECT_EQ(kBlack, At(pixels, 32, 24));
    EXPECT_EQ(kBlack, At(pixels, 16, 46));

    // Through the queue each item carries its placement: 32 pixels right.
    tRenderQueue queue;
    AddMeshToRenderQueue(queue, &mesh, sMatrix4::Translation({32, 0, 0}).m, 1.0f, 0.0f);
    SortRenderQueue(queue);
    pixels = DrawnPixels([&] { DrawRenderQueue(queue); });
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(kBlack, At(pixels, 16, 24));
    EXPECT_EQ(kGreen, At(pixels, 48, 24));
}
