/*
 * Keeps a fixed table of files to delete if the process ends abruptly. A slot is claimed by moving
 * it from free to filling, filled, then marked ready, so a signal handler reading the table sees
 * only complete entries. EndProcessAbruptly unlinks each ready entry this process registered whose
 * path still leads to the same file, then exits. cTerminationSignalsHeld blocks the termination
 * set in the calling thread and restores the earlier mask.
 */
#include "win_process_end.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace winsub {
namespace {

enum eSlotState : int
{
    SLOT_FREE,
    SLOT_FILLING,
    SLOT_READY,
};

// Fixed storage, written before it is marked ready: a signal handler reads
// it at any moment.
struct sSlot
{
    std::atomic<int> state{SLOT_FREE};
    char path[PATH_MAX];
    dev_t device;
    ino_t inode;
    // A forked child inherits the table; the pid check keeps it from deleting the parent's files.
    pid_t owner;
};

// A seventeenth registration returns -1 until a slot is removed.
constexpr int kSlots = 16;
sSlot g_slots[kSlots];

bool StillTheFile(const sSlot& slot)
{
    // lstat does not follow links, so a symbolic link at the path fails the check.
    struct stat info;
    return ::lstat(slot.path, &info) == 0 && !S_ISLNK(info.st_mode) && info.st_dev == slot.device &&
           info.st_ino == slot.inode;
}

} // namespace

int AddAbruptEndFile(const std::string& path, dev_t device, ino_t inode)
{
    // Path and terminator must fit in the slot's PATH_MAX buffer.
    if (path.size() >= PATH_MAX)
        return -1;
    for (int id = 0; id < kSlots; ++id)
    {
        sSlot& slot = g_slots[id];
        int expected = SLOT_FREE;
        if (!slot.state.compare_exchange_strong(expected, SLOT_FILLING))
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.device = device;
        slot.inode = inode;
        slot.owner = ::getpid();
        // Marked ready only after every field is written.
        slot.state.store(SLOT_READY);
        return id;
    }
    return -1;
}

void RemoveAbruptEndFile(int id)
{
    if (id >= 0 && id < kSlots)
        g_slots[id].state.store(SLOT_FREE);
}

void EndProcessAbruptly(int status)
{
    const pid_t self = ::getpid();
    for (sSlot& slot : g_slots)
        if (slot.state.load() == SLOT_READY && slot.owner == self && StillTheFile(slot))
            ::unlink(slot.path);
    ::_exit(status);
}

sigset_t TerminationSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminationSignals)
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    return set;
}

cTerminationSignalsHeld::cTerminationSignalsHeld()
{
    // SIG_BLOCK adds to the mask already held; the old mask is saved for the destructor.
    const sigset_t held = TerminationSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &held, &m_previous);
}

cTerminationSignalsHeld::~cTerminationSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

} // namespace winsub
