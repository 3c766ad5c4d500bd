/*
 * Builds the window, engine and subsystems for a screensaver run and takes them down again. Init
 * reads the settings and applies a path option from the command line. It then creates a popup
 * window and an engine on it, and copies the engine's subsystem pointers into members with
 * AttachSubsystems. Last, it sets the pipeline, texture quality, sound and scene detail from
 * g_Settings. A failing step stores its reason through Fail for the caller to read after a false
 * return. Shutdown releases in reverse and clears what it released, so it can follow a partial
 * Init, and WindowProc reaches the running object only through g_pScreensaver.
 */
#include "win32_screensaver.h"

#include "command_line.h"
#include "error_text.h"
#include "screensaver.h"
#include "core/engine.h"
#include "core/file_system.h"
#include "core/log.h"
#include "scene/scene_manager.h"
#include "settings.h"
#include "sound/sound_engine.h"
#include "video/font.h"
#include "video/renderer.h"

using namespace quorbel;

namespace {

// Indexed by nTextureQuality, 0 to 2.
const sTextureQualityValues kTextureQualities[] = {
    {0, 3, 2},  // Low
    {8, 3, 1},  // Medium
    {16, 3, 0}, // High
};

// Detail records by quality: with pixel shaders, then without.
const scene::sSceneDetailSettings kDetailWithShaders[] = {{2, 450.0f, 25.0f}, {1, 350.0f, 50.0f}, {0, 250.0f, 75.0f}};
// Indexed like kTextureQualities; these rows differ from the ones with shaders only in their last
// value.
const scene::sSceneDetailSettings kDetailWithoutShaders[] = {
    {2, 450.0f, 150.0f}, {1, 350.0f, 250.0f}, {0, 250.0f, 350.0f}};

// The row count of each table above. A quality at or beyond it gets no texture values and the
// fallback detail record.
constexpr u32 kQualityCount = 3;

} // namespace

// Keeps both the upper-cased line and the line as given; ParseCommandLine reads the path option
// from the given line, so a folder keeps its case.
cWin32Screensaver::cWin32Screensaver(const std::string& commandLine)
    : m_commandLine(UpperCaseCommandLine(commandLine.c_str())), m_givenCommandLine(commandLine)
{
}

cWin32Screensaver::~cWin32Screensaver() = default;

void cWin32Screensaver::RenderEmptyFrame()
{
    // Without a renderer nothing is drawn.
    if (!m_renderer)
        return;
    m_renderer->BeginFrame();
    m_renderer->EndFrame();
}

bool cWin32Screensaver::Render()
{
    // The base frame draws only the size and frame rate in the small font; cScreensaver overrides
    // Render.
    m_engine->Update();
    m_renderer->BeginFrame();
    m_renderer->SetProjection(0, 0, 0, 0.01, 1000.0, -1.0, -1.0);
    if (m_smallFont)
        m_smallFont->Printf(100.0f, 10.0f, "%d x %d | fps: %2.2f", m_engine->GetWidth(), m_engine->GetHeight(),
                            static_cast<double>(m_engine->GetFPS()));
    m_renderer->EndFrame();
    return true;
}

bool cWin32Screensaver::Init(HINSTANCE instance, HWND parent)
{
    // The settings come before the window, because WindowSize reads g_Settings. The path option is
    // parsed after them, so it overrides the folder that ReadSettings set.
    ReadSettings();
    ParseCommandLine();
    if (!CreateScreensaverWindow(instance, parent))
        return false;
    m_preview = 0;

    sEngineDesc desc;
    desc.rendererId = RENDERER_DIRECT3D9;
    desc.multisample = 0;
    desc.depthFlags = DEPTH_24_STENCIL_8;
    desc.fullscreen = 0;
    m_creatingEngine = true;
    IEngine* engine = CreateEngine(m_window, desc);
    m_creatingEngine = false;
    if (!engine)
        return Fail("the engine could not be created (its messages above tell why)");
    m_engine = engine;
    // Sound is optional here: a null sound engine passes, but the other four subsystems must
    // exist.
    if (!engine->GetFileSystem() || !engine->GetRenderer() || !engine->GetSceneManager() || !engine->GetInput())
    {
        LogError("cWin32Screensaver::Init : the engine lacks a subsystem\n");
        return Fail("the engine lacks a subsystem");
    }
    // Set before anything is loaded through the file system.
    engine->GetFileSystem()->SetWorkingDirectory(g_WorkingDirectory.c_str());

    sScreensaverSubsystems subsystems;
    subsystems.engine = engine;
    subsystems.renderer = engine->GetRenderer();
    subsystems.fileSystem = engine->GetFileSystem();
    subsystems.sceneManager = engine->GetSceneManager();
    subsystems.input = engine->GetInput();
    // The resource manager comes from the scene manager, so it is fetched only after the check
    // above.
    subsystems.resourceManager = subsystems.sceneManager->GetResourceManager();
    subsystems.soundEngine = engine->GetSoundEngine();
    AttachSubsystems(subsystems);

    m_engine->ShowCursor(false);
    // ChoosePipeline must come before GetDetailSettings, because m_usePixelShaders picks the
    // detail table.
    ChoosePipeline();
    ApplyTextureQuality();
    SetUpSound();
    m_sceneManager->SetDetailSettings(GetDetailSettings(g_Settings.nTextureQuality, m_usePixelShaders));
    return true;
}

void cWin32Screensaver::AttachSubsystems(const sScreensaverSubsystems& subsystems)
{
    m_engine = subsystems.engine;
    m_fileSystem = subsystems.fileSystem;
    m_input = subsystems.input;
    m_renderer = subsystems.renderer;
    m_soundEngine = subsystems.soundEngine;
    m_sceneManager = subsystems.sceneManager;
    m_resourceManager = subsystems.resourceManager;
}

void cWin32Screensaver::ChoosePipeline()
{
    m_usePixelShaders =
        g_Settings.bUsePixelShaders != 0 && m_renderer->QueryFeature(video::FEATURE_FRAGMENT_SHADERS_2_0);
    m_sceneManager->UseFixedFunctionPipeline(!m_usePixelShaders);
}

void cWin32Screensaver::ApplyTextureQuality()
{
    const sTextureQualityValues* values = GetTextureQualityValues(g_Settings.nTextureQuality);
    if (!values)
        return;
    m_renderer->SetTextureAnisotropy(values->anisotropy);
    m_renderer->SetTextureFiltration(values->filtration);
    m_renderer->SetTextureQuality(values->quality);
}

void cWin32Screensaver::SetUpSound()
{
    // Sound stays off without a sound engine even when the settings enable it, and the volume is
    // applied only when it is on.
    m_soundEnabled = g_Settings.bEnableSound != 0 && m_soundEngine != nullptr;
    if (m_soundEnabled)
        m_soundEngine->SetVolume(g_Settings.fVolume);
}

const sTextureQualityValues* cWin32Screensaver::GetTextureQualityValues(u32 quality)
{
    return quality < kQualityCount ? &kTextureQualities[quality] : nullptr;
}

scene::sSceneDetailSettings cWin32Screensaver::GetDetailSettings(u32 quality, bool pixelShaders)
{
    if (quality >= kQualityCount)
        return scene::sSceneDetailSettings{0, 250.0f, 25.0f};
    return pixelShaders ? kDetailWithShaders[quality] : kDetailWithoutShaders[quality];
}

bool cWin32Screensaver::Fail(const std::string& reason)
{
    // Keeps the reason and returns false, so each step can end with return Fail(...). A later
    // failure replaces an earlier reason.
    m_failure = reason;
    return false;
}

void cWin32Screensaver::WindowSize(int& width, int& height) const
{
    // Starts at the desktop size, which stands unless the desktop flag is off and the display can
    // make the chosen size. Example: a chosen 1280 x 1024 that the display refuses is logged, and
    // the desktop size stays.
    width = ::GetSystemMetrics(SM_CXSCREEN);
    height = ::GetSystemMetrics(SM_CYSCREEN);
    if (g_Settings.bSameAsDesktop)
        return;
    if (!cWin32Settings::DisplayCanMake(g_Settings.nWidth, g_Settings.nHeight))
    {
        LogError("cWin32Screensaver::CreateScreensaverWindow : the display cannot make %u x %u; using the desktop "
                 "size %d x %d\n",
                 g_Settings.nWidth, g_Settings.nHeight, width, height);
        return;
    }
    width = static_cast<int>(g_Settings.nWidth);
    height = static_cast<int>(g_Settings.nHeight);
}

bool cWin32Screensaver::CreateScreensaverWindow(HINSTANCE instance, HWND parent)
{
    (void)parent; // the window never has a parent
    WNDCLASS windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(17));
    windowClass.lpszClassName = kWindowClass;
    if (!::RegisterClass(&windowClass))
        return Fail(std::string("cannot register the window class '") + kWindowClass + "': " + LastErrorText());
    // Remembered so that Shutdown unregisters only a class that this object registered.
    m_classRegistered = true;
    m_instance = instance;

    int width = 0, height = 0;
    WindowSize(width, height);
    // A frameless popup at the origin, with no parent whatever the caller passed.
    m_window = ::CreateWindowEx(0, kWindowClass, "", WS_POPUP, 0, 0, width, height, nullptr, nullptr, instance,
                                nullptr);
    if (!m_window)
        return Fail("cannot create the screensaver window (" + std::to_string(width) + " x " +
                    std::to_string(height) + "): " + LastErrorText());
    ::ShowWindow(m_window, SW_SHOW);
    ::SetFocus(m_window);
    // Saves the pointer, parks it at 50, 50 and records where it landed. The flag is true only
    // when all three calls succeed, and only then does Shutdown put the pointer back.
    m_pointerMoved = ::GetCursorPos(&m_pointerBefore) && ::SetCursorPos(50, 50) && ::GetCursorPos(&m_pointerAtStart);
    // Showing and focusing can run WindowProc; a window destroyed during that fails the start
    // here.
    if (!::IsWindow(m_window))
        return Fail("the screensaver window was closed as it opened");
    return true;
}

void cWin32Screensaver::ParseCommandLine()
{
    // Without a path option, the folder from ReadSettings stands. With one, the option is used as
    // given plus a trailing '/', so "D:/data" becomes "D:/data/".
    const std::optional<std::string> path = FindPathOption(m_givenCommandLine);
    if (!path)
        return;
    g_WorkingDirectory = *path;
    if (g_WorkingDirectory.empty() || g_WorkingDirectory.back() != '/')
        g_WorkingDirectory += '/';
}

void cWin32Screensaver::ReadSettings()
{
    m_storedSettings = cWin32Settings::ReadSettings(g_Settings);
}

std::string cWin32Screensaver::WriteSettings() const
{
    // Empty when nothing needed writing or the write succeeded; otherwise the message from
    // StoreSettings.
    return cWin32Settings::WriteChangedSettings(g_Settings, m_storedSettings);
}

LRESULT CALLBACK cWin32Screensaver::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SYSCOMMAND:
    {
        // The system uses the low four bits of wParam, so they are masked before comparing.
        // Swallowing SC_SCREENSAVE keeps another screensaver from starting, and swallowing
        // SC_CLOSE keeps the system close command, as from Alt+F4, from closing the window.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_SCREENSAVE || command == SC_CLOSE)
            return 0;
        break;
    }
    case WM_ENDSESSION:
        // wParam is nonzero only when the session really ends. Either way 0 is returned without
        // the default handling.
        if (wParam && g_pScreensaver)
            g_pScreensaver->EndSession();
        return 0;
    // Any key or mouse button ends the run through WM_QUIT, and the message still goes on to
    // DefWindowProc.
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        ::PostQuitMessage(0);
        break;
    case WM_DESTROY:
        // A window closed from outside ends the run; a failed start goes on
        // to show its message.
        if (!g_pScreensaver || !static_cast<cWin32Screensaver*>(g_pScreensaver)->EndsItself())
            ::PostQuitMessage(0);
        break;
    default:
        break;
    }
    return ::DefWindowProc(window, message, wParam, lParam);
}

void cWin32Screensaver::ReleaseFonts()
{
    // Releases each font once and nulls its member, so a second call does nothing.
    for (video::IFont** font : {&m_smallFont, &m_overlayFont})
    {
        if (*font)
            (*font)->Release();
        *font = nullptr;
    }
}

void cWin32Screensaver::Shutdown()
{
    m_shuttingDown = true;
    ReleaseFonts();
    if (m_engine)
    {
        // The cursor is shown again while the engine still exists, before it is released.
        m_engine->ShowCursor(true);
        m_engine->Release();
    }
    // An empty record nulls every subsystem pointer, since they all came from the engine just
    // released.
    AttachSubsystems(sScreensaverSubsystems{});
    ::ChangeDisplaySettings(nullptr, 0);
    // IsWindow guards against a window already destroyed from outside.
    if (m_window && ::IsWindow(m_window))
        ::DestroyWindow(m_window);
    m_window = nullptr;
    // After DestroyWindow, because a class cannot be unregistered while a window of it exists.
    if (m_classRegistered)
        ::UnregisterClass(kWindowClass, m_instance);
    m_classRegistered = false;
    m_instance = nullptr;
    // Last: the window system may move the pointer while the window goes.
    if (m_pointerMoved)
        ::SetCursorPos(m_pointerBefore.x, m_pointerBefore.y);
    m_pointerMoved = false;
    m_shuttingDown = false;
}
