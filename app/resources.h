#pragma once

#include "platform/windows/windows.h"

// Resource ids: the string table and the configuration dialog.
enum eResourceId
{
    IDS_SCREENSAVER_NAME = 1,
    IDD_CONFIGURATION = 104,
};

// Controls of the configuration dialog.
enum eDialogControl
{
    IDC_VIDEO_MODE = 1005,
    IDC_TEXTURE_QUALITY = 1007,
    IDC_VOLUME = 1010,
    IDC_OK = 1011,
    IDC_CANCEL = 1012,
    IDC_PIXEL_SHADERS = 1013,
    IDC_ENABLE_SOUND = 1014,
    IDC_VOLUME_TEXT = 1015,
    IDC_GAMMA = 1016,
    IDC_GAMMA_VALUE = 1017,
    IDC_VOLUME_VALUE = 1018,
    IDC_SHOW_FPS = 1020,
    IDC_SHOW_CLOCK = 1021,
    IDC_WEB_PAGE = 1022,
};

// The address the web-page button opens.
extern const char* const g_WebPageAddress;

// The screensaver's string table and dialog templates, each ended by a null
// entry; the program hands them to the window system.
const WIN_STRING_RESOURCE* ScreensaverStringTable();
const WIN_DIALOG_TEMPLATE* ScreensaverDialogTable();
