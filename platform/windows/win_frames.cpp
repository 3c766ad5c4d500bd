// Counting presented frames for QUORBEL_FRAMES (and moving the clock for
// QUORBEL_FRAME_TIME).

#include "windows.h"

#include "win_environment.h"
#include "win_internal.h"
#include "win_test_hooks.h"

namespace {

long g_framesPresented = 0;

} // namespace

long WinInternalFrameLimit()
{
    return static_cast<long>(winsub::EnvironmentNumber("QUORBEL_FRAMES", 0.0));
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
