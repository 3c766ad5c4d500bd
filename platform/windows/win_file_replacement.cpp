/*
 * Writes a file's new content to a fresh temporary file beside it and swaps it in by rename, so
 * the target is either the old file or the complete new one. The constructor creates the temporary
 * file and registers it for abrupt ends. Write or a cookie stream fills it, and Commit syncs it,
 * renames it and syncs the folder. The destructor deletes the temporary file unless Commit renamed
 * it. Failures keep the first errno, and every later step reports that one.
 */
#include "win_file_replacement.h"

#include "win_errors.h"
#include "win_process_end.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <ctime>

namespace winsub {
namespace {

// Names tried before a taken one counts as a failure.
constexpr int kNameAttempts = 100;
// The target's name is cut to this in the temporary name, so that the
// temporary name stays within the system's limit.
constexpr std::size_t kMaxBaseLength = 200;

// "/a/b" gives "/a", "/b" gives "/", and "b" gives "." for the working folder.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "<folder>/.<name>.<random>.tmp" beside the target.
std::string TemporaryName(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    // "/data/reg.ini" gives "/data/.reg.ini.<16 hex digits>.tmp", and a name without a slash is
    // made in the working folder. Staying in the target's folder keeps both names on one file
    // system, which rename needs.
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = target.substr(folder.size()).substr(0, kMaxBaseLength);
    std::uint64_t random = 0;
    // A short or failed getrandom falls back to mixing the process id, processor time and clock. A
    // clash with an existing name is caught by O_EXCL in Create.
    if (::getrandom(&random, sizeof(random), GRND_NONBLOCK) != sizeof(random))
        random = static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(std::clock()) ^
                 static_cast<std::uint64_t>(std::time(nullptr));
    char suffix[24];
    // A dot, 16 hex digits and ".tmp" make 21 characters, which fit the 24-byte buffer with the
    // zero.
    std::snprintf(suffix, sizeof(suffix), ".%016" PRIx64 ".tmp", random);
    return folder + "." + base + suffix;
}

bool SameFile(const std::string& path, dev_t device, ino_t inode)
{
    struct stat info;
    // Uses lstat, not stat, so a symbolic link at the name counts as a different file even when it
    // points at the original.
    return ::lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && info.st_dev == device &&
           info.st_ino == inode;
}

// Syncs the folder's entries (the rename) to the disk; a file system that
// cannot sync folders has nothing to sync.
int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;
    // fsync gives EINVAL where the file system cannot sync folders; that case also counts as
    // success.
    int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

// Renames without replacing; a file system that cannot refuse to replace
// gets a second name that must be new, and the first one goes.
int RenameNew(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only EINVAL and ENOSYS mean the call itself is unsupported. Any other failure, such as
    // EEXIST, is the answer and returns -1 with errno set.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // link fails with EEXIST when the target exists, which keeps the no-replace rule; once the
    // link succeeds, the temporary name is removed.
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

cReplacementFile::cReplacementFile(std::string target) : m_target(std::move(target))
{
    Create();
}

cReplacementFile::~cReplacementFile()
{
    Discard();
}

bool cReplacementFile::Create()
{
    struct stat existing;
    // stat follows links, so a link to a regular file also lends its permissions.
    const bool targetExists = ::stat(m_target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // Held across the whole loop, so the file is created and its abrupt-end entry is added under
    // the same hold.
    const cTerminationSignalsHeld held;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        const std::string name = TemporaryName(m_target);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // An interrupted open or a taken name uses up one attempt and retries with a fresh name.
        // After 100 attempts the failure is EEXIST.
        if (fd < 0 && errno == EINTR)
            continue;
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
        {
            Fail(errno);
            return false;
        }
        struct stat info;
        // Device and inode identify the file later, so Discard removes only the file made here.
        if (::fstat(fd, &info) != 0)
        {
            Fail(errno);
            ::close(fd);
            ::unlink(name.c_str());
            return false;
        }
        m_fd = fd;
        m_temporary = name;
        m_device = info.st_dev;
        m_inode = info.st_ino;
        // Registered so that an abrupt end of the process also removes the temporary file. Commit
        // and Discard remove the entry again.
        m_abruptEndId = AddAbruptEndFile(name, info.st_dev, info.st_ino);
        // The new file keeps the old one's permissions where it can.
        if (targetExists)
            (void)::fchmod(fd, existing.st_mode & 07777);
        return true;
    }
    Fail(EEXIST);
    return false;
}

bool cReplacementFile::Write(const void* data, std::size_t size)
{
    if (m_fd < 0)
    {
        Fail(EBADF);
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(m_fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it is recorded as EIO.
        if (n <= 0)
        {
            Fail(n < 0 ? errno : EIO);
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::FILE* cReplacementFile::OpenStream()
{
    if (m_fd < 0)
        return nullptr;
    const cookie_io_functions_t functions = {nullptr, StreamWrite, StreamSeek, StreamClose};
    // There is no read function, so the stream only writes and seeks. The cookie is this object,
    // which must outlive the stream.
    std::FILE* stream = ::fopencookie(this, "w", functions);
    if (!stream)
        Fail(errno);
    return stream;
}

ssize_t cReplacementFile::StreamWrite(void* cookie, const char* data, std::size_t size)
{
    // Reports either all the bytes or 0, and the stream takes 0 as an error.
    return static_cast<cReplacementFile*>(cookie)->Write(data, size) ? static_cast<ssize_t>(size) : 0;
}

int cReplacementFile::StreamSeek(void* cookie, off64_t* offset, int origin)
{
    const int fd = static_cast<cReplacementFile*>(cookie)->m_fd;
    const off64_t position = fd >= 0 ? ::lseek64(fd, *offset, origin) : (errno = EBADF, -1);
    if (position < 0)
        return -1;
    *offset = position;
    return 0;
}

// The stream's close leaves the descriptor to Finish.
int cReplacementFile::StreamClose(void*) { return 0; }

bool cReplacementFile::SetPermissions(mode_t mode)
{
    if (m_fd < 0 || ::fchmod(m_fd, mode & 07777) != 0)
    {
        Fail(m_fd < 0 ? EBADF : errno);
        return false;
    }
    return true;
}

void cReplacementFile::Fail(int error)
{
    // Only the first failure is kept, and 0 becomes EIO so a failure is never recorded as success.
    // The last error is always set from that first failure.
    if (m_error == 0)
        m_error = error != 0 ? error : EIO;
    SetLastError(ErrorFromWriteErrno(m_error));
}

bool cReplacementFile::Finish()
{
    if (m_fd >= 0)
    {
        if (::fsync(m_fd) != 0)
            Fail(errno);
        // A close interrupted by a signal has closed the descriptor.
        if (::close(m_fd) != 0 && errno != EINTR)
            Fail(errno);
        // Set to -1 whether or not the sync or close failed, so a second Finish only reports the
        // stored error.
        m_fd = -1;
    }
    if (m_error != 0)
    {
        SetLastError(ErrorFromWriteErrno(m_error));
        return false;
    }
    return true;
}

bool cReplacementFile::Commit(bool replace)
{
    // A second Commit repeats the first one's outcome, including a folder sync that failed after
    // the rename.
    if (m_committed)
        return m_error == 0;
    if (!Finish())
        return false;
    {
        const cTerminationSignalsHeld held;
        const int renamed = replace ? ::rename(m_temporary.c_str(), m_target.c_str())
                                    : RenameNew(m_temporary, m_target);
        if (renamed != 0)
        {
            Fail(errno);
            return false;
        }
        m_committed = true;
        // After the rename the temporary name is the target, so the abrupt-end list must no longer
        // delete it.
        RemoveAbruptEndFile(m_abruptEndId);
        m_abruptEndId = -1;
    }
    // Runs outside the hold, after the rename is done. A failure here leaves the new content in
    // place but returns false.
    const int error = SyncFolder(FolderOf(m_target));
    if (error != 0)
    {
        Fail(error);
        return false;
    }
    return true;
}

void cReplacementFile::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // After Commit the name belongs to the target. An empty temporary name means Create never made
    // a file.
    if (m_committed || m_temporary.empty())
        return;
    const cTerminationSignalsHeld held;
    // Only the file made here, not a link or file put at its name since.
    if (SameFile(m_temporary, m_device, m_inode))
        ::unlink(m_temporary.c_str());
    RemoveAbruptEndFile(m_abruptEndId);
    m_abruptEndId = -1;
}

} // namespace winsub
