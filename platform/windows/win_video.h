#pragma once

// SDL's video subsystem: started on first use, headless when asked for or when
// no display can be opened.

#include "windows.h"

namespace winsub {

// Starts SDL video once; false when even the offscreen driver fails.
bool EnsureVideo();
bool VideoStarted();
// True when SDL runs its offscreen driver (or would, if started now).
bool IsHeadless();
// Whether a window could be shown to a person (without starting SDL).
bool DisplayAvailable();
// The desktop mode: QUORBEL_SCREEN (default 1024x768) when headless.
void DesktopMode(int& width, int& height, int& bits);

} // namespace winsub
