#pragma once

#include "platform/windows/windows.h"

class cScreensaver;

// The program's work behind WinMain: "/S" runs the screensaver, "/C" the
// configuration dialog, "/P" and anything else end at once. Returns 0.
int ScreensaverMain(HINSTANCE instance, const char* commandLine);

// Runs an initialised screensaver: the message loop with one frame per pass
// until WM_QUIT or a frame that returns false.
void RunMessageLoop(cScreensaver& screensaver);
