#include <windows.h>
#include <win_process_end.h>
#include <win_test_hooks.h>

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

HANDLE OpenToDeleteOnClose(const std::string& path)
{
    return CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                      FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Runs body in a forked child; its exit status, or -signal when a signal
// ended it.
template <class tBody>
int StatusOfChild(tBody body)
{
    const pid_t child = fork();
    if (child == 0)
    {
        body();
        _exit(99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The files the process holds to delete on close go with it; a link put at
// such a name since is left, and so is what it leads to.
TEST(WinProcessEnd, AnAbruptEndDeletesTheFilesHeldToDeleteOnClose)
{
    testsupport::TempDir dir;
    const std::string lock = dir.File("lock");
    const std::string linked = dir.File("linked");
    const std::string moved = dir.File("moved");
    EXPECT_EQ(StatusOfChild([&] {
                  if (OpenToDeleteOnClose(lock) == INVALID_HANDLE_VALUE ||
                      OpenToDeleteOnClose(linked) == INVALID_HANDLE_VALUE)
                      _exit(98);
                  fs::rename(linked, moved);
                  fs::create_symlink(moved, linked);
                  winsub::EndProcessAbruptly(3);
              }),
              3);
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_TRUE(fs::exists(moved));
}

// A child forked without a new program ends without deleting its parent's files.
TEST(WinProcessEnd, AForkedChildLeavesItsParentsFiles)
{
    testsupport::TempDir dir;
    const std::string lock = dir.File("lock");
    HANDLE file = OpenToDeleteOnClose(lock);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(StatusOfChild([] { winsub::EndProcessAbruptly(4); }), 4);
    EXPECT_TRUE(fs::exists(lock));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(fs::exists(lock));
}

// A signal that ends the program at once waits while the signals are held.
TEST(WinProcessEnd, HeldSignalsComeWhenReleased)
{
    WinTestReset();
    testsupport::TempDir dir;
    const std::string reached = dir.File("reached");
    EXPECT_EQ(StatusOfChild([&] {
                  MSG msg;
                  PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); // installs the handlers
                  {
                      const winsub::cTerminationSignalsHeld held;
                      std::raise(SIGTERM);
                      testsupport::WriteFileBytes(reached, "");
                  }
                  _exit(97);
              }),
              1);
    EXPECT_TRUE(fs::exists(reached));
}

// Before any window, and at a second signal, the program ends at once with
// status 1, and the files it holds to delete on close are gone.
TEST(WinProcessEnd, SignalsBeforeAnyWindowOrASecondOneEndAtOnce)
{
    WinTestReset();
    testsupport::TempDir dir;
    const std::string lock = dir.File("lock");
    const auto openLockAndRaise = [&](int signal, int times) {
        if (OpenToDeleteOnClose(lock) == INVALID_HANDLE_VALUE)
            _exit(98);
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); // installs the handlers
        for (int i = 0; i < times; ++i)
        {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            std::raise(signal);
        }
    };
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    {
        SCOPED_TRACE(signal);
        EXPECT_EQ(StatusOfChild([&] { openLockAndRaise(signal, 1); }), 1);
        EXPECT_FALSE(fs::exists(lock));
    }

    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "EndClass";
    ASSERT_TRUE(RegisterClass(&windowClass));
    ASSERT_NE(CreateWindowEx(0, "EndClass", "", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // The first signal posts WM_QUIT, the second ends the program.
    EXPECT_EQ(StatusOfChild([&] { openLockAndRaise(SIGTERM, 2); }), 1);
    EXPECT_FALSE(fs::exists(lock));
    // The same signal sent twice at once (to the process and to its group)
    // is one: the program goes on to its own end.
    EXPECT_EQ(StatusOfChild([&] {
                  if (OpenToDeleteOnClose(lock) == INVALID_HANDLE_VALUE)
                      _exit(98);
                  MSG msg;
                  PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
                  std::raise(SIGHUP);
                  std::raise(SIGHUP);
                  int quits = 0;
                  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                      quits += msg.message == WM_QUIT;
                  winsub::EndProcessAbruptly(quits == 1 ? 5 : 6);
              }),
              5);
    EXPECT_FALSE(fs::exists(lock));
    WinTestReset();
}

} // namespace
