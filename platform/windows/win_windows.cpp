// Window classes and windows; top-level windows are SDL windows.

#include "win_windows.h"

#include "win_errors.h"
#include "win_internal.h"
#include "win_messages.h"
#include "win_test_hooks.h"
#include "win_video.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>

namespace winsub {
namespace {

// A registered class. System classes come from RegisterSystemClass and cannot be unregistered.
struct sClass
{
    std::string name;
    WNDPROC proc = nullptr;
    UINT style = 0;
    HINSTANCE instance = nullptr;
    bool system = false;
};

struct sCaseless
{
    // Class names compare without case, so "Edit" and "EDIT" name one class.
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

class cWindowTable
{
public:
    // Starting video inside this constructor means SDL's static object is complete first, so it is
    // destroyed after this table, whose destructor still destroys SDL windows.
    cWindowTable()
    {
        EnsureVideo(); // SDL must outlive the windows
        ready = true;
    }
    ~cWindowTable()
    {
        ready = false;
        Clear();
    }
    cWindowTable(const cWindowTable&) = delete;
    cWindowTable& operator=(const cWindowTable&) = delete;

    std::map<std::string, sClass, sCaseless> classes;
    // windows owns the records, and order holds the same handles in creation order.
    // TopLevelWindows and ChildWindows rely on this when they look handles up with at().
    std::map<HWND, std::unique_ptr<sWindow>> windows;
    std::vector<HWND> order;
    HWND focus = nullptr;
    UINT_PTR nextHandle = 0x10010;
    ATOM nextAtom = 0xC001;
    // A nonzero error, set through the test hooks at the end, makes each RegisterClass(Ex) or
    // CreateWindowEx fail with that error until ResetWindows.
    DWORD failClassRegistration = 0;
    DWORD failWindowCreation = 0;
    // Whether Table() may be used: not while it is made (SDL's set-up, which
    // can lose the display, runs then) nor after it is gone.
    static inline std::atomic<bool> ready{false};

    HWND NewHandle()
    {
        // The counter moves by 4 before use, so the first handle is 0x10014.
        nextHandle += 4;
        return reinterpret_cast<HWND>(nextHandle);
    }

    void Clear()
    {
        // Only top-level records own an SDL window. Records are dropped without any messages.
        for (auto& entry : windows)
            if (entry.second->sdl)
                SDL_DestroyWindow(entry.second->sdl);
        windows.clear();
        order.clear();
        classes.clear();
        focus = nullptr;
    }
};

cWindowTable& Table()
{
    static cWindowTable table;
    return table;
}

sClass* FindClass(LPCSTR name)
{
    // Atoms passed as names are not looked up, so they never find a class.
    if (!name || IS_INTRESOURCE(name))
        return nullptr;
    auto it = Table().classes.find(name);
    return it == Table().classes.end() ? nullptr : &it->second;
}

ATOM AddClass(sClass record)
{
    // The test hook takes precedence over every other check.
    if (Table().failClassRegistration)
    {
        SetLastError(Table().failClassRegistration);
        return 0;
    }
    if (record.name.empty() || !record.proc)
        return static_cast<ATOM>(Fail(ERROR_INVALID_PARAMETER));
    if (FindClass(record.name.c_str()))
        return static_cast<ATOM>(Fail(ERROR_CLASS_ALREADY_EXISTS));
    Table().classes[record.name] = std::move(record);
    // Returns the current atom and then advances the counter; atoms are not reused after
    // UnregisterClass.
    return Table().nextAtom++;
}

// The SDL window of a new top-level window; null with the last error set.
SDL_Window* CreateSDLWindow(const sWindow& window)
{
    if (!CheckVideo())
        return nullptr;
    // Every window starts hidden and asks for OpenGL. Below, a pop-up that lacks any bit of
    // WS_CAPTION is made borderless.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // A pop-up with a caption (a dialog) keeps the window manager's frame.
    if ((window.style & WS_POPUP) && (window.style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if (window.exStyle & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // SDL gets at least 1x1 even for an empty or inverted rect. These clamped sizes, not the rect,
    // are compared with SM_CXSCREEN and SM_CYSCREEN below, and a headless run never goes
    // full-screen.
    const int width = std::max(1, static_cast<int>(window.rect.right - window.rect.left));
    const int height = std::max(1, static_cast<int>(window.rect.bottom - window.rect.top));
    // A pop-up over the whole screen covers the desktop's panels as well.
    if ((window.style & WS_POPUP) && !IsHeadless() && window.rect.left == 0 && window.rect.top == 0 &&
        width == GetSystemMetrics(SM_CXSCREEN) && height == GetSystemMetrics(SM_CYSCREEN))
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* sdl = SDL_CreateWindow(window.title.c_str(), window.rect.left, window.rect.top, width, height, flags);
    if (!sdl)
    {
        // Without GL the window still serves everything but a GL context.
        SDL_Log("SDL_CreateWindow with OpenGL failed (%s); trying without", SDL_GetError());
        sdl = SDL_CreateWindow(window.title.c_str(), window.rect.left, window.rect.top, width, height,
                               flags & ~SDL_WINDOW_OPENGL);
    }
    // When CheckVideo failed, its last error stays; a failed SDL creation gets
    // ERROR_NO_SYSTEM_RESOURCES.
    if (!sdl)
    {
        SDL_Log("SDL_CreateWindow failed: %s", SDL_GetError());
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    }
    return sdl;
}

void DestroyRecord(HWND handle)
{
    auto it = Table().windows.find(handle);
    if (it == Table().windows.end())
        return;
    if (it->second->sdl)
        SDL_DestroyWindow(it->second->sdl);
    Table().windows.erase(it);
    // Keeps order and focus in step with windows, so no stale handle is left for TopLevelWindows
    // or GetFocus.
    Table().order.erase(std::remove(Table().order.begin(), Table().order.end(), handle), Table().order.end());
    if (Table().focus == handle)
        Table().focus = nullptr;
}

HWND FailCreation(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

RECT ScreenRect(const sWindow& window)
{
    // A top-level rect comes from SDL, so it follows moves made outside this code. A child's
    // stored rect is relative to its parent's client origin, which is found by recursing up the
    // parent chain.
    if (window.sdl)
    {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window.sdl, &x, &y);
        SDL_GetWindowSize(window.sdl, &w, &h);
        return RECT{x, y, x + w, y + h};
    }
    RECT rect = window.rect;
    if (sWindow* parent = FindWindowRecord(window.parent))
    {
        const POINT origin = ClientOrigin(*parent);
        rect.left += origin.x;
        rect.right += origin.x;
        rect.top += origin.y;
        rect.bottom += origin.y;
    }
    return rect;
}

} // namespace

sWindow* FindWindowRecord(HWND window)
{
    auto it = Table().windows.find(window);
    if (it == Table().windows.end())
    {
        // Each miss sets the last error here, so the functions below that return FALSE for an
        // unknown handle leave ERROR_INVALID_WINDOW_HANDLE behind.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

HWND WindowFromSDLId(unsigned int windowId)
{
    // An unknown id gives null from SDL, and then no record matches.
    SDL_Window* sdl = SDL_GetWindowFromID(windowId);
    for (auto& entry : Table().windows)
        if (sdl && entry.second->sdl == sdl)
            return entry.first;
    return nullptr;
}

POINT ClientOrigin(const sWindow& window)
{
    const RECT rect = ScreenRect(window);
    return POINT{rect.left, rect.top};
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> result;
    // Only records with an SDL window count, returned in creation order.
    for (HWND handle : Table().order)
        if (Table().windows.at(handle)->sdl)
            result.push_back(handle);
    return result;
}

std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> result;
    for (HWND handle : Table().order)
        if (Table().windows.at(handle)->parent == parent)
            result.push_back(handle);
    return result;
}

// Keeps an existing class of the same name. This path skips the test hook and the atom counter and
// always reports success.
bool RegisterSystemClass(const char* name, WNDPROC proc)
{
    if (FindClass(name))
        return true;
    sClass record;
    record.name = name;
    record.proc = proc;
    record.system = true;
    Table().classes[record.name] = std::move(record);
    return true;
}

void EndSession()
{
    // Does nothing while the table is not ready, so a call made during its construction or after
    // its destruction leaves it untouched.
    if (!cWindowTable::ready)
        return;
    for (HWND window : TopLevelWindows())
        SendMessage(window, WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF));
}

void ResetWindows()
{
    // Only windows, classes, focus and the hooks are reset; the handle and atom counters keep
    // counting.
    Table().Clear();
    Table().failClassRegistration = 0;
    Table().failWindowCreation = 0;
}

} // namespace winsub

using winsub::FindWindowRecord;
using winsub::sWindow;
using winsub::Table;

ATOM RegisterClass(const WNDCLASS* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName))
        return static_cast<ATOM>(winsub::Fail(ERROR_INVALID_PARAMETER));
    return winsub::AddClass({windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->style,
                             windowClass->hInstance, false});
}

ATOM RegisterClassEx(const WNDCLASSEX* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEX) || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName))
        return static_cast<ATOM>(winsub::Fail(ERROR_INVALID_PARAMETER));
    return winsub::AddClass({windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->style,
                             windowClass->hInstance, false});
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    winsub::sClass* record = winsub::FindClass(className);
    if (!record || record->system)
        return winsub::Fail(ERROR_CLASS_DOES_NOT_EXIST);
    // A class that any window still uses, compared without case, stays registered.
    for (auto& entry : Table().windows)
        if (strcasecmp(entry.second->className.c_str(), className) == 0)
            return winsub::Fail(ERROR_CLASS_HAS_WINDOWS);
    Table().classes.erase(record->name);
    return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // Checks run in this order: class, then parent of a child, then the test hook. Each one fails
    // before anything is made.
    const winsub::sClass* windowClass = winsub::FindClass(className);
    if (!windowClass)
        return winsub::FailCreation(ERROR_CANNOT_FIND_WND_CLASS);
    if ((style & WS_CHILD) && !FindWindowRecord(parent))
        return nullptr;
    if (Table().failWindowCreation)
        return winsub::FailCreation(Table().failWindowCreation);

    auto window = std::make_unique<sWindow>();
    window->handle = Table().NewHandle();
    window->className = windowClass->name;
    window->proc = windowClass->proc;
    window->title = windowName ? windowName : "";
    window->style = style;
    window->exStyle = exStyle;
    window->enabled = !(style & WS_DISABLED);
    window->parent = parent;
    // A child's menu argument is its control id, so (HMENU)101 gives id 101; top-level windows get
    // 0.
    window->id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<UINT_PTR>(menu)) : 0;
    // CW_USEDEFAULT in x also replaces y: children go to 0,0 and top-level windows are centred by
    // SDL.
    if (x == CW_USEDEFAULT)
        x = y = (style & WS_CHILD) ? 0 : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // A default width brings the default height too, whatever height was passed.
    if (width == CW_USEDEFAULT)
    {
        width = 640;
        height = 480;
    }
    // Negative sizes collapse to an empty rect here, while CREATESTRUCT below still carries the
    // sizes as defaulted.
    window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (!(style & WS_CHILD))
    {
        window->sdl = winsub::CreateSDLWindow(*window);
        if (!window->sdl)
            return nullptr;
        // Lets the handle be read back from the SDL window.
        SDL_SetWindowData(window->sdl, "hwnd", window->handle);
    }
    HWND handle = window->handle;
    // The record is listed before WM_CREATE so the window procedure can already use the handle.
    Table().windows[handle] = std::move(window);
    Table().order.push_back(handle);
    winsub::NoteWindowMade();

    // Fields follow CREATESTRUCT's order: create params, instance, menu, parent, cy, cx, y, x,
    // style, name, class, extended style.
    CREATESTRUCT create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                        windowName, className, exStyle};
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
    {
        DestroyWindow(handle);
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE; it is then neither shown nor
    // returned.
    if ((style & WS_VISIBLE) && IsWindow(handle))
        ShowWindow(handle, SW_SHOW);
    SetLastError(ERROR_SUCCESS);
    return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window)
{
    sWindow* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    if (record->destroying)
        return TRUE; // called again from its own WM_DESTROY
    // Set before WM_DESTROY so a nested call on this window sees it and returns at once.
    record->destroying = true;
    SendMessage(window, WM_DESTROY, 0, 0);
    // Children are destroyed after the parent's WM_DESTROY, each through this function, so
    // grandchildren follow depth-first.
    for (HWND child : winsub::ChildWindows(window))
        DestroyWindow(child);
    // The record may already be gone if a handler removed it; WM_NCDESTROY is then skipped.
    if (FindWindowRecord(window))
        SendMessage(window, WM_NCDESTROY, 0, 0);
    winsub::DestroyRecord(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return window && Table().windows.count(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command)
{
    sWindow* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    const BOOL wasVisible = record->visible;
    // Any command other than SW_HIDE shows the window. The result is the previous visibility, not
    // success.
    record->visible = command != SW_HIDE;
    // Child windows only change the flag. For top-level ones, maximise or minimise follows the
    // show.
    if (record->sdl)
    {
        if (!record->visible)
            SDL_HideWindow(record->sdl);
        else
        {
            SDL_ShowWindow(record->sdl);
            if (command == SW_SHOWMAXIMIZED)
                SDL_MaximizeWindow(record->sdl);
            else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED)
                SDL_MinimizeWindow(record->sdl);
        }
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND window) { return FindWindowRecord(window) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND window)
{
    sWindow* record = FindWindowRecord(window);
    return record && record->visible ? TRUE : FALSE;
}

HWND SetFocus(HWND window)
{
    // A null window clears the focus; an unknown one leaves the focus unchanged and returns null.
    if (window && !FindWindowRecord(window))
        return nullptr;
    const HWND previous = Table().focus;
    // Focus changes before the messages are sent, so WM_KILLFOCUS and WM_SETFOCUS handlers already
    // see the new window through GetFocus.
    Table().focus = window;
    if (previous != window && IsWindow(previous))
        SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && previous != window)
    {
        if (sWindow* record = FindWindowRecord(window); record && record->sdl && record->visible)
            SDL_RaiseWindow(record->sdl);
        SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() { return Table().focus; }

BOOL SetForegroundWindow(HWND window)
{
    sWindow* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    if (record->sdl && record->visible)
        SDL_RaiseWindow(record->sdl);
    return TRUE;
}

BOOL SetWindowText(HWND window, LPCSTR text)
{
    sWindow* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    record->title = text ? text : "";
    if (record->sdl)
        SDL_SetWindowTitle(record->sdl, record->title.c_str());
    return TRUE;
}

int GetWindowText(HWND window, LPSTR text, int maxCount)
{
    sWindow* record = FindWindowRecord(window);
    if (!record || !text || maxCount <= 0)
        return 0;
    // Truncates to maxCount - 1 characters: the title "Hello" with maxCount 3 gives "He" and
    // returns 2.
    const std::size_t length = std::min(record->title.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(text, record->title.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    sWindow* record = FindWindowRecord(window);
    if (!record || !rect)
        return FALSE;
    // The client rect is the whole window size; no frame or caption is taken off.
    const RECT screen = winsub::ScreenRect(*record);
    *rect = RECT{0, 0, screen.right - screen.left, screen.bottom - screen.top};
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    sWindow* record = FindWindowRecord(window);
    if (!record || !rect)
        return FALSE;
    *rect = winsub::ScreenRect(*record);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    sWindow* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    // The stored rect clamps sizes to 0 and SDL to at least 1, while WM_SIZE carries the sizes as
    // passed. The repaint flag is ignored.
    record->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (record->sdl)
    {
        SDL_SetWindowPosition(record->sdl, x, y);
        SDL_SetWindowSize(record->sdl, std::max(width, 1), std::max(height, 1));
    }
    SendMessage(window, WM_SIZE, 0, MAKELPARAM(width, height));
    return TRUE;
}

HWND GetParent(HWND window)
{
    sWindow* record = FindWindowRecord(window);
    return record ? record->parent : nullptr;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    sWindow* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    // Returns whether the window was disabled before the call; WM_ENABLE is sent only when the
    // state changes.
    const bool wasDisabled = !record->enabled;
    record->enabled = enable != FALSE;
    if (wasDisabled == !record->enabled)
        return wasDisabled;
    SendMessage(window, WM_ENABLE, enable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    sWindow* record = FindWindowRecord(window);
    return record && record->enabled ? TRUE : FALSE;
}

// The name pointer itself is the handle, so the same name always gives the same handle.
HCURSOR LoadCursor(HINSTANCE, LPCSTR name) { return reinterpret_cast<HCURSOR>(const_cast<char*>(name)); }

HICON LoadIcon(HINSTANCE, LPCSTR name) { return reinterpret_cast<HICON>(const_cast<char*>(name)); }

// Stock object n gives handle n + 1, so object 0 does not come back as null.
HBRUSH GetStockObject(int object) { return reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(object + 1)); }

SDL_Window* WinInternalGetSDLWindow(HWND hwnd)
{
    // A null handle returns null without the last error that FindWindowRecord would set.
    sWindow* record = hwnd ? FindWindowRecord(hwnd) : nullptr;
    return record ? record->sdl : nullptr;
}

void WinTestFailClassRegistration(DWORD error) { Table().failClassRegistration = error; }

void WinTestFailWindowCreation(DWORD error) { Table().failWindowCreation = error; }
