// The program's entry and the resources it hands to the window system.

#include "resources.h"
#include "screensaver_main.h"

const WIN_STRING_RESOURCE* WinApplicationStringTable()
{
    return ScreensaverStringTable();
}

const WIN_DIALOG_TEMPLATE* WinApplicationDialogTable()
{
    return ScreensaverDialogTable();
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return ScreensaverMain(instance, commandLine);
}
