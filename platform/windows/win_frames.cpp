// Counting presented frames for QUORBEL_FRAMES (and moving the clock for
// QUORBEL_FRAME_TIME).

#include "windows.h"

#include "win_internal.h"
#include "win_test_hooks.h"

#include <cstdlib>

namespace {

long g_framesPresented = 0;

} // namespace

long WinInternalFrameLimit()
{
    const char* value = std::getenv("QUORBEL_FRAMES");
    if (!value || !*value)
        return 0;
    char* end = nullptr;
    const long limit = std::strtol(value, &end, 10);
    return (*end == '\0' && limit > 0) ? limit : 0;
}

void WinInternalFramePresented()
{
    ++g_framesPresented;
    WinInternalAdvanceFrameClock();
    const long limit = WinInternalFrameLimit();
    if (limit > 0 && g_framesPresented == limit)
        PostQuitMessage(0);
}

long WinTestFramesPresented() { return g_framesPresented; }

void WinTestResetFrames() { g_framesPresented = 0; }
