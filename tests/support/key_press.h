#pragma once
// A key pressed and released on the focus window, with Shift held around it
// when asked. Header-only: for tests that link the Windows substitute.

#include <win_test_hooks.h>

namespace testsupport {

inline void PressKey(BYTE key, bool shift = false)
{
    if (shift)
        WinTestInjectKey(nullptr, VK_SHIFT, true);
    WinTestInjectKey(nullptr, key, true);
    WinTestInjectKey(nullptr, key, false);
    if (shift)
        WinTestInjectKey(nullptr, VK_SHIFT, false);
}

} // namespace testsupport
