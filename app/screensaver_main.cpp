#include "screensaver_main.h"

#include <exception>
#include <memory>
#include <string>

#include "command_line.h"
#include "core/exception.h"
#include "resources.h"
#include "screensaver.h"
#include "settings.h"

namespace {

constexpr int kMaxName = 256;

void ShowError(const char* text)
{
    ::MessageBox(nullptr, text, nullptr, MB_ICONERROR);
}

// Marks the screensaver as running to the system while it lives.
class cRunningFlag
{
public:
    cRunningFlag() { ::SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, &m_previous, 0); }
    ~cRunningFlag() { ::SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, &m_previous, 0); }
    cRunningFlag(const cRunningFlag&) = delete;
    cRunningFlag& operator=(const cRunningFlag&) = delete;

private:
    BOOL m_previous = FALSE;
};

void Configure()
{
    try
    {
        cWin32Settings::SetupScreensaver();
    }
    catch (const quorbel::cException& e)
    {
        ShowError(e.GetMessage());
    }
}

void ShutdownAfter(cScreensaver& screensaver, const char* message)
{
    ShowError(message);
    screensaver.Shutdown();
}

void Run(cScreensaver& screensaver, HINSTANCE instance)
{
    try
    {
        if (!screensaver.Init(instance, nullptr))
        {
            ShutdownAfter(screensaver, "Failed to initialize screensaver");
            return;
        }
    }
    catch (const quorbel::cException& e)
    {
        ShutdownAfter(screensaver, e.GetMessage());
        return;
    }
    catch (const std::exception& e)
    {
        ShutdownAfter(screensaver, e.what());
        return;
    }
    RunScreensaver(screensaver);
}

} // namespace

void RunScreensaver(cScreensaver& screensaver)
{
    try
    {
        {
            cRunningFlag running;
            RunMessageLoop(screensaver);
        }
        cWin32Screensaver::WriteSettings();
        screensaver.Shutdown();
    }
    catch (const quorbel::cException& e)
    {
        ShutdownAfter(screensaver, e.GetMessage());
    }
    catch (const std::exception& e)
    {
        ShutdownAfter(screensaver, e.what());
    }
}

void RunMessageLoop(cScreensaver& screensaver)
{
    bool quit = false;
    while (!quit)
    {
        MSG message;
        while (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
            {
                quit = true;
                break;
            }
            ::TranslateMessage(&message);
            ::DispatchMessage(&message);
        }
        if (!screensaver.Render())
            return;
    }
}

int ScreensaverMain(HINSTANCE instance, const char* commandLine)
{
    char name[kMaxName] = {};
    if (::LoadString(instance, IDS_SCREENSAVER_NAME, name, kMaxName) == 0)
    {
        ::MessageBox(nullptr, "Failed to load screensaver name", "Error", MB_ICONERROR);
        return 0;
    }
    const std::string line = commandLine ? commandLine : "";
    const eScreensaverMode mode = GetScreensaverMode(UpperCaseCommandLine(line.c_str()));
    if (mode == MODE_PREVIEW)
        return 0;

    g_ScreensaverName = name;
    std::unique_ptr<cScreensaver> screensaver;
    if (!g_pScreensaver)
    {
        screensaver = std::make_unique<cScreensaver>(line);
        g_pScreensaver = screensaver.get();
    }
    if (mode == MODE_CONFIGURE)
        Configure();
    else if (mode == MODE_RUN)
        Run(*g_pScreensaver, instance);
    if (screensaver)
        g_pScreensaver = nullptr;
    return 0;
}
