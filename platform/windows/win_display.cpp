/*
 * Keeps one process-wide record of display mode, refresh rate, gamma ramps and screensaver flag,
 * which the Win32 display calls read and write. A mode set with ChangeDisplaySettings is only
 * recorded and checked against the desktop, never applied to the screen; until one is set, or
 * after a null mode clears it, queries report the desktop mode. Gamma ramps are stored and pushed
 * to every top-level window while video runs and is not headless. ResetDisplay puts everything
 * back to its starting values.
 */
#include "win_display.h"

#include "windows.h"

#include "win_errors.h"
#include "win_test_hooks.h"
#include "win_video.h"
#include "win_windows.h"

#include <SDL.h>

#include <cstring>

namespace winsub {
namespace {

struct sDisplayState
{
    // True while width, height and bits hold a mode set by ChangeDisplaySettings.
    bool changed = false;
    int width = 0;
    int height = 0;
    int bits = 0;
    int frequency = 60;
    WORD gamma[3][256];
    bool screensaverRunning = false;

    // Identity ramps: i * 257 spreads 0..255 over 0..65535, so 128 becomes 32896 and 255 becomes
    // 65535.
    sDisplayState()
    {
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < 256; ++i)
                gamma[channel][i] = static_cast<WORD>(i * 257);
    }
};

sDisplayState& Display()
{
    static sDisplayState state;
    return state;
}

// Fails only when no mode was set and the desktop mode cannot be read.
bool CurrentMode(int& width, int& height, int& bits)
{
    if (Display().changed)
    {
        width = Display().width;
        height = Display().height;
        bits = Display().bits;
        return true;
    }
    return DesktopMode(width, height, bits);
}

void ApplyGamma()
{
    // Before video starts or when headless, the ramps are only stored.
    if (!VideoStarted() || IsHeadless())
        return;
    for (HWND window : TopLevelWindows())
        if (sWindow* record = FindWindowRecord(window))
            SDL_SetWindowGammaRamp(record->sdl, Display().gamma[0], Display().gamma[1], Display().gamma[2]);
}

// A fixed non-null handle that GetDC always hands out; the functions here that take an HDC ignore
// it.
const HDC kScreenDC = reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x1D0C));

} // namespace

void ResetDisplay()
{
    // A fresh state clears any set mode and restores identity gamma, 60 Hz and the screensaver
    // flag.
    Display() = sDisplayState{};
    if (VideoStarted())
        SDL_EnableScreenSaver();
}

} // namespace winsub

using winsub::Display;

// Only screen width and height are known, and they follow a set mode; every other index gives 0.
int GetSystemMetrics(int index)
{
    int width = 0, height = 0, bits = 0;
    winsub::CurrentMode(width, height, bits);
    switch (index)
    {
    case SM_CXSCREEN: return width;
    case SM_CYSCREEN: return height;
    default: return 0;
    }
}

LONG ChangeDisplaySettings(LPDEVMODE mode, DWORD flags)
{
    // A null mode drops the set mode, returning queries to the desktop.
    if (!mode)
    {
        Display().changed = false;
        return DISP_CHANGE_SUCCESSFUL;
    }
    int width = 0, height = 0, bits = 0;
    winsub::CurrentMode(width, height, bits);
    // Fields not named in dmFields keep the current values: only DM_BITSPERPEL of 16 on 800x600
    // asks for 800x600 at 16 bits.
    if (mode->dmFields & DM_PELSWIDTH)
        width = static_cast<int>(mode->dmPelsWidth);
    if (mode->dmFields & DM_PELSHEIGHT)
        height = static_cast<int>(mode->dmPelsHeight);
    if (mode->dmFields & DM_BITSPERPEL)
        bits = static_cast<int>(mode->dmBitsPerPel);
    // The screen keeps its own mode, so it can show no mode larger than itself.
    int screenWidth = 0, screenHeight = 0, screenBits = 0;
    if (!winsub::DesktopMode(screenWidth, screenHeight, screenBits))
        return DISP_CHANGE_FAILED;
    const bool validSize = width > 0 && height > 0 && width <= screenWidth && height <= screenHeight;
    const bool validBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!validSize || !validBits)
        return DISP_CHANGE_BADMODE;
    // CDS_TEST checks the mode without recording it.
    if (flags & CDS_TEST)
        return DISP_CHANGE_SUCCESSFUL;
    Display().changed = true;
    Display().width = width;
    Display().height = height;
    Display().bits = bits;
    if (mode->dmFields & DM_DISPLAYFREQUENCY)
        Display().frequency = mode->dmDisplayFrequency ? static_cast<int>(mode->dmDisplayFrequency) : 60;
    return DISP_CHANGE_SUCCESSFUL;
}

BOOL EnumDisplaySettings(LPCSTR, DWORD modeNum, LPDEVMODE mode)
{
    // Only the current mode, the registry mode or index 0 exist; only the current mode follows a
    // set one.
    if (!mode || (modeNum != ENUM_CURRENT_SETTINGS && modeNum != ENUM_REGISTRY_SETTINGS && modeNum != 0))
        return FALSE;
    int width = 0, height = 0, bits = 0;
    const bool known = modeNum == ENUM_CURRENT_SETTINGS ? winsub::CurrentMode(width, height, bits)
                                                        : winsub::DesktopMode(width, height, bits);
    // An unknown mode is never a success: CheckVideo names the reason when
    // it finds one.
    if (!known)
        return winsub::CheckVideo() ? winsub::Fail(ERROR_DEVICE_NOT_CONNECTED) : FALSE;
    const WORD size = mode->dmSize;
    std::memset(mode, 0, sizeof(*mode));
    // The caller's dmSize survives the clearing, a zero one being replaced by sizeof(DEVMODE).
    mode->dmSize = size ? size : sizeof(DEVMODE);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmPelsWidth = static_cast<DWORD>(width);
    mode->dmPelsHeight = static_cast<DWORD>(height);
    mode->dmBitsPerPel = static_cast<DWORD>(bits);
    mode->dmDisplayFrequency = static_cast<DWORD>(Display().frequency);
    return TRUE;
}

HDC GetDC(HWND window)
{
    // A null window or a live one gets the screen handle; a dead one gets null.
    if (window && !IsWindow(window))
        return nullptr;
    return winsub::kScreenDC;
}

int ReleaseDC(HWND, HDC dc) { return dc ? 1 : 0; }

int GetDeviceCaps(HDC, int index)
{
    int width = 0, height = 0, bits = 0;
    winsub::CurrentMode(width, height, bits);
    switch (index)
    {
    case BITSPIXEL: return bits;
    case HORZRES: return width;
    case VERTRES: return height;
    case VREFRESH: return Display().frequency;
    default: return 0;
    }
}

BOOL GetDeviceGammaRamp(HDC, LPVOID ramp)
{
    if (!ramp)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    // The buffer must hold three ramps of 256 WORDs; the whole table is copied.
    std::memcpy(ramp, Display().gamma, sizeof(Display().gamma));
    return TRUE;
}

BOOL SetDeviceGammaRamp(HDC, LPVOID ramp)
{
    if (!ramp)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    std::memcpy(Display().gamma, ramp, sizeof(Display().gamma));
    winsub::ApplyGamma();
    return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID param, UINT)
{
    // Only SPI_SETSCREENSAVERRUNNING is handled; param receives the previous flag before the new
    // one is stored.
    if (action != SPI_SETSCREENSAVERRUNNING)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    if (param)
        *static_cast<BOOL*>(param) = Display().screensaverRunning ? TRUE : FALSE;
    Display().screensaverRunning = uiParam != 0;
    if (winsub::VideoStarted())
    {
        // A nonzero uiParam disables the SDL screensaver, zero enables it again.
        if (Display().screensaverRunning)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    return TRUE;
}

void WinTestGetGammaRamp(WORD ramp[3][256]) { std::memcpy(ramp, Display().gamma, sizeof(Display().gamma)); }

void WinTestGetDisplayMode(int* width, int* height, int* bits)
{
    int w = 0, h = 0, b = 0;
    winsub::CurrentMode(w, h, b);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (bits)
        *bits = b;
}

bool WinTestDisplayModeChanged() { return Display().changed; }

bool WinTestScreensaverRunning() { return Display().screensaverRunning; }
