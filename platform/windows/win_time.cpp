// The performance counter, the millisecond timer and the local time, with a
// clock that tests can drive by hand.

#include "windows.h"
#include "win_test_hooks.h"

#include <time.h>

#include "win_environment.h"
#include "win_internal.h"

namespace {

// Counter ticks are 100 ns, so QueryPerformanceCounter divides nanoseconds by 100.
constexpr LONGLONG kCounterFrequency = 10000000; // 100-ns ticks

struct sClockState
{
    bool manual = false;
    std::int64_t manualNanoseconds = 0;
    bool fixedLocalTime = false;
    SYSTEMTIME localTime{};
};

sClockState& Clock()
{
    static sClockState state;
    return state;
}

std::int64_t MonotonicNanoseconds()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t NowNanoseconds()
{
    // With a fixed frame time the clock moves only with the frames.
    if (!Clock().manual && WinInternalFixedFrameTime() > 0.0)
        WinTestSetManualClock(true);
    return Clock().manual ? Clock().manualNanoseconds : MonotonicNanoseconds();
}

} // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = kCounterFrequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    count->QuadPart = NowNanoseconds() / (1000000000 / kCounterFrequency);
    return TRUE;
}

DWORD timeGetTime()
{
    // Milliseconds cut to 32 bits, wrapping after about 49.7 days.
    return static_cast<DWORD>(static_cast<std::uint64_t>(NowNanoseconds() / 1000000));
}

DWORD GetTickCount() { return timeGetTime(); }

void GetLocalTime(LPSYSTEMTIME systemTime)
{
    if (!systemTime)
        return;
    if (Clock().fixedLocalTime)
    {
        *systemTime = Clock().localTime;
        return;
    }
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    ::localtime_r(&now.tv_sec, &local);
    systemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
    systemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
    systemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    systemTime->wDay = static_cast<WORD>(local.tm_mday);
    systemTime->wHour = static_cast<WORD>(local.tm_hour);
    systemTime->wMinute = static_cast<WORD>(local.tm_min);
    systemTime->wSecond = static_cast<WORD>(local.tm_sec);
    systemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

void Sleep(DWORD milliseconds)
{
    if (Clock().manual)
    {
        // A manual clock does not wait; Sleep(16) just moves it 16 ms.
        Clock().manualNanoseconds += static_cast<std::int64_t>(milliseconds) * 1000000;
        return;
    }
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    // An interrupted sleep continues with the time left, which nanosleep writes back into wait.
    while (::nanosleep(&wait, &wait) != 0)
    {
    }
}

double WinInternalFixedFrameTime()
{
    // Read on every call, so changing the variable takes effect at the next frame.
    return winsub::EnvironmentNumber("QUORBEL_FRAME_TIME", 0.0);
}

void WinInternalAdvanceFrameClock()
{
    const double step = WinInternalFixedFrameTime();
    if (step <= 0.0)
        return;
    WinTestSetManualClock(true);
    // The step is in milliseconds: 16.6 moves the clock 16,600,000 ns per frame.
    WinTestAdvanceClock(step);
}

void WinTestSetManualClock(bool manual)
{
    // Starting from the real monotonic time keeps the counter from jumping back when switching to
    // manual.
    if (manual && !Clock().manual)
        Clock().manualNanoseconds = MonotonicNanoseconds();
    Clock().manual = manual;
}

void WinTestAdvanceClock(double milliseconds)
{
    Clock().manualNanoseconds += static_cast<std::int64_t>(milliseconds * 1000000.0);
}

void WinTestSetLocalTime(const SYSTEMTIME* time)
{
    Clock().fixedLocalTime = time != nullptr;
    // The time is copied, so the caller's structure need not outlive the call.
    if (time)
        Clock().localTime = *time;
}
