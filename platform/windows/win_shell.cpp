// Message boxes and opening addresses in the desktop's browser.

#include "windows.h"

#include "win_video.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

Uint32 MessageBoxFlags(UINT type)
{
    switch (type & 0xF0)
    {
    case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

// Starts xdg-open on the address in a grandchild, so no zombie is left.
bool OpenWithDesktop(const char* address)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        if (::fork() == 0)
        {
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address), nullptr};
            ::execvp("xdg-open", argv);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return true;
}

} // namespace

int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    const char* title = caption ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", title, text ? text : "");
    std::fflush(stderr);
    if (winsub::DisplayAvailable())
        SDL_ShowSimpleMessageBox(MessageBoxFlags(type), title, text ? text : "", nullptr);
    return IDOK;
}

HINSTANCE ShellExecute(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    if (!file || !*file)
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(SE_ERR_FNF));
    if (operation && std::strcmp(operation, "open") != 0)
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(SE_ERR_NOASSOC));
    if (!winsub::DisplayAvailable())
    {
        std::printf("Open in a web browser: %s\n", file);
        std::fflush(stdout);
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(33));
    }
    if (!OpenWithDesktop(file))
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(SE_ERR_NOASSOC));
    return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(33));
}
