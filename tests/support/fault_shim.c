// Preloaded into a test program: fails one call to the file system, or ends
// the process around it, as a failing disk or a crash would.
//
//   QUORBEL_FAULT_CALL    open, write, fsync, close, rename (also renameat2),
//                         ftruncate, unlink, mkdir or rmdir
//   QUORBEL_FAULT_NTH     which matching call (1 = the first)
//   QUORBEL_FAULT_ACTION  fail (the default), kill-before, kill-after, or
//                         link (open only: a symbolic link to
//                         QUORBEL_FAULT_LINK is put at the name first)
//   QUORBEL_FAULT_ERRNO   the error of a failed call (default EIO)
//   QUORBEL_FAULT_PATH    only calls on files whose path holds this text count

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static atomic_int g_count;

static int Matches(const char* call, const char* path)
{
    const char* wanted = getenv("QUORBEL_FAULT_CALL");
    if (!wanted || strcmp(wanted, call) != 0)
        return 0;
    const char* part = getenv("QUORBEL_FAULT_PATH");
    return !part || !*part || (path && strstr(path, part));
}

static int MatchesDescriptor(const char* call, int fd)
{
    const char* wanted = getenv("QUORBEL_FAULT_CALL");
    if (!wanted || strcmp(wanted, call) != 0)
        return 0;
    char link[64], path[4096];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof(path) - 1);
    if (length < 0)
        return 0;
    path[length] = 0;
    return Matches(call, path);
}

// 0: let the call run; 1: fail it; 2: end the process after it.
static int Decide(int matches, const char* path)
{
    if (!matches)
        return 0;
    const char* nth = getenv("QUORBEL_FAULT_NTH");
    if (atomic_fetch_add(&g_count, 1) + 1 != (nth ? atoi(nth) : 1))
        return 0;
    const char* action = getenv("QUORBEL_FAULT_ACTION");
    if (!action || strcmp(action, "fail") == 0)
        return 1;
    if (strcmp(action, "kill-before") == 0)
        raise(SIGKILL);
    if (strcmp(action, "link") == 0 && path)
    {
        const char* target = getenv("QUORBEL_FAULT_LINK");
        if (symlink(target ? target : "/nonexistent", path) != 0)
            abort();
        return 0;
    }
    return 2;
}

static int Failed(void)
{
    const char* error = getenv("QUORBEL_FAULT_ERRNO");
    errno = error ? atoi(error) : EIO;
    return -1;
}

static void After(int decision)
{
    if (decision == 2)
        raise(SIGKILL);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int OpenWith(int (*next)(const char*, int, ...), const char* path, int flags, mode_t mode)
{
    const int decision = Decide(Matches("open", path), path);
    if (decision == 1)
        return Failed();
    const int fd = next(path, flags, mode);
    After(decision);
    return fd;
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return OpenWith(NEXT(open), path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return OpenWith(NEXT(open64), path, flags, mode);
}

// The call, failed or with the process ended around it as the environment
// asks.
#define AROUND(type, matches, call)                 \
    do                                              \
    {                                               \
        const int decision = Decide(matches, NULL); \
        if (decision == 1)                          \
            return Failed();                        \
        const type result = call;                   \
        After(decision);                            \
        return result;                              \
    } while (0)

ssize_t write(int fd, const void* data, size_t size)
{
    AROUND(ssize_t, MatchesDescriptor("write", fd), NEXT(write)(fd, data, size));
}

int fsync(int fd) { AROUND(int, MatchesDescriptor("fsync", fd), NEXT(fsync)(fd)); }

int ftruncate(int fd, off_t length) { AROUND(int, MatchesDescriptor("ftruncate", fd), NEXT(ftruncate)(fd, length)); }

// A failed close has still closed the descriptor, as the system's does.
int close(int fd)
{
    const int decision = Decide(MatchesDescriptor("close", fd), NULL);
    const int result = NEXT(close)(fd);
    if (decision == 1)
        return Failed();
    After(decision);
    return result;
}

int rename(const char* from, const char* to)
{
    AROUND(int, Matches("rename", from) || Matches("rename", to), NEXT(rename)(from, to));
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    AROUND(int, Matches("rename", from) || Matches("rename", to),
           NEXT(renameat2)(fromFolder, from, toFolder, to, flags));
}

int unlink(const char* path) { AROUND(int, Matches("unlink", path), NEXT(unlink)(path)); }

int mkdir(const char* path, mode_t mode) { AROUND(int, Matches("mkdir", path), NEXT(mkdir)(path, mode)); }

int rmdir(const char* path) { AROUND(int, Matches("rmdir", path), NEXT(rmdir)(path)); }
