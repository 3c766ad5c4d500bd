#include "win_display_loss.h"

#include "win_process_end.h"
#include "win_windows.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace winsub {
namespace {

// The status of a program whose display went away under it.
constexpr int kDisplayLostStatus = 1;
// A server's connections close one after another as it ends: a fault seen on
// one of them waits this long for the watching connection to close too.
constexpr int kSettleMs = 500;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

using tIOErrorHandler = int (*)(void*);
using tSetIOErrorHandler = tIOErrorHandler (*)(tIOErrorHandler);
using tOpenDisplay = void* (*)(const char*);
using tConnectionNumber = int (*)(void*);

// Written before any handler can run; read by the handlers only.
char g_message[512];
size_t g_messageLength = 0;
void* g_watchDisplay = nullptr; // open for the whole run
int g_watchFd = -1;
struct sigaction g_previous[std::size(kFatalSignals)];
std::atomic<bool> g_connectionLost{false};
std::atomic<long> g_endingThread{0};

void WriteMessage()
{
    for (size_t done = 0; done < g_messageLength;)
    {
        const ssize_t n = ::write(STDERR_FILENO, g_message + done, g_messageLength - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

// The windows get WM_ENDSESSION to delete what they must, and the program
// ends here without running its destructors, which would wait on the dead
// connection. One thread does it; another one coming here waits for the end,
// and the same one coming again (a fault while ending) ends at once.
[[noreturn]] void EndForLostDisplay()
{
    const long self = ::syscall(SYS_gettid);
    long expected = 0;
    if (!g_endingThread.compare_exchange_strong(expected, self))
    {
        if (expected == self)
            EndProcessAbruptly(kDisplayLostStatus);
        for (;;)
            ::pause();
    }
    WriteMessage();
    EndSession();
    EndProcessAbruptly(kDisplayLostStatus);
}

extern "C" int OnConnectionLost(void*)
{
    g_connectionLost = true;
    EndForLostDisplay();
}

// Whether the server is gone: the watching connection has closed, or closes
// within kSettleMs.
bool DisplayGone()
{
    if (g_connectionLost)
        return true;
    if (g_watchFd < 0)
        return false;
    pollfd watch{g_watchFd, POLLRDHUP, 0};
    int ready = 0;
    while ((ready = ::poll(&watch, 1, kSettleMs)) < 0 && errno == EINTR)
    {
    }
    return ready > 0 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

extern "C" void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    if (DisplayGone())
        EndForLostDisplay();
    // Not the display's doing: the handler before takes it, as the fault
    // repeats on return, or as the signal is raised again when it was sent.
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == signal)
            ::sigaction(signal, &g_previous[i], nullptr);
    if (!info || info->si_code <= 0)
        ::raise(signal);
}

void InstallFatalSignalHandlers()
{
    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    // SA_NODEFER: a fault while ending comes back here and ends at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        ::sigaction(kFatalSignals[i], &action, &g_previous[i]);
}

// libX11, as SDL loads it at run time; kept loaded for the whole run.
void* X11Library()
{
    static void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    return library;
}

template <class tFunction>
tFunction X11Function(const char* name)
{
    void* library = X11Library();
    return library ? reinterpret_cast<tFunction>(::dlsym(library, name)) : nullptr;
}

bool Watch(const std::string& name, std::string& problem)
{
    const auto openDisplay = X11Function<tOpenDisplay>("XOpenDisplay");
    const auto connectionNumber = X11Function<tConnectionNumber>("XConnectionNumber");
    if (!openDisplay || !connectionNumber || !X11Function<tSetIOErrorHandler>("XSetIOErrorHandler"))
    {
        const char* why = ::dlerror();
        problem = std::string("the X library cannot be loaded: ") + (why ? why : "a function is missing");
        return false;
    }
    std::snprintf(g_message, sizeof(g_message), "Lost the connection to the display %s; ending.\n",
                  name.c_str());
    g_messageLength = std::strlen(g_message);
    CatchDisplayLoss();
    g_watchDisplay = openDisplay(nullptr);
    if (!g_watchDisplay)
        return false;
    g_watchFd = connectionNumber(g_watchDisplay);
    InstallFatalSignalHandlers();
    return true;
}

} // namespace

bool WatchDisplay(const std::string& name, std::string& problem)
{
    static std::string firstProblem;
    static const bool watching = Watch(name, firstProblem);
    problem = firstProblem;
    return watching;
}

void CatchDisplayLoss()
{
    if (auto set = X11Function<tSetIOErrorHandler>("XSetIOErrorHandler"))
        set(OnConnectionLost);
}

} // namespace winsub
