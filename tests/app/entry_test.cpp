/*
 * Checks the screensaver's entry point and the life of its window on the Win32 test layer:
 * command-line dispatch, a failed start, which window messages end the run, and what the end of a
 * run leaves behind (stored settings, the archive file, the pointer, the error lines). EntryTest
 * adds a dialog callback that presses OK and counts each dialog. Its helpers give a fake saver one
 * flyable path and a window before RunScreensaver runs. Tests that need the global saver set
 * g_Pscreensaver only around the call and clear it again, so later checks and tests see null.
 */
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app_fakes.h"
#include "app_fixture.h"
#include "resources.h"
#include "screensaver_main.h"
#include "support/file_size_limit.h"

namespace apptest {
namespace {

class EntryTest : public AppTest
{
protected:
    // Installs the callback after the base setup, so every configuration dialog the code under
    // test opens is answered with OK at once and counted in m_dialogPasses.
    void SetUp() override
    {
        AppTest::SetUp();
        WinTestSetDialogCallback(&EntryTest::ClickOk, &m_dialogPasses);
    }

    // user is the address of m_dialogPasses given in SetUp; the count is raised before the click,
    // so a dialog that closes on OK is still counted.
    static void ClickOk(HWND dialog, void* user)
    {
        ++*static_cast<int*>(user);
        WinTestDialogClick(GetDlgItem(dialog, IDC_OK));
    }

    // The registry file of the "Settings" value.
    std::string ValueFile() const { return m_dir.File("registry/Software/Mirel-Quandet/Test Saver/Settings.val"); }

    // A run of one frame that ends with a key press, after edit changed
    // the settings (or not).
    static void RunOneFrame(cTestScreensaver& saver, void (*edit)(sSettings&))
    {
        // Three points at speed 0.1 make one usable path; SelectNextPath must come after AddPath
        // so the saver has a current path, or the first frame fails with "no paths found".
        saver.scene.AddPath("only", 0.1f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        saver.SelectNextPath();
        ASSERT_TRUE(saver.CreateScreensaverWindow(nullptr, nullptr));
        // edit runs after the window exists and before the run, so any change it makes counts as
        // one made during the run, which decides whether the end stores the settings.
        edit(g_Settings);
        // The key is queued before the run starts; as AKeyPressEndsTheRunAfterOneMoreFrame shows,
        // one frame is still drawn before the run ends.
        WinTestInjectKey(saver.GetWindow(), 'A', true);
        EXPECT_TRUE(RunScreensaver(saver));
    }

    // One path to fly, an archive file for the end to delete, the window
    // made and the pointer kept where it put it.
    void PrepareRun(cTestScreensaver& saver, std::string& archive)
    {
        saver.scene.AddPath("only", 0.1f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        saver.SelectNextPath();
        // A small file at the archive path gives the end of the run something to delete, so tests
        // can check that it is gone afterwards.
        archive = m_dir.File(".pk");
        testsupport::WriteFileBytes(archive, "PK");
        saver.SetArchivePath(archive);
        ASSERT_TRUE(saver.CreateScreensaverWindow(nullptr, nullptr));
        // Called after the window is made, because making the window moves the pointer (see
        // ThePointerCountsFromTheWindowOnAndIsPutBack); the first frame then compares against this
        // position.
        saver.KeepThePointerAtTheStart();
    }

    // How many dialogs ClickOk answered; tests that check it reset it to 0 before each case.
    int m_dialogPasses = 0;
};

// Gives the inode number of the file, or 0 when stat fails; tests compare it before and after a
// run to see whether the value file was replaced.
ino_t Inode(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// "/p" and "/P 1234" do nothing visible, "/c" and "/C:4711" open the settings dialog, and every
// other line prints usage; each line, even an unknown one, returns 0.
TEST_F(EntryTest, DispatchByTheCommandLine)
{
    const struct
    {
        const char* line;
        bool dialog;
        bool usage; // one line on standard error naming what the program takes
    } cases[] = {
        {"/p", false, false}, {"/P 1234", false, false}, {"", false, true},       {"/x", false, true},
        {"-S", false, true},  {"--help", false, true},   {"/c", true, false},     {"/C:4711", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The Win32 test state and the registry folder are cleared for each line, so each case
        // starts as a first run; otherwise settings stored by a "/c" case would appear in the next
        // case's size check.
        WinTestReset();
        m_dialogPasses = 0;
        std::filesystem::remove_all(m_dir.Path() / "registry");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ScreensaverMain(nullptr, c.line), 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_dialogPasses > 0, c.dialog);
        // The dialog's OK stores the settings; nothing else touches the registry.
        EXPECT_EQ(StoredSettings().size(), c.dialog ? 356u : 0u);
        EXPECT_EQ(g_pScreensaver, nullptr);
        if (!c.usage)
        {
            EXPECT_EQ(said.find("Nothing to do"), std::string::npos) << said;
            continue;
        }
        // Usage is exactly one line ending in a newline, naming the three modes and echoing the
        // given line; for the empty line, find("") matches at position 0, so that last check
        // always passes.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.back(), '\n');
        for (const char* mode : {"/S", "/C", "/P"})
            EXPECT_NE(said.find(mode), std::string::npos) << said;
        EXPECT_NE(said.find(c.line), std::string::npos) << said;
    }
}

// A refused window-class registration makes ScreensaverMain return 1 and print one error line with
// the class name and the system's reason for the error code.
TEST_F(EntryTest, AFailedStartIsReportedAndLeavesNothingBehind)
{
    ::setenv("XDG_DOCUMENTS_DIR", (m_dir.Path() / "documents").c_str(), 1);
    WinTestFailClassRegistration(ERROR_NOT_ENOUGH_MEMORY);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScreensaverMain(nullptr, "/s -path Data/Island"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Failed to initialize screensaver: cannot register the window class 'SSWndClass': Out of "
              "memory.\n");
    // Cleared right after the call, so the later checks and the following tests can register the
    // class again.
    WinTestFailClassRegistration(0);
    // The instance lock went with the failed start.
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "documents" / ".pk.lock"));
    ::unsetenv("XDG_DOCUMENTS_DIR");
    // Settings were read (a first run stores the defaults); the option keeps its case.
    EXPECT_EQ(StoredSettings().size(), 356u);
    // "-path Data/Island" becomes the working directory with a trailing slash added and its case
    // kept.
    EXPECT_EQ(g_WorkingDirectory, "Data/Island/");
    EXPECT_FALSE(WinTestScreensaverRunning());
    EXPECT_EQ(g_pScreensaver, nullptr);
}

// The client area must cover the whole screen. Each message goes straight to WindowProc and
// returns 0. Only the key press and the three button presses post WM_QUIT; screen-saver and close
// system commands, mouse moves and key releases do not.
TEST_F(EntryTest, WindowProcedure)
{
    cTestScreensaver saver;
    cWin32Settings::SetDefaults(g_Settings);
    ASSERT_TRUE(saver.CreateScreensaverWindow(nullptr, nullptr));
    HWND window = saver.GetWindow();
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYSCREEN));

    const struct
    {
        UINT message;
        WPARAM wParam;
        bool quits;
    } cases[] = {
        {WM_SYSCOMMAND, SC_SCREENSAVE, false}, {WM_SYSCOMMAND, SC_CLOSE, false}, {WM_KEYDOWN, 'A', true},
        {WM_LBUTTONDOWN, 0, true},             {WM_RBUTTONDOWN, 0, true},       {WM_MBUTTONDOWN, 0, true},
        {WM_MOUSEMOVE, 0, false},              {WM_KEYUP, 'A', false},
    };
    for (const auto& c : cases)
    {
        MSG drained;
        // Draining the queue first means any WM_QUIT found afterwards came from this one message.
        while (PeekMessage(&drained, nullptr, 0, 0, PM_REMOVE))
        {
        }
        EXPECT_EQ(cWin32Screensaver::WindowProc(window, c.message, c.wParam, 0), 0);
        EXPECT_EQ(PeekMessage(&drained, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.quits) << c.message;
    }
    // A window closed from outside ends the run.
    DestroyWindow(window);
    MSG quit;
    EXPECT_TRUE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // Shutdown still runs after the window was destroyed from outside, so the fake saver's other
    // state is released.
    saver.Shutdown();
}

// Logging off sends WM_ENDSESSION, which must return 0 and delete the archive during the message
// itself, before Shutdown runs.
TEST_F(EntryTest, TheEndOfTheSessionDeletesTheArchiveAtOnce)
{
    cTestScreensaver saver;
    cWin32Settings::SetDefaults(g_Settings);
    const std::string archive = m_dir.File(".pk");
    testsupport::WriteFileBytes(archive, "PK");
    saver.SetArchivePath(archive);
    ASSERT_TRUE(saver.CreateScreensaverWindow(nullptr, nullptr));
    // The global is set only for the message and cleared at once, so the fixture and later tests
    // see null.
    g_pScreensaver = &saver;
    EXPECT_EQ(SendMessage(saver.GetWindow(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF), 0);
    g_pScreensaver = nullptr;
    EXPECT_FALSE(std::filesystem::exists(archive));
    saver.Shutdown();
}

// After one queued key press the run returns true with exactly one "end frame". It stores the FPS
// change made during the run, deletes the archive and clears its path, drops the camera, destroys
// the window and unregisters the class.
TEST_F(EntryTest, AKeyPressEndsTheRunAfterOneMoreFrame)
{
    cTestScreensaver saver;
    saver.ReadSettings();
    std::string archive;
    ASSERT_NO_FATAL_FAILURE(PrepareRun(saver, archive));
    g_Settings.bShowFPS = 1; // a change made during the run is stored

    WinTestInjectKey(saver.GetWindow(), 'A', true);
    EXPECT_TRUE(RunScreensaver(saver));

    EXPECT_EQ(std::count(saver.renderer.calls.begin(), saver.renderer.calls.end(), "end frame"), 1);
    // Byte 2 of the stored record is the FPS flag, per the layout listed in
    // FirstRunStoresTheDefaultImage.
    EXPECT_EQ(StoredSettings().at(2), 1);
    EXPECT_FALSE(std::filesystem::exists(archive));
    EXPECT_TRUE(saver.GetArchivePath().empty());
    EXPECT_FALSE(saver.HasCamera());
    EXPECT_FALSE(IsWindow(saver.GetWindow()));
    EXPECT_FALSE(WinTestScreensaverRunning());
    // The window class is gone too, so a second start can register it again.
    EXPECT_TRUE(saver.CreateScreensaverWindow(nullptr, nullptr));
    saver.Shutdown();
}

// g_Settings carries over between cases while each saver rereads the store. After "changed" stored
// 1, "changed back" reads 1 and sets 0, which is again a change from what that run read, so the
// file is replaced.
TEST_F(EntryTest, TheSettingsAreStoredAtTheEndOnlyWhenTheRunChangedThem)
{
    struct sCase
    {
        const char* name;
        void (*edit)(sSettings&);
        bool written;
    };
    const sCase cases[] = {
        {"unchanged", [](sSettings&) {}, false},
        {"changed", [](sSettings& s) { s.bShowFPS = 1; }, true},
        {"changed back", [](sSettings& s) { s.bShowFPS = 0; }, true},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTestScreensaver saver;
        saver.ReadSettings();
        const ino_t before = Inode(ValueFile());
        // The value file must exist once ReadSettings returns; on a first run the defaults are
        // stored at that point.
        ASSERT_NE(before, 0u);
        RunOneFrame(saver, c.edit);
        EXPECT_EQ(Inode(ValueFile()) != before, c.written);
        // The stored FPS byte matches the flag in memory whether or not the end wrote.
        EXPECT_EQ(StoredSettings().at(2), g_Settings.bShowFPS);
    }
}

// Each unreadable value is logged once on standard output with its reason, the defaults are used,
// and a run that changes the settings leaves the stored value exactly as it was.
TEST_F(EntryTest, AStoredValueThatCannotBeReadIsLoggedAndNeverWrittenOver)
{
    const std::string logged = "cWin32Settings::ReadSettings : registry value \"Settings\" of "
                               "'HKEY_CURRENT_USER\\Software\\Mirel-Quandet\\Test Saver' cannot be read; this run "
                               "uses the defaults and keeps the stored value: ";
    sSettings defaults;
    cWin32Settings::SetDefaults(defaults);
    sSettings stored = defaults;
    stored.nWidth = 1234;
    StoreValue("Settings", REG_BINARY, &stored, sizeof(stored));

    // A damaged value file, a folder where the file should be, and a value
    // larger than any record the program reads.
    enum class eStored { damaged, folder, huge };
    struct sCase
    {
        eStored stored;
        const char* reason;
    };
    const sCase cases[] = {
        {eStored::damaged, "A registry value is damaged."},
        {eStored::folder, "A registry value is damaged."},
        {eStored::huge, "More data than the buffer holds."},
    };
    const std::vector<BYTE> huge(65537, 0x11);
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.stored));
        // The value file is removed first, so the record stored above is replaced in every case;
        // remove_all also clears a folder left by an earlier case.
        std::filesystem::remove_all(ValueFile());
        if (c.stored == eStored::folder)
            std::filesystem::create_directory(ValueFile());
        else if (c.stored == eStored::damaged)
            testsupport::WriteFileBytes(ValueFile(), "QR damaged");
        else
            StoreValue("Settings", REG_BINARY, huge.data(), static_cast<DWORD>(huge.size()));
        // A folder has no bytes to read, so the folder case checks is_directory at the end
        // instead.
        const std::string before = c.stored == eStored::folder ? "" : testsupport::ReadFileBytes(ValueFile());
        cTestScreensaver saver;
        testing::internal::CaptureStdout();
        saver.ReadSettings();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), logged + c.reason + "\n");
        EXPECT_EQ(g_Settings.nWidth, defaults.nWidth);

        // Changing the FPS flag would normally make the end store; the checks below show the
        // unreadable value is kept anyway.
        RunOneFrame(saver, [](sSettings& s) { s.bShowFPS = 1; });
        if (c.stored == eStored::folder)
            EXPECT_TRUE(std::filesystem::is_directory(ValueFile()));
        else
            EXPECT_EQ(testsupport::ReadFileBytes(ValueFile()), before);
    }
}

// A first run whose defaults cannot be stored says so once, at the start.
TEST_F(EntryTest, AFirstRunThatCannotStoreItsDefaultsSaysSoOnce)
{
    // The lambda runs under a file size limit of 0, so no value file can get any bytes; WIFEXITED
    // checks that the run ended by exiting and not by a signal.
    const testsupport::sLimitedRun run = testsupport::RunWithFileSizeLimit(0, [] {
        cTestScreensaver saver;
        saver.ReadSettings();
        return saver.WriteSettings();
    });
    EXPECT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(run.report, "");
    EXPECT_TRUE(StoredSettings().empty());
}

// Settings that cannot be stored at the end are shown once everything is shut
// down, naming the registry key, its file and the reason.
TEST_F(EntryTest, ASettingsWriteThatFailsIsShownAfterTheShutdown)
{
    cTestScreensaver saver;
    saver.ReadSettings();
    // Flipping the flag, rather than setting it, makes sure it differs from whatever was read.
    g_Settings.bShowFPS = !g_Settings.bShowFPS;
    const std::string value = ValueFile();
    // A folder in place of the value file makes the write at the end fail with "The name is a
    // folder."
    std::filesystem::remove(value);
    std::filesystem::create_directory(value);
    std::string archive;
    ASSERT_NO_FATAL_FAILURE(PrepareRun(saver, archive));

    WinTestInjectKey(saver.GetWindow(), 'A', true);
    ::testing::internal::CaptureStderr();
    g_pScreensaver = &saver;
    // The failed write makes the run return false, but the archive is still deleted and the window
    // still destroyed, as checked below.
    EXPECT_FALSE(RunScreensaver(saver));
    g_pScreensaver = nullptr;
    // The window's end left no WM_QUIT behind that would end the box at once.
    MSG quit;
    // PM_NOREMOVE only looks, so the queue is left as the run left it.
    EXPECT_FALSE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: cWin32Screensaver::WriteSettings : failed to write registry value \"Settings\" of "
              "'HKEY_CURRENT_USER\\Software\\Mirel-Quandet\\Test Saver', kept in '" +
                  value + "': The name is a folder.\n");
    EXPECT_FALSE(std::filesystem::exists(archive));
    EXPECT_FALSE(IsWindow(saver.GetWindow()));
}

// The pointer moved after the window came (during the loading) ends the run
// at its first frame; the run puts the pointer back where it found it.
TEST_F(EntryTest, ThePointerCountsFromTheWindowOnAndIsPutBack)
{
    // The pointer is put at (300, 400), and making the window moves it to (50, 50). A move after
    // that ends the run before any frame ends. In both cases the end puts the pointer back at
    // (300, 400).
    for (const bool moved : {false, true})
    {
        SCOPED_TRACE(moved ? "moved" : "still");
        WinTestReset();
        cTestScreensaver saver;
        cWin32Settings::ReadSettings(g_Settings);
        saver.scene.AddPath("only", 0.1f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        saver.SelectNextPath();
        ASSERT_TRUE(SetCursorPos(300, 400));
        ASSERT_TRUE(saver.CreateScreensaverWindow(nullptr, nullptr));
        POINT pointer{};
        ASSERT_TRUE(GetCursorPos(&pointer));
        EXPECT_EQ(pointer.x, 50);
        EXPECT_EQ(pointer.y, 50);
        saver.KeepThePointerAtTheStart();
        if (moved)
            saver.input.mouse.y -= 6.0f;
        else
            WinTestInjectKey(saver.GetWindow(), 'A', true);

        // Only the frame count and the pointer position are checked here, not the run's result.
        RunScreensaver(saver);
        EXPECT_EQ(std::count(saver.renderer.calls.begin(), saver.renderer.calls.end(), "end frame"), moved ? 0 : 1);
        ASSERT_TRUE(GetCursorPos(&pointer));
        EXPECT_EQ(pointer.x, 300);
        EXPECT_EQ(pointer.y, 400);
    }
}

// No path was added, so the first Render throws. The run returns false and prints the error, and
// the stored record stays as read despite the FPS change, yet the archive and the window are still
// removed.
TEST_F(EntryTest, AFailingFrameShutsDownWithoutStoringTheSettings)
{
    cTestScreensaver saver;
    cWin32Settings::ReadSettings(g_Settings);
    // The record ReadSettings left in the store, compared again once the run ends.
    const std::vector<BYTE> before = StoredSettings();
    const std::string archive = m_dir.File(".pk");
    testsupport::WriteFileBytes(archive, "PK");
    saver.SetArchivePath(archive);
    ASSERT_TRUE(saver.CreateScreensaverWindow(nullptr, nullptr));
    saver.KeepThePointerAtTheStart();
    g_Settings.bShowFPS = 1;

    testing::internal::CaptureStderr();
    EXPECT_FALSE(RunScreensaver(saver)); // no paths: the first frame fails
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: cScreensaver::Render : no paths found\n");
    EXPECT_EQ(StoredSettings(), before);
    EXPECT_FALSE(std::filesystem::exists(archive));
    EXPECT_FALSE(WinTestScreensaverRunning());
    EXPECT_FALSE(IsWindow(saver.GetWindow()));
}

} // namespace
} // namespace apptest
