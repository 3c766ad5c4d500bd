#pragma once

#include "platform/windows/windows.h"

class cScreensaver;

// The program's work behind WinMain: "/S" runs the screensaver, "/C" the
// configuration dialog, "/P" ends at once; anything else says on standard
// error what the program takes and ends. Returns 0, or 1 after a failure
// (shown as a message that names it).
int ScreensaverMain(HINSTANCE instance, const char* commandLine);

// Runs an initialised screensaver to its end: marks it running to the system,
// runs the message loop, writes the settings and shuts it down. A failure is
// shown, and what exists is shut down without writing the settings; settings
// that could not be written are shown after the shutdown. False after a
// failure, also when the settings could not be written.
bool RunScreensaver(cScreensaver& screensaver);

// Runs an initialised screensaver: the message loop with one frame per pass
// until WM_QUIT or a frame that returns false.
void RunMessageLoop(cScreensaver& screensaver);
