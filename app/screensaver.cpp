/*
 * Runs the screensaver on top of cWin32Screensaver. Init takes a per-folder instance lock, lets
 * the base class start, extracts the archive appended to the program into the documents folder and
 * mounts it, then loads the scene behind a cLoadingScreen and picks a first camera path. Each
 * Render call ends the run once the mouse moves, otherwise advances along the current path, draws
 * the scene and then a 2D overlay of fade, FPS and clock. Shutdown and EndSession both delete the
 * extracted archive and release the lock, Shutdown only after the engine has closed its files.
 */
#include "screensaver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "archive_extractor.h"
#include "error_text.h"
#include "core/engine.h"
#include "core/exception.h"
#include "core/file_system.h"
#include "core/input.h"
#include "core/log.h"
#include "loading_screen.h"
#include "scene/scene_manager.h"
#include "scene/scene_path.h"
#include "settings.h"
#include "sound/sound_engine.h"
#include "video/camera.h"
#include "video/font.h"
#include "video/renderer.h"
#include "video/texture.h"

using namespace quorbel;

cScreensaver* g_pScreensaver = nullptr;

namespace {

struct sTextureReleaser
{
    // Textures from CreateTexture are given back with Release, not delete.
    void operator()(video::ITexture2D* texture) const { texture->Release(); }
};
using tTexturePtr = std::unique_ptr<video::ITexture2D, sTextureReleaser>;

bool IsUsable(scene::IScenePath* path)
{
    // A path with no segments has nothing to fly, and one without a positive speed would never
    // bring m_pathTime to 1.
    return path && !path->GetSegments().empty() && path->GetSpeed() > 0.0f;
}

// QUORBEL_PATH=<index>: the camera flies only that path (0-based among the
// usable paths, in the scene's order), over and over; -1 when unset.
int FixedPathIndex(int usableCount)
{
    char value[32] = {};
    const DWORD length = ::GetEnvironmentVariable("QUORBEL_PATH", value, sizeof(value));
    if (length == 0)
        return -1;
    char* end = nullptr;
    // A length at or above the buffer size is the size GetEnvironmentVariable wants, so the value
    // did not fit and is refused.
    const long index = length < sizeof(value) ? std::strtol(value, &end, 10) : -1;
    // The whole value must be a number in range: with 3 usable paths, "2" is accepted and "3",
    // "-1" or "2x" throw.
    if (!end || end == value || *end != '\0' || index < 0 || index >= usableCount)
        ThrowException("cScreensaver::SelectNextPath : QUORBEL_PATH='%s' names no camera path (there are %d)",
                       length < sizeof(value) ? value : "...", usableCount);
    return static_cast<int>(index);
}

// The program file's path, of any length; empty with the last error set when
// it cannot be had.
std::string ProgramPath()
{
    constexpr DWORD kLongest = 1u << 16;
    // Doubles from MAX_PATH + 1 up to 33408 characters, since the next step, 66816, passes the
    // limit; a result equal to the size means the name was cut off, so a bigger buffer is tried.
    for (DWORD size = MAX_PATH + 1; size <= kLongest; size *= 2)
    {
        std::string path(size, '\0');
        const DWORD length = ::GetModuleFileName(nullptr, path.data(), size);
        if (length == 0)
            return "";
        if (length < size)
            return path.substr(0, length);
    }
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return "";
}

struct sTaskMemoryFreer
{
    void operator()(WCHAR* memory) const { ::CoTaskMemFree(memory); }
};

// The documents folder with the flags of SHGetKnownFolderPath, as a narrow string.
HRESULT DocumentsFolder(DWORD flags, std::string& folder)
{
    PWSTR path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Documents, flags, nullptr, &path);
    // Owns the string from SHGetKnownFolderPath so it is freed on every return, failure included.
    const std::unique_ptr<WCHAR, sTaskMemoryFreer> owned(path);
    if (FAILED(result))
        return result;
    // A length of -1 makes the count include the terminator, which is removed after the second
    // conversion.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return HRESULT_FROM_WIN32(::GetLastError());
    folder.assign(static_cast<size_t>(size), '\0');
    if (::WideCharToMultiByte(CP_UTF8, 0, path, -1, folder.data(), size, nullptr, nullptr) != size)
        return HRESULT_FROM_WIN32(::GetLastError());
    folder.pop_back(); // the terminator
    return S_OK;
}

void SetOverlayProjection(video::IRenderer* renderer)
{
    renderer->SetProjection(0, 0, 0, 0.01, 1000.0, -1.0, -1.0);
}

} // namespace

cScreensaver::cScreensaver(const std::string& commandLine) : cWin32Screensaver(commandLine)
{
}

cScreensaver::~cScreensaver() = default;

bool cScreensaver::LockInstance()
{
    // The lock file sits with the archive, so one lock covers one documents folder.
    const std::string path = LockPath(ArchiveFolder());
    if (m_instanceLock.Acquire(path))
        return true;
    // A sharing violation means another process has the file open with share mode 0.
    if (::GetLastError() == ERROR_SHARING_VIOLATION)
        return Fail("another screensaver is running ('" + path + "' is held by it)");
    return Fail("cannot create '" + path + "': " + LastErrorText());
}

bool cScreensaver::Init(HINSTANCE instance, HWND parent)
{
    // Locking first keeps a second instance from getting as far as extracting over the first one's
    // archive.
    if (!LockInstance() || !cWin32Screensaver::Init(instance, parent))
        return false;
    ExtractData();
    // The stored gamma is scaled by a quarter, so a setting of 4 gives the engine 1.0.
    m_engine->SetGamma(g_Settings.fGamma * 0.25f, 1.0f);
    m_engine->RandomizeSeed();
    LoadContent();
    // m_shownPaths never holds more than the usable paths, so this reservation means push_back in
    // SelectNextPath never reallocates.
    m_shownPaths.reserve(m_sceneManager->GetScenePaths().size());
    SelectNextPath();
    // The first frame's time starts here, not before the loading.
    m_engine->Update();
    return true;
}

void cScreensaver::LoadContent()
{
    const int width = m_engine->GetWidth();
    const int height = m_engine->GetHeight();
    // The three textures are released when LoadContent returns, after the loading screen that
    // borrows them, declared later, is already gone.
    tTexturePtr bar(m_renderer->CreateTexture(std::string("data/textures/progress.tga")));
    tTexturePtr splash(m_renderer->CreateTexture(std::string("data/textures/splash.tga")));
    tTexturePtr unfilled(m_renderer->CreateTexture(std::string("data/textures/progress_desaturated.tga")));
    cLoadingScreen loadingScreen(m_engine, m_renderer, bar.get(), splash.get(), unfilled.get());

    // A zero height falls back to an aspect of 1 rather than dividing by zero.
    const f64 aspect = height > 0 ? static_cast<f64>(width) / static_cast<f64>(height) : 1.0;
    m_camera = m_resourceManager->CreateCamera(90.0, aspect, 0.1, 100.0);
    if (!m_camera)
        ThrowException("cScreensaver::Init : failed to create camera");
    m_smallFont = m_renderer->CreateFont("data/fonts/default.fnt");
    m_overlayFont = m_renderer->CreateFont("data/fonts/Agency FB_54.fnt");

    // Progress reports from LoadScene go to loadingScreen, which draws a whole frame for each.
    m_sceneManager->LoadScene("data/scene/", HasSound(), &loadingScreen);
    if (m_soundEngine)
        m_soundEngine->SetVolume(g_Settings.fVolume);
}

std::string cScreensaver::ArchiveFolder()
{
    std::string documents;
    // KF_FLAG_CREATE makes the folder if it is missing.
    const HRESULT result = DocumentsFolder(KF_FLAG_CREATE, documents);
    if (SUCCEEDED(result))
        return documents;
    std::string wanted;
    // Only for the message: the path the folder should have, fetched without checking that it
    // exists; the error text still comes from the first failure.
    if (FAILED(DocumentsFolder(KF_FLAG_DONT_VERIFY, wanted)))
        wanted.clear();
    ThrowException("cScreensaver::ExtractData : failed to get archive folder path '%s': %s",
                   ShortenedForMessage(wanted).c_str(), ErrorText(static_cast<DWORD>(HRESULT_CODE(result))).c_str());
}

void cScreensaver::ExtractData()
{
    const std::string program = ProgramPath();
    if (program.empty())
        ThrowException("cScreensaver::ExtractData : GetModuleFileName failed: %s", LastErrorText().c_str());
    // The archive always goes to .pk in the documents folder, the same folder LockInstance locks.
    const std::string archivePath = ArchiveFolder() + "/.pk";
    if (!ExtractAppendedArchive(program, archivePath))
    {
        // A program without an appended archive is logged, not fatal; m_archivePath stays empty,
        // so nothing is deleted later.
        LogError("cScreensaver::ExtractData : '%s' carries no archive\n", program.c_str());
        return;
    }
    // Set only after a complete extraction, so Shutdown deletes only a file this run made.
    m_archivePath = archivePath;
    m_fileSystem->AddArchive(m_archivePath.c_str(), 0);
}

void cScreensaver::Shutdown()
{
    if (m_camera)
        m_camera->Release();
    m_camera = nullptr;
    // Paths belong to the scene manager, so only the pointer is dropped before the engine goes.
    m_currentPath = nullptr;
    m_shownPaths.clear();
    // The engine goes first: the archive's files are closed by then.
    cWin32Screensaver::Shutdown();
    // A failed delete is logged and shutdown carries on.
    if (!m_archivePath.empty() && !DeleteExtractedArchive(m_archivePath))
        LogError("cScreensaver::Shutdown : failed to delete '%s': %s\n", m_archivePath.c_str(),
                 LastErrorText().c_str());
    m_archivePath.clear();
    m_instanceLock.Release();
}

// Deletes the archive and frees the lock without shutting the engine down; a failed delete is not
// reported.
void cScreensaver::EndSession()
{
    if (!m_archivePath.empty())
        DeleteExtractedArchive(m_archivePath);
    m_instanceLock.Release();
}

void cScreensaver::SelectNextPath()
{
    std::vector<scene::IScenePath*> usable;
    for (scene::IScenePath* path : m_sceneManager->GetScenePaths())
        if (IsUsable(path))
            usable.push_back(path);
    // With no usable path the history is cleared; Render throws when it finds m_currentPath null.
    if (usable.empty())
    {
        m_currentPath = nullptr;
        m_shownPaths.clear();
        return;
    }
    const int count = static_cast<int>(usable.size());
    // QUORBEL_PATH overrides the random pick and leaves m_shownPaths untouched.
    if (const int fixed = FixedPathIndex(count); fixed >= 0)
    {
        m_currentPath = usable[fixed];
        return;
    }
    // Once every usable path has been shown the history starts over, so the path just flown can
    // come straight back.
    if (m_shownPaths.size() >= usable.size())
        m_shownPaths.clear();

    std::vector<scene::IScenePath*> remaining;
    for (scene::IScenePath* path : usable)
        if (std::find(m_shownPaths.begin(), m_shownPaths.end(), path) == m_shownPaths.end())
            remaining.push_back(path);
    const int left = static_cast<int>(remaining.size());
    // The clamp keeps the index within 0..left-1 whether or not RandomInt can return left itself;
    // with 4 usable and 3 shown, left is 1 and the choice is 0.
    const int choice = std::clamp(m_engine->RandomInt(0, left), 0, left - 1);
    m_currentPath = remaining[choice];
    m_shownPaths.push_back(m_currentPath);
}

bool cScreensaver::HasMouseMoved()
{
    const sVector2& position = m_input->GetMousePosition();
    // On the first call, the baseline is where the pointer was when the window appeared, when
    // m_pointerMoved is set and there is a window.
    if (!m_mouseSeen && m_pointerMoved && m_window)
    {
        // From the window's first moment: where the window put the pointer,
        // in the input's terms (client pixels, y up).
        POINT start = m_pointerAtStart;
        ::ScreenToClient(m_window, &start);
        // Screen to client, then y flipped: client y 100 in a 768-high view becomes 668.
        m_firstMouse = sVector2(static_cast<f32>(start.x), static_cast<f32>(m_engine->GetHeight() - start.y));
        m_mouseSeen = true;
    }
    // Otherwise the first position read is the baseline, and that first call never counts as
    // movement.
    if (!m_mouseSeen)
    {
        m_firstMouse = position;
        m_mouseSeen = true;
        return false;
    }
    // Movement of at least kMouseThreshold on either axis alone is enough.
    return std::fabs(position.x - m_firstMouse.x) >= kMouseThreshold ||
           std::fabs(position.y - m_firstMouse.y) >= kMouseThreshold;
}

f32 cScreensaver::FadeAlpha(f32 t)
{
    // Zero until t reaches kFadeStart, then rising linearly to 1 at t = 1; with a start of 0.8, t
    // = 0.9 gives 0.5.
    return std::max(0.0f, (t - kFadeStart) / (1.0f - kFadeStart));
}

std::string cScreensaver::FormatClock(int hours, int minutes, int seconds)
{
    char text[64];
    // Each field is padded to two digits: 9, 5 and 30 give "09 : 05 : 30".
    std::snprintf(text, sizeof(text), "%s%d : %s%d : %s%d", hours < 10 ? "0" : "", hours, minutes < 10 ? "0" : "",
                  minutes, seconds < 10 ? "0" : "", seconds);
    return text;
}

void cScreensaver::PlaceCamera()
{
    // Only a scene::cCamera has its position set from the path; any camera can still be turned
    // toward the target path's point at the same time.
    if (auto* camera = dynamic_cast<scene::cCamera*>(m_camera))
        camera->position = m_currentPath->GetPoint(m_pathTime);
    if (scene::IScenePath* target = m_currentPath->GetTargetPath())
        m_camera->LookAt(target->GetPoint(m_pathTime));
}

bool cScreensaver::Render()
{
    // The frame time is read after this update, so it covers the time since the previous Render.
    m_engine->Update();
    // Returning false ends the run on mouse movement before anything is drawn.
    if (HasMouseMoved())
        return false;
    if (!m_currentPath)
        ThrowException("cScreensaver::Render : no paths found");

    m_pathTime += m_currentPath->GetSpeed() * m_engine->GetFrameTime();
    // At time 1 the next path starts from 0; the overshoot is dropped, not carried into the new
    // path.
    if (m_pathTime >= 1.0f)
    {
        SelectNextPath();
        m_pathTime = 0.0f;
        if (!m_currentPath)
            ThrowException("cScreensaver::Render : no paths found");
    }
    PlaceCamera();

    const int width = m_engine->GetWidth();
    const int height = m_engine->GetHeight();
    const f32 aspect = height > 0 ? static_cast<f32>(width) / static_cast<f32>(height) : 1.0f;
    sMatrix4 projection;
    // The projection is built afresh each frame from the current size, with near and far planes of
    // 0.05 and 500 rather than the camera's 0.1 and 100.
    MatrixPerspective(projection, 90.0f, aspect, 0.05f, 500.0f);

    m_renderer->SetFillMode(video::FILL_SOLID);
    m_renderer->BeginFrame(m_sceneManager->GetEnvironment()->GetFogColor());
    m_renderer->SetProjectionMatrix(projection);
    m_renderer->SetCamera(m_camera, false);
    m_sceneManager->Render(m_camera);
    m_renderer->RenderAxes(sVector3(0.0f, 0.0f, 0.0f), 1.0f);

    SetOverlayProjection(m_renderer);
    m_renderer->SetTransform(video::MATRIX_WORLD, static_cast<const float*>(nullptr), false);
    m_renderer->SetTransform(video::MATRIX_VIEW, static_cast<const float*>(nullptr), false);
    RenderFade(FadeAlpha(m_pathTime));
    if (g_Settings.bShowFPS)
        RenderFPS(m_engine->GetFPS());
    if (g_Settings.bShowClock)
        RenderClock();
    m_renderer->EndFrame();
    return true;
}

void cScreensaver::RenderFade(f32 alpha)
{
    // One unit larger than the screen in each direction, so the black rectangle reaches every
    // edge.
    const f32 rect[4] = {0.0f, 0.0f, static_cast<f32>(m_engine->GetWidth() + 1),
                         static_cast<f32>(m_engine->GetHeight() + 1)};
    const f32 uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The fade is kept out of the depth buffer, and depth writes are turned back on for the next
    // frame's scene.
    m_renderer->SetDepthWrite(false);
    m_renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    m_renderer->SetTexture(nullptr, 0);
    m_renderer->RenderRect2D(nullptr, rect, uv, sColor(0.0f, 0.0f, 0.0f, alpha));
    m_renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
    m_renderer->SetDepthWrite(true);
}

void cScreensaver::RenderFPS(f32 fps)
{
    // Without an overlay font there is no FPS text; the clock checks the same.
    if (!m_overlayFont)
        return;
    SetOverlayProjection(m_renderer);
    m_renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    m_overlayFont->SetColor(1.0f, 1.0f, 1.0f, 0.75f);
    m_overlayFont->Printf(10.0f, 0.0f, "FPS: %4.1f", static_cast<double>(fps));
    m_renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
}

void cScreensaver::RenderClock()
{
    if (!m_overlayFont)
        return;
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    const std::string text = FormatClock(now.wHour, now.wMinute, now.wSecond);
    const f32 width = m_overlayFont->GetTextWidth(text);
    SetOverlayProjection(m_renderer);
    m_renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    m_overlayFont->SetColor(1.0f, 1.0f, 1.0f, 0.75f);
    // Right-aligned, so the text ends 10 units from the right edge.
    m_overlayFont->Print(static_cast<f32>(m_engine->GetWidth()) - width - 10.0f, 0.0f, text.c_str());
    m_renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
}
