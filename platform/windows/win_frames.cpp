// Counting presented frames for QUORBEL_FRAMES (and moving the clock for
// QUORBEL_FRAME_TIME).

#include "windows.h"

#include "win_environment.h"
#include "win_internal.h"
#include "win_test_hooks.h"

#include <algorithm>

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
    // The message loop draws the frame of the pass in which WM_QUIT arrives:
    // posted with the frame before, the limit's frame is the last. The loop
    // begins after the loading screen, so a run draws at least one frame more.
    const long limit = WinInternalFrameLimit();
    if (limit > 0 && g_framesPresented == std::max(limit - 1, 1L))
        PostQuitMessage(0);
}

long WinTestFramesPresented() { return g_framesPresented; }

void WinTestResetFrames() { g_framesPresented = 0; }
