// The test program carries the screensaver's resources, as the screensaver does.

#include "resources.h"

const WIN_STRING_RESOURCE* WinApplicationStringTable()
{
    return ScreensaverStringTable();
}

const WIN_DIALOG_TEMPLATE* WinApplicationDialogTable()
{
    return ScreensaverDialogTable();
}
