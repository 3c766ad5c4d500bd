// Opens a window and pumps messages until a key or mouse button is pressed or
// the window is closed. Headless runs end after QUORBEL_FRAMES frames, or
// after five seconds when that is not set.

#include <windows.h>
#include <win_internal.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The same name is used to register, create and unregister the class.
const char kClassName[] = "WinDemoClass";
const DWORD kHeadlessTimeoutMs = 5000;

// Every message still reaches DefWindowProc after being handled. PostQuitMessage queues WM_QUIT,
// which ends the loop in WinMain.
LRESULT DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_KEYDOWN:
        std::printf("key down: virtual key 0x%02X\n", static_cast<unsigned>(wParam));
        PostQuitMessage(0);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        std::printf("mouse button at %d, %d\n", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        PostQuitMessage(0);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

HWND CreateDemoWindow(HINSTANCE instance)
{
    WNDCLASS windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DemoProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    // A failed registration returns null, and WinMain then shows an error box.
    if (!RegisterClass(&windowClass))
        return nullptr;
    const int width = 640, height = 480;
    // Centres the window on the primary screen. The style has no resize border or maximise box.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    return CreateWindowEx(0, kClassName, "Press a key", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, width,
                          height, nullptr, nullptr, instance, nullptr);
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand)
{
    std::printf("command line: '%s'\n", commandLine);
    HWND window = CreateDemoWindow(instance);
    if (!window)
    {
        MessageBox(nullptr, "Failed to create the window", "win_demo", MB_ICONERROR);
        return 1;
    }
    ShowWindow(window, showCommand);
    SetFocus(window);
    const bool headless = WinInternalIsHeadless();
    // Only the presence of the variable is checked. When it is set, the timeout below is skipped.
    const bool frameLimit = std::getenv("QUORBEL_FRAMES") != nullptr;
    std::printf("%s; press a key to end\n", headless ? "headless" : "window open");

    const DWORD start = timeGetTime();
    long frames = 0;
    for (;;)
    {
        MSG msg;
        bool quit = false;
        // Drains the queue without blocking and stops at WM_QUIT.
        while (!quit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            quit = msg.message == WM_QUIT;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (quit)
            break;
        // The unsigned subtraction stays correct across the wraparound of timeGetTime.
        if (headless && !frameLimit && timeGetTime() - start > kHeadlessTimeoutMs)
        {
            std::printf("headless timeout\n");
            break;
        }
        WinInternalFramePresented();
        ++frames;
        // The 16 ms sleep gives roughly 60 passes per second.
        Sleep(16);
    }
    std::printf("%ld frames\n", frames);
    // Closing the window already destroyed it, and this check avoids destroying it twice.
    if (IsWindow(window))
        DestroyWindow(window);
    UnregisterClass(kClassName, instance);
    return 0;
}
