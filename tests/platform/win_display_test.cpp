/*
 * Tests the headless display emulation. The screen size comes from QUORBEL_SCREEN, and display
 * modes may not exceed it. The file also covers the gamma ramp, the screensaver flag, and message
 * boxes and shell actions printed to the standard streams. TearDown unsets the variable and resets
 * the hooks so that no size or mode carries over into another test.
 */
#include <windows.h>
#include <win_test_hooks.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class WinDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override { WinTestReset(); }
    void TearDown() override
    {
        unsetenv("QUORBEL_SCREEN");
        WinTestReset();
    }
};

TEST_F(WinDisplayTest, HeadlessScreenSizeComesFromTheEnvironment)
{
    unsetenv("QUORBEL_SCREEN");
    // With no value, or an empty one, the screen is 1024 x 768.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    setenv("QUORBEL_SCREEN", "800x600", 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    setenv("QUORBEL_SCREEN", "", 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    // Anything else is an error: no screen, and no window that names why.
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "ScreenTest";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    // Cases: no height, zero width, an extra field, non-digits, a negative size, and a width that
    // is too large. Each gives a zero metric and a window creation that fails with
    // ERROR_DEVICE_NOT_CONNECTED, and the message text names the bad value.
    for (const char* bad : {"800", "0x600", "800x600x32", "axb", "-5x10", "20000x10"})
    {
        setenv("QUORBEL_SCREEN", bad, 1);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0) << bad;
        EXPECT_EQ(CreateWindowEx(0, "ScreenTest", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr),
                  nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
        char text[256] = {};
        FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), 0, text, sizeof(text), nullptr);
        // rfind from position 0 equal to 0 is a starts-with test.
        EXPECT_EQ(std::string(text).rfind(std::string("QUORBEL_SCREEN='") + bad + "' is not a screen size", 0), 0u)
            << text;
    }
    setenv("QUORBEL_SCREEN", "800x600", 1);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    ReleaseDC(nullptr, dc);
}

TEST_F(WinDisplayTest, DisplayModeChangeAndRestore)
{
    DEVMODE mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = 640;
    mode.dmPelsHeight = 480;
    mode.dmBitsPerPel = 16;
    // The change shows up in the test hook, in the screen metrics and in ENUM_CURRENT_SETTINGS.
    ASSERT_EQ(ChangeDisplaySettings(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    int width = 0, height = 0, bits = 0;
    WinTestGetDisplayMode(&width, &height, &bits);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    DEVMODE current = {};
    ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(current.dmPelsHeight, 480u);

    // A depth of 13 bits and a zero width are both refused, and the screen stays at 640.
    mode.dmBitsPerPel = 13;
    EXPECT_EQ(ChangeDisplaySettings(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    mode.dmBitsPerPel = 32;
    mode.dmPelsWidth = 0;
    EXPECT_EQ(ChangeDisplaySettings(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640); // failures change nothing

    // A null mode restores the start mode: the hook reports no change and the width is back to
    // 1024.
    EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(WinTestDisplayModeChanged());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

// The screen keeps its mode: the mode test, and the change, refuse any mode
// larger than the screen.
TEST_F(WinDisplayTest, NoModeLargerThanTheScreen)
{
    setenv("QUORBEL_SCREEN", "800x600", 1);
    const struct
    {
        DWORD width, height;
        LONG result;
    } cases[] = {{640, 480, DISP_CHANGE_SUCCESSFUL}, {800, 600, DISP_CHANGE_SUCCESSFUL},
                 {1280, 1024, DISP_CHANGE_BADMODE},  {801, 600, DISP_CHANGE_BADMODE},
                 {800, 601, DISP_CHANGE_BADMODE},    {16384, 16384, DISP_CHANGE_BADMODE}};
    // After a change to a smaller mode the limit is still the screen's size.
    for (const auto& c : cases)
        for (DWORD flags : {static_cast<DWORD>(CDS_TEST), static_cast<DWORD>(CDS_FULLSCREEN)})
        {
            // Both CDS_TEST and CDS_FULLSCREEN must give the same verdict for each size.
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " flags " << flags);
            DEVMODE mode = {};
            mode.dmSize = sizeof(mode);
            mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
            mode.dmPelsWidth = c.width;
            mode.dmPelsHeight = c.height;
            EXPECT_EQ(ChangeDisplaySettings(&mode, flags), c.result);
        }
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800); // the failures changed nothing
}

TEST_F(WinDisplayTest, GammaRampRoundTrip)
{
    WORD original[3][256];
    HDC dc = GetDC(nullptr);
    ASSERT_TRUE(GetDeviceGammaRamp(dc, original));
    // The default ramp ends at full scale on the green channel.
    EXPECT_EQ(original[1][255], 65535);

    WORD ramp[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            ramp[c][i] = static_cast<WORD>(i * 100 + c);
    ASSERT_TRUE(SetDeviceGammaRamp(dc, ramp));
    WORD back[3][256];
    ASSERT_TRUE(GetDeviceGammaRamp(dc, back));
    EXPECT_EQ(std::memcmp(back, ramp, sizeof(ramp)), 0);
    // Reads the ramp the emulation stores, apart from the GDI call path.
    WinTestGetGammaRamp(back);
    EXPECT_EQ(back[2][255], 255 * 100 + 2);
    EXPECT_FALSE(SetDeviceGammaRamp(dc, nullptr));
    ReleaseDC(nullptr, dc);
}

TEST_F(WinDisplayTest, ScreensaverRunningFlag)
{
    BOOL previous = TRUE;
    // The old value comes back through the pointer: false before the first set, then true.
    ASSERT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0));
    EXPECT_FALSE(previous);
    EXPECT_TRUE(WinTestScreensaverRunning());
    ASSERT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0));
    EXPECT_TRUE(previous);
    EXPECT_FALSE(WinTestScreensaverRunning());
    // An action the emulation does not handle fails.
    EXPECT_FALSE(SystemParametersInfo(0x4242, 0, nullptr, 0));
}

TEST_F(WinDisplayTest, MessageBoxAndShellPrintHeadless)
{
    testing::internal::CaptureStderr();
    // With no screen, the box prints "caption: text" to stderr and answers IDOK.
    EXPECT_EQ(MessageBox(nullptr, "Failed to load screensaver name", "Error", MB_ICONERROR), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Failed to load screensaver name\n");

    testing::internal::CaptureStdout();
    // "open" prints its target to stdout and returns a value above 32, the success convention.
    // "print" returns 32 or less.
    HINSTANCE result = ShellExecute(nullptr, "open", "https://example.org/", nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("https://example.org/"), std::string::npos);
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "print", "x", nullptr, nullptr, 0)), 32);
}

} // namespace
