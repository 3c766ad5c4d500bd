#pragma once

// An abrupt end of the process (a termination signal before anything started
// or a second one, the display gone): files opened with
// FILE_FLAG_DELETE_ON_CLOSE are deleted, as the system does with the handles
// of a process that ended. Safe in a signal handler.

#include <sys/types.h>

#include <csignal>
#include <string>

namespace winsub {

// Registers the open file at path (its device and inode) for deletion at an
// abrupt end of this process; -1 when the table is full or the path too long.
int AddAbruptEndFile(const std::string& path, dev_t device, ino_t inode);
void RemoveAbruptEndFile(int id);

// Deletes the registered files whose names still lead to them (a link put
// there since is left), in the process that registered them only, and ends
// the process at once with status.
[[noreturn]] void EndProcessAbruptly(int status);

// The termination signals, held back while it lives (delivered after): for a
// file that must not be half made or half deleted when one comes.
class cTerminationSignalsHeld
{
public:
    cTerminationSignalsHeld();
    ~cTerminationSignalsHeld();
    cTerminationSignalsHeld(const cTerminationSignalsHeld&) = delete;
    cTerminationSignalsHeld& operator=(const cTerminationSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

// The signals whose default action ends the process and that come from
// outside it: a person (SIGINT, SIGQUIT), the session and the system
// (SIGTERM, SIGHUP, SIGPWR), limits and timers (SIGXCPU, SIGALRM, SIGVTALRM)
// and other programs (SIGUSR1, SIGUSR2, SIGIO, SIGSTKFLT and the real-time
// signals, which a service manager may choose to stop a program with).
// SIGPROF is left to profilers.
inline constexpr int kTerminationSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPWR,   SIGXCPU,
                                              SIGALRM, SIGVTALRM, SIGUSR1, SIGUSR2, SIGIO, SIGSTKFLT};
// kTerminationSignals and the real-time signals.
sigset_t TerminationSignalSet();
// Signals that only report a failed write: a closed pipe (SIGPIPE) and a file
// past its size limit (SIGXFSZ). Caught and dropped, the write fails with
// EPIPE or EFBIG instead.
inline constexpr int kWriteFailureSignals[] = {SIGPIPE, SIGXFSZ};

} // namespace winsub
