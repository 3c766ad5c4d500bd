/*
 * Runs a configuration dialog, built from templates this file supplies, through the platform
 * layer's modal dialog loop. WinApplicationDialogTable gives the dialogs that DialogBox looks up
 * by resource id. On each pass of the modal loop the test hook calls RunScript, which plays one
 * scripted user action. ConfigProc turns control notices into event strings. Both reach the
 * fixture's sDialogRun through g_run, so SetUp must set g_run before any dialog opens, and
 * TearDown drops the callback before clearing it. The tests then compare the recorded events,
 * return values, focus and screen pictures with what each script should cause.
 */
#include <windows.h>
#include <win_internal.h>
#include <win_test_hooks.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/dialog_mouse.h"
#include "support/key_press.h"

namespace {

using testsupport::PressKey;

// Control ids shared by kItems, ConfigProc and the scripts. The tests expect Escape and closing
// the window to end with kCancel, and ConfigProc gets this by treating IDCANCEL the same as
// kCancel.
enum
{
    kMode = 1005,
    kGamma = 1016,
    kGammaLabel = 1017,
    kSound = 1014,
    kVolume = 1010,
    kOk = 1011,
    kCancel = 1012,
};

// Each row gives an id, a class, a text, a style, and x, y, width and height in dialog units. The
// WS_TABSTOP items, in array order (kMode, kGamma, kSound, kVolume, kOk, kCancel), are the
// sequence the Tab test walks. kOk is the default button, so Enter pressed on a control that is
// not a button ends with kOk.
const WIN_DIALOG_ITEM kItems[] = {
    {IDC_STATIC, WC_BUTTON, "Rendering:", BS_GROUPBOX, 4, 4, 180, 60},
    {IDC_STATIC, WC_STATIC, "Video mode:", SS_LEFT, 10, 16, 50, 8},
    {kMode, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 70, 14, 100, 80},
    {kGamma, TRACKBAR_CLASS, "", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 10, 30, 120, 14},
    {kGammaLabel, WC_STATIC, "1.00", SS_LEFT, 140, 32, 30, 8},
    {kSound, WC_BUTTON, "Enable sound", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 48, 80, 10},
    {kVolume, TRACKBAR_CLASS, "", TBS_HORZ | WS_TABSTOP, 10, 70, 120, 14},
    {kOk, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 60, 90, 50, 14},
    {kCancel, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 120, 90, 50, 14},
};

// Its class is never registered, so opening dialog 105 fails and DialogBox returns -1.
const WIN_DIALOG_ITEM kBadItems[] = {{1, "NoSuchClass", "", 0, 0, 0, 10, 10}};
// Item 77's text is far wider than its 40 units, so WinTestDialogClippedControl names it.
const WIN_DIALOG_ITEM kNarrowItems[] = {
    {IDC_STATIC, WC_STATIC, "Fits", SS_LEFT, 4, 4, 40, 8},
    {77, WC_STATIC, "A label far too long for its place", SS_LEFT, 4, 20, 40, 8},
};

} // namespace

// Each row gives the id passed to MAKEINTRESOURCE, the window title, the font and point size, the
// dialog's size, and its items with their count. The function returns no length, so the zeroed
// last row is what ends the table.
const WIN_DIALOG_TEMPLATE* WinApplicationDialogTable()
{
    // Static, so the returned pointer and the item arrays it points to stay valid after the call
    // returns.
    static const WIN_DIALOG_TEMPLATE kDialogs[] = {
        {104, "Configuration dialog", "MS Shell Dlg", 8, 190, 110, kItems, sizeof(kItems) / sizeof(kItems[0])},
        {105, "Broken", "MS Shell Dlg", 8, 50, 50, kBadItems, 1},
        {106, "Narrow", "MS Shell Dlg", 8, 50, 40, kNarrowItems, 2},
        {0, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    return kDialogs;
}

namespace {

// State that one test shares with ConfigProc and RunScript while a dialog is open.
struct sDialogRun
{
    std::vector<std::string> events;
    // Gamma trackbar position times 0.01, set only on a thumb-track notice.
    float gamma = 0.0f;
    // Starts true to match the BST_CHECKED that WM_INITDIALOG sets.
    bool sound = true;
    // Stays -1 until a CBN_SELCHANGE arrives.
    int mode = -1;
    // RunScript calls made so far. A test that opens several dialogs resets it so that each new
    // script starts at step 0.
    int passes = 0;
    int trackEnds = 0; // trackbar releases
    // Captureless lambdas convert to these plain function pointers. Any data they need must be
    // static or reached through g_run.
    std::vector<void (*)(HWND)> script; // one user action per pass
};

// ConfigProc and RunScript get no pointer to the fixture, so they reach its run through this
// global.
sDialogRun* g_run = nullptr;

// Returns TRUE for the messages it handles and FALSE otherwise, so that the default dialog
// handling runs for the rest.
INT_PTR ConfigProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        // lParam is the value given to DialogBoxParam, so 42 gives "init 42".
        g_run->events.push_back("init " + std::to_string(lParam));
        for (const char* text : {"Same as desktop", "640 x 480 x 16", "640 x 480 x 32"})
            SendDlgItemMessage(dialog, kMode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // The initial state is row 0, gamma at 25 in -100..100, volume in 0..100 and sound
        // checked. ComboAndButtonMessages expects these programmatic calls to send no notices.
        SendDlgItemMessage(dialog, kMode, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(dialog, kGamma, TBM_SETRANGE, TRUE, MAKELONG(-100, 100));
        SendDlgItemMessage(dialog, kGamma, TBM_SETPOS, TRUE, 25);
        SendDlgItemMessage(dialog, kVolume, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        CheckDlgButton(dialog, kSound, BST_CHECKED);
        return TRUE;
    case WM_HSCROLL:
        // Adding the bool counts 0 or 1. TB_ENDTRACK from either trackbar is counted.
        g_run->trackEnds += LOWORD(wParam) == TB_ENDTRACK;
        // Only this branch records gamma events. The slide, key and drag tests therefore expect
        // their moves of the gamma knob to arrive as TB_THUMBTRACK.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kGamma) && LOWORD(wParam) == TB_THUMBTRACK)
        {
            // Position to value: -37 gives -0.37, and the clamped -100 gives -1.00.
            g_run->gamma = static_cast<int>(SendMessage(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)) * 0.01f;
            char text[16];
            std::snprintf(text, sizeof(text), "%1.2f", g_run->gamma);
            SetDlgItemText(dialog, kGammaLabel, text);
            g_run->events.push_back(std::string("gamma ") + text);
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case kMode:
            // Only a real selection change is recorded, so choosing row 2 twice yields a single
            // "mode 2".
            if (HIWORD(wParam) == CBN_SELCHANGE)
            {
                g_run->mode = static_cast<int>(SendDlgItemMessage(dialog, kMode, CB_GETCURSEL, 0, 0));
                g_run->events.push_back("mode " + std::to_string(g_run->mode));
            }
            return TRUE;
        case kSound:
            // The auto check box has already toggled when this runs. Disabling the volume trackbar
            // here is why a later slide on it leaves its position at 0.
            g_run->sound = IsDlgButtonChecked(dialog, kSound) == BST_CHECKED;
            EnableWindow(GetDlgItem(dialog, kVolume), g_run->sound);
            g_run->events.push_back(g_run->sound ? "sound on" : "sound off");
            return TRUE;
        case kOk:
            // The value passed to EndDialog becomes the return value of DialogBox or
            // DialogBoxParam.
            EndDialog(dialog, kOk);
            return TRUE;
        case kCancel:
        // WM_CLOSE is not handled above. ClosingTheWindowCancels still expects kCancel, which only
        // this case returns.
        case IDCANCEL:
            EndDialog(dialog, kCancel);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// A dialog its script left open is ended (with -2) a while after the last step.
void RunScript(HWND dialog, void*)
{
    // The post-increment makes the first pass run step 0. With a four-step script, passes 4 to 54
    // do nothing and pass 55 ends the dialog with -2, so a test whose script never closes the
    // dialog still finishes.
    const int pass = g_run->passes++;
    const int steps = static_cast<int>(g_run->script.size());
    if (pass < steps)
        g_run->script[pass](dialog);
    else if (pass > steps + 50)
        EndDialog(dialog, -2);
}

// Gives each test a fresh hook state and its own sDialogRun. SetUp resets in the opposite order to
// TearDown.
class WinDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WinTestReset();
        g_run = &m_run;
        WinTestSetDialogCallback(RunScript, nullptr);
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        // Registers the trackbar class that the TRACKBAR_CLASS items need; without it, dialog 104
        // could not create them.
        ASSERT_TRUE(InitCommonControlsEx(&init));
    }
    void TearDown() override
    {
        WinTestSetDialogCallback(nullptr, nullptr);
        g_run = nullptr;
        WinTestReset();
    }

    sDialogRun m_run;
};

// Four passes: slides, selects, a click, and OK. A slide to -500 clamps to -100, giving "gamma
// -1.00". Reselecting row 2 sends no notice, and row 9 is ignored. The click turns sound off and
// disables the volume trackbar.
TEST_F(WinDialogTest, ControlsDriveTheDialogProcedure)
{
    m_run.script = {
        [](HWND dialog) {
            HWND gamma = GetDlgItem(dialog, kGamma);
            EXPECT_EQ(SendMessage(gamma, TBM_GETRANGEMIN, 0, 0), -100);
            EXPECT_EQ(SendMessage(gamma, TBM_GETPOS, 0, 0), 25);
            WinTestDialogSlide(gamma, -37);
            WinTestDialogSlide(gamma, -500); // clamped to the range
        },
        [](HWND dialog) {
            WinTestDialogSelect(GetDlgItem(dialog, kMode), 2);
            WinTestDialogSelect(GetDlgItem(dialog, kMode), 2); // no change, no notice
            WinTestDialogSelect(GetDlgItem(dialog, kMode), 9); // no such row
        },
        [](HWND dialog) {
            WinTestDialogClick(GetDlgItem(dialog, kSound));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kVolume)));
            WinTestDialogSlide(GetDlgItem(dialog, kVolume), 50); // disabled: nothing happens
            EXPECT_EQ(SendDlgItemMessage(dialog, kVolume, TBM_GETPOS, 0, 0), 0);
            char label[16];
            GetDlgItemText(dialog, kGammaLabel, label, sizeof(label));
            EXPECT_STREQ(label, "-1.00");
        },
        [](HWND dialog) { WinTestDialogClick(GetDlgItem(dialog, kOk)); },
    };
    HWND dialogSeen = nullptr;
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc, 42), kOk);
    EXPECT_EQ(m_run.events, (std::vector<std::string>{"init 42", "gamma -0.37", "gamma -1.00", "mode 2", "sound off"}));
    EXPECT_FLOAT_EQ(m_run.gamma, -1.0f);
    EXPECT_EQ(m_run.mode, 2);
    EXPECT_FALSE(m_run.sound);
    // At least one frame per scripted pass is expected.
    EXPECT_GE(WinTestDialogFramesDrawn(), 3);
    (void)dialogSeen;
}

// Control id of the focused window, as recorded by the Tab script.
int FocusId()
{
    return GetDlgCtrlID(GetFocus());
}

// The list is static because the captureless lambdas cannot capture a local. Each step records the
// focus and then moves it. Six Tabs from kMode wrap back to kMode; two Shift+Tabs reach kCancel
// and then kOk. With kVolume disabled, the next Shift+Tab lands on kSound, and Escape ends the
// dialog.
TEST_F(WinDialogTest, TabMovesTheFocusAlongTheTabStops)
{
    static std::vector<int> seen;
    seen.clear();
    auto tab = [](HWND) { seen.push_back(FocusId()); PressKey(VK_TAB); };
    auto back = [](HWND) { seen.push_back(FocusId()); PressKey(VK_TAB, true); };
    m_run.script = {tab, tab, tab, tab, tab, tab, back, back,
                    // A disabled control is passed over.
                    [](HWND dialog) {
                        seen.push_back(FocusId());
                        EnableWindow(GetDlgItem(dialog, kVolume), FALSE);
                        PressKey(VK_TAB, true);
                    },
                    [](HWND) { seen.push_back(FocusId()); PressKey(VK_ESCAPE); }};
    DialogBoxParam(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc, 42);
    EXPECT_EQ(seen, (std::vector<int>{kMode, kGamma, kSound, kVolume, kOk, kCancel, kMode, kCancel, kOk, kSound}));
    // Tab only moved the focus: no control changed.
    EXPECT_EQ(m_run.events, std::vector<std::string>{"init 42"});
}

// A page is a fifth of the 200-wide range, so 26 + 40 = 66. Home goes to the minimum -100. Two
// Shift+Tabs from the check box reach the mode list, where Down picks row 1 and End picks row 2.
// Enter on the list presses the default OK.
TEST_F(WinDialogTest, KeysWorkTheFocusedControl)
{
    m_run.script = {
        [](HWND) { PressKey(VK_TAB); },     // the gamma trackbar, at 25
        [](HWND) { PressKey(VK_RIGHT); },   // 26
        [](HWND) { PressKey(VK_NEXT); },    // a page (a fifth of the range): 66
        [](HWND) { PressKey(VK_HOME); },    // -100
        [](HWND) { PressKey(VK_TAB); PressKey(VK_SPACE); }, // sound off
        [](HWND) { PressKey(VK_TAB, true); PressKey(VK_TAB, true); PressKey(VK_DOWN); }, // the mode list: row 1
        [](HWND) { PressKey(VK_END); },     // the last row
        [](HWND) { PressKey(VK_RETURN); },  // OK, the default button
    };
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc, 42), kOk);
    EXPECT_EQ(m_run.events, (std::vector<std::string>{"init 42", "gamma 0.26", "gamma 0.66", "gamma -1.00",
                                                      "sound off", "mode 1", "mode 2"}));
}

TEST_F(WinDialogTest, EnterPressesTheFocusedButtonAndEscapeCancels)
{
    m_run.script = {[](HWND dialog) {
        SetFocus(GetDlgItem(dialog, kCancel));
        PressKey(VK_RETURN);
    }};
    // Enter on a focused button presses that button, so Cancel ends this run instead of the
    // default OK.
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc), kCancel);
    // Reset so the new one-step script runs on the next dialog's first pass.
    m_run.passes = 0;
    m_run.script = {[](HWND) { PressKey(VK_ESCAPE); }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc), kCancel);
    // Escape queued behind Enter: the dialog ended with the first.
    m_run.passes = 0;
    m_run.script = {[](HWND) {
        PressKey(VK_RETURN);
        PressKey(VK_ESCAPE);
    }};
    // The first key ends the dialog, and the Escape queued behind it changes nothing.
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc), kOk);
}

TEST_F(WinDialogTest, ADialogIsADecoratedWindowWithItsTitle)
{
    m_run.script = {[](HWND dialog) {
        // A dialog is backed by its own SDL window, whose title comes from the template.
        SDL_Window* window = WinInternalGetSDLWindow(dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(SDL_GetWindowTitle(window), "Configuration dialog");
        EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS, 0u);
        EndDialog(dialog, kOk);
    }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc), kOk);
}

TEST_F(WinDialogTest, ATextWiderThanItsControlIsFound)
{
    // The check comes after an empty first pass.
    m_run.script = {[](HWND) {}, [](HWND dialog) {
        EXPECT_EQ(WinTestDialogClippedControl(), 77);
        EndDialog(dialog, 1);
    }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(106), nullptr, ConfigProc), 1);
}

// WM_CLOSE reaches the dialog as IDCANCEL, which ConfigProc maps to kCancel.
TEST_F(WinDialogTest, ClosingTheWindowCancels)
{
    m_run.script = {[](HWND dialog) { PostMessage(dialog, WM_CLOSE, 0, 0); }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc), kCancel);
}

// WM_QUIT ends the modal loop with 0 and is posted again, so the caller's queue still holds the
// exit code 3.
TEST_F(WinDialogTest, QuitEndsTheDialogAndIsPostedAgain)
{
    m_run.script = {[](HWND) { PostQuitMessage(3); }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

// Three ways to fail: an id missing from the table, an item whose class does not exist, and a
// forced window-creation failure. Each returns -1, and the empty event list shows WM_INITDIALOG
// never ran.
TEST_F(WinDialogTest, FailuresGiveMinusOne)
{
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(999), nullptr, ConfigProc), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(105), nullptr, ConfigProc), -1);
    WinTestFailWindowCreation(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(m_run.events.empty()); // the procedure never ran
}

// 14 is the length of "640 x 480 x 16" without its terminator. Selecting row 7 fails and also
// leaves no row selected. Row 3 is past the last row. Ending with 77 shows that any value comes
// back from DialogBox.
TEST_F(WinDialogTest, ComboAndButtonMessages)
{
    m_run.script = {[](HWND dialog) {
        HWND combo = GetDlgItem(dialog, kMode);
        EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 1, 0), 14);
        char text[32];
        EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 14);
        EXPECT_STREQ(text, "640 x 480 x 16");
        EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 7, 0), CB_ERR);
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), CB_ERR);
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kSound), static_cast<UINT>(BST_CHECKED));
        CheckDlgButton(dialog, kSound, BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kSound), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
        EndDialog(dialog, 77);
    }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc), 77);
    EXPECT_EQ(m_run.events.size(), 1u); // programmatic changes send no notices
}

// Mouse actions reach the controls on the pass after they are made, and are
// drawn then: a picture shows them two passes after.

// A point on the trackbar at fraction of its width, beside it when outside 0..1.
POINT OnTrack(HWND dialog, int id, float fraction)
{
    // A fraction of 0.625 lands on the knob at 25, because (25 + 100) / 200 = 0.625. Fractions
    // below 0 or above 1 point beside the track, and a drag there clamps to -1.00 or 1.00.
    const RECT rect = testsupport::DialogItemRect(dialog, id);
    return POINT{rect.left + static_cast<LONG>(fraction * static_cast<float>(rect.right - rect.left)),
                 testsupport::Centre(rect).y};
}

// A combo box's field: its rectangle runs on over the dropped list.
POINT OnField(HWND dialog, int id)
{
    // Six units below the top keeps the point on the field and off the list area that the
    // rectangle also covers.
    const RECT rect = testsupport::DialogItemRect(dialog, id);
    return POINT{testsupport::Centre(rect).x, rect.top + 6};
}

// A place on the dialog with no control.
constexpr POINT kBare{2, 2};

TEST_F(WinDialogTest, ATrackbarKnobFollowsThePointerWhileTheButtonIsHeld)
{
    using namespace testsupport;
    // Only the real drag ends a track, so trackEnds is 1. The empty pass lets the last move reach
    // the control before the label is read. The label is checked within 0.011 because pixel
    // positions map onto whole steps of 0.01.
    m_run.script = {
        // A press beside the trackbar, moved over it, moves nothing.
        [](HWND dialog) { MousePress(dialog, kBare); },
        [](HWND dialog) { MouseMove(dialog, OnTrack(dialog, kGamma, 0.1f)); },
        [](HWND dialog) { MouseRelease(dialog, OnTrack(dialog, kGamma, 0.1f)); },
        // The knob (25 of -100 .. 100) dragged past both ends, then to the middle.
        [](HWND dialog) { MousePress(dialog, OnTrack(dialog, kGamma, 0.625f)); },
        [](HWND dialog) { MouseMove(dialog, OnTrack(dialog, kGamma, -0.3f)); },
        [](HWND dialog) { MouseMove(dialog, OnTrack(dialog, kGamma, 1.3f)); },
        [](HWND dialog) { MouseMove(dialog, OnTrack(dialog, kGamma, 0.5f)); },
        [](HWND dialog) { MouseRelease(dialog, OnTrack(dialog, kGamma, 0.5f)); },
        // Without the button the knob stays.
        [](HWND dialog) { MouseMove(dialog, OnTrack(dialog, kGamma, 0.05f)); },
        [](HWND) {},
        [](HWND dialog) {
            EXPECT_EQ(g_run->trackEnds, 1);
            char label[16];
            GetDlgItemText(dialog, kGammaLabel, label, sizeof(label));
            EXPECT_NEAR(std::atof(label), 0.0, 0.011) << label;
            MousePress(dialog, Centre(DialogItemRect(dialog, kOk)));
        },
        [](HWND dialog) { MouseRelease(dialog, Centre(DialogItemRect(dialog, kOk))); },
    };
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc, 42), kOk);
    const auto& events = m_run.events;
    // The knob went left before it went right, so -1.00 must be recorded before 1.00.
    const auto low = std::find(events.begin(), events.end(), "gamma -1.00");
    const auto high = std::find(events.begin(), events.end(), "gamma 1.00");
    EXPECT_TRUE(low != events.end() && high != events.end() && low < high) << ::testing::PrintToString(events);
    EXPECT_NEAR(m_run.gamma, 0.0f, 0.011f);
    EXPECT_EQ(m_run.trackEnds, 1);
}

TEST_F(WinDialogTest, TheControlUnderThePointerIsHighlightedAndOnlyThen)
{
    using namespace testsupport;
    struct sPictures
    {
        sDialogPicture start;
        sDialogPicture hovered;
        sDialogPicture clicked;
    };
    // Static for the captureless lambdas, and reset on each run. The empty passes wait for actions
    // to show up in the picture.
    static sPictures seen;
    seen = {};
    m_run.script = {
        [](HWND) {},
        [](HWND dialog) {
            seen.start = ReadDialogPicture(dialog);
            ASSERT_GT(seen.start.width, 0);
            MouseMove(dialog, Centre(DialogItemRect(dialog, kCancel)));
        },
        [](HWND) {},
        [](HWND dialog) {
            seen.hovered = ReadDialogPicture(dialog);
            EXPECT_TRUE(seen.hovered.DiffersIn(seen.start, DialogItemRect(dialog, kCancel), 8));
            MousePress(dialog, Centre(DialogItemRect(dialog, kCancel)));
        },
        [](HWND) {},
        [](HWND dialog) {
            // Pressed: unlike both the plain and the hovered button.
            const sDialogPicture pressed = ReadDialogPicture(dialog);
            EXPECT_TRUE(pressed.DiffersIn(seen.start, DialogItemRect(dialog, kCancel), 8));
            EXPECT_TRUE(pressed.DiffersIn(seen.hovered, DialogItemRect(dialog, kCancel), 8));
            MouseMove(dialog, kBare);
        },
        [](HWND) {},
        [](HWND dialog) {
            // Held, but off the button: plain again; released there, no click.
            EXPECT_FALSE(ReadDialogPicture(dialog).DiffersIn(seen.start, DialogItemRect(dialog, kCancel)));
            MouseRelease(dialog, kBare);
        },
        // The check box, lit under the pointer, clicked twice (back as it was) and left.
        [](HWND dialog) { MouseMove(dialog, Centre(DialogItemRect(dialog, kSound))); },
        [](HWND) {},
        [](HWND dialog) {
            EXPECT_TRUE(ReadDialogPicture(dialog).DiffersIn(seen.start, DialogItemRect(dialog, kSound), 8));
            MousePress(dialog, Centre(DialogItemRect(dialog, kSound)));
        },
        [](HWND dialog) { MouseRelease(dialog, Centre(DialogItemRect(dialog, kSound))); },
        // A click whose press and release come together is a click too.
        [](HWND dialog) {
            MousePress(dialog, Centre(DialogItemRect(dialog, kSound)));
            MouseRelease(dialog, Centre(DialogItemRect(dialog, kSound)));
        },
        [](HWND dialog) { MouseMove(dialog, kBare); },
        [](HWND) {}, // the release's own frame
        [](HWND) {},
        [](HWND dialog) {
            // Nothing stays lit on the clicked box, and the focus frame (on
            // the list at the start) went with the click.
            seen.clicked = ReadDialogPicture(dialog);
            // The click moved the focus from the list to the check box. The rectangles are grown
            // by 4 to take in the focus frame.
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kSound));
            EXPECT_FALSE(seen.clicked.DiffersIn(seen.start, Grown(DialogItemRect(dialog, kSound), 4)));
            EXPECT_TRUE(seen.clicked.DiffersIn(seen.start, Grown(DialogItemRect(dialog, kMode), 4), 8));
            MouseMove(dialog, OnField(dialog, kMode));
        },
        [](HWND) {},
        [](HWND dialog) {
            EXPECT_TRUE(ReadDialogPicture(dialog).DiffersIn(seen.clicked, DialogItemRect(dialog, kMode), 8));
            MouseMove(dialog, kBare);
        },
        [](HWND) {},
        [](HWND dialog) {
            EXPECT_FALSE(ReadDialogPicture(dialog).DiffersIn(seen.clicked, Grown(DialogItemRect(dialog, kMode), 4)));
            // A key brings the focus frame back.
            PressKey(VK_TAB);
        },
        [](HWND) {},
        [](HWND dialog) {
            // Tab moves from the check box to the volume trackbar, which is enabled again because
            // sound is back on.
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kVolume));
            EXPECT_TRUE(
                ReadDialogPicture(dialog).DiffersIn(seen.clicked, Grown(DialogItemRect(dialog, kVolume), 4), 8));
            // Enter on a trackbar presses the default OK.
            PressKey(VK_RETURN);
        },
    };
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(104), nullptr, ConfigProc, 42), kOk);
    // The two clicks turned sound off and back on; hovering and the press beside Cancel record
    // nothing.
    EXPECT_EQ(m_run.events, (std::vector<std::string>{"init 42", "sound off", "sound on"}));
}

} // namespace
