#pragma once

#include <string>

#include "core/common_engine.h"
#include "platform/windows/windows.h"

namespace quorbel {

class cWin32Input;

// The engine on a Windows window: window, video mode, gamma ramp, timer,
// message loop and window procedure.
class cWin32Engine : public cCommonEngine
{
public:
    // Throws cException when the file system cannot be made.
    cWin32Engine();
    ~cWin32Engine() override;

    bool CreateWindow(const sEngineDesc& desc, int width, int height, bool fullscreen, int refresh,
                      int bits) override;
    bool CreateWindow(u32 rendererId, int width, int height, bool fullscreen, int refresh, int bits) override;
    void DestroyWindow() override;
    bool Restart() override;
    void Run() override;
    void Update() override;
    void ProcessMessages() override;
    const f32* GetClientRect() override;
    const f32* GetWindowRect() override;
    void SetGamma(f32 gamma, f32 aux) override;
    void SetWindowCaption(const char* caption) override;
    sVector2 GetWindowPosition() override;
    void ShowCursor(bool show) override;

    bool AttachToWindow(const sEngineDesc& desc, HWND window);
    bool CreateRenderer(const sEngineDesc& desc);
    bool ChangeVideoMode(int bits, int width, int height, int refresh);
    HWND GetWindowHandle() const { return m_window; }

protected:
    f64 GetPreciseTime() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void HandleMessage(UINT message, WPARAM wParam);

    void StartTimer();
    void LogSystemInfo();
    void CacheRects();
    void SaveGammaRamp();
    void RestoreGammaRamp();

    HWND m_window = nullptr;
    WNDCLASS m_windowClass = {};
    HINSTANCE m_instance = nullptr;
    OSVERSIONINFO m_osVersion = {};
    f32 m_clientRect[4] = {};
    f32 m_windowRect[4] = {};
    bool m_attached = false;
    WORD m_desktopRamp[3][256] = {};
    bool m_desktopRampSaved = false;
    s64 m_frequency = 0;
    bool m_highResolution = false;
    s64 m_timerStart = 0;
    f64 m_runStart = 0.0;
    bool m_runStarted = false;
    cWin32Input* m_win32Input = nullptr;
};

// The system's text for the last Windows error (ending in a line break).
std::string GetErrorText();

} // namespace quorbel
