/*
 * Keeps the screensaver's options as one binary registry value under a current-user key named
 * after the screensaver, and drives the configuration dialog that edits them. ReadSettings lays
 * the stored bytes over the defaults, clamps them with Sanitize and also settles the working
 * folder. It returns what it found, so WriteChangedSettings can skip the end-of-run write when
 * nothing changed or the value could not be read. The dialog works directly on g_Settings:
 * WM_INITDIALOG reads it, each control change updates one field, OK stores the whole record, and
 * Cancel leaves the registry as it was.
 */
#include "settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/exception.h"
#include "core/log.h"
#include "error_text.h"
#include "resources.h"

using quorbel::cException;
using quorbel::LogError;
using quorbel::ThrowException;

sSettings g_Settings = {};
std::string g_ScreensaverName;
std::string g_WorkingDirectory;

// A row's index is its combo-box index. InitDialog adds the rows in this order, and OnCommand maps
// the selection back by the same index. Row 0 holds zeros for the desktop size, and the row with
// null text ends the table for FindVideoMode.
const sVideoMode g_VideoModes[] = {
    {0, 0, 0, "Same as desktop"},
    {640, 480, 16, "640 x 480 x 16"},
    {640, 480, 32, "640 x 480 x 32"},
    {720, 480, 16, "720 x 480 x 16"},
    {720, 480, 32, "720 x 480 x 32"},
    {720, 576, 16, "720 x 576 x 16"},
    {720, 576, 32, "720 x 576 x 32"},
    {800, 600, 16, "800 x 600 x 16"},
    {800, 600, 32, "800 x 600 x 32"},
    {848, 480, 16, "848 x 480 x 16"},
    {848, 480, 32, "848 x 480 x 32"},
    {1024, 480, 16, "1024 x 480 x 16"},
    {1024, 480, 32, "1024 x 480 x 32"},
    {1024, 768, 16, "1024 x 768 x 16"},
    {1024, 768, 32, "1024 x 768 x 32"},
    {1152, 864, 16, "1152 x 864 x 16"},
    {1152, 864, 32, "1152 x 864 x 32"},
    {1280, 720, 16, "1280 x 720 x 16"},
    {1280, 720, 32, "1280 x 720 x 32"},
    {1280, 768, 16, "1280 x 768 x 16"},
    {1280, 768, 32, "1280 x 768 x 32"},
    {1280, 960, 16, "1280 x 960 x 16"},
    {1280, 960, 32, "1280 x 960 x 32"},
    {1280, 1024, 16, "1280 x 1024 x 16"},
    {1280, 1024, 32, "1280 x 1024 x 32"},
    {-1, -1, -1, nullptr},
};

namespace {

const char* const kSettingsValue = "Settings";
const char* const kWorkingDirectoryValue = "sWorkingDirectory";
// The most bytes read for the working directory; the buffer in ReadWorkingDirectory has one more
// for the terminator.
constexpr DWORD kMaxWorkingDirectory = 256;
// A larger stored value cannot be read: it is no record of this program's.
constexpr DWORD kMaxStoredSettings = 65536;
// Indexed by nTextureQuality; the array's size is the bound Sanitize enforces.
const char* const kQualityNames[] = {"Low", "Medium", "High"};

// Closes a registry key when it goes out of scope.
class cRegistryKey
{
public:
    // Takes ownership of an open key, or of null, which is never closed.
    explicit cRegistryKey(HKEY key) : m_key(key) {}
    ~cRegistryKey()
    {
        if (m_key)
            ::RegCloseKey(m_key);
    }
    cRegistryKey(const cRegistryKey&) = delete;
    cRegistryKey& operator=(const cRegistryKey&) = delete;
    HKEY Get() const { return m_key; }

private:
    HKEY m_key;
};

// Opens an existing key only. error receives the registry result so the caller can report it, and
// the return is null on any failure.
HKEY OpenKey(const std::string& name, LONG& error)
{
    HKEY key = nullptr;
    error = ::RegOpenKeyEx(HKEY_CURRENT_USER, name.c_str(), 0, KEY_ALL_ACCESS, &key);
    return error == ERROR_SUCCESS ? key : nullptr;
}

// The key as a person finds it in the registry.
std::string KeyPath()
{
    return "HKEY_CURRENT_USER\\" + cWin32Settings::GetKeyName();
}

// The file the registry keeps the value in; empty when it cannot be named.
std::string SettingsFile()
{
    const std::string key = cWin32Settings::GetKeyName();
    // Two calls: the first, with no buffer, asks for the size and the second fills the buffer.
    // Only a length below the buffer size is kept; anything else leaves the name empty rather than
    // full of zeros.
    const DWORD size = WinRegistryValueFile(HKEY_CURRENT_USER, key.c_str(), kSettingsValue, nullptr, 0);
    if (size == 0)
        return "";
    std::string file(size, '\0');
    const DWORD length = WinRegistryValueFile(HKEY_CURRENT_USER, key.c_str(), kSettingsValue, file.data(), size);
    file.resize(length < size ? length : 0);
    return file;
}

std::string WriteFailure(const char* what, LONG error)
{
    // The message holds, in order: the prefix, what failed, the key path, the file that keeps the
    // value, and the system's text for the error code.
    return std::string("cWin32Screensaver::WriteSettings : ") + what + " '" + KeyPath() + "', kept in '" +
           SettingsFile() + "': " + ErrorText(static_cast<DWORD>(error));
}

// The stored record over the defaults: only a binary value of at least the
// used bytes is taken, as far as it goes. Returns what was stored; a value
// that cannot be read is logged and leaves the defaults.
sStoredSettings ReadSettingsValue(HKEY key, sSettings& settings)
{
    sStoredSettings stored;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query passes no buffer and learns only the type and size. A size over
    // kMaxStoredSettings is treated as ERROR_MORE_DATA, so such a value counts as unreadable and
    // is never loaded.
    LONG error = ::RegQueryValueEx(key, kSettingsValue, nullptr, &type, nullptr, &size);
    if (error == ERROR_SUCCESS && size > kMaxStoredSettings)
        error = ERROR_MORE_DATA;
    if (error == ERROR_SUCCESS)
    {
        stored.bytes.resize(size);
        error = ::RegQueryValueEx(key, kSettingsValue, nullptr, &type, stored.bytes.data(), &size);
        // If the second read fails, for example because the value grew between the calls, the
        // bytes are dropped so that nothing partial is compared later.
        stored.bytes.resize(error == ERROR_SUCCESS ? size : 0);
    }
    // A missing value is no error: stored stays empty and readable, and the defaults stand.
    if (error == ERROR_FILE_NOT_FOUND)
        return stored;
    if (error != ERROR_SUCCESS)
    {
        stored.unreadable = true;
        LogError("cWin32Settings::ReadSettings : registry value \"Settings\" of '%s' cannot be read; this run "
                 "uses the defaults and keeps the stored value: %s\n",
                 KeyPath().c_str(), ErrorText(static_cast<DWORD>(error)).c_str());
        return stored;
    }
    // Example: a 29-byte record fills every used field and leaves reserved at its zero default,
    // while a 400-byte record copies only the first 356 bytes. A string value or a 20-byte binary
    // value is kept in stored but not applied.
    if (type == REG_BINARY && size >= kSettingsUsedBytes)
        std::memcpy(&settings, stored.bytes.data(), std::min<size_t>(size, sizeof(sSettings)));
    return stored;
}

// The process's current folder, of any length; empty when it cannot be had.
std::string CurrentFolder()
{
    // With a zero size, GetCurrentDirectory returns the needed size including the terminator, and
    // the filled call returns the length without it. For "C:\x" that is 5, then 4, so the string
    // is resized to 4. A folder that grew between the calls gives a length that is not below size,
    // and the result is empty.
    const DWORD size = ::GetCurrentDirectory(0, nullptr);
    if (size == 0)
        return "";
    std::string folder(size, '\0');
    const DWORD length = ::GetCurrentDirectory(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

f32 Clamped(f32 value, f32 low, f32 high, f32 fallback)
{
    // NaN and infinity take the fallback, since NaN would pass both comparisons below unchanged.
    // Example: Clamped(1.5, -1, 1, 0) gives 1.
    if (!std::isfinite(value))
        return fallback;
    return value < low ? low : (value > high ? high : value);
}

u8 Flag(u8 value)
{
    // Any nonzero byte from the registry becomes 1, so check boxes and byte comparisons see only 0
    // or 1.
    return value != 0 ? 1 : 0;
}

void SetLabel(HWND dialog, int id, const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, value);
    ::SetDlgItemText(dialog, id, text);
}

void SetLabel(HWND dialog, int id, int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    ::SetDlgItemText(dialog, id, text);
}

bool IsChecked(HWND dialog, int id)
{
    return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void Check(HWND dialog, int id, u8 flag)
{
    ::CheckDlgButton(dialog, id, flag ? BST_CHECKED : BST_UNCHECKED);
}

int TrackbarPosition(f32 value)
{
    // Maps a value to trackbar steps of 0.01, rounded to the nearest step: 0.75 gives 75, -0.5
    // gives -50.
    return static_cast<int>(std::lround(value * 100.0f));
}

} // namespace

void cWin32Settings::SetDefaults(sSettings& settings)
{
    // Zeroing first gives the reserved bytes a fixed value, since the whole record is written and
    // compared byte for byte.
    std::memset(&settings, 0, sizeof(settings));
    settings.bEnableSound = 1;
    settings.bSameAsDesktop = 1;
    settings.bShowFPS = 0;
    settings.bShowClock = 1;
    settings.fGamma = 0.0f;
    settings.fVolume = 1.0f;
    settings.nWidth = 800;
    settings.nHeight = 600;
    settings.nBits = 32;
    settings.nTextureQuality = 1;
    settings.bUsePixelShaders = 1;
}

void cWin32Settings::Sanitize(sSettings& settings)
{
    settings.bEnableSound = Flag(settings.bEnableSound);
    settings.bSameAsDesktop = Flag(settings.bSameAsDesktop);
    settings.bShowFPS = Flag(settings.bShowFPS);
    settings.bShowClock = Flag(settings.bShowClock);
    settings.bUsePixelShaders = Flag(settings.bUsePixelShaders);
    settings.fGamma = Clamped(settings.fGamma, -1.0f, 1.0f, 0.0f);
    settings.fVolume = Clamped(settings.fVolume, 0.0f, 1.0f, 1.0f);
    // Only 0 to 2 are valid; anything else, for example 7, becomes 1 (Medium). Sizes are left as
    // stored, because InitDialog and WindowSize test them against the display.
    if (settings.nTextureQuality >= std::size(kQualityNames))
        settings.nTextureQuality = 1;
}

std::string cWin32Settings::GetKeyName()
{
    return "Software\\Mirel-Quandet\\" + g_ScreensaverName;
}

sStoredSettings cWin32Settings::ReadSettings(sSettings& settings)
{
    // Defaults come first, so any field the stored value does not cover, and any value that cannot
    // be read, leaves defined data.
    SetDefaults(settings);
    const std::string name = GetKeyName();
    LONG error = ERROR_SUCCESS;
    HKEY key = OpenKey(name, error);
    // A first run offers the defaults once; the end of the run writes them
    // only when it changed them, so a failed write is not shown twice.
    std::vector<BYTE> offered;
    if (!key)
    {
        // WriteSettings shows its own message box if this write fails. Only the second OpenKey
        // below throws.
        WriteSettings(settings);
        const BYTE* record = reinterpret_cast<const BYTE*>(&settings);
        offered.assign(record, record + sizeof(settings));
        key = OpenKey(name, error);
        if (!key)
            ThrowException("cWin32Settings::ReadSettings : failed to open registry key '%s': %s",
                           KeyPath().c_str(), ErrorText(static_cast<DWORD>(error)).c_str());
    }
    cRegistryKey guard(key);
    sStoredSettings stored = ReadSettingsValue(key, settings);
    // An unreadable value keeps its empty bytes and its mark, so the offered defaults are never
    // put over it.
    if (stored.bytes.empty() && !stored.unreadable)
        stored.bytes = std::move(offered);
    // Runs after the copy, so every raw registry byte passes through Sanitize before anything uses
    // g_Settings.
    Sanitize(settings);
    // The key is still open here; guard closes it on return, and also when a later step throws.
    ReadWorkingDirectory(key);
    return stored;
}

void cWin32Settings::ReadWorkingDirectory(HKEY key)
{
    char buffer[kMaxWorkingDirectory + 1] = {};
    // The size given is kMaxWorkingDirectory while the buffer has one byte more, so the terminator
    // set below always fits. Example: a 256-byte value with no trailing zero gets buffer[256] = 0,
    // while a longer value fails the query and falls back to the current folder.
    DWORD size = kMaxWorkingDirectory;
    DWORD type = REG_NONE;
    std::string folder;
    if (::RegQueryValueEx(key, kWorkingDirectoryValue, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
    {
        buffer[std::min(size, kMaxWorkingDirectory)] = '\0';
        folder = buffer;
    }
    // An absent, non-string or empty value falls back to the process's current folder.
    if (folder.empty())
        folder = CurrentFolder();
    // The result always ends in '/': "C:\x" becomes "C:\x/", and an empty result becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    g_WorkingDirectory = folder;
}

bool cWin32Settings::WriteSettings(const sSettings& settings)
{
    // The result is true only when StoreSettings gives no message. The message box has no owner
    // window, so it also shows outside the dialog.
    const std::string failure = StoreSettings(settings);
    if (!failure.empty())
        ::MessageBox(nullptr, failure.c_str(), nullptr, MB_ICONERROR);
    return failure.empty();
}

std::string cWin32Settings::StoreSettings(const sSettings& settings)
{
    HKEY key = nullptr;
    // RegCreateKeyEx also opens a key that already exists, so this serves both the first write and
    // every later one.
    const LONG created = ::RegCreateKeyEx(HKEY_CURRENT_USER, GetKeyName().c_str(), 0, nullptr,
                                          REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS)
        return WriteFailure("failed to create registry key", created);
    cRegistryKey guard(key);
    // Writes the full 356-byte record, reserved bytes included, so a later read gets back exactly
    // these bytes.
    const LONG written = ::RegSetValueEx(key, kSettingsValue, 0, REG_BINARY,
                                         reinterpret_cast<const BYTE*>(&settings), sizeof(settings));
    if (written != ERROR_SUCCESS)
        return WriteFailure("failed to write registry value \"Settings\" of", written);
    return "";
}

std::string cWin32Settings::WriteChangedSettings(const sSettings& settings, const sStoredSettings& stored)
{
    const BYTE* record = reinterpret_cast<const BYTE*>(&settings);
    // The four-iterator std::equal also compares lengths. Example: a stored 29-byte value never
    // equals the 356-byte record, so it is rewritten in full even when no option changed.
    if (stored.unreadable || std::equal(stored.bytes.begin(), stored.bytes.end(), record, record + sizeof(settings)))
        return "";
    return StoreSettings(settings);
}

bool cWin32Settings::SetupScreensaver()
{
    // The trackbars are common controls and must be registered before the dialog template creates
    // them.
    const INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&init);
    const INT_PTR result =
        ::DialogBox(::GetModuleHandle(nullptr), MAKEINTRESOURCE(IDD_CONFIGURATION), nullptr, DialogProc);
    // -1 is DialogBox's own failure. IDABORT is how OnCommand ends after OK could not store the
    // settings, so OK and Cancel both count as success.
    if (result == -1)
        ThrowException("cWin32Settings::SetupScreensaver : DialogBox failed, %s", LastErrorText().c_str());
    return result != IDABORT;
}

bool cWin32Settings::DisplayCanMake(u32 width, u32 height)
{
    // CDS_TEST only asks whether the mode could be set; the display stays as it is. Only width and
    // height are tested, not the bit depth.
    DEVMODE mode{};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    // A zero size, or one beyond the positive int range that WindowSize casts to, is refused
    // before the test.
    return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF &&
           ::ChangeDisplaySettings(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

int cWin32Settings::FindVideoMode(int width, int height, int bits)
{
    // Stops at the terminating row with null text. Example: 1024, 768, 32 gives row 14, while
    // 1920, 1080, 32 gives 0, the desktop row.
    for (int row = 0; g_VideoModes[row].text; ++row)
    {
        const sVideoMode& mode = g_VideoModes[row];
        if (mode.width == width && mode.height == height && mode.bits == bits)
            return row;
    }
    return 0;
}

void cWin32Settings::InitDialog(HWND dialog, sSettings& settings)
{
    // A stored size the display cannot make is not what a run uses: the
    // dialog shows (and OK stores) the desktop size instead.
    if (!settings.bSameAsDesktop && !DisplayCanMake(settings.nWidth, settings.nHeight))
    {
        settings.bSameAsDesktop = 1;
        settings.nWidth = settings.nHeight = settings.nBits = 0;
    }
    for (int row = 0; row < kVideoModeCount; ++row)
        ::SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_VideoModes[row].text));
    // A size with no row shows row 0, and the record keeps its size until a row is picked.
    const int mode = settings.bSameAsDesktop ? 0
                                             : FindVideoMode(static_cast<int>(settings.nWidth),
                                                             static_cast<int>(settings.nHeight),
                                                             static_cast<int>(settings.nBits));
    ::SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);

    for (const char* name : kQualityNames)
        ::SendDlgItemMessage(dialog, IDC_TEXTURE_QUALITY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    ::SendDlgItemMessage(dialog, IDC_TEXTURE_QUALITY, CB_SETCURSEL, settings.nTextureQuality, 0);

    Check(dialog, IDC_PIXEL_SHADERS, settings.bUsePixelShaders);
    Check(dialog, IDC_SHOW_FPS, settings.bShowFPS);
    Check(dialog, IDC_SHOW_CLOCK, settings.bShowClock);

    ::SendDlgItemMessage(dialog, IDC_GAMMA, TBM_SETRANGE, TRUE, MAKELONG(-100, 100));
    ::SendDlgItemMessage(dialog, IDC_GAMMA, TBM_SETPOS, TRUE, TrackbarPosition(settings.fGamma));
    SetLabel(dialog, IDC_GAMMA_VALUE, "%1.2f", settings.fGamma);

    // Volume 0..1 maps to steps 0..100, and the label shows the same integer.
    const int volume = TrackbarPosition(settings.fVolume);
    ::SendDlgItemMessage(dialog, IDC_VOLUME, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
    ::SendDlgItemMessage(dialog, IDC_VOLUME, TBM_SETPOS, TRUE, volume);
    SetLabel(dialog, IDC_VOLUME_VALUE, volume);

    Check(dialog, IDC_ENABLE_SOUND, settings.bEnableSound);
    // The volume controls start disabled when sound is off, as they do later after the check box
    // is cleared.
    EnableVolumeControls(dialog, settings.bEnableSound != 0);
}

void cWin32Settings::EnableVolumeControls(HWND dialog, bool enable)
{
    for (int id : {IDC_VOLUME, IDC_VOLUME_TEXT, IDC_VOLUME_VALUE})
        ::EnableWindow(::GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

INT_PTR cWin32Settings::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try
    {
        // Each handled message returns TRUE. A cException from any handler is shown, and the
        // message is then reported as unhandled.
        switch (message)
        {
        case WM_INITDIALOG:
            try
            {
                // A key that cannot be read or made must not keep the dialog from opening: the
                // error is shown, and the dialog edits the defaults instead.
                ReadSettings(g_Settings);
            }
            catch (const cException& e)
            {
                ::MessageBox(dialog, e.GetMessage(), nullptr, MB_ICONERROR);
                SetDefaults(g_Settings);
            }
            InitDialog(dialog, g_Settings);
            return TRUE;
        case WM_COMMAND:
            OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_HSCROLL:
            OnScroll(dialog, reinterpret_cast<HWND>(lParam));
            return TRUE;
        default:
            return FALSE;
        }
    }
    catch (const cException& e)
    {
        ::MessageBox(dialog, e.GetMessage(), nullptr, MB_ICONERROR);
    }
    return FALSE;
}

void cWin32Settings::OnCommand(HWND dialog, int id, int code)
{
    switch (id)
    {
    case IDC_VIDEO_MODE:
    {
        if (code != CBN_SELCHANGE)
            return;
        const LRESULT row = ::SendDlgItemMessage(dialog, IDC_VIDEO_MODE, CB_GETCURSEL, 0, 0);
        // The row is checked against the list before indexing; CB_ERR, returned when nothing is
        // selected, fails the lower bound.
        if (row < 0 || row >= kVideoModeCount)
            return;
        const sVideoMode& mode = g_VideoModes[row];
        g_Settings.nWidth = static_cast<u32>(mode.width);
        g_Settings.nHeight = static_cast<u32>(mode.height);
        g_Settings.nBits = static_cast<u32>(mode.bits);
        // Row 0 carries zeros, so picking it stores 0 x 0 x 0 with the desktop flag set.
        g_Settings.bSameAsDesktop = row == 0 ? 1 : 0;
        return;
    }
    case IDC_TEXTURE_QUALITY:
    {
        if (code != CBN_SELCHANGE)
            return;
        const LRESULT quality = ::SendDlgItemMessage(dialog, IDC_TEXTURE_QUALITY, CB_GETCURSEL, 0, 0);
        // CB_ERR is negative and leaves the quality as it was.
        if (quality >= 0)
            g_Settings.nTextureQuality = static_cast<u32>(quality);
        return;
    }
    // IsChecked gives a bool, so these flags are stored as 0 or 1.
    case IDC_PIXEL_SHADERS: g_Settings.bUsePixelShaders = IsChecked(dialog, id); return;
    case IDC_SHOW_FPS: g_Settings.bShowFPS = IsChecked(dialog, id); return;
    case IDC_SHOW_CLOCK: g_Settings.bShowClock = IsChecked(dialog, id); return;
    case IDC_ENABLE_SOUND:
        g_Settings.bEnableSound = IsChecked(dialog, id);
        EnableVolumeControls(dialog, g_Settings.bEnableSound != 0);
        return;
    // OK stores the whole record. After a failed store, whose message is already shown, the dialog
    // ends with IDABORT, which SetupScreensaver turns into false.
    case IDC_OK:
        ::EndDialog(dialog, WriteSettings(g_Settings) ? IDOK : IDABORT);
        return;
    case IDC_CANCEL:
    // IDCANCEL comes from Escape or the close box. It and the Cancel button both leave the
    // registry untouched.
    case IDCANCEL:
        ::EndDialog(dialog, IDCANCEL);
        return;
    case IDC_WEB_PAGE:
        ::ShellExecute(dialog, "open", g_WebPageAddress, nullptr, nullptr, SW_SHOWNORMAL);
        return;
    default:
        return;
    }
}

void cWin32Settings::OnScroll(HWND dialog, HWND trackbar)
{
    // A trackbar's WM_HSCROLL carries its handle in lParam; a null handle comes from a standard
    // scroll bar and is ignored.
    if (!trackbar)
        return;
    const int position = static_cast<int>(::SendMessage(trackbar, TBM_GETPOS, 0, 0));
    if (trackbar == ::GetDlgItem(dialog, IDC_GAMMA))
    {
        // Steps of 0.01: position -37 gives gamma -0.37, shown as "-0.37".
        g_Settings.fGamma = static_cast<f32>(position) * 0.01f;
        SetLabel(dialog, IDC_GAMMA_VALUE, "%1.2f", g_Settings.fGamma);
    }
    else if (trackbar == ::GetDlgItem(dialog, IDC_VOLUME))
    {
        g_Settings.fVolume = static_cast<f32>(position) * 0.01f;
        SetLabel(dialog, IDC_VOLUME_VALUE, position);
    }
}
