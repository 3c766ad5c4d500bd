/*
 * Builds the screensaver's string table and its configuration dialog template as static data. Each
 * table is a function-local static array ended by an all-null entry, so the returned pointers stay
 * valid for the whole run and readers stop at that sentinel.
 */
#include "resources.h"

const char* const g_WebPageAddress = "http://www.mirel-quandet.example/";

namespace {

// Controls a person reaches with Tab.
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kTrackbar = TBS_HORZ | TBS_NOTICKS | WS_TABSTOP;
constexpr DWORD kDropDown = CBS_DROPDOWNLIST | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP;

// Each item gives the control id, window class, text and style, then x, y, width and height;
// labels and group boxes carry IDC_STATIC and no WS_TABSTOP, so Tab passes over them.
const WIN_DIALOG_ITEM kConfigurationItems[] = {
    {IDC_STATIC, WC_BUTTON, "Rendering:", BS_GROUPBOX, 7, 7, 206, 122},
    {IDC_STATIC, WC_STATIC, "Video mode:", SS_LEFT, 15, 22, 66, 8},
    {IDC_VIDEO_MODE, WC_COMBOBOX, "", kDropDown, 85, 20, 120, 120},
    {IDC_STATIC, WC_STATIC, "Texture quality:", SS_LEFT, 15, 40, 66, 8},
    {IDC_TEXTURE_QUALITY, WC_COMBOBOX, "", kDropDown, 85, 38, 120, 60},
    {IDC_STATIC, WC_STATIC, "Gamma:", SS_LEFT, 15, 58, 60, 8},
    {IDC_GAMMA, TRACKBAR_CLASS, "", kTrackbar, 81, 56, 95, 14},
    {IDC_GAMMA_VALUE, WC_STATIC, "1.00", SS_LEFT, 180, 58, 25, 8},
    {IDC_PIXEL_SHADERS, WC_BUTTON, "Use pixel shaders(if available)", kCheckBox, 15, 78, 150, 10},
    {IDC_SHOW_FPS, WC_BUTTON, "Show FPS", kCheckBox, 15, 94, 80, 10},
    {IDC_SHOW_CLOCK, WC_BUTTON, "Show clock", kCheckBox, 15, 110, 80, 10},
    {IDC_STATIC, WC_BUTTON, "Sound:", BS_GROUPBOX, 7, 135, 206, 48},
    {IDC_ENABLE_SOUND, WC_BUTTON, "Enable sound", kCheckBox, 15, 148, 80, 10},
    {IDC_VOLUME_TEXT, WC_STATIC, "Volume:", SS_LEFT, 15, 166, 40, 8},
    {IDC_VOLUME, TRACKBAR_CLASS, "", kTrackbar, 56, 164, 120, 14},
    {IDC_VOLUME_VALUE, WC_STATIC, "100", SS_LEFT, 180, 166, 25, 8},
    {IDC_WEB_PAGE, WC_BUTTON, "Web page", kButton, 7, 192, 60, 14},
    {IDC_OK, WC_BUTTON, "OK", kDefaultButton, 105, 192, 50, 14},
    {IDC_CANCEL, WC_BUTTON, "Cancel", kButton, 163, 192, 50, 14},
};

} // namespace

const WIN_STRING_RESOURCE* ScreensaverStringTable()
{
    // The entry with id 0 and a null text ends the table.
    static const WIN_STRING_RESOURCE kStrings[] = {
        {IDS_SCREENSAVER_NAME, "Island Flight"},
        {0, nullptr},
    };
    return kStrings;
}

const WIN_DIALOG_TEMPLATE* ScreensaverDialogTable()
{
    // The item count is computed from the array, so adding an item to kConfigurationItems keeps
    // the template in step.
    static const WIN_DIALOG_TEMPLATE kDialogs[] = {
        {IDD_CONFIGURATION, "Configuration dialog", "MS Shell Dlg", 8, 220, 213, kConfigurationItems,
         sizeof(kConfigurationItems) / sizeof(kConfigurationItems[0])},
        {0, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    return kDialogs;
}
