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

// Everything back to the start: windows and classes destroyed, queue emptied,
// input, display mode, gamma ramp, screensaver flag, frame count and clock reset.
void WinTestReset();

// Input as if from the window system, for a window (NULL: the focus window);
// coordinates are client pixels. Keys and buttons update the keyboard state.
void WinTestInjectKey(HWND window, BYTE virtualKey, bool down);
void WinTestInjectMouseButton(HWND window, BYTE buttonKey, bool down, int x, int y);
void WinTestInjectMouseMove(HWND window, int x, int y);

// Failures: the next registrations or creations fail with this error code
// until called again with 0.
void WinTestFailClassRegistration(DWORD error);
void WinTestFailWindowCreation(DWORD error);

// What the engine did to the display.
void WinTestGetGammaRamp(WORD ramp[3][256]);
void WinTestGetDisplayMode(int* width, int* height, int* bits);
bool WinTestDisplayModeChanged();
bool WinTestScreensaverRunning();
int WinTestCursorShowCount();
bool WinTestCursorVisible();

// Frames counted by WinInternalFramePresented.
long WinTestFramesPresented();
void WinTestResetFrames();

// Registry writes stop after this many bytes of the temporary file, as if the
// program died there (-1: no failure).
void WinTestFailRegistryWriteAfter(long bytes);

// Dialogs: called once per pass of a modal dialog's loop, before drawing.
typedef void (*WinTestDialogCallback)(HWND dialog, void* user);
void WinTestSetDialogCallback(WinTestDialogCallback callback, void* user);
// A person using a control, with the notifications that follow: a click on a
// button or check box, a choice in a combo box, a trackbar moved to pos.
void WinTestDialogClick(HWND control);
void WinTestDialogSelect(HWND combo, int index);
void WinTestDialogSlide(HWND trackbar, int pos);
// Frames the modal loop has drawn since the last reset.
long WinTestDialogFramesDrawn();
// In a pass of a modal dialog: the id of the first control whose text did not
// fit it in the last frame drawn; 0 when every text fitted.
int WinTestDialogClippedControl();
