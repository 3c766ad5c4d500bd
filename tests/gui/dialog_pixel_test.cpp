// Dialogs drawn with the generated skin by the Direct3D 9 renderer on a
// headless window; each frame is saved as a PNG under the build's
// test_output folder.
#include <d3d9.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_subsystems.h"
#include "core/win32_file_system.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/gui_manager.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list_box.h"
#include "gui/property_grid.h"
#include "gui/radio_group.h"
#include "gui/scroll.h"
#include "gui/slider.h"
#include "gui/tab_box.h"
#include "gui_fakes.h"
#include "video/d3d9/direct3d9_renderer.h"
#include "video/texture.h"

namespace testgui {
namespace {

using namespace quorbel::gui;

struct sRendererDeleter
{
    void operator()(video::IRenderer* renderer) const { video::DestroyRenderer(renderer); }
};

// The back buffer as A8R8G8B8 words, addressed from the bottom as the GUI
// counts.
class cPicture
{
public:
    cPicture(std::vector<uint32_t> pixels, int width, int height)
        : m_pixels(std::move(pixels)), m_width(width), m_height(height)
    {
    }

    bool Empty() const { return m_pixels.size() != static_cast<size_t>(m_width) * m_height; }
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(m_height - 1 - y) * m_width + x]; }
    // Sum of red, green and blue: 0 to 765.
    int Brightness(int x, int y) const
    {
        const uint32_t p = At(x, y);
        return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
    }
    // How many pixels of the box [l, r) x [b, t) are brighter than the threshold.
    int BrightPixels(int l, int b, int r, int t, int threshold) const
    {
        int count = 0;
        for (int y = b; y < t; ++y)
            for (int x = l; x < r; ++x)
                count += Brightness(x, y) > threshold ? 1 : 0;
        return count;
    }
    // Mean brightness of the box [l, r) x [b, t).
    int MeanBrightness(int l, int b, int r, int t) const
    {
        int sum = 0, count = 0;
        for (int y = b; y < t; ++y)
            for (int x = l; x < r; ++x) {
                sum += Brightness(x, y);
                ++count;
            }
        return count ? sum / count : 0;
    }

private:
    std::vector<uint32_t> m_pixels;
    int m_width, m_height;
};

class DialogPixelTest : public cGuiTest
{
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override
    {
        cGuiTest::SetUp();
        engine.width = kWidth;
        engine.height = kHeight;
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

        // One folder per test, so each keeps its picture.
        m_captureFolder = std::string(QUORBEL_CONTENT_ROOT "/test_output/gui_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_captureFolder);
        setenv("QUORBEL_CAPTURE", m_captureFolder.c_str(), 1);
        sEngineDesc desc;
        LoggedBy([&] { m_renderer.reset(video::CreateDirect3D9Renderer(&desc, m_window, kWidth, kHeight, false)); });
        unsetenv("QUORBEL_CAPTURE");
        ASSERT_NE(m_renderer, nullptr);
        m_savedRenderer = g_pRenderer;
        g_pRenderer = m_renderer.get();
        LoggedBy([&] { m_manager = std::make_unique<gui::cGUIManager>(); });
    }
    void TearDown() override
    {
        LoggedBy([&] {
            if (m_image)
                m_image->Release();
            m_manager.reset();
        });
        g_pRenderer = m_savedRenderer;
        m_renderer.reset();
        g_pFileSystem = m_savedFileSystem;
        if (m_window)
            DestroyWindow(m_window);
        cGuiTest::TearDown();
    }

    // A press and a release at (x, y) through the GUI manager.
    void Click(f32 x, f32 y)
    {
        MoveMouse(x, y);
        m_manager->OnMouseDown(sVector2(x, y));
        m_manager->OnMouseUp(sVector2(x, y));
    }

    // Updates the dialogs with the mouse parked outside them, draws one frame,
    // reads it back and presents it (which saves it).
    cPicture Draw()
    {
        MoveMouse(kWidth - 1, kHeight - 1);
        m_manager->Update();
        const sColor clear(u8(20), u8(30), u8(90), u8(255));
        m_renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
        m_renderer->BeginFrame(clear);
        m_manager->Render();
        cPicture picture(ReadBackBuffer(), kWidth, kHeight);
        m_renderer->EndFrame();
        return picture;
    }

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

    std::string SavedFrame() const { return m_captureFolder + "/frame_000001.png"; }

    HWND m_window = nullptr;
    cWin32FileSystem m_fileSystem;
    IFileSystem* m_savedFileSystem = nullptr;
    video::IRenderer* m_savedRenderer = nullptr;
    std::unique_ptr<video::IRenderer, sRendererDeleter> m_renderer;
    std::unique_ptr<gui::cGUIManager> m_manager;
    video::ITexture* m_image = nullptr;
    std::string m_captureFolder;
};

TEST_F(DialogPixelTest, DialogWithAButtonACheckBoxAndALabel)
{
    LoggedBy([&] {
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
    const cPicture picture = Draw();
    ASSERT_FALSE(picture.Empty());

    const uint32_t clearWord = 0xFF141E5A;
    // Outside the dialog: the clear colour; inside, the skin.
    EXPECT_EQ(picture.At(5, 5), clearWord);
    EXPECT_EQ(picture.At(250, 185), clearWord);
    EXPECT_NE(picture.At(200, 100), clearWord);
    // The window's border runs along its outer edge (its corners are round).
    EXPECT_NE(picture.At(17, 96), clearWord);
    EXPECT_EQ(picture.At(17, 17), clearWord);
    // The caption, the label, the button's caption and the check box's
    // caption all put bright pixels in their places.
    EXPECT_GT(picture.BrightPixels(36, 156, 140, 176, 500), 20);
    EXPECT_GT(picture.BrightPixels(36, 112, 140, 130, 500), 20);
    EXPECT_GT(picture.BrightPixels(62, 38, 90, 54, 500), 5);
    EXPECT_GT(picture.BrightPixels(54, 76, 110, 94, 500), 10);
    // The check box is lighter than the dialog behind it.
    EXPECT_GT(picture.Brightness(40, 84), picture.Brightness(200, 100) + 100);
    EXPECT_TRUE(std::filesystem::exists(SavedFrame()));
}

sRect Absolute(IControl* control)
{
    sRect rect;
    return control->GetRect(rect, true);
}

sVector2 Centre(const sRect& rect)
{
    return sVector2((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f);
}

// A frame whose border lies on its outer edge: along column x, the lowest
// and highest rows of the rectangle differ from every row between them
// (light rim around a dark inside when lightRim, else the other way), so
// no border piece strikes through the inside.
void ExpectRimAroundClearInside(const cPicture& picture, const sRect& rect, int x, bool lightRim, const char* what)
{
    const int t = static_cast<int>(rect.top), b = static_cast<int>(rect.bottom);
    const int rimLow = picture.Brightness(x, t), rimHigh = picture.Brightness(x, b - 1);
    int insideMin = 765, insideMax = 0;
    for (int y = t + 2; y < b - 2; ++y) {
        insideMin = std::min(insideMin, picture.Brightness(x, y));
        insideMax = std::max(insideMax, picture.Brightness(x, y));
    }
    if (lightRim) {
        EXPECT_GT(std::min(rimLow, rimHigh) - insideMax, 100) << what << ": rim " << rimLow << ", " << rimHigh
                                                                << ", inside up to " << insideMax;
    } else {
        EXPECT_GT(insideMin - std::max(rimLow, rimHigh), 60) << what << ": rim " << rimLow << ", " << rimHigh
                                                               << ", inside from " << insideMin;
    }
}

struct sDialog
{
    IEdit* player = nullptr;
    IEdit* speed = nullptr;
    IListBox* maps = nullptr;
    IPropertyGrid* grid = nullptr;
    IButton* ok = nullptr;
    ITabBox* tabs = nullptr;
};

sDialog BuildDialog(IGUIManager& manager, video::ITexture* picture)
{
    sDialog d;
    IWindow* dialog = manager.CreateDialog("options", sRect(16, 16, 624, 464));
    dialog->SetCaption("Options");

    // Left column.
    dialog->CreateLabel("playerLabel")->SetCaption("Player");
    dialog->GetLabel("playerLabel")->SetRect(sRect(24, 398, 96, 414));
    d.player = dialog->CreateEdit("player");
    d.player->SetRect(sRect(96, 394, 296, 416));
    d.player->SetText("Ada Lovelace");
    dialog->CreateLabel("speedLabel")->SetCaption("Speed");
    dialog->GetLabel("speedLabel")->SetRect(sRect(24, 370, 96, 386));
    d.speed = dialog->CreateEdit("speed");
    d.speed->SetRect(sRect(96, 366, 296, 388));
    d.speed->SetText("12.5");

    ICheckBox* sound = dialog->CreateCheckBox("sound");
    sound->SetRect(sRect(24, 338, 40, 354));
    sound->SetCaption("Sound");
    sound->SetChecked(true);
    ICheckBox* music = dialog->CreateCheckBox("music");
    music->SetRect(sRect(130, 338, 146, 354));
    music->SetCaption("Music");

    IRadioGroup* quality = dialog->CreateRadioGroup("quality");
    quality->SetRect(sRect(24, 216, 150, 322));
    quality->SetCaption("Quality");
    quality->AddItem("Low", sRect(10, 66, 26, 82));
    quality->AddItem("Medium", sRect(10, 40, 26, 56));
    quality->AddItem("High", sRect(10, 14, 26, 30));
    quality->SetSelectedItem(1);

    IGroupBox* volume = dialog->CreateGroupBox("volume");
    volume->SetRect(sRect(160, 216, 296, 322));
    volume->SetCaption("Volume");
    const f32 levels[2] = {0.3f, 0.75f};
    for (int i = 0; i < 2; ++i) {
        ISlider* slider = volume->CreateSlider(i == 0 ? "effects" : "ambient");
        slider->SetRect(sRect(10, 22 + 36.0f * i, 126, 38 + 36.0f * i));
        slider->GetThumb()->SetRect(sRect(0, 0, 12, 16));
        slider->SetRange(1.0f);
        slider->SetPosition(levels[i]);
    }

    d.maps = dialog->CreateListBox("maps");
    d.maps->SetRect(sRect(24, 60, 186, 200));
    for (int i = 1; i <= 14; ++i)
        d.maps->InsertItem("Island " + std::to_string(i), -1);
    d.maps->SetSelectedItem(12);
    d.maps->GetScroll()->SetPosition(d.maps->GetScroll()->GetRange());

    IScroll* zoom = dialog->CreateScroll("zoom");
    zoom->SetRect(sRect(196, 60, 212, 200));
    zoom->SetRange(100.0f);
    zoom->SetPosition(30.0f);

    IImage* preview = dialog->CreateImage("preview");
    preview->SetRect(sRect(222, 128, 296, 165));
    preview->SetTexture(picture);

    // Right column.
    d.tabs = dialog->CreateTabBox("tabs");
    d.tabs->SetRect(sRect(312, 322, 592, 414));
    d.tabs->SetTabHeight(24.0f);
    for (const char* tab : {"Video", "Audio", "Keys"})
        d.tabs->AddTab(tab);

    dialog->CreateLabel("modeLabel")->SetCaption("Mode");
    dialog->GetLabel("modeLabel")->SetRect(sRect(312, 292, 380, 308));
    IComboBox* mode = dialog->CreateComboBox("mode");
    mode->SetRect(sRect(380, 290, 572, 308));
    mode->GetListBox()->InsertItem("Windowed", -1);
    mode->GetListBox()->InsertItem("Fullscreen", -1);
    mode->GetEdit()->SetText("Windowed");

    d.grid = dialog->CreatePropertyGrid("props");
    d.grid->SetRect(sRect(312, 100, 592, 276));
    d.grid->AddProperty("name", PROPERTY_STRING, 0);
    d.grid->AddProperty("speed", PROPERTY_FLOAT, 0);
    d.grid->AddProperty("visible", PROPERTY_BOOL, 0);
    d.grid->AddProperty("count", PROPERTY_INT, 0);
    d.grid->AddProperty("fog", PROPERTY_BOOL, 0);
    cContainer* rows = dynamic_cast<cPropertyGrid*>(d.grid)->GetRows();
    rows->GetEdit("name")->SetText("Harbour");
    rows->GetEdit("speed")->SetText("2.5");
    rows->GetComboBox("visible")->GetEdit()->SetText("true");
    rows->GetEdit("count")->SetText("12");
    rows->GetComboBox("fog")->GetEdit()->SetText("false");

    IButton* apply = dialog->CreateButton("apply");
    apply->SetRect(sRect(312, 20, 396, 48));
    apply->SetCaption("Apply");
    apply->SetToggleMode(true);
    apply->SetToggled(true);
    d.ok = dialog->CreateButton("ok");
    d.ok->SetRect(sRect(406, 20, 490, 48));
    d.ok->SetCaption("OK");
    IButton* cancel = dialog->CreateButton("cancel");
    cancel->SetRect(sRect(500, 20, 588, 48));
    cancel->SetCaption("Cancel");
    return d;
}

TEST_F(DialogPixelTest, EveryControlKindInOneDialog)
{
    sDialog d;
    LoggedBy([&] {
        m_image = g_pRenderer->CreateTexture(std::string("data/textures/splash.tga"));
        d = BuildDialog(*m_manager, m_image);
    });
    cContainer* rows = dynamic_cast<cPropertyGrid*>(d.grid)->GetRows();
    IComboBox* visible = rows->GetComboBox("visible");
    // The first tab shown with two check boxes, the speed edit focused, the
    // bool row's list open over the rows below it.
    LoggedBy([&] {
        const sRect tabs = Absolute(d.tabs);
        Click(tabs.left + 40, tabs.bottom - 12);
        IContainer* page = d.tabs->GetSelectedTab();
        ASSERT_NE(page, nullptr);
        ICheckBox* fullscreen = page->CreateCheckBox("fullscreen");
        fullscreen->SetRect(sRect(14, 34, 30, 50));
        fullscreen->SetCaption("Fullscreen");
        fullscreen->SetChecked(true);
        ICheckBox* sync = page->CreateCheckBox("sync");
        sync->SetRect(sRect(14, 10, 30, 26));
        sync->SetCaption("Wait for the screen");
        const sVector2 speed = Centre(Absolute(d.speed));
        Click(speed.x, speed.y);
        const sVector2 drop = Centre(Absolute(visible->GetButton()));
        Click(drop.x, drop.y);
    });
    ASSERT_TRUE(visible->GetListBox()->IsVisible());

    const cPicture picture = Draw();
    ASSERT_FALSE(picture.Empty());
    EXPECT_TRUE(std::filesystem::exists(SavedFrame()));

    // Frames keep their borders on the outer edge: an edit box (right of
    // its text) and a button (right of its caption).
    const sRect player = Absolute(d.player);
    ExpectRimAroundClearInside(picture, player, static_cast<int>(player.right) - 12, true, "edit box");
    const sRect ok = Absolute(d.ok);
    ExpectRimAroundClearInside(picture, ok, static_cast<int>(ok.right) - 20, false, "button");
    // The edit's text band is clear: nothing bright right of the text.
    EXPECT_EQ(picture.BrightPixels(static_cast<int>(player.right) - 40, static_cast<int>(player.top) + 2,
                                   static_cast<int>(player.right) - 2, static_cast<int>(player.bottom) - 2, 300),
              0);

    // The list, scrolled to the end of its bar, shows its last rows; the
    // selected one (the one before the last) is clearly brighter.
    const sRect maps = Absolute(d.maps);
    const f32 h = d.maps->GetItemHeight();
    const f32 p = d.maps->GetScroll()->GetPosition();
    EXPECT_EQ(p, 14 * h - (maps.bottom - maps.top));
    const auto rowLower = [&](int i) { return static_cast<int>(maps.bottom - (i + 1) * h + p); };
    EXPECT_EQ(rowLower(13), static_cast<int>(maps.top));
    const int textLeft = static_cast<int>(maps.left) + 2, textRight = textLeft + 70;
    EXPECT_GT(picture.BrightPixels(textLeft, rowLower(13), textRight, rowLower(13) + 14, 500), 40);
    EXPECT_GT(picture.BrightPixels(textLeft, rowLower(4), textRight, rowLower(4) + 14, 500), 40);
    const int plainLeft = static_cast<int>(maps.right) - 60, plainRight = static_cast<int>(maps.right) - 20;
    const int selected = picture.MeanBrightness(plainLeft, rowLower(12) + 2, plainRight, rowLower(12) + 12);
    const int plain = picture.MeanBrightness(plainLeft, rowLower(10) + 2, plainRight, rowLower(10) + 12);
    EXPECT_GT(selected - plain, 60) << selected << " against " << plain;

    // Property labels fill their rows under each row line, one free pixel
    // under the line and none touching the frame; the first row sits right
    // under the top of the grid.
    const sRect grid = Absolute(d.grid);
    const int nameLeft = static_cast<int>(grid.left) + 6, nameRight = static_cast<int>((grid.left + grid.right) * 0.5f);
    for (int i = 0; i < 5; ++i) {
        const int upper = static_cast<int>(grid.bottom) - 16 * i;
        SCOPED_TRACE(i);
        EXPECT_GT(picture.BrightPixels(nameLeft, upper - 16, nameRight, upper - 2, 500), 15);
        EXPECT_EQ(picture.BrightPixels(nameLeft, upper - 2, nameRight, upper - 1, 450), 0);
        EXPECT_GT(picture.MeanBrightness(nameLeft + 2, upper - 1, nameRight - 2, upper), 450);
        // Clear of the frame's left edge.
        EXPECT_EQ(picture.BrightPixels(static_cast<int>(grid.left) + 2, upper - 16, static_cast<int>(grid.left) + 6,
                                       upper - 1, 450),
                  0);
    }
    EXPECT_EQ(picture.BrightPixels(nameLeft, static_cast<int>(grid.top) + 2, nameRight,
                                   static_cast<int>(grid.bottom) - 16 * 5 - 1, 450),
              0);
    // The open list lies over the rows below its own: where the next row's
    // edit box has its lower border, the list's dark inside shows.
    const sRect count = Absolute(rows->GetEdit("count"));
    const sRect list = Absolute(visible->GetListBox());
    ASSERT_LT(list.top, count.top);
    EXPECT_LT(picture.Brightness(static_cast<int>(list.right) - 30, static_cast<int>(count.top)), 150);
}

} // namespace
} // namespace testgui
