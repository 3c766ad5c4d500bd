#pragma once

// Display mode, gamma ramp and the screensaver-running flag.

namespace winsub {

void ResetDisplay();

} // namespace winsub
