/*
 * Tests the emulated window layer: class registration, creating and destroying windows, the
 * message queue, injected and SDL input, termination signals and the frame limit. RecordingProc
 * appends every message it receives to g_received and then defers to DefWindowProc, so tests can
 * assert the exact order of messages. g_quitOnKey makes it post WM_QUIT with code 7 on a key down.
 * The fixture resets the emulation and both globals before each test and resets the emulation
 * after it. Pump drains the queue through TranslateMessage and DispatchMessage, as a program's
 * message loop does.
 */
#include <windows.h>
#include <win_internal.h>
#include <win_test_hooks.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// One message as a window procedure received it.
struct sReceived
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Filled by both procedures and cleared before each checked step, so only that step's messages are
// compared.
std::vector<sReceived> g_received;
bool g_quitOnKey = false;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back({window, message, wParam, lParam});
    // Pump returns 7 as the quit code in QuitEndsTheLoopAfterQueuedMessages.
    if (message == WM_KEYDOWN && g_quitOnKey)
        PostQuitMessage(7);
    return DefWindowProc(window, message, wParam, lParam);
}

class WinWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WinTestReset();
        g_received.clear();
        g_quitOnKey = false;
    }
    void TearDown() override { WinTestReset(); }

    // Returns the class atom, or 0 with the last error set when registration fails.
    static ATOM Register(const char* name)
    {
        WNDCLASS windowClass = {};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(17);
        windowClass.lpszClassName = name;
        return RegisterClass(&windowClass);
    }

    // Creates a top-level popup of TestClass, so Register("TestClass") must come first.
    static HWND Popup(int x, int y, int width, int height)
    {
        return CreateWindowEx(0, "TestClass", "", WS_POPUP, x, y, width, height, nullptr, nullptr, nullptr,
                              nullptr);
    }

    // Every message until the queue is empty; false when WM_QUIT came.
    static bool Pump(int* quitCode = nullptr)
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // WM_QUIT is returned without being dispatched, and the drain stops there.
            if (msg.message == WM_QUIT)
            {
                if (quitCode)
                    *quitCode = static_cast<int>(msg.wParam);
                return false;
            }
            // Turns a key down into a posted WM_CHAR, which comes out later in this same loop.
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return true;
    }

    // Keeps only the messages from WM_KEYDOWN to WM_MBUTTONUP and drops those outside that range.
    std::vector<UINT> InputMessages() const
    {
        std::vector<UINT> messages;
        for (const sReceived& r : g_received)
            if (r.message >= WM_KEYDOWN && r.message <= WM_MBUTTONUP)
                messages.push_back(r.message);
        return messages;
    }
};

std::string ErrorText(DWORD code)
{
    // Zero-filled, so a failed FormatMessage yields an empty string.
    char text[256] = {};
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, text, sizeof(text), nullptr);
    return text;
}

TEST_F(WinWindowTest, ClassRegistrationFailuresCarryTexts)
{
    ASSERT_NE(Register("TestClass"), 0);
    EXPECT_EQ(Register("testclass"), 0); // names ignore case
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_EQ(ErrorText(GetLastError()), "The window class is registered already.\n");

    EXPECT_FALSE(UnregisterClass("NeverRegistered", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    EXPECT_EQ(ErrorText(GetLastError()), "No window class of that name is registered.\n");

    HWND window = Popup(0, 0, 64, 64);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(UnregisterClass("TestClass", nullptr)); // still has a window
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClass("TestClass", nullptr));
    // The class is gone, so a second unregister fails.
    EXPECT_FALSE(UnregisterClass("TestClass", nullptr));

    // Makes registration fail with the given code until 0 clears it.
    WinTestFailClassRegistration(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Register("Other"), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    WinTestFailClassRegistration(0);
    EXPECT_NE(Register("Other"), 0);
}

TEST_F(WinWindowTest, WindowLifecycle)
{
    ASSERT_NE(Register("TestClass"), 0);
    // An unknown class gives null with ERROR_CANNOT_FIND_WND_CLASS.
    EXPECT_EQ(CreateWindowEx(0, "Missing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    WinTestFailWindowCreation(ERROR_NO_SYSTEM_RESOURCES);
    EXPECT_EQ(Popup(0, 0, 10, 10), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SYSTEM_RESOURCES));
    WinTestFailWindowCreation(0);

    HWND window = Popup(0, 0, 320, 200);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    // WM_CREATE is the first message the procedure sees, sent during CreateWindowEx.
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.front().message, static_cast<UINT>(WM_CREATE));

    RECT client, outer;
    ASSERT_TRUE(GetClientRect(window, &client));
    // A popup has no frame, so the client area and the outer rectangle both match the requested
    // 320 by 200.
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    ASSERT_TRUE(GetWindowRect(window, &outer));
    EXPECT_EQ(outer.right - outer.left, 320);

    // Each window is backed by an SDL window created for OpenGL, even when headless.
    SDL_Window* sdl = WinInternalGetSDLWindow(window);
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(WinInternalIsHeadless());

    ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(window));
    SetFocus(window);
    EXPECT_EQ(GetFocus(), window);
    ASSERT_TRUE(SetWindowText(window, "Title"));
    char title[16];
    EXPECT_EQ(GetWindowText(window, title, sizeof(title)), 5);
    EXPECT_STREQ(title, "Title");

    // WM_CLOSE through the default procedure destroys the window.
    g_received.clear();
    SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    std::vector<UINT> seen;
    for (const sReceived& r : g_received)
        seen.push_back(r.message);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    // Destruction releases the SDL window, so the stale handle maps to none.
    EXPECT_EQ(WinInternalGetSDLWindow(window), nullptr);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // Focus is cleared when the focused window is destroyed.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WinWindowTest, InjectedInputReachesTheProcedureInOrder)
{
    Register("TestClass");
    HWND window = Popup(100, 50, 320, 200);
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    g_received.clear();

    // Injected events are only queued; nothing reaches the procedure until Pump.
    WinTestInjectKey(window, 'A', true);
    WinTestInjectMouseMove(window, 10, 20);
    WinTestInjectMouseButton(window, VK_LBUTTON, true, 11, 21);
    WinTestInjectMouseButton(window, VK_RBUTTON, true, 11, 21);
    WinTestInjectMouseButton(window, VK_MBUTTON, true, 11, 21);
    WinTestInjectMouseButton(window, VK_LBUTTON, false, 12, 22);
    WinTestInjectKey(window, 'A', false);

    // The keyboard state changes as the messages leave the queue.
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    // Before the drain, the synchronous state lacks the right button while GetAsyncKeyState
    // already reports it, because one follows injection and the other follows message removal.
    EXPECT_EQ(keys[VK_RBUTTON] & 0x80, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON) & 0x8000, 0x8000);
    EXPECT_TRUE(Pump());
    ASSERT_TRUE(GetKeyboardState(keys));
    // After the drain, A and the left button are up again, while the right and middle buttons stay
    // down.
    EXPECT_EQ(keys['A'] & 0x80, 0);
    EXPECT_EQ(keys[VK_LBUTTON] & 0x80, 0);
    EXPECT_EQ(keys[VK_RBUTTON] & 0x80, 0x80);
    EXPECT_EQ(keys[VK_MBUTTON] & 0x80, 0x80);

    // WM_CHAR comes straight after WM_KEYDOWN, ahead of the mouse messages already queued.
    EXPECT_EQ(InputMessages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                                                  WM_MBUTTONDOWN, WM_LBUTTONUP, WM_KEYUP}));
    for (const sReceived& r : g_received)
    {
        EXPECT_EQ(r.window, window);
        if (r.message == WM_CHAR)
        {
            // 'A' with neither Shift nor Caps Lock gives lower-case 'a'.
            EXPECT_EQ(r.wParam, static_cast<WPARAM>('a'));
        }
        if (r.message == WM_LBUTTONUP)
        {
            EXPECT_EQ(GET_X_LPARAM(r.lParam), 12);
            EXPECT_EQ(GET_Y_LPARAM(r.lParam), 22);
            // The MK flags report the buttons still held, here the right button when the left one
            // goes up.
            EXPECT_EQ(r.wParam & MK_RBUTTON, static_cast<WPARAM>(MK_RBUTTON));
        }
    }

    // The cursor follows in screen coordinates.
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    RECT outer;
    GetWindowRect(window, &outer);
    // The cursor sits at the last mouse position 12,22, offset by the window's screen origin.
    EXPECT_EQ(cursor.x, outer.left + 12);
    EXPECT_EQ(cursor.y, outer.top + 22);
    ASSERT_TRUE(ScreenToClient(window, &cursor));
    EXPECT_EQ(cursor.x, 12);
    EXPECT_EQ(cursor.y, 22);
    ASSERT_TRUE(ClientToScreen(window, &cursor));
    EXPECT_EQ(cursor.x, outer.left + 12);
}

TEST_F(WinWindowTest, CharactersFollowShiftAndCapsLock)
{
    Register("TestClass");
    HWND window = Popup(0, 0, 64, 64);
    // The held keys are pressed before the key and released after it. Shift+7 gives '&', Ctrl+C
    // gives 3, numpad 4 gives '4', and F5 and the arrow keys give no character.
    struct sCase
    {
        std::vector<BYTE> held;
        BYTE key;
        WPARAM expected; // 0: no WM_CHAR
    } cases[] = {
        {{}, '7', '7'},           {{VK_SHIFT}, '7', '&'},      {{VK_SHIFT}, 'Q', 'Q'},
        {{}, VK_SPACE, ' '},      {{}, VK_RETURN, '\r'},       {{}, VK_F5, 0},
        {{}, VK_LEFT, 0},         {{VK_CONTROL}, 'C', 3},      {{}, VK_NUMPAD4, '4'},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.key);
        for (BYTE held : c.held)
            WinTestInjectKey(window, held, true);
        WinTestInjectKey(window, c.key, true);
        WinTestInjectKey(window, c.key, false);
        for (BYTE held : c.held)
            WinTestInjectKey(window, held, false);
        // Cleared after injection but before Pump, since injection delivers nothing by itself.
        g_received.clear();
        Pump();
        WPARAM character = 0;
        for (const sReceived& r : g_received)
            if (r.message == WM_CHAR)
                character = r.wParam;
        EXPECT_EQ(character, c.expected);
    }
    // Caps Lock toggles on its key down.
    WinTestInjectKey(window, VK_CAPITAL, true);
    WinTestInjectKey(window, VK_CAPITAL, false);
    Pump();
    // The low bit of GetKeyState is the toggle state.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    WinTestInjectKey(window, 'B', true);
    g_received.clear();
    Pump();
    // B is only pressed, giving WM_KEYDOWN then WM_CHAR 'B', upper case from Caps Lock alone.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1].wParam, static_cast<WPARAM>('B'));
}

TEST_F(WinWindowTest, QuitEndsTheLoopAfterQueuedMessages)
{
    Register("TestClass");
    HWND window = Popup(0, 0, 64, 64);
    g_received.clear();
    g_quitOnKey = true;
    PostMessage(window, WM_USER + 1, 0, 0);
    WinTestInjectKey(window, VK_ESCAPE, true);
    PostMessage(window, WM_USER + 2, 0, 0);

    int code = 0;
    // The quit posted while the key down is handled arrives only after the WM_CHAR and after
    // WM_USER + 2, which was queued earlier.
    EXPECT_FALSE(Pump(&code));
    EXPECT_EQ(code, 7);
    std::vector<UINT> seen;
    for (const sReceived& r : g_received)
        seen.push_back(r.message);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_KEYDOWN, WM_CHAR, WM_USER + 2}));
    EXPECT_TRUE(Pump()); // the quit message is taken once

    // A handle never created is refused with ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WinWindowTest, TerminationSignalsPostQuit)
{
    Register("TestClass");
    ASSERT_NE(Popup(0, 0, 32, 32), nullptr); // a window exists: the program has started
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    {
        // With a window present, each signal posts WM_QUIT with code 0 rather than ending the
        // process.
        std::raise(signal);
        int code = -1;
        EXPECT_FALSE(Pump(&code)) << signal;
        EXPECT_EQ(code, 0);
    }
}

TEST_F(WinWindowTest, SDLEventsBecomeMessages)
{
    Register("TestClass");
    HWND window = Popup(0, 0, 64, 64);
    // Pushed events are routed to the window through its SDL window ID.
    const Uint32 id = SDL_GetWindowID(WinInternalGetSDLWindow(window));
    g_received.clear();

    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.windowID = id;
    event.key.keysym.sym = SDLK_F2;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = id;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 5;
    event.button.y = 6;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);

    Pump();
    ASSERT_GE(g_received.size(), 3u);
    // F2 maps to VK_F2, the right button to WM_RBUTTONDOWN with x and y packed into lParam, and
    // the close event to WM_CLOSE.
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(g_received[0].wParam, static_cast<WPARAM>(VK_F2));
    EXPECT_EQ(g_received[1].message, static_cast<UINT>(WM_RBUTTONDOWN));
    EXPECT_EQ(g_received[1].lParam, MAKELPARAM(5, 6));
    EXPECT_EQ(g_received[2].message, static_cast<UINT>(WM_CLOSE));
    // The default procedure turns that WM_CLOSE into destruction.
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WinWindowTest, CursorCounter)
{
    EXPECT_TRUE(WinTestCursorVisible());
    // The counter starts at 0 with the cursor shown; FALSE decrements, TRUE increments, and the
    // cursor is shown again only once the count is back at 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(WinTestCursorVisible());
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(WinTestCursorVisible());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(WinTestCursorVisible());
    EXPECT_EQ(WinTestCursorShowCount(), 0);

    // The position set here is read back unchanged.
    ASSERT_TRUE(SetCursorPos(50, 50));
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 50);
    EXPECT_EQ(point.y, 50);
}

// The loop draws one more frame after WM_QUIT: it comes with the frame before
// the limit's (with the first when the limit is 1).
TEST_F(WinWindowTest, FramesPostQuitWithTheFrameBeforeTheLimit)
{
    // postedAt is the frame whose presentation posts WM_QUIT: the limit minus one, but at least 1.
    // One more frame follows, so limit 3 presents 3 frames, and limits 1 and 2 each present 2.
    for (const auto& [limit, postedAt] : {std::pair{"3", 2}, std::pair{"1", 1}, std::pair{"2", 1}})
    {
        SCOPED_TRACE(limit);
        // Restarts the frame count for each case.
        WinTestResetFrames();
        setenv("QUORBEL_FRAMES", limit, 1);
        for (int frame = 1; frame < postedAt; ++frame)
        {
            WinInternalFramePresented();
            EXPECT_TRUE(Pump());
        }
        WinInternalFramePresented();
        EXPECT_FALSE(Pump());
        // The extra frame after WM_QUIT posts nothing further.
        WinInternalFramePresented();
        EXPECT_TRUE(Pump());
        EXPECT_EQ(WinTestFramesPresented(), postedAt + 1);
    }
    unsetenv("QUORBEL_FRAMES");
}

} // namespace

namespace {

// Calls DestroyWindow again from WM_DESTROY; the expected sequence shows that a destruction
// already under way is not restarted, and each window still gets exactly one WM_DESTROY.
LRESULT SelfDestroyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back({window, message, wParam, lParam});
    if (message == WM_DESTROY)
        DestroyWindow(window); // must not start over
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(WinWindowTest, ChildrenAreDestroyedWithTheirParent)
{
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = SelfDestroyingProc;
    windowClass.lpszClassName = "SelfDestroying";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    HWND parent = CreateWindowEx(0, "SelfDestroying", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    HWND child = CreateWindowEx(0, "SelfDestroying", "", WS_CHILD, 10, 20, 30, 40, parent,
                                reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    RECT parentRect, childRect;
    GetWindowRect(parent, &parentRect);
    GetWindowRect(child, &childRect);
    // Window rectangles are in screen coordinates, so the child's offset from its parent is its
    // creation position, 10.
    EXPECT_EQ(childRect.left - parentRect.left, 10);
    EXPECT_EQ(childRect.bottom - childRect.top, 40);

    g_received.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const sReceived& r : g_received)
        seen.emplace_back(r.window, r.message);
    // The parent gets WM_DESTROY before its child, while WM_NCDESTROY goes to the child first.
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{parent, WM_DESTROY},
                                                         {child, WM_DESTROY},
                                                         {child, WM_NCDESTROY},
                                                         {parent, WM_NCDESTROY}}));
}

} // namespace
