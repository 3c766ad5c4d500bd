// The screensaver's resources as the window system asks every program for
// them; compiled into each program that is the screensaver (the executable,
// and the test and fuzz programs that run its parts).

#include "resources.h"

const WIN_STRING_RESOURCE* WinApplicationStringTable()
{
    return ScreensaverStringTable();
}

const WIN_DIALOG_TEMPLATE* WinApplicationDialogTable()
{
    return ScreensaverDialogTable();
}
