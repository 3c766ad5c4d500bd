#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/types.h"
#include "platform/windows/windows.h"

using quorbel::f32;
using quorbel::s32;
using quorbel::u32;
using quorbel::u8;

// The screensaver's options, stored byte for byte as one registry value.
struct sSettings
{
    u8 bEnableSound;
    u8 bSameAsDesktop;
    u8 bShowFPS;
    u8 bShowClock;
    f32 fGamma;
    f32 fVolume;
    u32 nWidth;
    u32 nHeight;
    u32 nBits;
    u32 nTextureQuality;
    u8 bUsePixelShaders;
    u8 reserved[327];
};

static_assert(sizeof(sSettings) == 356);
static_assert(offsetof(sSettings, bEnableSound) == 0);
static_assert(offsetof(sSettings, bSameAsDesktop) == 1);
static_assert(offsetof(sSettings, bShowFPS) == 2);
static_assert(offsetof(sSettings, bShowClock) == 3);
static_assert(offsetof(sSettings, fGamma) == 4);
static_assert(offsetof(sSettings, fVolume) == 8);
static_assert(offsetof(sSettings, nWidth) == 12);
static_assert(offsetof(sSettings, nHeight) == 16);
static_assert(offsetof(sSettings, nBits) == 20);
static_assert(offsetof(sSettings, nTextureQuality) == 24);
static_assert(offsetof(sSettings, bUsePixelShaders) == 28);
static_assert(offsetof(sSettings, reserved) == 29);

// Bytes of the record that carry options; a stored value shorter than this is refused.
constexpr u32 kSettingsUsedBytes = 29;

// One row of the configuration dialog's video-mode list.
struct sVideoMode
{
    s32 width;
    s32 height;
    s32 bits;
    const char* text;
};

// 25 rows ("Same as desktop" first), then the row {-1, -1, -1}.
extern const sVideoMode g_VideoModes[];
constexpr int kVideoModeCount = 25;

extern sSettings g_Settings;
// The screensaver's name (string resource 1); it names the registry key.
extern std::string g_ScreensaverName;
// The folder the engine's file system works in, ending in '/'.
extern std::string g_WorkingDirectory;

// The "Settings" value as ReadSettings found it, for the write at the end of
// a run.
struct sStoredSettings
{
    // Set when the value could not be read (any error but its absence): the
    // run then never writes over it.
    bool unreadable = false;
    // The value's bytes; empty when there is none.
    std::vector<BYTE> bytes;
};

// Registry storage of the settings and the configuration dialog.
class cWin32Settings
{
public:
    static void SetDefaults(sSettings& settings);
    // Keeps values in their ranges: gamma -1..1, volume 0..1, flags 0 or 1,
    // texture quality 0..2 (else Medium).
    static void Sanitize(sSettings& settings);
    // Defaults, then the stored value over them; also sets g_WorkingDirectory.
    // A value that cannot be read is logged, and the defaults stay. Returns
    // what was stored. Throws cException when the key can be neither opened
    // nor created.
    static sStoredSettings ReadSettings(sSettings& settings);
    // Shows a message box and returns false when the settings cannot be stored.
    static bool WriteSettings(const sSettings& settings);
    // Stores the settings; the message naming the key, its file and the
    // reason when that fails, else empty.
    static std::string StoreSettings(const sSettings& settings);
    // The write at the end of a run: only when the record differs from what
    // was stored, and never over a value that could not be read. The message
    // as StoreSettings gives it.
    static std::string WriteChangedSettings(const sSettings& settings, const sStoredSettings& stored);
    // Runs dialog 104; throws cException when it cannot be shown. False when
    // OK could not store the settings.
    static bool SetupScreensaver();
    // Whether the display can show a window of that size (a mode test).
    static bool DisplayCanMake(u32 width, u32 height);
    static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static void InitDialog(HWND dialog, sSettings& settings);
    // The row of the mode, 0 when no row matches.
    static int FindVideoMode(int width, int height, int bits);
    // "Software\Mirel-Quandet\" and the screensaver's name.
    static std::string GetKeyName();

private:
    static void ReadWorkingDirectory(HKEY key);
    static void OnCommand(HWND dialog, int id, int code);
    static void OnScroll(HWND dialog, HWND trackbar);
    static void EnableVolumeControls(HWND dialog, bool enable);
};
