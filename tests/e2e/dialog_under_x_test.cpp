// The packed screensaver's configuration dialog on a private X server, driven
// with xdotool as a person drives it with the mouse, with and without a
// window manager: both knobs dragged, OK clicked, the settings stored.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/resources.h"
#include "app/settings.h"
#include "packed_run.h"
#include "support/temp_dir.h"
#include "x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char kXDoTool[] = "/usr/bin/xdotool";
const char kWindowManager[] = "/usr/bin/openbox";

// A control's place in the dialog window, in pixels: the template's dialog
// units scaled as the window's size shows.
struct sControlPlace
{
    float left;
    float top;
    float width;
    float height;

    // At fraction of the width (beside the control outside 0 .. 1), halfway
    // down; as xdotool takes it.
    std::string X(float fraction) const { return std::to_string(static_cast<int>(left + fraction * width)); }
    std::string MiddleY() const { return std::to_string(static_cast<int>(top + height / 2)); }
};

sControlPlace PlaceOf(int id, int windowWidth, int windowHeight)
{
    const WIN_DIALOG_TEMPLATE* dialog = ScreensaverDialogTable();
    while (dialog->items && dialog->id != IDD_CONFIGURATION)
        ++dialog;
    const float x = static_cast<float>(windowWidth) / static_cast<float>(dialog->cx);
    const float y = static_cast<float>(windowHeight) / static_cast<float>(dialog->cy);
    for (UINT i = 0; dialog->items && i < dialog->itemCount; ++i)
    {
        const WIN_DIALOG_ITEM& item = dialog->items[i];
        if (item.id == id)
            return {item.x * x, item.y * y, item.cx * x, item.cy * y};
    }
    ADD_FAILURE() << "no control " << id;
    return {};
}

// A value of xdotool's "getwindowgeometry --shell" output; -1 when missing.
int ShellValue(const std::string& text, const std::string& name)
{
    const size_t at = text.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size() + 1);
}

class DialogUnderXTest : public ::testing::TestWithParam<bool>
{
protected:
    fs::path Root() const { return m_dir.Path(); }
    fs::path Output() const { return Root() / "output.txt"; }

    // Runs a program of the X display to its end; its standard output.
    std::string RunOnDisplay(const char* program, const std::vector<std::string>& arguments) const
    {
        std::string text;
        EXPECT_TRUE(m_server.Run(program, arguments, (Root() / "tool.txt").string(), text)) << program << ": " << text;
        return text;
    }

    // Starts the window manager and waits until it has taken the screen.
    bool StartWindowManager()
    {
        e2e::sChildSpec spec;
        spec.program = kWindowManager;
        spec.environment = {{"DISPLAY", m_server.Display()}, {"HOME", (Root() / "home").string()}};
        spec.outputFile = (Root() / "window_manager.txt").string();
        fs::create_directories(Root() / "home");
        m_windowManager = std::make_unique<e2e::cChild>(spec);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline && !m_windowManager->Ended())
        {
            const std::string check = RunOnDisplay("/usr/bin/xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            if (check.find("window id") != std::string::npos)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    static sSettings Stored(const fs::path& registry)
    {
        sSettings settings{};
        ::setenv("QUORBEL_REGISTRY", registry.c_str(), 1);
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Mirel-Quandet\\Island Flight", 0, KEY_READ, &key) ==
            ERROR_SUCCESS)
        {
            DWORD size = sizeof(settings);
            EXPECT_EQ(RegQueryValueEx(key, "Settings", nullptr, nullptr, reinterpret_cast<BYTE*>(&settings), &size),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        else
            ADD_FAILURE() << "no settings stored";
        ::unsetenv("QUORBEL_REGISTRY");
        return settings;
    }

    testsupport::TempDir m_dir;
    e2e::cXServer m_server{"1024x768x24"};
    std::unique_ptr<e2e::cChild> m_windowManager;
};

TEST_P(DialogUnderXTest, KnobsDraggedWithTheMouseAreStoredByOk)
{
    const bool withWindowManager = GetParam();
    if (m_server.Display().empty() || !fs::exists(kXDoTool) || !fs::exists("/usr/bin/xprop"))
        GTEST_SKIP() << "no Xvfb, xdotool or xprop";
    if (withWindowManager && !fs::exists(kWindowManager))
        GTEST_SKIP() << "no window manager";
    if (withWindowManager)
    {
        ASSERT_TRUE(StartWindowManager()) << testsupport::ReadFileBytes(Root() / "window_manager.txt");
    }

    e2e::sChildSpec spec = e2e::PackedScreensaverSpec(Root(), Root());
    spec.arguments = {"/C"};
    spec.environment.erase("SDL_VIDEODRIVER");
    spec.environment["DISPLAY"] = m_server.Display();
    spec.unset = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "QUORBEL_HEADLESS", "QUORBEL_FRAMES"};
    e2e::cChild child(spec);
    ASSERT_TRUE(child.Started()) << child.Error();

    std::istringstream found(
        RunOnDisplay(kXDoTool, {"search", "--sync", "--onlyvisible", "--name", "^Configuration dialog$"}));
    std::string window;
    found >> window;
    ASSERT_FALSE(window.empty()) << testsupport::ReadFileBytes(Output());
    const std::string geometry = RunOnDisplay(kXDoTool, {"getwindowgeometry", "--shell", window});
    const int width = ShellValue(geometry, "WIDTH");
    const int height = ShellValue(geometry, "HEIGHT");
    ASSERT_GT(width, 0) << geometry;
    ASSERT_GT(height, 0) << geometry;
    const sControlPlace volume = PlaceOf(IDC_VOLUME, width, height);
    const sControlPlace gamma = PlaceOf(IDC_GAMMA, width, height);
    const sControlPlace ok = PlaceOf(IDC_OK, width, height);

    // The volume knob (at 100, the track's end) to the middle of its track;
    // the gamma knob (in the middle) to past the track's start. Each step
    // waits a little, as a hand does, for the dialog to draw.
    const auto move = [&](const sControlPlace& place, float fraction) {
        return std::vector<std::string>{"mousemove", "--window", window, place.X(fraction), place.MiddleY(),
                                        "sleep",     "0.3"};
    };
    std::vector<std::string> actions;
    for (const auto& part :
         {move(volume, 0.98f), {"mousedown", "1", "sleep", "0.3"}, move(volume, 0.75f), move(volume, 0.5f),
          {"mouseup", "1", "sleep", "0.3"}, move(gamma, 0.5f), {"mousedown", "1", "sleep", "0.3"},
          move(gamma, 0.25f), move(gamma, -0.3f), {"mouseup", "1", "sleep", "0.3"}, move(ok, 0.5f), {"click", "1"}})
        actions.insert(actions.end(), part.begin(), part.end());
    RunOnDisplay(kXDoTool, actions);

    const e2e::sChildResult result = child.Wait(120s);
    ASSERT_TRUE(result.exited) << testsupport::ReadFileBytes(Output());
    EXPECT_EQ(result.exitCode, 0) << testsupport::ReadFileBytes(Output());
    const sSettings stored = Stored(Root() / "registry");
    EXPECT_NEAR(stored.fVolume, 0.5f, 0.03f);
    EXPECT_EQ(stored.fGamma, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DialogUnderXTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithWindowManager") : std::string("Bare");
                         });

} // namespace
