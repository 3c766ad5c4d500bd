/*
 * Turns the command line into one of the screensaver's modes and carries it out. Configure runs
 * only the settings dialog. Run initialises the screensaver object, then RunScreensaver marks it
 * running to the system, pumps messages with one frame per pass, writes changed settings and shuts
 * it down. Every failure along the way is shown in a message box, and whatever was started is shut
 * down before the false result becomes exit code 1. The global g_pScreensaver is set here only
 * when the caller has not set one, and cleared again only in that case.
 */
#include "screensaver_main.h"

#include <cstdio>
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
constexpr int kFailure = 1;

void ShowError(const char* text)
{
    ::MessageBox(nullptr, text, nullptr, MB_ICONERROR);
}

// Marks the screensaver as running to the system while it lives.
class cRunningFlag
{
public:
    // SPI_SETSCREENSAVERRUNNING with TRUE tells the system a screensaver is active. The previous
    // state lands in m_previous but is never restored from it: the destructor always passes FALSE.
    cRunningFlag() { ::SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, &m_previous, 0); }
    ~cRunningFlag() { ::SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, &m_previous, 0); }
    cRunningFlag(const cRunningFlag&) = delete;
    cRunningFlag& operator=(const cRunningFlag&) = delete;

private:
    BOOL m_previous = FALSE;
};

// A line that asks for nothing: one line on standard error.
void SayWhatItTakes(const std::string& line)
{
    // Example: for "X" the line reads "Nothing to do for 'X': ..."; an empty line gives "Nothing
    // to do: ...".
    const std::string given = line.empty() ? "" : " for '" + line + "'";
    std::fprintf(stderr, "Nothing to do%s: the screensaver takes /S (run), /C (configure) or /P (preview).\n",
                 given.c_str());
}

bool Configure()
{
    try
    {
        // No screensaver object is involved: the dialog reads and stores g_Settings itself. The
        // result is false when OK could not store the settings, and also after a thrown
        // cException, which is shown first.
        return cWin32Settings::SetupScreensaver();
    }
    catch (const quorbel::cException& e)
    {
        ShowError(e.GetMessage());
    }
    return false;
}

bool ShutdownAfter(cScreensaver& screensaver, const std::string& message)
{
    // Shows the message, then tears down whatever Init or the run created. It always returns
    // false, so callers can return its result directly.
    ShowError(message.c_str());
    screensaver.Shutdown();
    return false;
}

bool Run(cScreensaver& screensaver, HINSTANCE instance)
{
    try
    {
        // A failed Init arrives either as false with a reason from GetFailure (for example "Failed
        // to initialize screensaver: the engine lacks a subsystem") or as an exception whose
        // message is shown as it stands.
        if (!screensaver.Init(instance, nullptr))
        {
            const std::string reason = screensaver.GetFailure();
            return ShutdownAfter(screensaver,
                                 "Failed to initialize screensaver" + (reason.empty() ? "" : ": " + reason));
        }
    }
    catch (const quorbel::cException& e)
    {
        return ShutdownAfter(screensaver, e.GetMessage());
    }
    catch (const std::exception& e)
    {
        return ShutdownAfter(screensaver, e.what());
    }
    return RunScreensaver(screensaver);
}

} // namespace

bool RunScreensaver(cScreensaver& screensaver)
{
    try
    {
        {
            // The flag lives only for the message loop, so the system sees the screensaver as
            // stopped before the settings are written and the window goes.
            cRunningFlag running;
            RunMessageLoop(screensaver);
        }
        // A failed write is shown once the window and the archive are gone.
        const std::string failure = screensaver.WriteSettings();
        screensaver.Shutdown();
        if (!failure.empty())
            ShowError(failure.c_str());
        return failure.empty();
    }
    catch (const quorbel::cException& e)
    {
        // The running flag's destructor has already run during unwinding; on this path the
        // settings are not written.
        return ShutdownAfter(screensaver, e.GetMessage());
    }
    catch (const std::exception& e)
    {
        return ShutdownAfter(screensaver, e.what());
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
                // Leaving the drain does not skip the frame: this pass still renders once before
                // the outer condition ends the loop.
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
    // Without the name the registry key cannot be named, so the program stops before anything else
    // runs.
    if (::LoadString(instance, IDS_SCREENSAVER_NAME, name, kMaxName) == 0)
    {
        ::MessageBox(nullptr, "Failed to load screensaver name", "Error", MB_ICONERROR);
        return kFailure;
    }
    const std::string line = commandLine ? commandLine : "";
    const eScreensaverMode mode = GetScreensaverMode(UpperCaseCommandLine(line.c_str()));
    // Preview ends at once, before the name is stored or an object is made.
    if (mode == MODE_PREVIEW)
        return 0;

    g_ScreensaverName = name;
    std::unique_ptr<cScreensaver> screensaver;
    // A caller that already set g_pScreensaver keeps its object. Otherwise one is made here and
    // owned by the unique_ptr, and the global is cleared before that object is destroyed on
    // return.
    if (!g_pScreensaver)
    {
        screensaver = std::make_unique<cScreensaver>(line);
        g_pScreensaver = screensaver.get();
    }
    bool ok = true;
    if (mode == MODE_CONFIGURE)
        ok = Configure();
    else if (mode == MODE_RUN)
        ok = Run(*g_pScreensaver, instance);
    else
        SayWhatItTakes(line);
    if (screensaver)
        g_pScreensaver = nullptr;
    return ok ? 0 : kFailure;
}
