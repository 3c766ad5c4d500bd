// A small dialog drawn with the generated skin by the Direct3D 9 renderer on
// a headless window; the frame is saved as a PNG beside the build's data.
#include <d3d9.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/engine_subsystems.h"
#include "core/win32_file_system.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/gui_manager.h"
#include "gui/label.h"
#include "gui_fakes.h"
#include "video/d3d9/direct3d9_renderer.h"

namespace testgui {
namespace {

using namespace quorbel::gui;

constexpr int kWidth = 256;
constexpr int kHeight = 192;

struct sRendererDeleter
{
    void operator()(video::IRenderer* renderer) const { video::DestroyRenderer(renderer); }
};

class DialogPixelTest : public cGuiTest
{
protected:
    void SetUp() override
    {
        cGuiTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "guipixeltest";
        RegisterClass(&wc);
        m_window = CreateWindowEx(0, "guipixeltest", "gui", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);

        m_fileSystem.SetWorkingDirectory(QUORBEL_CONTENT_ROOT "/");
        m_savedFileSystem = g_pFileSystem;
        g_pFileSystem = &m_fileSystem;

        std::filesystem::remove_all(m_captureFolder);
        setenv("QUORBEL_CAPTURE", m_captureFolder.c_str(), 1);
        sEngineDesc desc;
        LoggedBy([&] { m_renderer.reset(video::CreateDirect3D9Renderer(&desc, m_window, kWidth, kHeight, false)); });
        unsetenv("QUORBEL_CAPTURE");
        ASSERT_NE(m_renderer, nullptr);
        m_savedRenderer = g_pRenderer;
        g_pRenderer = m_renderer.get();
    }
    void TearDown() override
    {
        LoggedBy([&] { m_manager.reset(); });
        g_pRenderer = m_savedRenderer;
        m_renderer.reset();
        g_pFileSystem = m_savedFileSystem;
        if (m_window)
            DestroyWindow(m_window);
        cGuiTest::TearDown();
    }

    // The back buffer as A8R8G8B8 words, rows top first.
    std::vector<uint32_t> ReadBackBuffer()
    {
        std::vector<uint32_t> pixels;
        IDirect3DDevice9* device = dynamic_cast<video::cDirect3D9Renderer&>(*m_renderer).GetDevice();
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        D3DSURFACE_DESC desc{};
        if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
            SUCCEEDED(back->GetDesc(&desc)) && desc.Width == kWidth && desc.Height == kHeight &&
            SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
            SUCCEEDED(device->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                pixels.resize(static_cast<size_t>(kWidth) * kHeight);
                for (int y = 0; y < kHeight; ++y)
                    std::memcpy(&pixels[static_cast<size_t>(y) * kWidth],
                                static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        if (back)
            back->Release();
        return pixels;
    }

    HWND m_window = nullptr;
    cWin32FileSystem m_fileSystem;
    IFileSystem* m_savedFileSystem = nullptr;
    video::IRenderer* m_savedRenderer = nullptr;
    std::unique_ptr<video::IRenderer, sRendererDeleter> m_renderer;
    std::unique_ptr<gui::cGUIManager> m_manager;
    const std::string m_captureFolder = QUORBEL_CONTENT_ROOT "/test_output/gui_dialog";
};

// Pixel (x, y) counted from the bottom, as the GUI counts.
uint32_t At(const std::vector<uint32_t>& pixels, int x, int y)
{
    return pixels[static_cast<size_t>(kHeight - 1 - y) * kWidth + x];
}

int Brightness(uint32_t pixel)
{
    return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
}

// How many pixels of the box are brighter than the threshold.
int BrightPixels(const std::vector<uint32_t>& pixels, int l, int t, int r, int b, int threshold)
{
    int count = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            count += Brightness(At(pixels, x, y)) > threshold ? 1 : 0;
    return count;
}

TEST_F(DialogPixelTest, DialogWithAButtonACheckBoxAndALabel)
{
    LoggedBy([&] {
        m_manager = std::make_unique<gui::cGUIManager>();
        IWindow* dialog = m_manager->CreateDialog("settings", sRect(16, 16, 240, 176));
        dialog->SetCaption("Settings");
        IButton* ok = dialog->CreateButton("ok");
        ok->SetRect(sRect(20, 16, 100, 44));
        ok->SetCaption("OK");
        ICheckBox* sound = dialog->CreateCheckBox("sound");
        sound->SetRect(sRect(20, 60, 36, 76));
        sound->SetCaption("Sound");
        sound->SetChecked(true);
        ILabel* label = dialog->CreateLabel("title");
        label->SetRect(sRect(20, 96, 200, 112));
        label->SetCaption("Quorbel GUI");
    });

    const sColor clear(u8(20), u8(30), u8(90), u8(255));
    m_renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    m_renderer->BeginFrame(clear);
    m_manager->Render();
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));

    const uint32_t clearWord = 0xFF141E5A;
    // Outside the dialog: the clear colour; inside, the skin.
    EXPECT_EQ(At(pixels, 5, 5), clearWord);
    EXPECT_EQ(At(pixels, 250, 185), clearWord);
    EXPECT_NE(At(pixels, 200, 100), clearWord);
    EXPECT_NE(At(pixels, 17, 17), clearWord);
    // The caption, the label, the button's caption and the check box's
    // caption all put bright pixels in their places.
    EXPECT_GT(BrightPixels(pixels, 36, 156, 140, 176, 500), 20);
    EXPECT_GT(BrightPixels(pixels, 36, 112, 140, 130, 500), 20);
    EXPECT_GT(BrightPixels(pixels, 62, 38, 90, 54, 500), 5);
    EXPECT_GT(BrightPixels(pixels, 54, 76, 110, 94, 500), 10);
    // The check box is lighter than the dialog behind it.
    EXPECT_GT(Brightness(At(pixels, 40, 84)), Brightness(At(pixels, 200, 100)) + 100);

    EXPECT_TRUE(std::filesystem::exists(m_captureFolder + "/frame_000001.png"));
}

} // namespace
} // namespace testgui
