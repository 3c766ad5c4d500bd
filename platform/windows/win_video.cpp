#include "win_video.h"

#include "win_internal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace winsub {
namespace {

bool EnvIs(const char* name, const char* value)
{
    const char* actual = std::getenv(name);
    return actual && std::strcmp(actual, value) == 0;
}

bool HeadlessRequested()
{
    return EnvIs("QUORBEL_HEADLESS", "1") || EnvIs("SDL_VIDEODRIVER", "offscreen") ||
           EnvIs("SDL_VIDEODRIVER", "dummy");
}

// No display server named and no driver chosen: SDL would otherwise try the
// console (KMSDRM) before its offscreen driver.
bool NoDisplayNamed()
{
    return !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

class cVideoSystem
{
public:
    cVideoSystem()
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (HeadlessRequested() || NoDisplayNamed())
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        m_started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!m_started && !HeadlessRequested())
        {
            std::fprintf(stderr, "No display (%s); running headless\n", SDL_GetError());
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            m_started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
        if (!m_started)
            std::fprintf(stderr, "SDL video failed: %s\n", SDL_GetError());
        // Keep the GL library loaded for the whole run: SDL would unload it
        // with the last GL window, and again for every new one.
        if (m_started && SDL_GL_LoadLibrary(nullptr) != 0)
            std::fprintf(stderr, "SDL GL library: %s\n", SDL_GetError());
    }
    // SDL stays up until the process ends: shutting its video down unloads
    // the GL driver, whose allocations would then show up as leaks.
    ~cVideoSystem() = default;
    cVideoSystem(const cVideoSystem&) = delete;
    cVideoSystem& operator=(const cVideoSystem&) = delete;

    bool Started() const { return m_started; }

private:
    bool m_started = false;
};

cVideoSystem* g_video = nullptr;

// QUORBEL_SCREEN=WxH, checked; the default when missing or malformed.
void HeadlessScreen(int& width, int& height)
{
    width = 1024;
    height = 768;
    const char* value = std::getenv("QUORBEL_SCREEN");
    int w = 0, h = 0;
    char tail = 0;
    if (value && std::sscanf(value, "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384)
    {
        width = w;
        height = h;
    }
}

} // namespace

bool EnsureVideo()
{
    static cVideoSystem video;
    g_video = &video;
    return video.Started();
}

bool VideoStarted() { return g_video && g_video->Started(); }

bool IsHeadless()
{
    if (VideoStarted())
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    }
    return !DisplayAvailable();
}

bool DisplayAvailable()
{
    if (VideoStarted())
        return !IsHeadless();
    if (HeadlessRequested())
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

void DesktopMode(int& width, int& height, int& bits)
{
    bits = 32;
    SDL_DisplayMode mode;
    if (EnsureVideo() && !IsHeadless() && SDL_GetDesktopDisplayMode(0, &mode) == 0)
    {
        width = mode.w;
        height = mode.h;
        const int depth = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        bits = depth == 16 ? 16 : 32;
        return;
    }
    HeadlessScreen(width, height);
}

} // namespace winsub

bool WinInternalIsHeadless()
{
    winsub::EnsureVideo();
    return winsub::IsHeadless();
}
