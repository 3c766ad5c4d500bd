/*
 * Starts SDL's video subsystem once, on first use, and reports whether the run has a real display
 * or is headless. The environment chooses the driver: QUORBEL_HEADLESS=1 forces offscreen,
 * SDL_VIDEODRIVER is taken as given, and otherwise DISPLAY means x11 and WAYLAND_DISPLAY means
 * wayland. cVideoSystem holds either success or a failure text, and EnsureVideo publishes it
 * through g_video. Until the first EnsureVideo call, the other functions judge from the
 * environment alone.
 */
#include "win_video.h"

#include "win_display_loss.h"
#include "win_environment.h"
#include "win_errors.h"
#include "win_internal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace winsub {
namespace {

const char kHeadlessHint[] = "Set QUORBEL_HEADLESS=1 to run without a display.";

bool EnvIs(const char* name, const char* value)
{
    const char* actual = std::getenv(name);
    return actual && std::strcmp(actual, value) == 0;
}

bool HeadlessAsked()
{
    // EnvironmentNumber's default of 0 makes an unset variable mean not headless; only a value
    // equal to 1 asks for a headless run.
    return EnvironmentNumber("QUORBEL_HEADLESS", 0.0) == 1.0;
}

bool HeadlessRequested()
{
    return HeadlessAsked() || EnvIs("SDL_VIDEODRIVER", "offscreen") ||
           EnvIs("SDL_VIDEODRIVER", "dummy");
}

bool DisplayNamed()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

std::string DisplayName()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return display ? std::string("DISPLAY=") + display : wayland ? std::string("WAYLAND_DISPLAY=") + wayland : "";
}

// SDL_VIDEODRIVER, else the driver the display named needs: SDL would fall
// back to one without a window when the display cannot be opened.
std::string Driver()
{
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"))
        return chosen;
    return std::getenv("DISPLAY") ? "x11" : std::getenv("WAYLAND_DISPLAY") ? "wayland" : "";
}

std::string CannotOpen(const std::string& reason)
{
    const std::string name = DisplayName();
    // With DISPLAY=:0 and reason "x" this gives "Cannot open the display DISPLAY=:0 (x). "
    // followed by the hint.
    return "Cannot open the display" + (name.empty() ? "" : " " + name) + (reason.empty() ? "" : " (" + reason + ")") +
           ". " + kHeadlessHint;
}

class cVideoSystem
{
public:
    cVideoSystem()
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // Setting the offscreen driver here makes Driver() choose it and makes HeadlessRequested()
        // true for the rest of the run.
        if (HeadlessAsked())
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // This fails without touching SDL. Because EnsureVideo builds the object only once, the
        // run then stays not started.
        if (!HeadlessRequested() && !DisplayNamed() && !std::getenv("SDL_VIDEODRIVER"))
        {
            m_failure = std::string("No display: DISPLAY is not set. ") + kHeadlessHint;
            return;
        }
        const std::string driver = Driver();
        // Only an X11 run with DISPLAY set is checked through WatchDisplay first, and its problem
        // text becomes the failure; only such a run gets CatchDisplayLoss after start-up.
        const bool x11 = driver == "x11" && std::getenv("DISPLAY");
        std::string problem;
        if (x11 && !WatchDisplay(DisplayName(), problem))
        {
            m_failure = CannotOpen(problem);
            return;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        m_started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!m_started)
        {
            // A headless run reports SDL's own error; any other run gets the display name and the
            // headless hint.
            m_failure = HeadlessRequested() ? std::string("The offscreen video driver failed: ") + SDL_GetError()
                                            : CannotOpen(SDL_GetError());
            return;
        }
        if (x11)
            CatchDisplayLoss();
        // Keep the GL library loaded for the whole run: SDL would unload it
        // with the last GL window, and again for every new one.
        if (SDL_GL_LoadLibrary(nullptr) != 0)
            std::fprintf(stderr, "SDL GL library: %s\n", SDL_GetError());
    }
    // SDL stays up until the process ends: shutting its video down unloads
    // the GL driver, whose allocations would then show up as leaks.
    ~cVideoSystem() = default;
    cVideoSystem(const cVideoSystem&) = delete;
    cVideoSystem& operator=(const cVideoSystem&) = delete;

    bool Started() const { return m_started; }
    const std::string& Failure() const { return m_failure; }

private:
    bool m_started = false;
    std::string m_failure;
};

cVideoSystem* g_video = nullptr;

} // namespace

bool EnsureVideo()
{
    // Built on the first call only. A failed start is kept and not retried, so every later call
    // returns the same result.
    static cVideoSystem video;
    g_video = &video;
    return video.Started();
}

bool CheckVideo()
{
    // A headless run with a refused QUORBEL_SCREEN also fails here, even though the size itself is
    // not used.
    if (!EnsureVideo())
        return FailWithText(ERROR_DEVICE_NOT_CONNECTED, g_video->Failure());
    int width = 0, height = 0;
    std::string problem;
    if (IsHeadless() && !HeadlessScreen(width, height, &problem))
        return FailWithText(ERROR_DEVICE_NOT_CONNECTED, problem);
    return true;
}

bool VideoStarted() { return g_video && g_video->Started(); }

bool IsHeadless()
{
    if (VideoStarted())
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        // Once started, SDL's actual driver decides, and a null driver name counts as headless.
        // Before a start, the answer is the inverse of DisplayAvailable.
        return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    }
    return !DisplayAvailable();
}

// Has three states: a failed start gives false, a started run gives whether the driver is a real
// one, and before any start only the environment is read, so asking never starts SDL.
bool DisplayAvailable()
{
    if (g_video && !g_video->Started())
        return false;
    if (VideoStarted())
        return !IsHeadless();
    if (HeadlessRequested())
        return false;
    return DisplayNamed();
}

bool HeadlessScreen(int& width, int& height, std::string* problem)
{
    const std::string refused = EnvironmentProblem("QUORBEL_SCREEN");
    if (!refused.empty())
    {
        width = height = 0;
        if (problem)
            *problem = refused;
        return false;
    }
    // When EnvironmentProblem has nothing against the value but EnvironmentSize yields no size,
    // the default 1024x768 is used.
    if (!EnvironmentSize("QUORBEL_SCREEN", width, height))
    {
        width = 1024;
        height = 768;
    }
    return true;
}

bool DesktopMode(int& width, int& height, int& bits)
{
    bits = 32;
    SDL_DisplayMode mode;
    if (EnsureVideo() && !IsHeadless() && SDL_GetDesktopDisplayMode(0, &mode) == 0)
    {
        width = mode.w;
        height = mode.h;
        const int depth = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        // Any depth other than 16 reports 32, so a 24-bit desktop gives 32.
        bits = depth == 16 ? 16 : 32;
        return true;
    }
    // Reached when video failed, when the run is headless, or when SDL cannot give display 0's
    // mode; bits stays 32.
    return HeadlessScreen(width, height, nullptr);
}

} // namespace winsub

bool WinInternalIsHeadless()
{
    winsub::EnsureVideo();
    return winsub::IsHeadless();
}
