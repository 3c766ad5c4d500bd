// The program's entry.

#include "screensaver_main.h"

// Only the instance and the command line are passed on; the other two arguments are unused.
int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return ScreensaverMain(instance, commandLine);
}
