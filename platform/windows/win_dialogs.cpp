// Modal dialogs built from templates.

#include "win_dialogs.h"

#include "win_controls.h"
#include "win_dialog_font.h"
#include "win_dialog_view.h"
#include "win_internal.h"
#include "win_messages.h"
#include "win_test_hooks.h"
#include "win_video.h"
#include "win_windows.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace winsub {
namespace {

// The class every dialog window here is registered and created under, so all of their messages
// reach DialogWindowProc.
const char kDialogClass[] = "#32770";

// Kept in Dialogs() under the dialog's handle from RunDialog until it returns; EndDialog sets
// ended and result, and DialogEnded and RunModalLoop read them.
struct sDialog
{
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

// Shared by all dialogs: the callback runs once per pass of every modal loop, framesDrawn counts
// frames of all of them, and view is the innermost running loop's view, put back when a nested
// loop returns.
struct sDialogHooks
{
    WinTestDialogCallback callback = nullptr;
    void* user = nullptr;
    long framesDrawn = 0;
    cDialogView* view = nullptr; // of the running modal loop
};

std::map<HWND, sDialog>& Dialogs()
{
    static std::map<HWND, sDialog> dialogs;
    return dialogs;
}

sDialogHooks& Hooks()
{
    static sDialogHooks hooks;
    return hooks;
}

// Frames drawn after something happened, before the dialog waits again:
// the pictures of hover and press settle within them.
constexpr int kSettleFrames = 3;
// How long an idle dialog sleeps before it looks for a quit signal.
constexpr int kIdleWaitMs = 250;

// Dialog units of the template's font, in pixels.
struct sUnits
{
    float x;
    float y;

    // One dialog unit in pixels, from the font made for the template's point size.
    explicit sUnits(const WIN_DIALOG_TEMPLATE& dialogTemplate)
    {
        const sDialogFont& font = DialogFont(dialogTemplate.fontSize);
        x = font.unitX;
        y = font.unitY;
    }
    // Rounds to the nearest pixel: 50 units at 1.75 pixels each is 87.5, which lround makes 88.
    int X(int units) const { return static_cast<int>(std::lround(units * x)); }
    int Y(int units) const { return static_cast<int>(std::lround(units * y)); }
};

// Case-insensitive match against the four control classes; a null or any other name makes
// CreateControls reject the whole template.
bool KnownControlClass(const char* name)
{
    if (!name)
        return false;
    for (const char* known : {WC_BUTTON, WC_STATIC, WC_COMBOBOX, TRACKBAR_CLASS})
        if (!strcasecmp(name, known))
            return true;
    return false;
}

// A nonzero return from the dialog procedure is the answer. When it returns 0 for WM_CLOSE, the
// close becomes an IDCANCEL click sent to the procedure, as the title bar's close does. A window
// with no record answers 0 to everything.
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = Dialogs().find(window);
    const DLGPROC proc = it == Dialogs().end() ? nullptr : it->second.proc;
    if (proc)
    {
        if (const INT_PTR handled = proc(window, message, wParam, lParam))
            return handled;
    }
    if (message == WM_CLOSE && proc)
        proc(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
}

// Stops at the first item with an unknown class or a failed creation and returns false, leaving
// the caller to destroy the dialog.
bool CreateControls(HWND dialog, const WIN_DIALOG_TEMPLATE& dialogTemplate, HINSTANCE instance)
{
    const sUnits units(dialogTemplate);
    for (UINT i = 0; i < dialogTemplate.itemCount; ++i)
    {
        const WIN_DIALOG_ITEM& item = dialogTemplate.items[i];
        if (!KnownControlClass(item.className))
            return false;
        // Popup and caption bits are removed and child and visible forced on, so every item
        // becomes a shown control inside the dialog whatever the template says.
        const DWORD style = (item.style & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD | WS_VISIBLE;
        HWND control = CreateWindowEx(0, item.className, item.text, style, units.X(item.x), units.Y(item.y),
                                      units.X(item.cx), units.Y(item.cy), dialog,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        if (!control)
            return false;
    }
    return true;
}

// Registers the classes on each call and centres the window on the current mode: a 200-pixel-wide
// dialog on a 640-pixel screen gets x = 320 - 100 = 220. A failed control destroys the dialog and
// reports ERROR_RESOURCE_DATA_NOT_FOUND.
HWND CreateDialogWindow(const WIN_DIALOG_TEMPLATE& dialogTemplate, HWND parent, HINSTANCE instance)
{
    RegisterControlClasses();
    RegisterSystemClass(kDialogClass, DialogWindowProc);
    const sUnits units(dialogTemplate);
    const int width = units.X(dialogTemplate.cx);
    const int height = units.Y(dialogTemplate.cy);
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    HWND dialog = CreateWindowEx(0, kDialogClass, dialogTemplate.title, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y,
                                 width, height, parent, nullptr, instance, nullptr);
    if (dialog && !CreateControls(dialog, dialogTemplate, instance))
    {
        DestroyWindow(dialog);
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return dialog;
}

// Installed with SetEventFilter, with the running loop's view as its context.
bool FilterDialogEvent(const void* event, void* view)
{
    return static_cast<cDialogView*>(view)->HandleEvent(*static_cast<const SDL_Event*>(event));
}

// Walks the parent chain starting at the window itself, so the dialog counts as in itself; a null
// window is in none.
bool IsInDialog(HWND window, HWND dialog)
{
    for (HWND current = window; current; current = GetParent(current))
        if (current == dialog)
            return true;
    return false;
}

// A tab stop needs WS_TABSTOP and must be visible and enabled; an unknown handle is none.
bool IsTabStop(HWND control)
{
    const sWindow* record = FindWindowRecord(control);
    return record && (record->style & WS_TABSTOP) && record->visible && record->enabled;
}

bool IsPushButton(HWND control)
{
    const sControl* state = FindControl(control);
    return state && state->kind == eControlKind::PushButton;
}

// The tab stop after (or before) a control, going round; null when none.
HWND NextTabStop(HWND dialog, HWND from, bool backwards)
{
    // Stops follow ChildWindows order.
    std::vector<HWND> stops;
    for (HWND control : ChildWindows(dialog))
        if (IsTabStop(control))
            stops.push_back(control);
    if (stops.empty())
        return nullptr;
    const auto at = std::find(stops.begin(), stops.end(), from);
    // When from is not a stop (null, the dialog itself, or a disabled control), forward gives the
    // first stop and backwards the last.
    if (at == stops.end())
        return backwards ? stops.back() : stops.front();
    const std::size_t index = static_cast<std::size_t>(at - stops.begin());
    const std::size_t count = stops.size();
    // Adding count before subtracting keeps the unsigned index from wrapping: with 3 stops,
    // backwards from index 0 gives (0 + 3 - 1) % 3 = 2, and forwards from 2 gives 0.
    return stops[backwards ? (index + count - 1) % count : (index + 1) % count];
}

// Enter: the focused push button, else the default one, else IDOK.
void PressDefault(HWND dialog)
{
    HWND focus = GetFocus();
    // The focused button wins only when it is inside this dialog, is a push button and is enabled.
    if (IsInDialog(focus, dialog) && IsPushButton(focus) && IsWindowEnabled(focus))
    {
        ClickControl(focus);
        return;
    }
    for (HWND control : ChildWindows(dialog))
    {
        const sWindow* record = FindWindowRecord(control);
        // The first enabled BS_DEFPUSHBUTTON in child order; IsPushButton is tested first, so only
        // controls with a control state are looked at.
        if (IsPushButton(control) && (record->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && record->enabled)
        {
            ClickControl(control);
            return;
        }
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Arrows, page keys, Home and End on the focused combo box or trackbar.
bool StepControl(HWND control, BYTE key)
{
    // A combo steps over its items one at a time; a trackbar steps over its range, a page being a
    // fifth of it and at least 1: range 0 to 100 pages by 20, range 0 to 3 by 1.
    const sControl* state = FindControl(control);
    if (!state || (state->kind != eControlKind::ComboBox && state->kind != eControlKind::Trackbar))
        return false;
    const bool combo = state->kind == eControlKind::ComboBox;
    const int low = combo ? 0 : state->rangeMin;
    const int high = combo ? static_cast<int>(state->items.size()) - 1 : state->rangeMax;
    const int current = combo ? state->selection : state->position;
    const int page = combo ? 1 : std::max(1, (high - low) / 5);
    int target = current;
    switch (key)
    {
    case VK_LEFT:
    case VK_UP: target = current - 1; break;
    case VK_RIGHT:
    case VK_DOWN: target = current + 1; break;
    case VK_PRIOR: target = current - page; break;
    case VK_NEXT: target = current + page; break;
    case VK_HOME: target = low; break;
    case VK_END: target = high; break;
    default: return false;
    }
    // An empty combo (high is -1, low 0) still takes the key but changes nothing.
    if (high < low)
        return true;
    target = std::clamp(target, low, high);
    if (combo)
        SelectInCombo(control, target);
    else
    {
        MoveTrackbar(control, target);
        ReleaseTrackbar(control);
    }
    return true;
}

// The keys a dialog takes for itself, as the window system's dialog manager
// does: Tab and Shift+Tab move the focus, Enter presses the default button,
// Escape cancels, Space presses the focused button or check box, and arrows
// step the focused list or trackbar. True when the key was used.
bool HandleDialogKey(HWND dialog, const MSG& msg)
{
    // Only key-down messages aimed at the dialog or one of its controls; anything else is left to
    // TranslateMessage and DispatchMessage.
    if (msg.message != WM_KEYDOWN || !IsInDialog(msg.hwnd, dialog))
        return false;
    const BYTE key = static_cast<BYTE>(msg.wParam);
    HWND focus = GetFocus();
    switch (key)
    {
    case VK_TAB:
        // Shift is read from the high bit of GetKeyState. Tab is taken even when no tab stop
        // exists.
        if (HWND next = NextTabStop(dialog, focus, (GetKeyState(VK_SHIFT) & 0x8000) != 0))
            SetFocus(next);
        return true;
    case VK_RETURN: PressDefault(dialog); return true;
    case VK_ESCAPE: SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return true;
    case VK_SPACE:
        // Space with the focus on the dialog itself, or outside it, is taken without a click.
        if (IsInDialog(focus, dialog) && focus != dialog)
            ClickControl(focus);
        return true;
    // Other keys are taken only when StepControl moves a combo or trackbar with them.
    default: return IsInDialog(focus, dialog) && StepControl(focus, key);
    }
}

bool DialogEnded(HWND dialog)
{
    auto it = Dialogs().find(dialog);
    // A missing record or a destroyed window also ends the dialog, so the loop stops when the
    // procedure destroys the window without calling EndDialog.
    return it == Dialogs().end() || it->second.ended || !IsWindow(dialog);
}

// Dispatches every queued message until the dialog ends (a Cancel queued
// behind OK does not undo it); the dialog window's mouse goes to its view.
// False when WM_QUIT came (code in quitCode); true in moved when any message
// came.
bool DispatchQueued(HWND dialog, cDialogView& view, int& quitCode, bool& moved)
{
    MSG msg;
    // DialogEnded is checked before each message, so messages queued after the one that ended the
    // dialog stay queued for whoever runs next.
    while (!DialogEnded(dialog) && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        moved = true;
        if (msg.message == WM_QUIT)
        {
            quitCode = static_cast<int>(msg.wParam);
            return false;
        }
        if (view.HandleMouseMessage(msg))
            continue;
        if (HandleDialogKey(dialog, msg))
        {
            // Keyboard use brings the focus frame back after a mouse press hid it.
            view.ShowFocusFrame(true);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

// Draws while something happens and waits for the window system when idle.
// A test's pass callback, or a frame limit to reach, keeps it drawing.
INT_PTR RunModalLoop(HWND dialog, int points)
{
    // Each loop has its own view, and its event filter replaces any outer dialog's for as long as
    // it runs.
    cDialogView view(dialog, points);
    SetEventFilter(FilterDialogEvent, &view);
    cDialogView* outerView = Hooks().view;
    Hooks().view = &view;
    INT_PTR result = 0;
    int settle = kSettleFrames;
    for (;;)
    {
        int quitCode = 0;
        bool moved = false;
        if (!DispatchQueued(dialog, view, quitCode, moved))
        {
            // WM_QUIT is posted again so the loop outside the dialog also sees it; the dialog's
            // result is then 0.
            PostQuitMessage(quitCode);
            break;
        }
        if (Hooks().callback)
            Hooks().callback(dialog, Hooks().user);
        if (DialogEnded(dialog))
        {
            auto it = Dialogs().find(dialog);
            result = it == Dialogs().end() ? 0 : it->second.result;
            break;
        }
        // A test callback or a frame limit keeps frames coming even when nothing happens.
        const bool driven = Hooks().callback || WinInternalFrameLimit() > 0;
        // Any message or view change resets settle, so three more frames are drawn after the last
        // input; while driven, settle keeps going below zero without harm.
        if (moved || view.TakeChange())
            settle = kSettleFrames;
        if (driven || settle > 0)
        {
            view.Draw();
            ++Hooks().framesDrawn;
            WinInternalFramePresented();
            --settle;
        }
        // Driven by a frame limit alone, the loop sleeps 10 ms per frame; with a test callback it
        // does not sleep. An idle loop waits up to 250 ms for the window system, and when that
        // returns true, settling starts again.
        if (!Hooks().callback && driven)
            SDL_Delay(10);
        else if (!driven && settle <= 0 && WaitForWindowSystem(kIdleWaitMs))
            settle = kSettleFrames;
    }
    // A dialog run from another's procedure gives the events back to it.
    SetEventFilter(outerView ? FilterDialogEvent : nullptr, outerView);
    Hooks().view = outerView;
    return result;
}

} // namespace

// Returns -1 for a null procedure (ERROR_INVALID_PARAMETER) or a dialog that could not be built.
INT_PTR RunDialog(const WIN_DIALOG_TEMPLATE& dialogTemplate, HINSTANCE instance, HWND parent, DLGPROC dialogProc,
                  LPARAM initParam)
{
    if (!dialogProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    HWND dialog = CreateDialogWindow(dialogTemplate, parent, instance);
    if (!dialog)
        return -1;
    // The record exists before WM_INITDIALOG, so EndDialog called from it works.
    Dialogs()[dialog].proc = dialogProc;
    // Only a parent that was enabled is disabled here and enabled again afterwards.
    const bool parentWasEnabled = parent && IsWindowEnabled(parent);
    if (parentWasEnabled)
        EnableWindow(parent, FALSE);

    HWND firstStop = NextTabStop(dialog, nullptr, false);
    const INT_PTR focusDefault = dialogProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), initParam);
    INT_PTR result = 0;
    // A dialog ended during WM_INITDIALOG is never shown; its result comes straight from the
    // record.
    if (!DialogEnded(dialog))
    {
        ShowWindow(dialog, SW_SHOW);
        SetFocus(dialog);
        // TRUE from WM_INITDIALOG: the focus goes to the first tab stop.
        firstStop = NextTabStop(dialog, nullptr, false);
        if (focusDefault && firstStop)
            SetFocus(firstStop);
        result = RunModalLoop(dialog, dialogTemplate.fontSize);
    }
    else
        result = Dialogs()[dialog].result;

    if (parentWasEnabled)
        EnableWindow(parent, TRUE);
    // The record is erased last, after the window is gone.
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    Dialogs().erase(dialog);
    return result;
}

} // namespace winsub

// Only marks the dialog; its loop stops after the message being dispatched. A later call
// overwrites the result; an unknown handle fails with ERROR_INVALID_WINDOW_HANDLE.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    auto it = winsub::Dialogs().find(dialog);
    if (it == winsub::Dialogs().end())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    it->second.ended = true;
    it->second.result = result;
    return TRUE;
}

// A null callback stops tests driving the loop.
void WinTestSetDialogCallback(WinTestDialogCallback callback, void* user)
{
    winsub::Hooks().callback = callback;
    winsub::Hooks().user = user;
}

long WinTestDialogFramesDrawn() { return winsub::Hooks().framesDrawn; }

// 0 while no modal loop is running.
int WinTestDialogClippedControl()
{
    const winsub::cDialogView* view = winsub::Hooks().view;
    return view ? view->ClippedControl() : 0;
}
