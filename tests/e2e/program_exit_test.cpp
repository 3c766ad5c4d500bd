// The packed screensaver as a program: how it ends and what it says when it
// cannot run, a second instance, the termination signals, a read-only or full
// home folder, and a display that goes away.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/settings.h"
#include "packed_run.h"
#include "support/temp_dir.h"
#include "x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The windows on the server, as xwininfo lists them.
std::string WindowTree(const e2e::cXServer& server, const fs::path& folder)
{
    std::string windows;
    return server.Run("/usr/bin/xwininfo", {"-root", "-tree"}, (folder / "windows.txt").string(), windows) ? windows
                                                                                                            : "";
}

// What a test's screensaver gets: its own home, documents and registry,
// headless unless told otherwise, a small screen.
class ProgramTest : public ::testing::Test
{
protected:
    fs::path Root() const { return m_dir.Path(); }
    fs::path Home() const { return Root() / "home"; }
    fs::path Documents() const { return Home() / "Documents"; }
    fs::path Output() const { return Root() / "output.txt"; }

    e2e::sChildSpec Spec(const std::string& argument) const
    {
        e2e::sChildSpec spec = e2e::PackedScreensaverSpec(Root(), Root());
        spec.arguments = {argument};
        spec.environment["QUORBEL_SCREEN"] = "160x120";
        spec.environment["QUORBEL_NO_PIXEL_SHADERS"] = "1";
        spec.unset = {"QUORBEL_FRAMES", "QUORBEL_CAPTURE", "QUORBEL_HEADLESS"};
        return spec;
    }

    // Spec with none of the caller's display variables: only variable, when
    // given, names a display.
    e2e::sChildSpec DisplaySpec(const std::string& argument, const char* variable = nullptr,
                                const std::string& value = "") const
    {
        e2e::sChildSpec spec = Spec(argument);
        spec.environment.erase("SDL_VIDEODRIVER");
        spec.unset.insert(spec.unset.end(), {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
        if (variable)
            spec.environment[variable] = value;
        return spec;
    }

    // A run on the X display named that saves its frames in Root()/frames.
    e2e::sChildSpec CapturingSpec(const std::string& display) const
    {
        e2e::sChildSpec spec = DisplaySpec("/S", "DISPLAY", display);
        spec.environment["QUORBEL_CAPTURE"] = (Root() / "frames").string();
        spec.unset.erase(std::remove(spec.unset.begin(), spec.unset.end(), "QUORBEL_CAPTURE"), spec.unset.end());
        return spec;
    }

    std::string OutputText() const { return testsupport::ReadFileBytes(Output()); }

    // Stores settings whose window is width x height in the registry the
    // test's screensaver reads.
    void StoreMode(quorbel::u32 width, quorbel::u32 height) const
    {
        StoreSettings([&](sSettings& settings) {
            settings.bSameAsDesktop = 0;
            settings.nWidth = width;
            settings.nHeight = height;
        });
    }

    // Stores the settings, edited, in the registry the test's screensaver reads.
    template <class Edit>
    void StoreSettings(Edit edit) const
    {
        sSettings settings{};
        settings.bSameAsDesktop = 1;
        settings.bShowClock = 1;
        settings.fVolume = 1.0f;
        settings.nWidth = 800;
        settings.nHeight = 600;
        settings.nBits = 32;
        settings.nTextureQuality = 1;
        edit(settings);
        ::setenv("QUORBEL_REGISTRY", (Root() / "registry").c_str(), 1);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Mirel-Quandet\\Island Flight", 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueEx(key, "Settings", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&settings),
                                sizeof(settings)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        ::unsetenv("QUORBEL_REGISTRY");
    }

    // Runs spec, which is to end with status 1 and say text.
    void ExpectRefusal(e2e::sChildSpec spec, const std::string& text) const
    {
        spec.timeLimit = 120s;
        const e2e::sChildResult result = e2e::RunChild(spec);
        ASSERT_TRUE(result.exited) << OutputText();
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(OutputText().find(text), std::string::npos) << OutputText();
    }

    // Waits while the child runs (at most 240 s) until done() holds; whether it does.
    template <class Done>
    static bool WaitFor(e2e::cChild& child, Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 240s;
        while (!done() && !child.Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        return done();
    }

    // Waits while the child runs until the server shows the "Error" box; the
    // windows then, as xwininfo lists them (empty when the box never came).
    std::string WaitForErrorBox(e2e::cChild& child, const e2e::cXServer& server) const
    {
        std::string windows;
        return WaitFor(child, [&] {
            windows = WindowTree(server, Root());
            return windows.find("\"Error\"") != std::string::npos;
        }) ? windows : "";
    }

    // Waits until the program writing to output has registered its extracted archive.
    static bool WaitUntilRunning(e2e::cChild& child, const fs::path& output)
    {
        return WaitFor(child,
                       [&] { return testsupport::ReadFileBytes(output).find("Searching for") != std::string::npos; });
    }

    testsupport::TempDir m_dir;
};

size_t Lines(const std::string& text)
{
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndFails)
{
    for (const char* argument : {"/S", "/C"})
    {
        SCOPED_TRACE(argument);
        e2e::sChildSpec spec = DisplaySpec(argument);
        spec.timeLimit = 60s;
        const e2e::sChildResult result = e2e::RunChild(spec);
        ASSERT_TRUE(result.exited) << OutputText();
        EXPECT_EQ(result.exitCode, 1);
        const std::string output = OutputText();
        EXPECT_EQ(Lines(output), 1u) << output;
        EXPECT_NE(output.find("No display: DISPLAY is not set. Set QUORBEL_HEADLESS=1"), std::string::npos)
            << output;
        EXPECT_FALSE(fs::exists(Documents() / ".pk"));
    }
}

// A variable set to a value it cannot use ends the program at once with one
// line naming it, before anything is made.
TEST_F(ProgramTest, AnUnusableVariableIsRefusedAtOnce)
{
    testsupport::WriteFileBytes(Root() / "file", "");
    const std::string file = (Root() / "file").string();
    const struct
    {
        const char* name;
        std::string value;
        const char* expected;
    } cases[] = {
        {"QUORBEL_FRAMES", "abc", "a number of frames from 1"},
        {"QUORBEL_FRAMES", "-5", "a number of frames from 1"},
        {"QUORBEL_FRAMES", "0", "a number of frames from 1"},
        {"QUORBEL_FRAMES", "10abc", "a number of frames from 1"},
        {"QUORBEL_FRAMES", " 10", "a number of frames from 1"},
        {"QUORBEL_FRAME_TIME", "abc", "a number of milliseconds above 0 and at most 60000"},
        {"QUORBEL_FRAME_TIME", "0", "a number of milliseconds above 0 and at most 60000"},
        {"QUORBEL_FRAME_TIME", "-5", "a number of milliseconds above 0 and at most 60000"},
        {"QUORBEL_FRAME_TIME", "40ms", "a number of milliseconds above 0 and at most 60000"},
        {"QUORBEL_FRAME_TIME", "60001", "a number of milliseconds above 0 and at most 60000"},
        {"QUORBEL_CAPTURE_EVERY", "abc", "a number of frames from 1"},
        {"QUORBEL_CAPTURE_EVERY", "0", "a number of frames from 1"},
        {"QUORBEL_CAPTURE_EVERY", "10abc", "a number of frames from 1"},
        {"QUORBEL_SCREEN", "1024x", "a screen size such as 1024x768 (at most 16384 each way)"},
        {"QUORBEL_SCREEN", "20000x10", "a screen size such as 1024x768 (at most 16384 each way)"},
        {"QUORBEL_HEADLESS", "yes", "0 or 1"},
        {"QUORBEL_NO_PIXEL_SHADERS", "2", "0 or 1"},
        {"QUORBEL_STATS", "3", "0, 1 or 2"},
        {"QUORBEL_STATS", "x", "0, 1 or 2"},
        {"QUORBEL_MULTISAMPLE", "four", "a sample count from 0 to 16"},
        {"QUORBEL_MULTISAMPLE", "17", "a sample count from 0 to 16"},
        {"QUORBEL_PATH", "x", "a camera path number from 0"},
        {"QUORBEL_PATH", "-1", "a camera path number from 0"},
        {"QUORBEL_REGISTRY", file, "a folder"},
        {"QUORBEL_CAPTURE", file, "a folder"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        e2e::sChildSpec spec = Spec("/S");
        // A value taken by mistake would end the run after a frame, not never.
        spec.environment["QUORBEL_FRAMES"] = "1";
        spec.environment[c.name] = c.value;
        const std::string line = "Error: " + std::string(c.name) + "='" + c.value + "' is not " + c.expected + ".\n";
        ExpectRefusal(spec, line);
        EXPECT_EQ(OutputText(), line);
        EXPECT_FALSE(fs::exists(Documents()));
    }
}

TEST_F(ProgramTest, ASecondInstanceLeavesTheFirstAlone)
{
    e2e::sChildSpec firstSpec = Spec("/S");
    firstSpec.outputFile = (Root() / "first.txt").string();
    e2e::cChild first(firstSpec);
    ASSERT_TRUE(first.Started()) << first.Error();
    ASSERT_TRUE(WaitUntilRunning(first, Root() / "first.txt")) << testsupport::ReadFileBytes(Root() / "first.txt");
    const std::string archive = testsupport::ReadFileBytes(Documents() / ".pk");
    ASSERT_FALSE(archive.empty());

    e2e::sChildSpec secondSpec = Spec("/S");
    secondSpec.timeLimit = 60s;
    const e2e::sChildResult second = e2e::RunChild(secondSpec);
    ASSERT_TRUE(second.exited) << OutputText();
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(OutputText().find("Error: Failed to initialize screensaver: another screensaver is running ('" +
                                (Documents() / ".pk.lock").string() + "' is held by it)"),
              std::string::npos)
        << OutputText();
    EXPECT_EQ(testsupport::ReadFileBytes(Documents() / ".pk"), archive);

    first.Signal(SIGTERM);
    const e2e::sChildResult ended = first.Wait(240s);
    ASSERT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitCode, 0) << testsupport::ReadFileBytes(Root() / "first.txt");
    EXPECT_FALSE(fs::exists(Documents() / ".pk"));
    EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
}

// A symbolic link at the archive's or the lock's name, to a file or to a name
// that does not exist, is refused before anything is written through it.
TEST_F(ProgramTest, ALinkAtTheArchiveOrTheLockIsRefused)
{
    const fs::path target = Root() / "precious";
    for (const char* name : {".pk", ".pk.lock"})
        for (const bool dangling : {false, true})
        {
            SCOPED_TRACE(std::string(name) + (dangling ? " to nothing" : " to a file"));
            fs::remove(target);
            if (!dangling)
                testsupport::WriteFileBytes(target, "precious");
            const fs::path link = Documents() / name;
            fs::create_directories(Documents());
            fs::create_symlink(target, link);
            e2e::sChildSpec spec = Spec("/S");
            spec.environment["QUORBEL_FRAMES"] = "1";
            ExpectRefusal(spec, "'" + link.string() + "': The name is a symbolic link, which is not followed.");
            EXPECT_TRUE(fs::is_symlink(link));
            if (dangling)
                EXPECT_FALSE(fs::exists(target));
            else
                EXPECT_EQ(testsupport::ReadFileBytes(target), "precious");
            fs::remove(link);
            EXPECT_TRUE(fs::is_empty(Documents()));
        }
}

// Links put in place of the archive and the lock while it runs: the run ends
// as ever, and neither the links nor the files they lead to are deleted or
// written.
TEST_F(ProgramTest, LinksPlantedDuringTheRunAreLeftWithWhatTheyPointTo)
{
    e2e::cChild child(Spec("/S"));
    ASSERT_TRUE(child.Started()) << child.Error();
    ASSERT_TRUE(WaitUntilRunning(child, Output())) << OutputText();
    for (const char* name : {".pk", ".pk.lock"})
    {
        fs::rename(Documents() / name, Root() / (std::string("moved") + name));
        fs::create_symlink(Root() / (std::string("moved") + name), Documents() / name);
    }
    const std::string archive = testsupport::ReadFileBytes(Root() / "moved.pk");
    ASSERT_FALSE(archive.empty());

    child.Signal(SIGTERM);
    const e2e::sChildResult result = child.Wait(240s);
    ASSERT_TRUE(result.exited) << OutputText();
    EXPECT_EQ(result.exitCode, 0) << OutputText();
    for (const char* name : {".pk", ".pk.lock"})
    {
        EXPECT_TRUE(fs::is_symlink(Documents() / name)) << name;
        EXPECT_TRUE(fs::exists(Root() / (std::string("moved") + name))) << name;
    }
    EXPECT_EQ(testsupport::ReadFileBytes(Root() / "moved.pk"), archive);
    EXPECT_NE(OutputText().find("cScreensaver::Shutdown : failed to delete '" + (Documents() / ".pk").string() +
                                "': The name is a symbolic link, which is not followed."),
              std::string::npos)
        << OutputText();
}

// Each signal ends a run of its own, all at the same time.
TEST_F(ProgramTest, TerminationSignalsEndTheRunCleanly)
{
    struct sRun
    {
        int signal;
        fs::path home;
        fs::path output;
        std::unique_ptr<e2e::cChild> child;
    };
    std::vector<sRun> runs;
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGXCPU, SIGIO, SIGRTMIN + 3})
    {
        sRun run{signal, Root() / ("home" + std::to_string(signal)), Root() / ("out" + std::to_string(signal)), {}};
        e2e::sChildSpec spec = Spec("/S");
        spec.environment["HOME"] = run.home.string();
        spec.environment["XDG_DOCUMENTS_DIR"] = (run.home / "Documents").string();
        spec.environment["QUORBEL_REGISTRY"] = (run.home / "registry").string();
        spec.outputFile = run.output.string();
        fs::create_directories(run.home);
        run.child = std::make_unique<e2e::cChild>(spec);
        ASSERT_TRUE(run.child->Started()) << run.child->Error();
        runs.push_back(std::move(run));
    }
    for (sRun& run : runs)
    {
        SCOPED_TRACE(run.signal);
        WaitUntilRunning(*run.child, run.output);
        EXPECT_TRUE(fs::exists(run.home / "Documents" / ".pk"));
        run.child->Signal(run.signal);
    }
    for (sRun& run : runs)
    {
        SCOPED_TRACE(run.signal);
        const e2e::sChildResult result = run.child->Wait(240s);
        ASSERT_TRUE(result.exited) << "signal " << result.signal;
        EXPECT_EQ(result.exitCode, 0) << testsupport::ReadFileBytes(run.output);
        EXPECT_FALSE(fs::exists(run.home / "Documents" / ".pk"));
        EXPECT_FALSE(fs::exists(run.home / "Documents" / ".pk.lock"));
        // The settings were written back as after any run.
        EXPECT_TRUE(fs::exists(run.home / "registry"));
    }
}

// A reader of the log that stops early (a pager, head) on a private X server:
// the run goes on to its last frame and ends as usual, its files removed.
TEST_F(ProgramTest, AClosedStandardOutputEndsNothing)
{
    e2e::cXServer server;
    if (server.Display().empty() || !fs::exists("/bin/bash"))
        GTEST_SKIP() << "no Xvfb or bash";
    e2e::sChildSpec spec = DisplaySpec("/S", "DISPLAY", server.Display());
    spec.environment["QUORBEL_FRAMES"] = "30";
    spec.environment["QUORBEL_CAPTURE"] = (Root() / "frames").string();
    spec.environment["QUORBEL_CAPTURE_EVERY"] = "30";
    spec.unset.erase(std::remove(spec.unset.begin(), spec.unset.end(), "QUORBEL_FRAMES"), spec.unset.end());
    spec.unset.erase(std::remove(spec.unset.begin(), spec.unset.end(), "QUORBEL_CAPTURE"), spec.unset.end());
    // Its standard output into head; its errors and its status to the test.
    spec.arguments = {"-c", "\"$0\" /S 2>\"$1\" | head -5 >/dev/null; exit ${PIPESTATUS[0]}", spec.program,
                      (Root() / "errors.txt").string()};
    spec.program = "/bin/bash";
    spec.timeLimit = 240s;
    const e2e::sChildResult result = e2e::RunChild(spec);
    const std::string errors = testsupport::ReadFileBytes(Root() / "errors.txt");
    ASSERT_TRUE(result.exited) << errors;
    EXPECT_EQ(result.exitCode, 0) << errors;
    EXPECT_TRUE(fs::exists(Root() / "frames" / "frame_000030.png")) << errors;
    EXPECT_FALSE(fs::exists(Documents() / ".pk"));
    EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
}

// Standard output and errors closed by the caller: the files the run opens
// do not take their numbers, so the log goes nowhere, not into the lock.
TEST_F(ProgramTest, ClosedStandardStreamsTakeNoFileOfTheRun)
{
    if (!fs::exists("/bin/sh"))
        GTEST_SKIP() << "no sh";
    e2e::sChildSpec spec = Spec("/S");
    spec.arguments = {"-c", "exec \"$0\" /S >&- 2>&-", spec.program};
    spec.program = "/bin/sh";
    e2e::cChild child(spec);
    ASSERT_TRUE(child.Started()) << child.Error();
    ASSERT_TRUE(WaitFor(child, [&] { return fs::exists(Documents() / ".pk"); })) << OutputText();
    EXPECT_EQ(fs::file_size(Documents() / ".pk.lock"), 0u);
    child.Signal(SIGTERM);
    const e2e::sChildResult result = child.Wait(240s);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(fs::exists(Documents() / ".pk"));
    EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
}

// The program in a folder, and the home and documents folders, with paths
// far longer than MAX_PATH: the run uses them whole. A home the file system
// cannot make is refused with a message that names it.
TEST_F(ProgramTest, LongPathsAreTakenWhole)
{
    const std::string part(120, 'p');
    const fs::path folder = Root() / part / part / part;
    fs::create_directories(folder);
    fs::copy_file(QUORBEL_PACKED_SCREENSAVER, folder / "screensaver");
    e2e::sChildSpec spec = Spec("/S");
    spec.program = (folder / "screensaver").string();
    spec.workingFolder = folder.string();
    spec.environment["HOME"] = (folder / "home").string();
    spec.environment["QUORBEL_FRAMES"] = "2";
    for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "QUORBEL_REGISTRY"})
    {
        spec.environment.erase(name);
        spec.unset.push_back(name);
    }
    spec.timeLimit = 240s;
    e2e::sChildResult result = e2e::RunChild(spec);
    ASSERT_TRUE(result.exited) << OutputText();
    EXPECT_EQ(result.exitCode, 0) << OutputText();
    EXPECT_TRUE(fs::is_directory(folder / "home" / "Documents"));
    EXPECT_FALSE(fs::exists(folder / "home" / "Documents" / ".pk"));
    EXPECT_FALSE(fs::exists(folder / "home" / "Documents" / ".pk.lock"));
    EXPECT_TRUE(fs::exists(folder / "home" / ".config" / "quorbel-registry"));

    // A name longer than a file system's names are, and a path longer than
    // the system's paths (named by its beginning and its end).
    const fs::path refused = Root() / std::string(300, 'h');
    spec.environment["HOME"] = refused.string();
    ExpectRefusal(spec, "Error: cScreensaver::ExtractData : failed to get archive folder path '" + refused.string() +
                            "/Documents': The name is too long.");
    std::string deep = Root().string();
    while (deep.size() < 4200)
        deep += "/" + std::string(200, 'd');
    spec.environment["HOME"] = deep;
    ExpectRefusal(spec, "Error: cScreensaver::ExtractData : failed to get archive folder path '" + deep.substr(0, 300));
    EXPECT_NE(OutputText().find("/Documents': The name is too long."), std::string::npos) << OutputText();

    // The program in a folder whose path is longer than the system's paths,
    // made and removed from a working folder inside it: the reason is named.
    const fs::path base = Root() / std::string(200, 'b') / std::string(200, 'b');
    fs::path relative;
    while ((base / relative).string().size() < 4200)
        relative /= std::string(200, 'r');
    fs::create_directories(base);
    const fs::path previous = fs::current_path();
    fs::current_path(base);
    fs::create_directories(relative);
    fs::copy_file(QUORBEL_PACKED_SCREENSAVER, relative / "screensaver");
    fs::current_path(previous);
    spec.environment["HOME"] = (folder / "home").string();
    spec.program = (relative / "screensaver").string();
    spec.workingFolder = base.string();
    ExpectRefusal(spec, "Error: cScreensaver::ExtractData : GetModuleFileName failed: The name is too long.");
    fs::current_path(base);
    fs::remove_all(*relative.begin());
    fs::current_path(previous);
}

// Settings that cannot be stored when a key ends the run, on a private X
// server: the box comes once the screensaver's window, its archive and its
// lock are gone, and names the file that could not be written.
TEST_F(ProgramTest, AFailedSettingsWriteIsShownAfterTheWindowIsGone)
{
    if (!fs::exists("/usr/bin/xwininfo") || !fs::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "no xwininfo or xdotool";
    e2e::cXServer server("640x480x24");
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb";
    // A damaged record, so that the one written at the end differs from it.
    StoreSettings([](sSettings& settings) { settings.nTextureQuality = 5; });
    e2e::cChild child(CapturingSpec(server.Display()));
    ASSERT_TRUE(child.Started()) << child.Error();
    ASSERT_TRUE(WaitFor(child, [&] { return fs::exists(Root() / "frames" / "frame_000002.png"); })) << OutputText();
    const fs::path value = Root() / "registry" / "Software" / "Mirel-Quandet" / "Island Flight" / "Settings.val";
    fs::remove(value);
    fs::create_directory(value);

    std::string pressed;
    server.Run("/usr/bin/xdotool", {"key", "a"}, (Root() / "key.txt").string(), pressed);
    const std::string windows = WaitForErrorBox(child, server);
    ASSERT_FALSE(windows.empty()) << OutputText();
    // It waits for the user.
    std::this_thread::sleep_for(1s);
    ASSERT_FALSE(child.Ended()) << OutputText();
    EXPECT_FALSE(fs::exists(Documents() / ".pk"));
    EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
    EXPECT_EQ(windows.find(" 640x480+0+0"), std::string::npos) << windows;

    const size_t line = windows.rfind('\n', windows.find("\"Error\"")) + 1;
    std::istringstream words(windows.substr(line));
    std::string box;
    words >> box;
    server.Run("/usr/bin/xdotool", {"keydown", "--window", box, "Return"}, (Root() / "key.txt").string(), pressed);
    const e2e::sChildResult result = child.Wait(30s);
    ASSERT_TRUE(result.exited) << OutputText();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(OutputText().find("Error: cWin32Screensaver::WriteSettings : failed to write registry value \"Settings\" "
                                "of 'HKEY_CURRENT_USER\\Software\\Mirel-Quandet\\Island Flight', kept in '" +
                                value.string() + "': The name is a folder."),
              std::string::npos)
        << OutputText();
}

// The pointer on a private X server: moved while the scene loads, it ends the
// run; either way the run puts it back where it was before the window came.
TEST_F(ProgramTest, ThePointerEndsTheRunFromTheWindowOnAndIsPutBack)
{
    if (!fs::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "no xdotool";
    // Not reset when its last client goes: the pointer is looked at after it.
    e2e::cXServer server("640x480x24", {"-noreset"});
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb";
    const auto pointer = [&] {
        std::string where;
        server.Run("/usr/bin/xdotool", {"getmouselocation"}, (Root() / "pointer.txt").string(), where);
        return where.substr(0, where.find(" screen"));
    };
    for (const bool moved : {false, true})
    {
        SCOPED_TRACE(moved ? "moved during the loading" : "still, ended by a signal");
        fs::remove_all(Root() / "frames");
        std::string done;
        server.Run("/usr/bin/xdotool", {"mousemove", "300", "200", "sleep", "0.2"}, (Root() / "pointer.txt").string(), done);
        ASSERT_EQ(pointer(), "x:300 y:200");
        e2e::cChild child(CapturingSpec(server.Display()));
        ASSERT_TRUE(child.Started()) << child.Error();
        // The window has put the pointer at (50, 50).
        ASSERT_TRUE(WaitFor(child, [&] { return pointer() == "x:50 y:50"; })) << OutputText();
        if (moved)
        {
            // Right away: the scene takes seconds to load.
            server.Run("/usr/bin/xdotool", {"mousemove", "200", "150", "sleep", "0.2"}, (Root() / "pointer.txt").string(), done);
        }
        else
        {
            ASSERT_TRUE(WaitFor(child, [&] { return fs::exists(Root() / "frames" / "frame_000030.png"); }))
                << OutputText();
            child.Signal(SIGTERM);
        }
        const e2e::sChildResult result = child.Wait(240s);
        ASSERT_TRUE(result.exited) << OutputText();
        EXPECT_EQ(result.exitCode, 0) << OutputText();
        EXPECT_EQ(pointer(), "x:300 y:200");
        EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
    }
}

// A home folder on a file system of its own (read-only, or too small for the
// archive), mounted in a private mount namespace; skipped where that is not
// allowed.
class HomeMountTest : public ProgramTest
{
protected:
    e2e::sChildResult RunWithHome(const std::string& mountOptions, e2e::sChildSpec spec)
    {
        const std::string script = "mount -t tmpfs -o " + mountOptions + " tmpfs \"$HOME\" || exit 97; exec \"$0\" \"$@\"";
        spec.arguments.insert(spec.arguments.begin(), {"--mount", "sh", "-c", script, spec.program});
        spec.program = "/usr/bin/unshare";
        spec.timeLimit = 120s;
        return e2e::RunChild(spec);
    }

    bool Skipped(const e2e::sChildResult& result)
    {
        return !fs::exists("/usr/bin/unshare") || !result.exited || result.exitCode == 97 ||
               OutputText().find("unshare:") != std::string::npos;
    }
};

TEST_F(HomeMountTest, AReadOnlyHomeIsReportedWithTheReason)
{
    const e2e::sChildResult result = RunWithHome("ro,size=64k", Spec("/S"));
    if (Skipped(result))
        GTEST_SKIP() << "no private read-only mount here: " << OutputText();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(OutputText().find("Error: cScreensaver::ExtractData : failed to get archive folder path '" +
                                Documents().string() + "': Read-only file system."),
              std::string::npos)
        << OutputText();
}

TEST_F(HomeMountTest, AFullDiskIsReportedWithTheReason)
{
    const e2e::sChildResult result = RunWithHome("size=256k", Spec("/S"));
    if (Skipped(result))
        GTEST_SKIP() << "no private mount here: " << OutputText();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(OutputText().find("Error: cScreensaver::ExtractData : failed to write '" +
                                (Documents() / ".pk").string() + "': No space left on the disk."),
              std::string::npos)
        << OutputText();
}

TEST_F(ProgramTest, LosingTheDisplayEndsTheProgramAtOnce)
{
    e2e::cXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb";
    e2e::sChildSpec spec = CapturingSpec(server.Display());
    spec.environment["QUORBEL_CAPTURE_EVERY"] = "1";
    e2e::cChild child(spec);
    ASSERT_TRUE(child.Started()) << child.Error();
    // Running its frames: past the loading screen (a loading step can take
    // seconds under the sanitizers, and the lost connection shows at the next
    // call to the display).
    WaitFor(child, [&] { return fs::exists(Root() / "frames" / "frame_000020.png"); });
    ASSERT_FALSE(child.Ended()) << OutputText();
    ASSERT_TRUE(fs::exists(Documents() / ".pk"));

    server.Kill();
    const auto killed = std::chrono::steady_clock::now();
    const e2e::sChildResult result = child.Wait(10s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
    ASSERT_TRUE(result.exited) << OutputText();
    EXPECT_NE(result.exitCode, 0);
    // About a quarter of a second on a quiet machine; the limit only tells an
    // end from a hang on a loaded one.
    EXPECT_LT(took.count(), 5000);
    EXPECT_NE(OutputText().find("Lost the connection to the display DISPLAY=" + server.Display() + "; ending."),
              std::string::npos)
        << OutputText();
    EXPECT_FALSE(fs::exists(Documents() / ".pk"));
    EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
}

// A crash while the display is still there is a crash, not a lost display:
// the handler before (the address checker's, or the default) reports it.
TEST_F(ProgramTest, AFaultWithTheDisplayThereIsNotTakenForItsLoss)
{
    e2e::cXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb";
    e2e::cChild child(CapturingSpec(server.Display()));
    ASSERT_TRUE(child.Started()) << child.Error();
    ASSERT_TRUE(WaitFor(child, [&] { return fs::exists(Root() / "frames" / "frame_000002.png"); })) << OutputText();

    child.Signal(SIGSEGV);
    const e2e::sChildResult result = child.Wait(60s);
    const std::string output = OutputText();
    ASSERT_FALSE(result.timedOut) << output;
    EXPECT_EQ(output.find("Lost the connection"), std::string::npos) << output;
    if (result.exited)
        EXPECT_NE(output.find("AddressSanitizer: SEGV"), std::string::npos) << output;
    else
        EXPECT_EQ(result.signal, SIGSEGV);
}

// The server killed while SDL and GL are being set up, at several moments:
// the program ends with status 1 and deletes its files, never a crash or a hang.
TEST_F(ProgramTest, LosingTheDisplayAtStartUpEndsTheProgram)
{
    for (const int delayMs : {60, 100, 140, 200, 300, 450})
    {
        SCOPED_TRACE(delayMs);
        e2e::cXServer server;
        if (server.Display().empty())
            GTEST_SKIP() << "no Xvfb";
        e2e::cChild child(DisplaySpec("/S", "DISPLAY", server.Display()));
        ASSERT_TRUE(child.Started()) << child.Error();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        server.Kill();
        const auto killed = std::chrono::steady_clock::now();
        const e2e::sChildResult result = child.Wait(10s);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
        const std::string output = OutputText();
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << output;
        EXPECT_EQ(result.exitCode, 1) << output;
        EXPECT_LT(took.count(), 5000);
        const bool lost =
            output.find("Lost the connection to the display DISPLAY=" + server.Display() + "; ending.") !=
            std::string::npos;
        const bool notOpened = output.find("Cannot open the display DISPLAY=" + server.Display()) != std::string::npos;
        EXPECT_TRUE(lost || notOpened) << output;
        EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(Documents() / ".pk"));
        EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
    }
}

// A display named that has no server (or a compositor socket that is not
// there) is refused like no display at all, never run without a window.
TEST_F(ProgramTest, ADisplayThatCannotBeOpenedIsRefused)
{
    int number = 199;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    const std::string display = ":" + std::to_string(number);
    const struct
    {
        const char* variable;
        std::string value;
    } displays[] = {{"DISPLAY", display}, {"WAYLAND_DISPLAY", "quorbel-no-compositor"}};
    for (const auto& named : displays)
        for (const char* argument : {"/S", "/C"})
        {
            SCOPED_TRACE(std::string(named.variable) + " " + argument);
            e2e::sChildSpec spec = DisplaySpec(argument, named.variable, named.value);
            spec.environment["XDG_RUNTIME_DIR"] = Root().string();
            // A run that went on without a window would end after a frame.
            spec.environment["QUORBEL_FRAMES"] = "1";
            ExpectRefusal(spec, std::string("Cannot open the display ") + named.variable + "=" + named.value);
            EXPECT_EQ(Lines(OutputText()), 1u) << OutputText();
            EXPECT_FALSE(fs::exists(Documents() / ".pk"));
            EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
        }
}

// A signal in the first moments, from the taking of the lock on: the program
// ends by itself (status 0, or 1 when it had not started yet), with no lock,
// no archive and no core file left.
TEST_F(ProgramTest, TerminationSignalsAtStartUpEndItCleanly)
{
    const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    const int delaysMs[] = {0, 10, 30, 60, 120, 400};
    for (size_t i = 0; i < std::size(delaysMs); ++i)
    {
        const int signal = signals[i % std::size(signals)];
        SCOPED_TRACE(std::to_string(signal) + " after " + std::to_string(delaysMs[i]) + " ms");
        fs::remove_all(Documents());
        e2e::cChild child(Spec("/S"));
        ASSERT_TRUE(child.Started()) << child.Error();
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!fs::exists(Documents()) && !child.Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_FALSE(child.Ended()) << OutputText();
        std::this_thread::sleep_for(std::chrono::milliseconds(delaysMs[i]));
        child.Signal(signal);
        const e2e::sChildResult result = child.Wait(240s);
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << OutputText();
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.exitCode << "\n" << OutputText();
        EXPECT_FALSE(fs::exists(Documents() / ".pk"));
        EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
    }
}

// A stored size larger than the screen: the window takes the screen's size,
// and the log says why.
TEST_F(ProgramTest, AStoredModeLargerThanTheScreenFallsBackToTheDesktop)
{
    e2e::cXServer server("800x600x24");
    if (server.Display().empty() || !fs::exists("/usr/bin/xwininfo"))
        GTEST_SKIP() << "no Xvfb or xwininfo";
    StoreMode(1280, 1024);
    e2e::cChild child(CapturingSpec(server.Display()));
    ASSERT_TRUE(child.Started()) << child.Error();
    ASSERT_TRUE(WaitFor(child, [&] { return fs::exists(Root() / "frames" / "frame_000002.png"); })) << OutputText();

    const std::string windows = WindowTree(server, Root());
    EXPECT_NE(windows.find(" 800x600+0+0"), std::string::npos) << windows;
    EXPECT_EQ(windows.find("1280x"), std::string::npos) << windows;

    child.Signal(SIGTERM);
    const e2e::sChildResult result = child.Wait(240s);
    ASSERT_TRUE(result.exited) << OutputText();
    EXPECT_EQ(result.exitCode, 0) << OutputText();
    EXPECT_NE(OutputText().find("cWin32Screensaver::CreateScreensaverWindow : the display cannot make 1280 x 1024; "
                                "using the desktop size 800 x 600"),
              std::string::npos)
        << OutputText();
}

// A failure under a display shows its message in a box that needs nothing
// of the server but a window; the box ends with the program on a
// termination signal, and when the display goes away.
TEST_F(ProgramTest, AFailureShowsAMessageBoxOnABareXServer)
{
    if (!fs::exists("/usr/bin/xwininfo"))
        GTEST_SKIP() << "no xwininfo";
    fs::create_directories(Documents());
    fs::create_symlink(Root() / "nothing", Documents() / ".pk");
    for (const bool displayLost : {false, true})
    {
        SCOPED_TRACE(displayLost ? "display lost" : "SIGTERM");
        e2e::cXServer server("640x480x24");
        if (server.Display().empty())
            GTEST_SKIP() << "no Xvfb";
        e2e::sChildSpec spec = Spec("/S");
        spec.environment.erase("SDL_VIDEODRIVER");
        spec.environment["DISPLAY"] = server.Display();
        spec.unset.insert(spec.unset.end(), {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"});
        e2e::cChild child(spec);
        ASSERT_TRUE(child.Started()) << child.Error();
        ASSERT_FALSE(WaitForErrorBox(child, server).empty()) << OutputText();
        ASSERT_FALSE(child.Ended()) << OutputText();

        if (displayLost)
            server.Kill();
        else
            child.Signal(SIGTERM);
        const e2e::sChildResult result = child.Wait(10s);
        ASSERT_TRUE(result.exited) << OutputText();
        EXPECT_EQ(result.exitCode, 1);
        const std::string output = OutputText();
        EXPECT_NE(output.find("Error: cScreensaver::ExtractData : failed to create '" + (Documents() / ".pk").string() +
                              "': The name is a symbolic link, which is not followed."),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("Lost the connection to the display") != std::string::npos, displayLost) << output;
        EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
    }
}

// Where OpenGL cannot be used (a server without GLX, or one 8 bits deep) the
// engine cannot be made: the message and its box come up, the box waits for
// the user, and the program ends with status 1 when the box is dismissed or
// its display goes away.
TEST_F(ProgramTest, AnEngineThatCannotBeMadeIsShownInABoxThatWaits)
{
    if (!fs::exists("/usr/bin/xwininfo") || !fs::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "no xwininfo or xdotool";
    const struct
    {
        const char* name;
        const char* screen;
        std::vector<std::string> options;
    } servers[] = {{"without GLX", "640x480x24", {"-extension", "GLX"}}, {"8 bits deep", "640x480x8", {}}};
    for (const auto& kind : servers)
        for (const bool displayLost : {false, true})
        {
            SCOPED_TRACE(std::string(kind.name) + (displayLost ? ", display lost" : ", dismissed"));
            e2e::cXServer server(kind.screen, kind.options);
            if (server.Display().empty())
                GTEST_SKIP() << "no Xvfb";
            e2e::cChild child(DisplaySpec("/S", "DISPLAY", server.Display()));
            ASSERT_TRUE(child.Started()) << child.Error();
            const std::string windows = WaitForErrorBox(child, server);
            ASSERT_FALSE(windows.empty()) << OutputText();
            std::this_thread::sleep_for(1s);
            ASSERT_FALSE(child.Ended()) << OutputText();

            if (displayLost)
                server.Kill();
            else
            {
                // The window's id begins the line xwininfo gives it.
                const size_t line = windows.rfind('\n', windows.find("\"Error\"")) + 1;
                std::istringstream words(windows.substr(line));
                std::string box, pressed;
                words >> box;
                server.Run("/usr/bin/xdotool", {"keydown", "--window", box, "Return"}, (Root() / "key.txt").string(),
                           pressed);
            }
            const e2e::sChildResult result = child.Wait(10s);
            ASSERT_TRUE(result.exited) << OutputText();
            EXPECT_EQ(result.exitCode, 1);
            const std::string output = OutputText();
            EXPECT_NE(output.find("Error: Failed to initialize screensaver: the engine could not be created"),
                      std::string::npos)
                << output;
            EXPECT_EQ(output.find("Lost the connection to the display") != std::string::npos, displayLost) << output;
            // The box had something to draw with.
            EXPECT_EQ(output.find("dialog: no renderer"), std::string::npos) << output;
            EXPECT_FALSE(fs::exists(Documents() / ".pk.lock"));
        }
}

} // namespace
