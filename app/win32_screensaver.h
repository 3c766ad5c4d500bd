#pragma once

#include <string>

#include "core/math.h"
#include "core/types.h"
#include "platform/windows/windows.h"
#include "settings.h"

namespace quorbel {
class IEngine;
class IFileSystem;
class IInput;
namespace video { class IRenderer; class IFont; }
namespace sound { class ISoundEngine; }
namespace scene { class ISceneManager; class IResourceManager; struct sSceneDetailSettings; }
} // namespace quorbel

using quorbel::u32;
using quorbel::u8;

// The engine's parts the screensaver works with.
struct sScreensaverSubsystems
{
    quorbel::IEngine* engine = nullptr;
    quorbel::IFileSystem* fileSystem = nullptr;
    quorbel::IInput* input = nullptr;
    quorbel::video::IRenderer* renderer = nullptr;
    quorbel::sound::ISoundEngine* soundEngine = nullptr;
    quorbel::scene::ISceneManager* sceneManager = nullptr;
    quorbel::scene::IResourceManager* resourceManager = nullptr;
};

// The three renderer values of a texture-quality setting.
struct sTextureQualityValues
{
    int anisotropy;
    int filtration;
    int quality;
};

// The screensaver on a Windows window: settings, window, engine and the
// frame loop's base frame.
class cWin32Screensaver
{
public:
    static constexpr const char* kWindowClass = "SSWndClass";

    // The command line as Windows hands it over.
    explicit cWin32Screensaver(const std::string& commandLine);
    virtual ~cWin32Screensaver();
    cWin32Screensaver(const cWin32Screensaver&) = delete;
    cWin32Screensaver& operator=(const cWin32Screensaver&) = delete;

    virtual void RenderEmptyFrame();
    // Settings, window, engine, pipeline choice, detail settings and sound.
    // False with GetFailure telling why.
    virtual bool Init(HINSTANCE instance, HWND parent);
    // Releases what exists; safe after a failed or partial Init.
    virtual void Shutdown();
    // One frame; false ends the message loop.
    virtual bool Render();
    // The session ends (the display went away): the program ends right after,
    // without unwinding; only what must not be left behind is done here.
    virtual void EndSession() {}

    // As large as the desktop, or as the stored size when the display can
    // make it (else the desktop size, with a warning).
    bool CreateScreensaverWindow(HINSTANCE instance, HWND parent);
    // "-path <folder>" replaces the working directory.
    void ParseCommandLine();
    // Reads g_Settings from the registry and keeps what was stored there.
    void ReadSettings();
    // Writes g_Settings to the registry when the run changed them, never over
    // a stored value that could not be read; the message naming the failure,
    // empty when stored or left alone. The caller shows it once the
    // screensaver's window is gone.
    std::string WriteSettings() const;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Keeps the engine's parts; Init calls it once the engine exists.
    void AttachSubsystems(const sScreensaverSubsystems& subsystems);

    HWND GetWindow() const { return m_window; }
    // Why Init returned false.
    const std::string& GetFailure() const { return m_failure; }
    const std::string& GetCommandLine() const { return m_commandLine; }
    // What this run uses: the settings, less what the machine lacks.
    bool UsesPixelShaders() const { return m_usePixelShaders; }
    bool HasSound() const { return m_soundEnabled; }

    // Texture quality 0..2; null for any other value.
    static const sTextureQualityValues* GetTextureQualityValues(u32 quality);
    static quorbel::scene::sSceneDetailSettings GetDetailSettings(u32 quality, bool pixelShaders);

protected:
    // Keeps the reason and returns false.
    bool Fail(const std::string& reason);
    void ChoosePipeline();
    void ApplyTextureQuality();
    void SetUpSound();
    void ReleaseFonts();

    HWND m_window = nullptr;
    HINSTANCE m_instance = nullptr;
    u8 m_preview = 0;
    // Upper-cased, for the mode test; and as given, for the options.
    std::string m_commandLine;
    std::string m_givenCommandLine;
    quorbel::IEngine* m_engine = nullptr;
    quorbel::IFileSystem* m_fileSystem = nullptr;
    quorbel::IInput* m_input = nullptr;
    quorbel::video::IRenderer* m_renderer = nullptr;
    quorbel::sound::ISoundEngine* m_soundEngine = nullptr;
    quorbel::scene::ISceneManager* m_sceneManager = nullptr;
    quorbel::scene::IResourceManager* m_resourceManager = nullptr;
    quorbel::video::IFont* m_smallFont = nullptr;
    quorbel::video::IFont* m_overlayFont = nullptr;
    quorbel::sVector2 m_firstMouse{-1.0f, -1.0f};
    bool m_mouseSeen = false;
    // The pointer (screen pixels) before the window moved it, put back at
    // the end; and where the move left it, the first position of the run.
    POINT m_pointerBefore{0, 0};
    POINT m_pointerAtStart{0, 0};
    bool m_pointerMoved = false;
    std::string m_failure;
    sStoredSettings m_storedSettings;

private:
    void WindowSize(int& width, int& height) const;
    // Whether a window destroyed now is the program's own doing.
    bool EndsItself() const { return m_creatingEngine || m_shuttingDown; }

    bool m_classRegistered = false;
    bool m_usePixelShaders = false;
    bool m_soundEnabled = false;
    // While CreateEngine runs: a failed engine destroys the window it was
    // attached to, which then ends no run.
    bool m_creatingEngine = false;
    // While Shutdown runs: the window's end is the run's own, and posts no
    // WM_QUIT that a message box shown after it would take.
    bool m_shuttingDown = false;
};
