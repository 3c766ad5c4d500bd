/*
 * Runs the engine on a Windows window: it creates or attaches to the window, switches the video
 * mode, builds the Direct3D 9 renderer, owns the file system and input objects, and drives the
 * frame loop. CreateEngine publishes the engine and its subsystems through the global pointers
 * before attaching, so the window procedure can route messages to HandleMessage while setup runs.
 * Each frame Update re-reads an attached window's client size and hands it to the input poll,
 * whose cursor y counts from the bottom. The desktop gamma ramp is saved at construction and put
 * back on SetGamma(0) and at destruction.
 */
#include "core/win32_engine.h"

#include <cmath>
#include <new>

#include "core/engine_subsystems.h"
#include "core/exception.h"
#include "core/log.h"
#include "core/win32_file_system.h"
#include "core/win32_input.h"

namespace quorbel {

namespace {

constexpr const char* kWindowClass = "QuorblEngine";

// Both ids pass here, but CreateRenderer still turns the OpenGL one down, so this check only
// catches ids that name no renderer at all.
bool IsValidRendererId(u32 id)
{
    return id == RENDERER_DIRECT3D9 || id == RENDERER_OPENGL;
}

void ToFloats(const RECT& rect, f32 (&out)[4])
{
    out[0] = static_cast<f32>(rect.left);
    out[1] = static_cast<f32>(rect.top);
    out[2] = static_cast<f32>(rect.right);
    out[3] = static_cast<f32>(rect.bottom);
}

// Ramp entry i = i * step, held within 0..65535.
void BuildGammaRamp(f32 gamma, WORD (&ramp)[3][256])
{
    // Worked numbers: gamma 1 gives trunc(1.0 * 255) = 255, so the step is 383 and the ramp sits
    // at 65535 from entry 172 on (171 * 383 = 65493); gamma -1 gives step 128, ending at 128 * 255
    // = 32640.
    const f64 step = 128.0 + std::trunc((static_cast<f64>(gamma) * 0.5 + 0.5) * 255.0);
    for (int i = 0; i < 256; ++i) {
        const f64 value = std::fmin(std::fmax(step * i, 0.0), 65535.0);
        ramp[0][i] = ramp[1][i] = ramp[2][i] = static_cast<WORD>(value);
    }
}

} // namespace

// Reads GetLastError at call time, so it has to run before any other Windows call that may reset
// the error; when FormatMessage fails a fixed text is returned.
std::string GetErrorText()
{
    char text[512] = {};
    if (!::FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ::GetLastError(),
                         MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof(text), nullptr))
        return "unknown error\n";
    return text;
}

IEngine* CreateEngine(HWND window, const sEngineDesc& desc)
{
    // Only one engine is live at a time: an earlier one is released before the new one is made.
    if (g_pEngine)
        g_pEngine->Release();

    cWin32Engine* engine = nullptr;
    // Only cException is caught, which is what the constructor throws when the file system cannot
    // be allocated.
    try {
        engine = new cWin32Engine;
    } catch (const cException& e) {
        LogError("%s\n", e.GetMessage());
        return nullptr;
    }
    // The globals are set before attaching so the window procedure, which finds the engine through
    // g_pEngine, can route messages while the renderer is built.
    g_pEngine = engine;
    g_pFileSystem = engine->GetFileSystem();
    g_pInput = engine->GetInput();
    // On a failed attach every global, the renderer's included, is cleared so none points into the
    // released engine.
    if (!engine->AttachToWindow(desc, window)) {
        engine->Release();
        g_pEngine = nullptr;
        g_pFileSystem = nullptr;
        g_pInput = nullptr;
        g_pRenderer = nullptr;
        return nullptr;
    }
    g_pFileSystem = engine->GetFileSystem();
    g_pInput = engine->GetInput();
    return engine;
}

cWin32Engine::cWin32Engine()
{
    StartTimer();
    Log("Win32 engine created\n");
    LogSystemInfo();

    // Allocated without throwing so the failure becomes a cException with a message rather than
    // std::bad_alloc.
    IFileSystem* fileSystem = new (std::nothrow) cWin32FileSystem;
    if (!fileSystem)
        ThrowException("cWin32Engine::cWin32Engine : failed to allocate memory for file system");
    SetFileSystem(fileSystem);
    m_win32Input = new cWin32Input;
    SetInput(m_win32Input);
    // Records the desktop ramp so SetGamma(0) and the destructor can put it back.
    SaveGammaRamp();
}

cWin32Engine::~cWin32Engine()
{
    // Subsystems are released before the window is destroyed, and the desktop gamma ramp is put
    // back last.
    ReleaseSubsystems();
    DestroyWindow();
    RestoreGammaRamp();
}

void cWin32Engine::StartTimer()
{
    LARGE_INTEGER value{};
    // Uses the performance counter when it reports a positive frequency; otherwise it falls back
    // to the millisecond timeGetTime clock, and m_timerStart then holds a timeGetTime value.
    if (::QueryPerformanceFrequency(&value) && value.QuadPart > 0) {
        m_frequency = value.QuadPart;
        m_highResolution = true;
        ::QueryPerformanceCounter(&value);
        m_timerStart = value.QuadPart;
        return;
    }
    m_highResolution = false;
    m_timerStart = ::timeGetTime();
}

// Returns milliseconds since StartTimer.
f64 cWin32Engine::GetPreciseTime()
{
    if (m_highResolution) {
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        const s64 ticks = now.QuadPart - m_timerStart;
        // Whole seconds and the rest apart, so that no precision is lost.
        const s64 seconds = ticks / m_frequency;
        // Example: at 3,000,000 ticks per second, 7,500,000 ticks split into 2 seconds and
        // 1,500,000 ticks, giving 2000 + 500 = 2500 ms; the product ticks * 1000 is never formed.
        const s64 rest = ticks % m_frequency;
        return static_cast<f64>(seconds) * 1000.0 + static_cast<f64>(rest) * 1000.0 / static_cast<f64>(m_frequency);
    }
    // Unsigned 32-bit subtraction keeps the elapsed time right across one wrap of timeGetTime.
    const u32 elapsed = ::timeGetTime() - static_cast<u32>(m_timerStart);
    return static_cast<f64>(elapsed);
}

void cWin32Engine::LogSystemInfo()
{
    // The size field must be set before GetVersionEx, which checks it to tell which structure it
    // was given.
    m_osVersion = {};
    m_osVersion.dwOSVersionInfoSize = sizeof(m_osVersion);
    if (::GetVersionEx(&m_osVersion))
        Log("OS: Windows %ld.%ld.%ld\n", static_cast<long>(m_osVersion.dwMajorVersion),
            static_cast<long>(m_osVersion.dwMinorVersion), static_cast<long>(m_osVersion.dwBuildNumber));
    else
        LogError("%s", GetErrorText().c_str());

    MEMORYSTATUS memory{};
    memory.dwLength = sizeof(memory);
    ::GlobalMemoryStatus(&memory);
    Log("Memory: %ldK total, %ldK free\n\n", static_cast<long>(memory.dwTotalPhys / 1024),
        static_cast<long>(memory.dwAvailPhys / 1024));
}

bool cWin32Engine::CreateWindow(u32 rendererId, int width, int height, bool fullscreen, int refresh, int bits)
{
    // Shorthand with defaults: no multisampling and a 16-bit depth buffer; fullscreen is copied
    // into the description as 0 or 1.
    sEngineDesc desc;
    desc.rendererId = rendererId;
    desc.multisample = 0;
    desc.depthFlags = DEPTH_16;
    desc.fullscreen = fullscreen ? 1 : 0;
    return CreateWindow(desc, width, height, fullscreen, refresh, bits);
}

bool cWin32Engine::CreateWindow(const sEngineDesc& desc, int width, int height, bool fullscreen, int refresh,
                                int bits)
{
    // A refresh of -1 is only logged as 60 Hz; the value itself goes on unchanged to
    // ChangeVideoMode.
    Log("Creating window %dx%dx%d@%dHz( %s )... ", width, height, bits, refresh == -1 ? 60 : refresh,
        fullscreen ? "fullscreen" : "windowed");
    if (!IsValidRendererId(desc.rendererId)) {
        LogError("cWin32Engine::CreateWindow : invalid renderer id( %d )\n", static_cast<int>(desc.rendererId));
        return false;
    }
    if (width < 1 || height < 1) {
        LogError("cWin32Engine::CreateWindow : invalid width or height( width = %d, height = %d )\n", width, height);
        return false;
    }

    m_windowClass = {};
    m_windowClass.style = CS_HREDRAW | CS_VREDRAW;
    m_windowClass.lpfnWndProc = &cWin32Engine::WindowProc;
    m_windowClass.hInstance = m_instance;
    m_windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    m_windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(17));
    m_windowClass.lpszClassName = kWindowClass;
    // Registration fails when the class is already registered, as while a window from an earlier
    // call still exists; DestroyWindow unregisters it.
    if (!::RegisterClass(&m_windowClass)) {
        LogError("cWin32Engine::CreateWindow : failed to register window class, %s", GetErrorText().c_str());
        return false;
    }

    // Fullscreen uses a borderless popup at the origin; windowed gets a caption, system menu and
    // minimise box and is centred, e.g. an 800x600 window on a 1920x1080 screen starts at 960 -
    // 400 = 560, 540 - 300 = 240.
    DWORD style = WS_POPUP;
    int x = 0, y = 0;
    if (!fullscreen) {
        style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        x = ::GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
        y = ::GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    }
    // The size passed is the outer window size, caption and borders included; the title is the
    // engine version text.
    m_window = ::CreateWindowEx(0, kWindowClass, g_EngineVersion, style, x, y, width, height, nullptr, nullptr,
                                m_instance, nullptr);
    if (!m_window) {
        LogError("cWin32Engine::CreateWindow : failed to create window, %s", GetErrorText().c_str());
        ::UnregisterClass(kWindowClass, m_instance);
        return false;
    }
    // Not attached: Update and the rect getters treat the size as the engine's own and do not
    // re-read it from Windows.
    m_attached = false;
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_refresh = refresh;
    m_fullscreen = fullscreen;
    m_rendererId = desc.rendererId;
    // The display mode is switched before the window is shown and before the renderer is built for
    // it.
    if (fullscreen && !ChangeVideoMode(bits, width, height, refresh))
        return false;

    ::ShowWindow(m_window, SW_SHOW);
    ::SetFocus(m_window);
    // Both rectangles are cached now, since the getters refresh them only for attached windows.
    CacheRects();
    Log("succeeded\n");
    return CreateRenderer(desc);
}

bool cWin32Engine::AttachToWindow(const sEngineDesc& desc, HWND window)
{
    // A still-live window, created or attached earlier, blocks a second attach.
    if (m_window && ::IsWindow(m_window)) {
        LogError("cWin32Engine::AttachToWindow : engine has already been attached\n");
        return false;
    }
    if (!window || !::IsWindow(window)) {
        LogError("cWin32Engine::AttachToWindow : invalid window handle\n");
        return false;
    }
    Log("Attaching to window...");
    if (!IsValidRendererId(desc.rendererId)) {
        LogError("cWin32Engine::AttachToWindow : invalid renderer id( %d )\n", static_cast<int>(desc.rendererId));
        return false;
    }
    // The host window's client area sets the size; Update re-reads it every frame because the host
    // may resize it.
    RECT client{};
    ::GetClientRect(window, &client);
    m_width = client.right - client.left;
    m_height = client.bottom - client.top;
    m_rendererId = desc.rendererId;
    m_window = window;
    m_fullscreen = desc.fullscreen != 0;
    m_attached = true;
    m_refresh = 0;
    CacheRects();
    Log("succeeded\n");
    return CreateRenderer(desc);
}

bool cWin32Engine::CreateRenderer(const sEngineDesc& desc)
{
    // Any earlier renderer is destroyed first, so a failure below leaves the engine with none.
    DestroyRenderer();
    if (desc.rendererId == RENDERER_OPENGL) {
        LogError("cWin32Engine::CreateRenderer : OpenGL renderer isn't supported in this build\n");
        return false;
    }
    if (desc.rendererId != RENDERER_DIRECT3D9)
        return false;
    video::IRenderer* renderer = video::CreateDirect3D9Renderer(&desc, m_window, m_width, m_height, m_fullscreen);
    if (!renderer)
        return false;
    SetRenderer(renderer);
    return true;
}

bool cWin32Engine::ChangeVideoMode(int bits, int width, int height, int refresh)
{
    DEVMODE mode{};
    mode.dmSize = sizeof(mode);
    // A depth below 1 takes the desktop's current bits per pixel, read from the screen device
    // context.
    if (bits < 1) {
        HDC dc = ::GetDC(nullptr);
        bits = ::GetDeviceCaps(dc, BITSPIXEL);
        ::ReleaseDC(nullptr, dc);
    }
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmDisplayFrequency = static_cast<DWORD>(refresh);
    // Without a positive refresh rate the frequency field is left out, so Windows chooses it.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | (refresh > 0 ? DM_DISPLAYFREQUENCY : 0);
    // CDS_FULLSCREEN makes the change temporary; DestroyWindow undoes it by calling
    // ChangeDisplaySettings with no mode.
    if (::ChangeDisplaySettings(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
        LogError("cWin32Engine::ChangeVideoMode : failed to change display settings, %s\n", GetErrorText().c_str());
        return false;
    }
    return true;
}

void cWin32Engine::DestroyWindow()
{
    Log("Destroying window... ");
    if (!m_window) {
        LogError("cWin32Engine::DestroyWindow : failed to destroy window, invalid window handle\n");
        return;
    }
    // The display mode goes back to the registry setting before the window is destroyed.
    if (m_fullscreen)
        ::ChangeDisplaySettings(nullptr, 0);

    bool ok = true;
    if (!::DestroyWindow(m_window)) {
        LogError("cWin32Engine::DestroyWindow : %s", GetErrorText().c_str());
        ok = false;
    }
    // The class is unregistered only after the window is gone, since Windows refuses while a
    // window of that class exists.
    if (ok && !::UnregisterClass(kWindowClass, m_instance)) {
        LogError("cWin32Engine::DestroyWindow : %s", GetErrorText().c_str());
        ok = false;
    }
    if (ok)
        Log(" succeeded\n");
    // The handle is cleared even when destruction failed, so CreateWindow or AttachToWindow can
    // run again.
    m_window = nullptr;
    m_attached = false;
}

bool cWin32Engine::Restart()
{
    LogError("cWin32Engine::Restart : not implemented yet\n");
    return false;
}

void cWin32Engine::Run()
{
    // The frame start is set only on the first Run, so a later Run keeps pacing from the last
    // frame.
    if (!m_runStarted) {
        m_runStart = GetPreciseTime() * 0.001;
        m_runStarted = true;
    }
    Log("Engine started\n\n");
    for (;;) {
        f64 now = GetPreciseTime() * 0.001;
        // With m_maxFps above zero the loop spins until one period has passed since the last frame
        // began, e.g. 60 gives about 16.7 ms.
        if (m_maxFps > 0) {
            const f64 period = 1.0 / m_maxFps;
            while (now - m_runStart < period)
                now = GetPreciseTime() * 0.001;
        }
        MSG message{};
        // One message is handled per turn and the frame is skipped while messages remain;
        // m_runStart is left as it is then, so the next turn does not wait again.
        if (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                break;
            ::TranslateMessage(&message);
            ::DispatchMessage(&message);
            continue;
        }
        Update();
        const tFrameCallback& callback = GetFrameCallback();
        // A frame callback that returns false ends the loop, as WM_QUIT does; with no callback
        // only WM_QUIT ends it.
        if (!callback.IsEmpty() && !callback())
            break;
        // The frame start is the time read when the wait ended, before this frame's work.
        m_runStart = now;
    }
    Log("Engine stopped\n");
}

// Dispatches every pending message and returns; unlike Run it does not stop on WM_QUIT, which is
// removed and dispatched like any other.
void cWin32Engine::ProcessMessages()
{
    MSG message{};
    while (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessage(&message);
    }
}

void cWin32Engine::Update()
{
    cCommonEngine::Update();
    // Only a hosted window can change size without the engine knowing, so only then is the client
    // rect re-read and the size taken from it.
    if (m_attached && m_window) {
        RECT client{};
        if (::GetClientRect(m_window, &client)) {
            ToFloats(client, m_clientRect);
            m_width = static_cast<int>(m_clientRect[2] - m_clientRect[0]);
            m_height = static_cast<int>(m_clientRect[3] - m_clientRect[1]);
        }
    }
    // Input gets the size each frame so it can turn cursor rows into y counted from the bottom.
    m_win32Input->Poll(sVector2(static_cast<f32>(m_width), static_cast<f32>(m_height)), m_window);
}

void cWin32Engine::CacheRects()
{
    RECT rect{};
    if (::GetClientRect(m_window, &rect))
        ToFloats(rect, m_clientRect);
    if (::GetWindowRect(m_window, &rect))
        ToFloats(rect, m_windowRect);
}

// Refreshed from Windows only for an attached window; otherwise the values cached at creation are
// returned, as four floats in left, top, right, bottom order held by the engine.
const f32* cWin32Engine::GetClientRect()
{
    RECT rect{};
    if (m_attached && m_window && ::GetClientRect(m_window, &rect))
        ToFloats(rect, m_clientRect);
    return m_clientRect;
}

const f32* cWin32Engine::GetWindowRect()
{
    RECT rect{};
    if (m_attached && m_window && ::GetWindowRect(m_window, &rect))
        ToFloats(rect, m_windowRect);
    return m_windowRect;
}

sVector2 cWin32Engine::GetWindowPosition()
{
    // Fullscreen always reports the origin; windowed reports the top-left corner of the window
    // rect.
    if (m_fullscreen)
        return {0.0f, 0.0f};
    const f32* rect = GetWindowRect();
    return {rect[0], rect[1]};
}

void cWin32Engine::SetWindowCaption(const char* caption)
{
    if (!m_window || !::IsWindow(m_window)) {
        LogError("cWin32Engine::SetWindowCaption : failed to set window caption, invalid window handle\n");
        return;
    }
    m_caption = caption ? caption : "";
    ::SetWindowText(m_window, m_caption.c_str());
}

// Windows keeps a display counter, so hide and show calls nest: two hides need two shows before
// the cursor appears.
void cWin32Engine::ShowCursor(bool show)
{
    ::ShowCursor(show ? TRUE : FALSE);
}

void cWin32Engine::SaveGammaRamp()
{
    HDC dc = ::GetDC(nullptr);
    // The flag records whether the ramp was read, so RestoreGammaRamp never writes the zero-filled
    // table.
    m_desktopRampSaved = ::GetDeviceGammaRamp(dc, m_desktopRamp) != FALSE;
    ::ReleaseDC(nullptr, dc);
}

void cWin32Engine::RestoreGammaRamp()
{
    if (!m_desktopRampSaved)
        return;
    HDC dc = ::GetDC(nullptr);
    ::SetDeviceGammaRamp(dc, m_desktopRamp);
    ::ReleaseDC(nullptr, dc);
}

void cWin32Engine::SetGamma(f32 gamma, f32 aux)
{
    // Zero or NaN means no custom gamma: the desktop ramp is put back instead of building one.
    if (gamma == 0.0f || std::isnan(gamma)) {
        RestoreGammaRamp();
    } else {
        WORD ramp[3][256];
        BuildGammaRamp(gamma, ramp);
        HDC dc = ::GetDC(nullptr);
        ::SetDeviceGammaRamp(dc, ramp);
        ::ReleaseDC(nullptr, dc);
    }
    cCommonEngine::SetGamma(gamma, aux);
}

LRESULT CALLBACK cWin32Engine::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages reach the engine only once g_pEngine is a cWin32Engine; before that, WM_DESTROY
    // still posts the quit message. DefWindowProc runs for every message, handled or not.
    if (auto* engine = dynamic_cast<cWin32Engine*>(g_pEngine))
        engine->HandleMessage(message, wParam);
    else if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProc(window, message, wParam, lParam);
}

void cWin32Engine::HandleMessage(UINT message, WPARAM wParam)
{
    gui::IGUIManager* gui = GetGUIManager(false);
    // The cursor is the one stored by the last Poll, y from the bottom, not the message's own
    // coordinates.
    const sVector2& cursor = m_win32Input->GetMousePosition();
    switch (message) {
    case WM_KEYDOWN: {
        const eKeyCode key = TranslateVirtualKey(static_cast<u32>(wParam));
        m_win32Input->SetLastKey(key);
        if (gui)
            gui::GUIManagerOnKeyDown(gui, key);
        break;
    }
    case WM_CHAR: {
        // Read as a signed byte, so only codes 32 to 127 reach the GUI; control characters and
        // bytes above 127, negative here, are dropped.
        const int code = static_cast<signed char>(wParam & 0xFF);
        if (gui && code > 31)
            gui::GUIManagerOnChar(gui, code);
        break;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        break;
    case WM_LBUTTONDOWN:
        if (gui)
            gui::GUIManagerOnMouseDown(gui, cursor);
        break;
    case WM_LBUTTONUP:
        if (gui)
            gui::GUIManagerOnMouseUp(gui, cursor);
        break;
    case WM_RBUTTONDOWN:
        if (gui)
            gui::GUIManagerOnRightMouseDown(gui, cursor);
        break;
    case WM_RBUTTONUP:
        if (gui)
            gui::GUIManagerOnRightMouseUp(gui, cursor);
        break;
    default:
        break;
    }
}

} // namespace quorbel
