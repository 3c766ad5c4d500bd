// Opening addresses in the desktop's browser.

#include "windows.h"

#include "win_video.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Starts xdg-open on the address in a grandchild, so no zombie is left.
bool OpenWithDesktop(const char* address)
{
    // Fork failure is the only case reported as false; whether xdg-open starts is not checked.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The middle child exits at once and is reaped below, leaving the grandchild to the
        // system; a failed exec also ends in _exit(0).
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

HINSTANCE ShellExecute(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    if (!file || !*file)
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(SE_ERR_FNF));
    // A null operation counts as "open".
    if (operation && std::strcmp(operation, "open") != 0)
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(SE_ERR_NOASSOC));
    if (!winsub::DisplayAvailable())
    {
        std::printf("Open in a web browser: %s\n", file);
        std::fflush(stdout);
        // Values above 32 mean success; printing the address counts as opening it.
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(33));
    }
    if (!OpenWithDesktop(file))
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(SE_ERR_NOASSOC));
    return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(33));
}
