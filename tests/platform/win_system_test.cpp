/*
 * Tests the emulated system services. These are FormatMessage error texts, the performance counter
 * and timeGetTime under a manual or fixed-frame clock, and the reading of the program's
 * environment variables. They also include GetEnvironmentVariable sizes, a local time that can be
 * fixed, version and memory queries, and LoadLibrary mapping the Windows OpenAL names to the
 * system library. Several tests change process-wide state such as the clock mode, the environment
 * and the local time, and set it back at their end because later tests share it.
 */
#include <windows.h>
#include <win_environment.h>
#include <win_internal.h>
#include <win_test_hooks.h>

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WinErrors, FormatMessageGivesALineForEveryCode)
{
    char buffer[256];
    // For each of the three codes the text must be non-empty and end in a newline, and its length
    // must equal the returned count, so the count excludes the terminator.
    for (DWORD code : {DWORD(ERROR_FILE_NOT_FOUND), DWORD(ERROR_CLASS_DOES_NOT_EXIST), DWORD(4242)})
    {
        const DWORD length =
            FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                          MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, sizeof(buffer), nullptr);
        ASSERT_GT(length, 1u);
        EXPECT_EQ(length, std::string(buffer).size());
        EXPECT_EQ(buffer[length - 1], '\n');
    }

    char* allocated = nullptr;
    // With ALLOCATE_BUFFER the text is allocated and its pointer is stored through the buffer
    // argument; the caller frees it with LocalFree.
    const DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                       ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::string(allocated).size(), length);
    LocalFree(allocated);

    // A 3-byte buffer cannot hold the text, so the call returns 0 with ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 3, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // SetLastError stores any value, not only known codes.
    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(WinTime, ManualClockDrivesCounterAndTimer)
{
    LARGE_INTEGER frequency, start, end;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_GT(frequency.QuadPart, 0);

    // In manual mode time moves only when told: 1500 ms from WinTestAdvanceClock plus 250 ms from
    // Sleep give 1750 ms on both clocks.
    WinTestSetManualClock(true);
    QueryPerformanceCounter(&start);
    const DWORD startMs = timeGetTime();
    WinTestAdvanceClock(1500.0);
    Sleep(250); // moves the manual clock instead of waiting
    QueryPerformanceCounter(&end);
    // Ticks are frequency * ms / 1000; with a frequency of 1,000,000 that is 1,750,000.
    EXPECT_EQ(end.QuadPart - start.QuadPart, frequency.QuadPart * 1750 / 1000);
    EXPECT_EQ(timeGetTime() - startMs, 1750u);
    WinTestSetManualClock(false);

    // Back on real time, the counter must never go backwards.
    QueryPerformanceCounter(&start);
    QueryPerformanceCounter(&end);
    EXPECT_GE(end.QuadPart, start.QuadPart);
}

// QUORBEL_FRAME_TIME: each presented frame moves the clock by exactly that
// much; malformed or out-of-range values leave it on real time.
TEST(WinTime, FixedFrameTimeMovesTheClockPerFrame)
{
    const struct
    {
        const char* value;
        double step;
    } cases[] = {{"40", 40.0}, {"12.5", 12.5}, {"0", 0.0}, {"-5", 0.0}, {"40ms", 0.0}, {"60001", 0.0}, {"", 0.0}};
    for (const auto& c : cases)
    {
        setenv("QUORBEL_FRAME_TIME", c.value, 1);
        EXPECT_EQ(WinInternalFixedFrameTime(), c.step) << c.value;
    }

    setenv("QUORBEL_FRAME_TIME", "12.5", 1);
    // This frame is presented before start is read, so its step lies outside the measured span and
    // only the next two count: 2 × 12.5 = 25 ms.
    WinInternalFramePresented();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    WinInternalFramePresented();
    WinInternalFramePresented();
    QueryPerformanceCounter(&end);
    EXPECT_EQ(end.QuadPart - start.QuadPart, frequency.QuadPart * 25 / 1000);
    unsetenv("QUORBEL_FRAME_TIME");
    // Resets the emulation's test state so the clock does not carry into later tests.
    WinTestReset();
}

// Values such as the tools and the README use are taken as they are; empty
// ones keep the default.
TEST(WinSystem, UsableQuorbelVariablesAreTaken)
{
    testsupport::TempDir dir;
    const struct
    {
        const char* name;
        std::string value;
        // number is the value EnvironmentNumber must read; 0 marks entries checked only for being
        // accepted.
        double number;
    } cases[] = {
        {"QUORBEL_HEADLESS", "1", 1},
        {"QUORBEL_SCREEN", "160x120", 0},
        {"QUORBEL_FRAMES", "300", 300},
        {"QUORBEL_REGISTRY", dir.File("made/later"), 0},
        {"QUORBEL_CAPTURE", dir.Path().string(), 0},
        {"QUORBEL_CAPTURE_EVERY", "050", 50},
        {"QUORBEL_STATS", "2", 2},
        {"QUORBEL_PATH", "0", 0},
        {"QUORBEL_FRAME_TIME", "24.374999999999996", 24.374999999999996},
        {"QUORBEL_NO_PIXEL_SHADERS", "0", 0},
        {"QUORBEL_MULTISAMPLE", "16", 16},
    };
    for (const auto& c : cases)
        setenv(c.name, c.value.c_str(), 1);
    // Nothing is reported, including a registry folder that does not exist yet and the zero-padded
    // 050.
    EXPECT_EQ(winsub::EnvironmentProblems(), std::vector<std::string>{});
    for (const auto& c : cases)
    {
        if (c.number != 0)
        {
            EXPECT_EQ(winsub::EnvironmentNumber(c.name, -1), c.number) << c.name;
        }
    }
    int width = 0, height = 0;
    EXPECT_TRUE(winsub::EnvironmentSize("QUORBEL_SCREEN", width, height));
    // Packs both values so 160x120 is checked as 160120 in one assertion.
    EXPECT_EQ(width * 1000 + height, 160120);

    // Empty values are not problems either and read as unset: EnvironmentNumber returns its
    // default and EnvironmentSize fails.
    for (const auto& c : cases)
        setenv(c.name, "", 1);
    EXPECT_EQ(winsub::EnvironmentProblems(), std::vector<std::string>{});
    EXPECT_EQ(winsub::EnvironmentNumber("QUORBEL_FRAMES", -1), -1);
    EXPECT_FALSE(winsub::EnvironmentSize("QUORBEL_SCREEN", width, height));
    // Unsets all of them so later tests see the defaults.
    for (const auto& c : cases)
        unsetenv(c.name);
}

TEST(WinSystem, EnvironmentVariables)
{
    setenv("QUORBEL_TEST_VARIABLE", "abc", 1);
    char buffer[8] = "xxxxxxx";
    // A buffer that is too small returns the size needed including the terminator and leaves the
    // buffer untouched.
    EXPECT_EQ(GetEnvironmentVariable("QUORBEL_TEST_VARIABLE", buffer, 3), 4u); // needs 4 with the terminator
    EXPECT_STREQ(buffer, "xxxxxxx");
    // With room, the count excludes the terminator.
    EXPECT_EQ(GetEnvironmentVariable("QUORBEL_TEST_VARIABLE", buffer, 4), 3u);
    EXPECT_STREQ(buffer, "abc");
    unsetenv("QUORBEL_TEST_VARIABLE");
    // Clears the last error so the check below sees only the lookup's own error.
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariable("QUORBEL_TEST_VARIABLE", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(WinTime, LocalTimeCanBeFixed)
{
    // Fields in SYSTEMTIME order: year, month, day of week, day, hour, minute, second,
    // milliseconds.
    SYSTEMTIME fixed{2026, 12, 6, 12, 23, 59, 7, 0};
    WinTestSetLocalTime(&fixed);
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(now.wHour, 23);
    EXPECT_EQ(now.wSecond, 7);
    // Null returns to the real clock, which is checked only by plausible ranges.
    WinTestSetLocalTime(nullptr);
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2020);
    EXPECT_GE(now.wMonth, 1);
    EXPECT_LE(now.wMonth, 12);
}

TEST(WinSystem, VersionAndMemory)
{
    OSVERSIONINFO version{};
    // GetVersionEx fails while dwOSVersionInfoSize is 0, so the caller must set it.
    EXPECT_FALSE(GetVersionEx(&version)); // size not set
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionEx(&version));
    EXPECT_GE(version.dwMajorVersion, 2u);

    MEMORYSTATUS memory{};
    GlobalMemoryStatus(&memory);
    EXPECT_GT(memory.dwTotalPhys, 0u);
    EXPECT_LE(memory.dwAvailPhys, memory.dwTotalPhys);
}

TEST(WinLibraries, LoadsOpenALUnderItsWindowsNames)
{
    testsupport::TempDir dir;
    // A missing file gives null with ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(LoadLibrary(dir.File("nothing.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // A file that exists but is no library gives NULL as well.
    testsupport::WriteFileBytes(dir.File("fake.dll"), "MZ not a library");
    EXPECT_EQ(LoadLibrary(dir.File("fake.dll").c_str()), nullptr);

    // Both a wrap_oal.dll path in a folder holding no such file and the bare name OpenAL32.dll
    // resolve to the system OpenAL library.
    for (const std::string& name : {dir.File("wrap_oal.dll"), std::string("OpenAL32.dll")})
    {
        SCOPED_TRACE(name);
        HMODULE openal = LoadLibrary(name.c_str());
        ASSERT_NE(openal, nullptr);
        EXPECT_NE(GetProcAddress(openal, "alcOpenDevice"), nullptr);
        // An unknown symbol gives null with ERROR_PROC_NOT_FOUND.
        EXPECT_EQ(GetProcAddress(openal, "alNoSuchFunction"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        char path[MAX_PATH];
        EXPECT_GT(GetModuleFileName(openal, path, MAX_PATH), 0u);
        EXPECT_NE(std::string(path).find("libopenal"), std::string::npos);
        EXPECT_TRUE(FreeLibrary(openal));
    }
}

} // namespace
