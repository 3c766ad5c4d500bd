#pragma once

// Accessors for the Direct3D 9 substitute; not part of windows.h.

#include "windows.h"

struct SDL_Window;

// The SDL window behind a window handle (created with SDL_WINDOW_OPENGL, so a
// GL context can be made on it); null for an invalid handle or a child control.
SDL_Window* WinInternalGetSDLWindow(HWND hwnd);

// Called once per presented frame; with QUORBEL_FRAMES=N in the environment,
// posts WM_QUIT after the N-th frame.
void WinInternalFramePresented();

// QUORBEL_FRAMES as a positive count; 0 when unset or malformed.
long WinInternalFrameLimit();

// QUORBEL_FRAME_TIME in milliseconds (above 0, at most 60000); 0 when unset
// or malformed.
double WinInternalFixedFrameTime();
// With QUORBEL_FRAME_TIME set, the clock does not follow real time: from its
// first reading on it moves by exactly that much per presented frame (and by
// Sleep); called once per presented frame.
void WinInternalAdvanceFrameClock();

// True when SDL runs its offscreen driver.
bool WinInternalIsHeadless();
