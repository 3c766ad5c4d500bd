#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "app_fixture.h"
#include "core/exception.h"
#include "win_internal.h"
#include "frame_capture.h"
#include "resources.h"
#include "support/dialog_mouse.h"
#include "support/key_press.h"

namespace {

using testsupport::PressKey;

// Runs dialog 104 once; each step is one user action, taken on its own pass
// of the dialog's loop. A run always ends: after the steps, the dialog is cancelled.
class DialogTest : public AppTest
{
protected:
    using tStep = std::function<void(HWND)>;

    // Resets the pass counter so that each run starts at its first step, even when a fixture runs
    // several dialogs.
    INT_PTR Run(std::vector<tStep> steps)
    {
        m_steps = std::move(steps);
        m_pass = 0;
        WinTestSetDialogCallback(&DialogTest::OnPass, this);
        return DialogBox(nullptr, MAKEINTRESOURCE(IDD_CONFIGURATION), nullptr, cWin32Settings::DialogProc);
    }

    static void OnPass(HWND dialog, void* user)
    {
        auto* self = static_cast<DialogTest*>(user);
        // The counter is advanced before the step runs, so a step that pumps messages and
        // re-enters the loop moves on to the next step instead of repeating itself.
        const size_t pass = self->m_pass++;
        if (pass < self->m_steps.size())
            self->m_steps[pass](dialog);
        else
            PostMessage(dialog, WM_CLOSE, 0, 0);
    }

    static tStep Click(int id)
    {
        return [id](HWND dialog) { WinTestDialogClick(GetDlgItem(dialog, id)); };
    }
    static tStep Select(int id, int row)
    {
        return [id, row](HWND dialog) { WinTestDialogSelect(GetDlgItem(dialog, id), row); };
    }
    static tStep Slide(int id, int position)
    {
        return [id, position](HWND dialog) { WinTestDialogSlide(GetDlgItem(dialog, id), position); };
    }
    // The mouse, at client pixels, and at a place on a control.
    static tStep Press(std::function<POINT(HWND)> at)
    {
        return [at](HWND dialog) { testsupport::MousePress(dialog, at(dialog)); };
    }
    static tStep Move(std::function<POINT(HWND)> at)
    {
        return [at](HWND dialog) { testsupport::MouseMove(dialog, at(dialog)); };
    }
    static tStep Release(std::function<POINT(HWND)> at)
    {
        return [at](HWND dialog) { testsupport::MouseRelease(dialog, at(dialog)); };
    }
    // At fraction of a control's width (beside it outside 0 .. 1) and below
    // its top by down pixels; at its middle when down is negative.
    static std::function<POINT(HWND)> On(int id, float fraction = 0.5f, int down = -1)
    {
        return [=](HWND dialog) {
            const RECT rect = testsupport::DialogItemRect(dialog, id);
            return POINT{rect.left + static_cast<LONG>(fraction * static_cast<float>(rect.right - rect.left)),
                         down < 0 ? testsupport::Centre(rect).y : rect.top + down};
        };
    }
    static std::string Text(HWND dialog, int id)
    {
        // The text is read into a 64-byte buffer, so a longer label comes back cut short.
        char text[64] = {};
        GetDlgItemText(dialog, id, text, sizeof(text));
        return text;
    }

    static sSettings Stored()
    {
        sSettings settings{};
        const std::vector<BYTE> bytes = StoredSettings();
        // A record of the wrong size fails the test, yet only the bytes present are copied, over a
        // zeroed value.
        EXPECT_EQ(bytes.size(), sizeof(settings));
        std::memcpy(&settings, bytes.data(), std::min(bytes.size(), sizeof(settings)));
        return settings;
    }

    std::vector<tStep> m_steps;
    size_t m_pass = 0;
};

TEST_F(DialogTest, ShowsTheStoredSettings)
{
    sSettings stored;
    cWin32Settings::SetDefaults(stored);
    stored.bSameAsDesktop = 0;
    stored.nWidth = 1024;
    stored.nHeight = 768;
    stored.nBits = 16;
    stored.nTextureQuality = 2;
    stored.bShowFPS = 1;
    stored.bEnableSound = 0;
    stored.fGamma = -0.37f;
    stored.fVolume = 0.29f;
    StoreValue("Settings", REG_BINARY, &stored, sizeof(stored));

    Run({[](HWND dialog) {
        // There are 25 video-mode rows, and 1024 x 768 at 16 bits is row 13. A gamma of -0.37
        // becomes trackbar position -37 on a range of -100 to 100, and a volume of 0.29 becomes
        // 29.
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETCOUNT, 0, 0), 25);
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETCURSEL, 0, 0), 13);
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_TEXTURE_QUALITY, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_TEXTURE_QUALITY, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SHOW_FPS), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SHOW_CLOCK), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PIXEL_SHADERS), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_ENABLE_SOUND), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_GAMMA, TBM_GETPOS, 0, 0), -37);
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_GAMMA, TBM_GETRANGEMIN, 0, 0), -100);
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_GAMMA, TBM_GETRANGEMAX, 0, 0), 100);
        EXPECT_EQ(Text(dialog, IDC_GAMMA_VALUE), "-0.37");
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_VOLUME, TBM_GETPOS, 0, 0), 29);
        EXPECT_EQ(Text(dialog, IDC_VOLUME_VALUE), "29");
        // With sound off, the volume trackbar and both of its labels are disabled.
        for (int id : {IDC_VOLUME, IDC_VOLUME_TEXT, IDC_VOLUME_VALUE})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id)));
    }});
}

// A damaged record: every list still shows a row, and OK stores what it shows.
TEST_F(DialogTest, ADamagedRecordShowsASelectionInEveryList)
{
    // Two fill bytes, so every field holds values out of range. Texture quality falls back to row
    // 1, and that row is what OK stores.
    for (const int fill : {0x05, 0xFF})
    {
        SCOPED_TRACE(fill);
        std::vector<BYTE> stored(sizeof(sSettings), static_cast<BYTE>(fill));
        StoreValue("Settings", REG_BINARY, stored.data(), static_cast<DWORD>(stored.size()));
        Run({[](HWND dialog) {
                 EXPECT_EQ(SendDlgItemMessage(dialog, IDC_TEXTURE_QUALITY, CB_GETCURSEL, 0, 0), 1);
                 // The mode list must show some row, whatever it is.
                 EXPECT_GE(SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETCURSEL, 0, 0), 0);
             },
             Click(IDC_OK)});
        EXPECT_EQ(Stored().nTextureQuality, 1u);
    }
}

TEST_F(DialogTest, EditsGoIntoTheSettingsAndOkStoresThem)
{
    struct sCase
    {
        const char* name;
        std::vector<tStep> steps;
        // Applies to the defaults exactly the change that the steps should cause. The whole record
        // is then compared byte for byte, so any other field that changed fails the case.
        void (*expect)(sSettings&);
    };
    const sCase cases[] = {
        {"mode", {Select(IDC_VIDEO_MODE, 8)},
         [](sSettings& s) { s.bSameAsDesktop = 0; s.nWidth = 800; s.nHeight = 600; s.nBits = 32; }},
        {"desktop mode", {Select(IDC_VIDEO_MODE, 3), Select(IDC_VIDEO_MODE, 0)},
         [](sSettings& s) { s.nWidth = 0; s.nHeight = 0; s.nBits = 0; }},
        {"quality", {Select(IDC_TEXTURE_QUALITY, 2)}, [](sSettings& s) { s.nTextureQuality = 2; }},
        {"pixel shaders", {Click(IDC_PIXEL_SHADERS)}, [](sSettings& s) { s.bUsePixelShaders = 0; }},
        {"fps", {Click(IDC_SHOW_FPS)}, [](sSettings& s) { s.bShowFPS = 1; }},
        {"clock", {Click(IDC_SHOW_CLOCK)}, [](sSettings& s) { s.bShowClock = 0; }},
        {"sound", {Click(IDC_ENABLE_SOUND)}, [](sSettings& s) { s.bEnableSound = 0; }},
        {"gamma", {Slide(IDC_GAMMA, -37)}, [](sSettings& s) { s.fGamma = -37 * 0.01f; }},
        {"volume", {Slide(IDC_VOLUME, 42)}, [](sSettings& s) { s.fVolume = 42 * 0.01f; }},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        sSettings defaults;
        cWin32Settings::SetDefaults(defaults);
        StoreValue("Settings", REG_BINARY, &defaults, sizeof(defaults));

        std::vector<tStep> steps = c.steps;
        steps.push_back(Click(IDC_OK));
        EXPECT_EQ(Run(steps), IDOK);
        sSettings expected = defaults;
        c.expect(expected);
        const sSettings stored = Stored();
        EXPECT_EQ(std::memcmp(&stored, &expected, sizeof(expected)), 0);
    }
}

TEST_F(DialogTest, LabelsAndVolumeControlsFollowTheControls)
{
    // The labels follow the trackbars at once. Sound is turned off, then on again, which disables
    // and re-enables the volume controls.
    Run({Slide(IDC_GAMMA, -37), Slide(IDC_VOLUME, 7), Click(IDC_ENABLE_SOUND), [](HWND dialog) {
             EXPECT_EQ(Text(dialog, IDC_GAMMA_VALUE), "-0.37");
             EXPECT_EQ(Text(dialog, IDC_VOLUME_VALUE), "7");
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_VOLUME)));
             WinTestDialogClick(GetDlgItem(dialog, IDC_ENABLE_SOUND));
             for (int id : {IDC_VOLUME, IDC_VOLUME_TEXT, IDC_VOLUME_VALUE})
                 EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id)));
         }});
}

TEST_F(DialogTest, CancelWritesNothing)
{
    sSettings stored;
    cWin32Settings::SetDefaults(stored);
    // One reserved byte is set, so the record is not plain defaults, and the bytes are compared
    // whole.
    stored.reserved[5] = 5;
    StoreValue("Settings", REG_BINARY, &stored, sizeof(stored));
    const std::vector<BYTE> before = StoredSettings();

    EXPECT_EQ(Run({Click(IDC_SHOW_FPS), Slide(IDC_GAMMA, 50), Click(IDC_CANCEL)}), IDCANCEL);
    EXPECT_EQ(StoredSettings(), before);
    // Closing the window (or Escape) is a cancel too.
    EXPECT_EQ(Run({Select(IDC_VIDEO_MODE, 5)}), IDCANCEL);
    EXPECT_EQ(StoredSettings(), before);
}

TEST_F(DialogTest, TrackbarPositionsSurviveARoundTrip)
{
    // Both ends of the range, zero, and values whose hundredths have no exact float, such as 0.29
    // and 0.57. A stored value must come back to the same position.
    for (int position : {-100, -99, -37, -29, -1, 0, 1, 7, 29, 57, 58, 99, 100})
    {
        SCOPED_TRACE(position);
        Run({Slide(IDC_GAMMA, position), Click(IDC_OK)});
        // Volume only takes positions of 0 or more.
        if (position >= 0)
            Run({Slide(IDC_VOLUME, position), Click(IDC_OK)});
        // A third run that only reads the positions, then closes.
        Run({[position](HWND dialog) {
            EXPECT_EQ(SendDlgItemMessage(dialog, IDC_GAMMA, TBM_GETPOS, 0, 0), position);
            if (position >= 0)
            {
                EXPECT_EQ(SendDlgItemMessage(dialog, IDC_VOLUME, TBM_GETPOS, 0, 0), position);
            }
        }});
    }
}

TEST_F(DialogTest, AModeOutsideTheTableShowsTheDesktopRow)
{
    sSettings stored;
    cWin32Settings::SetDefaults(stored);
    stored.bSameAsDesktop = 0;
    stored.nWidth = 1000;
    stored.nHeight = 700;
    StoreValue("Settings", REG_BINARY, &stored, sizeof(stored));
    // Row 0 is shown for a mode that is not in the table. OK leaves the stored mode as it was,
    // because no selection was made.
    Run({[](HWND dialog) { EXPECT_EQ(SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETCURSEL, 0, 0), 0); },
         Click(IDC_OK)});
    EXPECT_EQ(Stored().bSameAsDesktop, 0);
    EXPECT_EQ(Stored().nWidth, 1000u);
}

// The headless screen is 1024 x 768: a mode of the table larger than it is
// one the display cannot make too.
TEST_F(DialogTest, AModeTheDisplayCannotMakeShowsAndStoresTheDesktop)
{
    // Modes larger than the 1024 x 768 screen, two of them from the table. Unlike a mode outside
    // the table, these are replaced on OK by the desktop setting.
    for (const auto& [width, height] : {std::pair<u32, u32>{100000, 100000}, {1280, 1024}, {1152, 864}})
    {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        StoreMode(width, height);
        Run({[](HWND dialog) {
                 char text[64] = {};
                 const LRESULT row = SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETCURSEL, 0, 0);
                 SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(text));
                 EXPECT_STREQ(text, "Same as desktop");
             },
             Click(IDC_OK)});
        EXPECT_EQ(Stored().bSameAsDesktop, 1);
        EXPECT_EQ(Stored().nWidth, 0u);
    }
}

TEST_F(DialogTest, TabVisitsTheControlsInOrderAndEveryTextFits)
{
    std::vector<int> seen;
    std::vector<tStep> steps;
    // Twelve passes, each of which records the focused control and presses Tab. The expected list
    // is the eleven controls in order, then the wrap back to the first two.
    for (int i = 0; i < 12; ++i)
        steps.push_back([&seen](HWND dialog) {
            // A frame has been drawn at the first pass.
            EXPECT_EQ(WinTestDialogClippedControl(), 0);
            EXPECT_EQ(GetParent(GetFocus()), dialog);
            seen.push_back(GetDlgCtrlID(GetFocus()));
            PressKey(VK_TAB);
        });
    steps.push_back([&seen](HWND) {
        seen.push_back(GetDlgCtrlID(GetFocus()));
        // Shift+Tab from texture quality goes back to the video mode list.
        PressKey(VK_TAB, true);
    });
    steps.push_back([&seen](HWND) { seen.push_back(GetDlgCtrlID(GetFocus())); });
    Run(steps);
    EXPECT_EQ(seen, (std::vector<int>{IDC_VIDEO_MODE, IDC_TEXTURE_QUALITY, IDC_GAMMA, IDC_PIXEL_SHADERS,
                                      IDC_SHOW_FPS, IDC_SHOW_CLOCK, IDC_ENABLE_SOUND, IDC_VOLUME, IDC_WEB_PAGE,
                                      IDC_OK, IDC_CANCEL, IDC_VIDEO_MODE, IDC_TEXTURE_QUALITY, IDC_VIDEO_MODE}));
}

TEST_F(DialogTest, EnterStoresAndEscapeCancels)
{
    sSettings defaults;
    cWin32Settings::SetDefaults(defaults);
    StoreValue("Settings", REG_BINARY, &defaults, sizeof(defaults));
    // The gamma trackbar by keys: Tab twice, then End.
    EXPECT_EQ(Run({[](HWND) { PressKey(VK_TAB); PressKey(VK_TAB); PressKey(VK_END); },
                   [](HWND) { PressKey(VK_ESCAPE); }}),
              IDCANCEL);
    EXPECT_EQ(Stored().fGamma, 0.0f);
    // The same keys, but Return takes the OK path and stores a gamma of 1.0.
    EXPECT_EQ(Run({[](HWND) { PressKey(VK_TAB); PressKey(VK_TAB); PressKey(VK_END); },
                   [](HWND) { PressKey(VK_RETURN); }}),
              IDOK);
    EXPECT_EQ(Stored().fGamma, 1.0f);
}

TEST_F(DialogTest, AnUnreadableRegistryFallsBackToTheDefaults)
{
    // A plain file where the settings store's folder should be makes the store unreadable.
    const std::string file = m_dir.File("not-a-folder");
    testsupport::WriteFileBytes(file, "x");
    ::setenv("QUORBEL_REGISTRY", file.c_str(), 1);
    // A value that the defaults must overwrite. After the run, g_Settings holds the default width
    // of 800, and the volume trackbar shows 100.
    g_Settings.nWidth = 77;
    Run({[](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_VOLUME, TBM_GETPOS, 0, 0), 100);
    }});
    EXPECT_EQ(g_Settings.nWidth, 800u);
}

TEST_F(DialogTest, SetupRunsTheDialogAndReportsAFailure)
{
    // No steps, so the first pass posts WM_CLOSE and setup ends as a cancel, which does not throw.
    m_steps.clear();
    WinTestSetDialogCallback(&DialogTest::OnPass, this);
    EXPECT_NO_THROW(cWin32Settings::SetupScreensaver());
    EXPECT_GE(WinTestDialogFramesDrawn(), 1);

    WinTestFailWindowCreation(ERROR_NOT_ENOUGH_MEMORY);
    try
    {
        cWin32Settings::SetupScreensaver();
        FAIL() << "no exception";
    }
    catch (const quorbel::cException& e)
    {
        // A rfind at position 0 checks that the message starts with this prefix.
        EXPECT_EQ(std::string(e.GetMessage()).rfind("cWin32Settings::SetupScreensaver : DialogBox failed, ", 0), 0u)
            << e.GetMessage();
    }
    // Window creation is allowed again, so later tests can open the dialog.
    WinTestFailWindowCreation(0);
}

TEST_F(DialogTest, KnobsDragWithThePointerAndOkStoresWhereTheyWereLeft)
{
    sSettings defaults;
    cWin32Settings::SetDefaults(defaults);
    StoreValue("Settings", REG_BINARY, &defaults, sizeof(defaults));
    std::string volumeShown;
    // The volume knob from its end (100) to the middle of the track; the
    // gamma knob from the middle to past the track's end.
    EXPECT_EQ(Run({Press(On(IDC_VOLUME, 0.98f)), Move(On(IDC_VOLUME, 0.7f)), Move(On(IDC_VOLUME, 0.5f)),
                   Release(On(IDC_VOLUME, 0.5f)), Press(On(IDC_GAMMA)), Move(On(IDC_GAMMA, 1.4f)),
                   Release(On(IDC_GAMMA, 1.4f)), [](HWND) {},
                   [&](HWND dialog) {
                       volumeShown = Text(dialog, IDC_VOLUME_VALUE);
                       EXPECT_EQ(Text(dialog, IDC_GAMMA_VALUE), "1.00");
                   },
                   Press(On(IDC_OK)), Release(On(IDC_OK)), [](HWND) {}}),
              IDOK);
    const int volume = std::atoi(volumeShown.c_str());
    // The drag lands on pixels, not exact values, so the middle of the track may read 2 off from
    // 50. The stored value must match whatever label was shown.
    EXPECT_NEAR(volume, 50, 2) << volumeShown;
    EXPECT_EQ(Stored().fVolume, static_cast<float>(volume) * 0.01f);
    // Dragging past the end of the track stops at the top of the gamma range.
    EXPECT_EQ(Stored().fGamma, 1.0f);
}

// The list opens on its selected row: the rows first in view are the ones
// just above it, not the top of the list.
TEST_F(DialogTest, TheOpenedModeListShowsItsSelectedRow)
{
    StoreMode(1024, 768);
    // Stored mode 1024 x 768 selects row 14.
    const int selected = 14; // "1024 x 768 x 32"
    EXPECT_EQ(Run({[&](HWND dialog) {
                       EXPECT_EQ(SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETCURSEL, 0, 0), selected);
                   },
                   Press(On(IDC_VIDEO_MODE, 0.5f, 6)), Release(On(IDC_VIDEO_MODE, 0.5f, 6)), [](HWND) {},
                   [](HWND) {},
                   // A row near the list's top edge.
                   Press(On(IDC_VIDEO_MODE, 0.5f, 40)), Release(On(IDC_VIDEO_MODE, 0.5f, 40)), [](HWND) {},
                   [&](HWND dialog) {
                       const LRESULT row = SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETCURSEL, 0, 0);
                       // The row under the press lies at most 7 rows above the selected one, so
                       // the list was scrolled to show the selection.
                       EXPECT_GE(row, selected - 7);
                       EXPECT_LT(row, selected);
                   }}),
              IDCANCEL);
}

// Saves the drawn dialog as "configuration_dialog.png", and with the pointer
// resting on OK as "configuration_dialog_hover.png", in the test's folder.
TEST_F(DialogTest, CapturesTheDialogAsPNG)
{
    const std::filesystem::path folder = std::filesystem::current_path();
    testsupport::sDialogPicture plain;
    testsupport::sDialogPicture hovered;
    // The first pass is empty so that a frame is drawn before the capture. The pass after the move
    // lets OK redraw in its hover state.
    Run({[](HWND) {}, [&](HWND dialog) {
             plain = testsupport::ReadDialogPicture(dialog);
             testsupport::MouseMove(dialog, testsupport::Centre(testsupport::DialogItemRect(dialog, IDC_OK)));
         },
         [](HWND) {},
         [&](HWND dialog) {
             hovered = testsupport::ReadDialogPicture(dialog);
             // Hovering must change the OK button's area and leave the Cancel button's area as it
             // was.
             EXPECT_TRUE(hovered.DiffersIn(plain, testsupport::DialogItemRect(dialog, IDC_OK), 8));
             EXPECT_FALSE(hovered.DiffersIn(plain, testsupport::DialogItemRect(dialog, IDC_CANCEL)));
         }});
    for (const auto& [name, picture] : {std::pair<const char*, const testsupport::sDialogPicture*>{
                                            "configuration_dialog.png", &plain},
                                        {"configuration_dialog_hover.png", &hovered}})
    {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        // The old file is removed first, so the exists check afterwards proves this run wrote the
        // file.
        std::filesystem::remove(path);
        ASSERT_GT(picture->width, 0);
        // Something is drawn: not every pixel alike.
        const std::vector<uint8_t>& rgb = picture->rgb;
        bool varied = false;
        // Compares each byte with the matching channel of the first pixel, through i % 3. One
        // difference is enough to show the picture is not a single flat colour.
        for (size_t i = 3; i < rgb.size() && !varied; ++i)
            varied = rgb[i] != rgb[i % 3];
        EXPECT_TRUE(varied);
        EXPECT_TRUE(quorbel::d3d::cFrameCapture::WritePNG(path, picture->width, picture->height, rgb));
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

} // namespace
