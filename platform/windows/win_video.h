#pragma once

// SDL's video subsystem: started on first use; headless only when asked for
// (QUORBEL_HEADLESS=1 or SDL's offscreen driver named).

#include "windows.h"

#include <string>

namespace winsub {

// Starts SDL video once; false when no display can be opened and no headless
// run was asked for, or when the driver fails.
bool EnsureVideo();
// EnsureVideo, and a headless screen size that is valid; else false with the
// last error ERROR_DEVICE_NOT_CONNECTED, whose text tells why.
bool CheckVideo();
bool VideoStarted();
// True when SDL runs its offscreen driver (or would, if started now).
bool IsHeadless();
// Whether a window could be shown to a person (without starting SDL).
bool DisplayAvailable();
// The screen of a headless run: QUORBEL_SCREEN=WxH, 1024x768 when unset or
// empty. False (0 x 0, and why in problem) for any other value.
bool HeadlessScreen(int& width, int& height, std::string* problem);
// The desktop mode: the headless screen when headless; false when that is bad.
bool DesktopMode(int& width, int& height, int& bits);

} // namespace winsub
