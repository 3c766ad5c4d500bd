// Puts the window system back to its starting state between tests.

#include "win_test_hooks.h"

#include "win_display.h"
#include "win_input.h"
#include "win_messages.h"
#include "win_windows.h"

void WinTestReset()
{
    winsub::ResetWindows();
    winsub::ResetMessages();
    winsub::ResetInput();
    winsub::ResetDisplay();
    WinTestResetFrames();
    WinTestSetManualClock(false);
    WinTestSetLocalTime(nullptr);
    WinTestFailRegistryWriteAfter(-1);
}
