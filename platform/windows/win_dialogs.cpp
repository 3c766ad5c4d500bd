// Modal dialogs built from the application's templates.

#include "windows.h"

#include "win_controls.h"
#include "win_dialog_view.h"
#include "win_internal.h"
#include "win_messages.h"
#include "win_test_hooks.h"
#include "win_video.h"
#include "win_windows.h"

#include <SDL.h>
#include <strings.h>

#include <map>

namespace winsub {
namespace {

const char kDialogClass[] = "#32770";

struct sDialog
{
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

struct sDialogHooks
{
    WinTestDialogCallback callback = nullptr;
    void* user = nullptr;
    long framesDrawn = 0;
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

// Dialog units of the 8-point dialog font, in pixels.
int UnitsToX(int units) { return units * 3 / 2; }
int UnitsToY(int units) { return units * 13 / 8; }

const WIN_DIALOG_TEMPLATE* FindTemplate(LPCSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const UINT id = LOWORD(reinterpret_cast<UINT_PTR>(name));
    for (const WIN_DIALOG_TEMPLATE* entry = WinApplicationDialogTable(); entry && entry->items; ++entry)
        if (entry->id == id)
            return entry;
    return nullptr;
}

bool KnownControlClass(const char* name)
{
    if (!name)
        return false;
    for (const char* known : {WC_BUTTON, WC_STATIC, WC_COMBOBOX, TRACKBAR_CLASS})
        if (!strcasecmp(name, known))
            return true;
    return false;
}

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

bool CreateControls(HWND dialog, const WIN_DIALOG_TEMPLATE& dialogTemplate, HINSTANCE instance)
{
    for (UINT i = 0; i < dialogTemplate.itemCount; ++i)
    {
        const WIN_DIALOG_ITEM& item = dialogTemplate.items[i];
        if (!KnownControlClass(item.className))
            return false;
        const DWORD style = (item.style & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD | WS_VISIBLE;
        HWND control = CreateWindowEx(0, item.className, item.text, style, UnitsToX(item.x), UnitsToY(item.y),
                                      UnitsToX(item.cx), UnitsToY(item.cy), dialog,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        if (!control)
            return false;
    }
    return true;
}

HWND CreateDialogWindow(const WIN_DIALOG_TEMPLATE& dialogTemplate, HWND parent, HINSTANCE instance)
{
    RegisterControlClasses();
    RegisterSystemClass(kDialogClass, DialogWindowProc);
    const int width = UnitsToX(dialogTemplate.cx);
    const int height = UnitsToY(dialogTemplate.cy);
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

bool FilterDialogEvent(const void* event, void* view)
{
    return static_cast<cDialogView*>(view)->HandleEvent(*static_cast<const SDL_Event*>(event));
}

// Dispatches every queued message; false when WM_QUIT came (code in quitCode).
bool DispatchQueued(int& quitCode)
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            quitCode = static_cast<int>(msg.wParam);
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

bool DialogEnded(HWND dialog)
{
    auto it = Dialogs().find(dialog);
    return it == Dialogs().end() || it->second.ended || !IsWindow(dialog);
}

INT_PTR RunModalLoop(HWND dialog)
{
    cDialogView view(dialog);
    SetEventFilter(FilterDialogEvent, &view);
    INT_PTR result = 0;
    for (;;)
    {
        int quitCode = 0;
        if (!DispatchQueued(quitCode))
        {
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
        view.Draw();
        ++Hooks().framesDrawn;
        WinInternalFramePresented();
        if (!Hooks().callback)
            SDL_Delay(10);
    }
    SetEventFilter(nullptr, nullptr);
    return result;
}

} // namespace
} // namespace winsub

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam)
{
    const WIN_DIALOG_TEMPLATE* dialogTemplate = winsub::FindTemplate(templateName);
    if (!dialogTemplate || !dialogProc)
    {
        SetLastError(dialogTemplate ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    HWND dialog = winsub::CreateDialogWindow(*dialogTemplate, parent, instance);
    if (!dialog)
        return -1;
    winsub::Dialogs()[dialog].proc = dialogProc;
    const bool parentWasEnabled = parent && IsWindowEnabled(parent);
    if (parentWasEnabled)
        EnableWindow(parent, FALSE);

    const std::vector<HWND> controls = winsub::ChildWindows(dialog);
    dialogProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(controls.empty() ? nullptr : controls.front()),
               initParam);
    INT_PTR result = 0;
    if (!winsub::DialogEnded(dialog))
    {
        ShowWindow(dialog, SW_SHOW);
        SetFocus(dialog);
        result = winsub::RunModalLoop(dialog);
    }
    else
        result = winsub::Dialogs()[dialog].result;

    if (parentWasEnabled)
        EnableWindow(parent, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    winsub::Dialogs().erase(dialog);
    return result;
}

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

__attribute__((weak)) const WIN_DIALOG_TEMPLATE* WinApplicationDialogTable()
{
    static const WIN_DIALOG_TEMPLATE kEmpty[] = {{0, nullptr, nullptr, 0, 0, 0, nullptr, 0}};
    return kEmpty;
}

void WinTestSetDialogCallback(WinTestDialogCallback callback, void* user)
{
    winsub::Hooks().callback = callback;
    winsub::Hooks().user = user;
}

long WinTestDialogFramesDrawn() { return winsub::Hooks().framesDrawn; }
