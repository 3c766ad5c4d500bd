/*
 * Keeps one process-wide keyboard and pointer state that the Windows input calls read: two key
 * arrays, a cursor position and the ShowCursor count. Each key byte holds 0x80 while the key is
 * down and 0x01 as a toggle that flips on each fresh press. SetMessageKeyState fills the message
 * array, which GetKeyState, GetKeyboardState, IsKeyDown and IsCapsLockOn read. SetAsyncKeyState
 * fills the async array, which GetAsyncKeyState and MouseKeyFlags read. With a display,
 * GetCursorPos asks X11 through an SDL window; headless, the stored position is used. ResetInput
 * clears all of it and shows the cursor again.
 */
#include "win_input.h"

#include "win_errors.h"
#include "win_test_hooks.h"
#include "win_video.h"
#include "win_windows.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstring>

namespace winsub {
namespace {

struct sInputState
{
    BYTE keys[256] = {};      // message state
    BYTE asyncKeys[256] = {}; // as reported by the window system
    POINT cursor{0, 0};
    // The cursor shows while this count is zero or more, so it starts visible.
    int showCount = 0;
};

sInputState& Input()
{
    static sInputState state;
    return state;
}

// Left/right variants follow the generic modifier key.
void SetSideKeys(BYTE* keys, BYTE virtualKey, bool down)
{
    // Only the left variant follows the generic key; the right variants are never set here. The
    // left key keeps its own toggle bit while its down bit copies the generic key.
    BYTE left = 0;
    if (virtualKey == VK_SHIFT)
        left = VK_LSHIFT;
    else if (virtualKey == VK_CONTROL)
        left = VK_LCONTROL;
    else if (virtualKey == VK_MENU)
        left = VK_LMENU;
    if (left)
        keys[left] = static_cast<BYTE>((keys[left] & 0x01) | (down ? 0x80 : 0));
}

void SetKeyIn(BYTE* keys, BYTE virtualKey, bool down)
{
    BYTE& state = keys[virtualKey];
    const bool wasDown = state & 0x80;
    BYTE toggle = state & 0x01;
    // The toggle flips only on a change from up to down, so repeated downs do not flip it. For
    // example, caps lock goes 0x00, then 0x81 on a press, stays 0x81 on a repeat, and becomes 0x01
    // on release.
    if (down && !wasDown)
        toggle ^= 0x01;
    state = static_cast<BYTE>(toggle | (down ? 0x80 : 0));
    SetSideKeys(keys, virtualKey, down);
}

// Where the X server has the pointer now, asked through the connection of
// one of the program's windows; false without one.
bool QueryX11Pointer(POINT& point)
{
    for (HWND window : TopLevelWindows())
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        sWindow* record = FindWindowRecord(window);
        // Windows without an SDL window, or on a window system other than X11, are skipped.
        if (!record || !record->sdl || !SDL_GetWindowWMInfo(record->sdl, &info) || info.subsystem != SDL_SYSWM_X11)
            continue;
        Display* display = info.info.x11.display;
        ::Window root = 0, child = 0;
        int x = 0, y = 0, windowX = 0, windowY = 0;
        unsigned int buttons = 0;
        // The first X11 window answers for all. The position is asked relative to the root window,
        // so it is in screen coordinates.
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &buttons))
            return false;
        point = POINT{x, y};
        return true;
    }
    return false;
}

bool IsAsyncDown(BYTE virtualKey) { return Input().asyncKeys[virtualKey] & 0x80; }

} // namespace

void SetAsyncKeyState(BYTE virtualKey, bool down) { SetKeyIn(Input().asyncKeys, virtualKey, down); }

void SetMessageKeyState(BYTE virtualKey, bool down) { SetKeyIn(Input().keys, virtualKey, down); }

bool IsKeyDown(BYTE virtualKey) { return Input().keys[virtualKey] & 0x80; }

bool IsCapsLockOn() { return Input().keys[VK_CAPITAL] & 0x01; }

WPARAM MouseKeyFlags()
{
    WPARAM flags = 0;
    if (IsAsyncDown(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (IsAsyncDown(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (IsAsyncDown(VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (IsAsyncDown(VK_SHIFT))
        flags |= MK_SHIFT;
    if (IsAsyncDown(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

void SetCursorScreenPosition(POINT point) { Input().cursor = point; }

POINT CursorScreenPosition() { return Input().cursor; }

void ResetInput()
{
    Input() = sInputState{};
    if (VideoStarted())
        SDL_ShowCursor(SDL_ENABLE);
}

} // namespace winsub

BOOL GetKeyboardState(PBYTE keyState)
{
    if (!keyState)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    std::memcpy(keyState, winsub::Input().keys, 256);
    return TRUE;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    const BYTE state = winsub::Input().keys[virtualKey];
    // Down maps to the high bit 0x8000 and the toggle to the low bit 1.
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // Only the down state is reported; the async array's toggle bit is not returned.
    return static_cast<SHORT>((winsub::Input().asyncKeys[virtualKey] & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    // On a display the pointer is where the window system has it, moved by
    // any program; headless, where the last event or SetCursorPos put it.
    POINT now{};
    if (winsub::VideoStarted() && !winsub::IsHeadless() && winsub::QueryX11Pointer(now))
        winsub::Input().cursor = now;
    *point = winsub::Input().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    winsub::Input().cursor = POINT{x, y};
    if (winsub::VideoStarted() && !winsub::IsHeadless())
        SDL_WarpMouseGlobal(x, y);
    return TRUE;
}

namespace {

// Moves a point by the window's client origin, times direction (+1 or -1).
BOOL OffsetByClientOrigin(HWND window, LPPOINT point, int direction)
{
    winsub::sWindow* record = winsub::FindWindowRecord(window);
    if (!record || !point)
        return FALSE;
    const POINT origin = winsub::ClientOrigin(*record);
    // For example, with the client origin at (100, 50), ScreenToClient turns (130, 70) into (30,
    // 20).
    point->x += direction * origin.x;
    point->y += direction * origin.y;
    return TRUE;
}

} // namespace

BOOL ScreenToClient(HWND window, LPPOINT point) { return OffsetByClientOrigin(window, point, -1); }

BOOL ClientToScreen(HWND window, LPPOINT point) { return OffsetByClientOrigin(window, point, 1); }

int ShowCursor(BOOL show)
{
    int& count = winsub::Input().showCount;
    // The first ShowCursor(FALSE) from 0 gives -1 and hides the cursor; a later ShowCursor(TRUE)
    // brings it back to 0 and shows it.
    count += show ? 1 : -1;
    if (winsub::VideoStarted())
        SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

// No cursor shape is changed; the argument is simply handed back as the result.
HCURSOR SetCursor(HCURSOR cursor) { return cursor; }

int WinTestCursorShowCount() { return winsub::Input().showCount; }

bool WinTestCursorVisible() { return winsub::Input().showCount >= 0; }
