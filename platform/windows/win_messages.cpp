/*
 * Builds a Windows message queue on SDL events. PumpWindowSystem and WaitForWindowSystem take SDL
 * events, pass each through an optional filter, and turn keys, buttons, motion, close and resize
 * into posted messages. On arrival they update the asynchronous key state and the cursor position.
 * PeekMessage hands matching messages out in posting order and updates the message key state as
 * they are removed. WM_QUIT is kept as a flag and returned only when nothing else matches.
 * Termination signals only set a flag, which the pump turns into WM_QUIT once a window exists.
 */
#include "win_messages.h"

#include "win_errors.h"
#include "win_input.h"
#include "win_keys.h"
#include "win_process_end.h"
#include "win_test_hooks.h"
#include "win_video.h"
#include "win_windows.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <deque>

namespace winsub {
namespace {

// The status of a program ended at once by a signal.
constexpr int kEndedAtOnceStatus = 1;

// A signal that comes again within this time is the same request delivered
// twice (to the process and to its group, as timeout and a closing terminal
// send it), not a second one.
constexpr long long kRepeatNs = 100'000'000;

// Written by the signal handler and read by the pump, hence volatile sig_atomic_t. g_windowMade is
// set by NoteWindowMade and cleared by ResetMessages.
volatile std::sig_atomic_t g_quitSignal = 0;
volatile std::sig_atomic_t g_windowMade = 0;
// The process that installed the handlers. A forked child is told apart by comparing this with
// getpid, both in the handler and in InstallSignalHandlers.
pid_t g_signalOwner = 0;
// The last termination signal and when it came; only the handler, with the
// termination signals held, touches them.
int g_lastSignal = 0;
long long g_lastSignalNs = 0;

long long MonotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 2 s and 500 ns gives 2'000'000'500.
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Whether signal repeats the last one within kRepeatNs; notes it either way.
bool IsRepeat(int signal)
{
    const long long now = MonotonicNs();
    // Each signal is noted, repeat or not, so the window slides. For SIGTERM at 1.00 s, 1.05 s and
    // 1.20 s, the second is a repeat (50 ms), and the third is not (150 ms after 1.05 s).
    const bool repeat = signal == g_lastSignal && now - g_lastSignalNs < kRepeatNs;
    g_lastSignal = signal;
    g_lastSignalNs = now;
    return repeat;
}

extern "C" void OnTerminationSignal(int signal)
{
    if (::getpid() != g_signalOwner)
    {
        // A child forked without a new program: the signal's own action.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    // Every signal updates the record, even one that then ends the process. With no window yet, or
    // when a quit is already pending and this is a genuinely new signal, the process ends at once.
    // Otherwise the handler only raises the flag.
    const bool repeat = IsRepeat(signal);
    // Before any window there is nothing to close; a second signal while the
    // first is pending asks for no more waiting.
    if (!g_windowMade || (g_quitSignal && !repeat))
        EndProcessAbruptly(kEndedAtOnceStatus);
    g_quitSignal = 1;
}

// Caught rather than ignored: a program started from here gets the default
// action back.
extern "C" void OnWriteFailureSignal(int) {}

} // namespace

// sa_mask is the termination set, so while one handler runs the others are held and g_lastSignal
// is never updated by two handlers at once. Every signal in that set gets the handler. The
// write-failure signals get an empty handler, so they do not end the process.
void InstallSignalHandlers()
{
    // Once per process: a forked child that gets here takes them over.
    if (g_signalOwner == ::getpid())
        return;
    g_signalOwner = ::getpid();
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    action.sa_mask = TerminationSignalSet();
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&action.sa_mask, signal) == 1)
            sigaction(signal, &action, nullptr);
    action.sa_handler = OnWriteFailureSignal;
    for (int signal : kWriteFailureSignals)
        sigaction(signal, &action, nullptr);
}

void NoteWindowMade()
{
    // Handlers go in first, so they are in place before the flag makes signals post WM_QUIT.
    InstallSignalHandlers();
    g_windowMade = 1;
}

namespace {

tEventFilter g_eventFilter = nullptr;
void* g_eventFilterUser = nullptr;

// Messages are kept in posting order. WM_QUIT is not stored among them; it is a flag plus exit
// code, so it is returned after every other matching message, and a second PostQuitMessage only
// replaces the code.
struct sQueue
{
    std::deque<MSG> messages;
    bool quitPosted = false;
    int quitCode = 0;
};

sQueue& Queue()
{
    static sQueue queue;
    return queue;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Time and cursor are taken when the message is posted, not when it is retrieved.
    MSG msg{window, message, wParam, lParam, timeGetTime(), CursorScreenPosition()};
    return msg;
}

bool IsWindowOrChild(HWND window, HWND filter)
{
    // Walks up the parent chain, so a filter on a window also matches messages for its children.
    for (HWND current = window; current; current = GetParent(current))
        if (current == filter)
            return true;
    return false;
}

bool Matches(const MSG& msg, HWND filter, UINT filterMin, UINT filterMax)
{
    if (filter && !IsWindowOrChild(msg.hwnd, filter))
        return false;
    // A range of 0 to 0 means every message.
    return (filterMin == 0 && filterMax == 0) || (msg.message >= filterMin && msg.message <= filterMax);
}

// The message key state follows key and button messages as they are removed.
void UpdateMessageKeyState(const MSG& msg)
{
    switch (msg.message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: SetMessageKeyState(static_cast<BYTE>(msg.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: SetMessageKeyState(static_cast<BYTE>(msg.wParam), false); break;
    case WM_LBUTTONDOWN: SetMessageKeyState(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetMessageKeyState(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: SetMessageKeyState(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetMessageKeyState(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetMessageKeyState(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetMessageKeyState(VK_MBUTTON, false); break;
    default: break;
    }
}

BYTE ButtonKey(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    // Other buttons give 0, and TranslateEvent drops their events.
    default: return 0;
    }
}

HWND TargetWindow(Uint32 windowId)
{
    HWND window = WindowFromSDLId(windowId);
    // An event whose SDL window has no record goes to the focus window.
    return window ? window : GetFocus();
}

void TranslateEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Keys without a virtual key are dropped.
        if (BYTE vk = VirtualKeyFromSDL(event.key.keysym.sym))
            DeliverKey(TargetWindow(event.key.windowID), vk, event.type == SDL_KEYDOWN, event.key.repeat != 0,
                       event.key.keysym.scancode);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (BYTE vk = ButtonKey(event.button.button))
            DeliverMouseButton(TargetWindow(event.button.windowID), vk, event.type == SDL_MOUSEBUTTONDOWN,
                               event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION:
        DeliverMouseMove(TargetWindow(event.motion.windowID), event.motion.x, event.motion.y);
        break;
    case SDL_WINDOWEVENT:
        if (HWND window = WindowFromSDLId(event.window.windowID))
        {
            // A close request becomes WM_CLOSE, which DefWindowProc turns into DestroyWindow. A
            // resize packs width into the low word and height into the high word.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                PostMessage(window, WM_CLOSE, 0, 0);
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                PostMessage(window, WM_SIZE, 0, MAKELPARAM(event.window.data1, event.window.data2));
        }
        break;
    default:
        break;
    }
}

void HandleEvent(const SDL_Event& event)
{
    // A filter that returns true consumes the event untranslated.
    if (!g_eventFilter || !g_eventFilter(&event, g_eventFilterUser))
        TranslateEvent(event);
}

void MoveCursor(HWND window, int x, int y)
{
    POINT point{x, y};
    // Client coordinates become screen coordinates by adding the window's client origin; without a
    // record they are used as they are.
    if (sWindow* record = window ? FindWindowRecord(window) : nullptr)
    {
        const POINT origin = ClientOrigin(*record);
        point.x += origin.x;
        point.y += origin.y;
    }
    SetCursorScreenPosition(point);
}

} // namespace

void DeliverKey(HWND window, BYTE virtualKey, bool down, bool repeat, int scancode)
{
    // The asynchronous state changes at once, before the message waits in the queue.
    SetAsyncKeyState(virtualKey, down);
    // Repeat count 1 in bits 0–15, scan code in bits 16–23, bit 30 for a key that was already down
    // (repeat or release), bit 31 for release. A release of scan code 30 gives 1 | 30<<16 | 1<<30
    // | 1<<31.
    LPARAM lParam = 1 | ((scancode & 0xFF) << 16);
    if (repeat || !down)
        lParam |= 1 << 30;
    if (!down)
        lParam |= static_cast<LPARAM>(1u << 31);
    PostMessage(IsWindow(window) ? window : nullptr, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, lParam);
}

void DeliverMouseButton(HWND window, BYTE buttonKey, bool down, int x, int y)
{
    // The state changes before MouseKeyFlags, so wParam includes a button just pressed and leaves
    // out one just released.
    SetAsyncKeyState(buttonKey, down);
    MoveCursor(window, x, y);
    UINT message = 0;
    switch (buttonKey)
    {
    case VK_LBUTTON: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case VK_RBUTTON: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case VK_MBUTTON: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
    }
    PostMessage(IsWindow(window) ? window : nullptr, message, MouseKeyFlags(), MAKELPARAM(x, y));
}

void DeliverMouseMove(HWND window, int x, int y)
{
    MoveCursor(window, x, y);
    PostMessage(IsWindow(window) ? window : nullptr, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(x, y));
}

void PumpWindowSystem()
{
    // Called on every pump. After the first call it returns at once, but a forked child takes the
    // handlers over here. A caught signal becomes WM_QUIT with code 0.
    InstallSignalHandlers();
    if (g_quitSignal)
    {
        g_quitSignal = 0;
        PostQuitMessage(0);
    }
    if (!VideoStarted())
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
}

bool WaitForWindowSystem(int timeoutMs)
{
    // Anything already pending returns at once, without waiting.
    if (!Queue().messages.empty() || Queue().quitPosted || g_quitSignal)
        return true;
    if (!VideoStarted())
    {
        // Without video it sleeps the whole timeout, then reports only a signal.
        SDL_Delay(static_cast<Uint32>(timeoutMs));
        return g_quitSignal != 0;
    }
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, timeoutMs))
        return g_quitSignal != 0;
    HandleEvent(event);
    // True after any one event, even one the filter consumed or one that posted nothing.
    return true;
}

void SetEventFilter(tEventFilter filter, void* user)
{
    g_eventFilter = filter;
    g_eventFilterUser = user;
}

void ResetMessages()
{
    // Flushing drops SDL events from before the reset, so they cannot reach the new queue later.
    if (VideoStarted())
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Queue() = sQueue{};
    g_quitSignal = 0;
    g_windowMade = 0;
}

} // namespace winsub

using winsub::Queue;

BOOL PeekMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (!msg)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    // The pump runs first, so new events and signals are queued before the search.
    winsub::PumpWindowSystem();
    auto& messages = Queue().messages;
    for (auto it = messages.begin(); it != messages.end(); ++it)
    {
        if (!winsub::Matches(*it, window, filterMin, filterMax))
            continue;
        *msg = *it;
        if (removeMessage & PM_REMOVE)
        {
            // *msg already holds a copy, so the key state is updated from it after the erase.
            messages.erase(it);
            winsub::UpdateMessageKeyState(*msg);
        }
        return TRUE;
    }
    // WM_QUIT is returned only to a call without a window filter, and only when its range includes
    // WM_QUIT.
    const bool quitInRange = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
    if (Queue().quitPosted && !window && quitInRange)
    {
        *msg = winsub::MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(Queue().quitCode), 0);
        if (removeMessage & PM_REMOVE)
            Queue().quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    // Only WM_KEYDOWN produces a character. WM_KEYUP returns TRUE with nothing queued, and system
    // keys are not translated.
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP))
        return FALSE;
    if (msg->message == WM_KEYUP)
        return TRUE;
    const BYTE vk = static_cast<BYTE>(msg->wParam);
    // Shift and Caps Lock come from the message key state, as of the messages removed so far.
    char character = winsub::CharacterForKey(vk, winsub::IsKeyDown(VK_SHIFT), winsub::IsCapsLockOn());
    if (winsub::IsKeyDown(VK_CONTROL) && vk >= 'A' && vk <= 'Z')
        character = static_cast<char>(vk - 'A' + 1);
    if (character)
        Queue().messages.push_front(
            winsub::MakeMessage(msg->hwnd, WM_CHAR, static_cast<unsigned char>(character), msg->lParam));
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    // Messages with a null hwnd, posted to no window, are never dispatched.
    if (!msg || !msg->hwnd)
        return 0;
    winsub::sWindow* record = winsub::FindWindowRecord(msg->hwnd);
    if (!record || !record->proc)
        return 0;
    return record->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted and queues a message for no window.
    if (window && !IsWindow(window))
        return winsub::Fail(ERROR_INVALID_WINDOW_HANDLE);
    Queue().messages.push_back(winsub::MakeMessage(window, message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the procedure at once, bypassing the queue, so it runs before any posted message.
    winsub::sWindow* record = winsub::FindWindowRecord(window);
    if (!record || !record->proc)
        return 0;
    return record->proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    // Nothing is queued. PeekMessage returns WM_QUIT only after every other matching message.
    Queue().quitPosted = true;
    Queue().quitCode = exitCode;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the system command are masked off before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_NCCREATE:
        return TRUE;
    default:
        return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(window, message, wParam, lParam) : 0;
}

void WinTestInjectKey(HWND window, BYTE virtualKey, bool down)
{
    // A key down while the asynchronous state already has its high bit set counts as a repeat. The
    // scan code is 0.
    winsub::DeliverKey(window ? window : GetFocus(), virtualKey, down,
                       down && (GetAsyncKeyState(virtualKey) & 0x8000), 0);
}

void WinTestInjectMouseButton(HWND window, BYTE buttonKey, bool down, int x, int y)
{
    winsub::DeliverMouseButton(window ? window : GetFocus(), buttonKey, down, x, y);
}

void WinTestInjectMouseMove(HWND window, int x, int y)
{
    winsub::DeliverMouseMove(window ? window : GetFocus(), x, y);
}
