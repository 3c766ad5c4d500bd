#pragma once

// Hooks for tests: drive the substitute as the window system would, and read
// back what the engine did to the display. Not for application code.

#include "windows.h"

// Clock: while manual, the performance counter, timeGetTime and Sleep use a
// clock that moves only through WinTestAdvanceClock (and Sleep).
void WinTestSetManualClock(bool manual);
void WinTestAdvanceClock(double milliseconds);
// A fixed local time for GetLocalTime; null returns to the real time.
void WinTestSetLocalTime(const SYSTEMTIME* time);
