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

// SIGINT, SIGTERM, SIGHUP and SIGQUIT.
inline constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

} // namespace winsub
