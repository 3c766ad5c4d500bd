#pragma once

// The table of window classes and windows shared by the substitute's sources.

#include "windows.h"

#include <string>
#include <vector>

struct SDL_Window;

namespace winsub {

struct sWindow
{
    HWND handle = nullptr;
    std::string className;
    WNDPROC proc = nullptr;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    int id = 0;
    SDL_Window* sdl = nullptr; // top-level windows only
    RECT rect{};               // children: relative to the parent's client area
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
};

// The window behind a handle, or null (ERROR_INVALID_WINDOW_HANDLE).
sWindow* FindWindowRecord(HWND window);
// The window that owns an SDL window id; null when none.
HWND WindowFromSDLId(unsigned int windowId);
// The window's client origin in screen coordinates.
POINT ClientOrigin(const sWindow& window);
// Top-level windows (SDL windows), in creation order.
std::vector<HWND> TopLevelWindows();
std::vector<HWND> ChildWindows(HWND parent);
// A class the substitute itself provides (dialog controls); false when taken.
bool RegisterSystemClass(const char* name, WNDPROC proc);
// Sends WM_ENDSESSION to every top-level window: the session ends and the
// program with it, right after.
void EndSession();
// Destroys every window and forgets every class (test reset).
void ResetWindows();

} // namespace winsub
