// CreateFile and the functions on open files; copying, moving and deleting.

#include "windows.h"

#include "win_errors.h"
#include "win_file_replacement.h"
#include "win_handles.h"
#include "win_paths.h"
#include "win_process_end.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the path still names the open file: its last holder may have
// deleted it after the open found it, and a lock would then hold a name
// that is gone. A symbolic link at the path counts only when followed.
bool StillNamed(int fd, const std::string& path, bool followLink)
{
    struct stat opened, named;
    const int found = followLink ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named);
    return ::fstat(fd, &opened) == 0 && found == 0 && SameFile(opened, named);
}

class cFileObject : public winsub::cKernelObject
{
public:
    explicit cFileObject(int fd) : m_fd(fd) {}
    ~cFileObject() override { cFileObject::Close(); }
    cFileObject(const cFileObject&) = delete;
    cFileObject& operator=(const cFileObject&) = delete;

    // The result of the system's close: a write it could not complete
    // shows there. A close interrupted by a signal has closed the file.
    bool Close() override
    {
        if (m_fd < 0)
            return true;
        // Deleted while still locked, so that no other process locks the
        // name in between; only when the name is still this file itself, not
        // a link put there since.
        if (!m_deleteOnClose.empty())
        {
            const winsub::cTerminationSignalsHeld held;
            winsub::RemoveAbruptEndFile(m_abruptEndId);
            if (StillNamed(m_fd, m_deleteOnClose, false))
                ::unlink(m_deleteOnClose.c_str());
            m_deleteOnClose.clear();
        }
        const bool closed = ::close(m_fd) == 0 || errno == EINTR;
        m_fd = -1;
        return closed || winsub::Fail(winsub::ErrorFromWriteErrno(errno));
    }

    int Descriptor() const { return m_fd; }
    // Deleted on close, and when the process ends abruptly.
    void DeleteOnClose(const std::string& path)
    {
        m_deleteOnClose = path;
        struct stat info;
        if (::fstat(m_fd, &info) == 0)
            m_abruptEndId = winsub::AddAbruptEndFile(path, info.st_dev, info.st_ino);
    }

private:
    int m_fd;
    std::string m_deleteOnClose;
    int m_abruptEndId = -1;
};

// Share mode 0 takes the file for this handle alone; other opens share it.
// Held by the descriptor, so it ends with the handle or the process. False
// only when another handle holds the file; a file system without locks
// shares everything.
bool LockForShareMode(int fd, DWORD shareMode)
{
    const int operation = (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(fd, operation) != 0)
        if (errno != EINTR)
            return errno != EWOULDBLOCK;
    return true;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool ParentExists(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    return parent.empty() || std::filesystem::is_directory(parent, ec);
}

// open() flags for an access mask and a creation disposition; -1 when invalid.
int OpenFlags(DWORD access, DWORD disposition)
{
    const bool read = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
    const bool write = (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    switch (disposition)
    {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return write ? flags | O_TRUNC : -1;
    default: return -1;
    }
}

DWORD OpenError(int error, int flags, DWORD disposition, const std::string& path)
{
    if (error == EEXIST && disposition == CREATE_NEW)
        return ERROR_FILE_EXISTS;
    if (error == ELOOP && (flags & O_NOFOLLOW))
        return ERROR_STOPPED_ON_SYMLINK;
    if (error == ENOENT && !ParentExists(path))
        return ERROR_PATH_NOT_FOUND;
    // An open that may create the file writes to the folder.
    return (flags & O_CREAT) ? winsub::ErrorFromWriteErrno(error) : winsub::ErrorFromErrno(error);
}

int DescriptorOf(HANDLE file)
{
    cFileObject* object = winsub::FindKernelObjectAs<cFileObject>(file);
    return object ? object->Descriptor() : -1;
}

// Errors of read/write on a valid handle opened without that access.
DWORD TransferError(int error, bool writing)
{
    if (error == EBADF)
        return ERROR_ACCESS_DENIED;
    return writing ? winsub::ErrorFromWriteErrno(error) : winsub::ErrorFromErrno(error);
}

} // namespace

HANDLE CreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                  DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
    if (!fileName || !*fileName)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    int flags = OpenFlags(desiredAccess, creationDisposition);
    if (flags < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool followLink = !(flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT);
    if (!followLink)
        flags |= O_NOFOLLOW;
    const std::string path = winsub::NativePath(fileName);
    const bool existed =
        (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS) && Exists(path);
    // Truncated only once the share mode lets this handle have the file.
    const bool truncate = (flags & O_TRUNC) != 0;
    // A file to delete on close is never left made but not yet marked so.
    std::optional<winsub::cTerminationSignalsHeld> held;
    if (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE)
        held.emplace();
    std::unique_ptr<cFileObject> object;
    for (int attempt = 0; !object; ++attempt)
    {
        const int fd = ::open(path.c_str(), flags & ~O_TRUNC, 0666);
        if (fd < 0)
        {
            SetLastError(OpenError(errno, flags, creationDisposition, path));
            return INVALID_HANDLE_VALUE;
        }
        auto opened = std::make_unique<cFileObject>(fd);
        struct stat info;
        if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        if (!LockForShareMode(fd, shareMode))
        {
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        if (StillNamed(fd, path, followLink))
            object = std::move(opened);
        else if (!(flags & O_CREAT) || attempt >= 8)
        {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    if (truncate && ::ftruncate(object->Descriptor(), 0) != 0)
    {
        winsub::Fail(winsub::ErrorFromWriteErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE)
        object->DeleteOnClose(path);
    HANDLE handle = winsub::AddKernelObject(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

namespace {

// Repeats a read or write until count bytes moved, the end, or an error (then
// the last error is set and false returned). done receives the bytes moved.
template <class tTransfer>
bool TransferAll(tTransfer transfer, bool writing, DWORD count, DWORD& done)
{
    done = 0;
    while (done < count)
    {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return winsub::Fail(TransferError(errno, writing));
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    return true;
}

} // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED)
{
    if (bytesRead)
        *bytesRead = 0;
    const int fd = DescriptorOf(file);
    if (fd < 0)
        return FALSE;
    if (!buffer && bytesToRead > 0)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    char* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    const bool ok = TransferAll([&](DWORD offset) { return ::read(fd, bytes + offset, bytesToRead - offset); },
                                false, bytesToRead, done);
    if (bytesRead)
        *bytesRead = done;
    return ok ? TRUE : FALSE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED)
{
    if (bytesWritten)
        *bytesWritten = 0;
    const int fd = DescriptorOf(file);
    if (fd < 0)
        return FALSE;
    if (!buffer && bytesToWrite > 0)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    const char* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    const bool ok = TransferAll([&](DWORD offset) { return ::write(fd, bytes + offset, bytesToWrite - offset); },
                                true, bytesToWrite, done);
    if (bytesWritten)
        *bytesWritten = done;
    return ok ? TRUE : FALSE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod)
{
    const int fd = DescriptorOf(file);
    if (fd < 0)
        return INVALID_SET_FILE_POINTER;
    if (moveMethod > FILE_END)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const std::int64_t offset =
        distanceHigh ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                 static_cast<DWORD>(distance))
                     : static_cast<std::int64_t>(distance);
    struct stat info;
    if (::fstat(fd, &info) != 0)
    {
        winsub::FailWithErrno();
        return INVALID_SET_FILE_POINTER;
    }
    const std::int64_t base = moveMethod == FILE_BEGIN     ? 0
                              : moveMethod == FILE_CURRENT ? ::lseek(fd, 0, SEEK_CUR)
                                                           : info.st_size;
    const std::int64_t target = base + offset;
    if (target < 0)
    {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (!distanceHigh && target > 0xFFFFFFFEll)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(fd, target, SEEK_SET) < 0)
    {
        winsub::FailWithErrno();
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(target);
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    const int fd = DescriptorOf(file);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0)
    {
        if (fd >= 0)
            winsub::FailWithErrno();
        return INVALID_FILE_SIZE;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (fileSizeHigh)
        *fileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size);
}

BOOL CloseHandle(HANDLE object)
{
    return winsub::CloseKernelObject(object) ? TRUE : FALSE;
}

BOOL CopyFile(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists)
{
    if (!existingFileName || !newFileName)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    const std::string from = winsub::NativePath(existingFileName);
    const std::string to = winsub::NativePath(newFileName);
    struct stat info;
    if (::stat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return winsub::Fail(Exists(from) ? ERROR_ACCESS_DENIED : ParentExists(from) ? ERROR_FILE_NOT_FOUND
                                                                                    : ERROR_PATH_NOT_FOUND);
    if (failIfExists && Exists(to))
        return winsub::Fail(ERROR_FILE_EXISTS);
    if (!ParentExists(to))
        return winsub::Fail(ERROR_PATH_NOT_FOUND);
    const HANDLE source = CreateFile(existingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE)
        return FALSE;
    // The copy takes the destination's place only once it is whole.
    winsub::cReplacementFile copy(to);
    bool copied = copy.IsOpen() && copy.SetPermissions(info.st_mode);
    std::vector<char> chunk(1 << 16);
    DWORD read = 0;
    while (copied && (copied = ReadFile(source, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) &&
           read > 0)
        copied = copy.Write(chunk.data(), read);
    const DWORD error = GetLastError();
    CloseHandle(source);
    if (!copied)
        return winsub::Fail(error);
    if (copy.Commit(!failIfExists))
        return TRUE;
    return winsub::Fail(copy.Error() == EEXIST ? ERROR_FILE_EXISTS : winsub::ErrorFromWriteErrno(copy.Error()));
}

BOOL MoveFile(LPCSTR existingFileName, LPCSTR newFileName)
{
    if (!existingFileName || !newFileName)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    const std::string from = winsub::NativePath(existingFileName);
    const std::string to = winsub::NativePath(newFileName);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    if (errno != EINVAL && errno != ENOSYS)
        return winsub::Fail(winsub::ErrorFromWriteErrno(errno));
    // The file system cannot refuse to replace: check first.
    if (Exists(to))
        return winsub::Fail(ERROR_ALREADY_EXISTS);
    return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : winsub::Fail(winsub::ErrorFromWriteErrno(errno));
}

BOOL DeleteFile(LPCSTR fileName)
{
    if (!fileName)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    const std::string path = winsub::NativePath(fileName);
    if (::unlink(path.c_str()) == 0)
        return TRUE;
    if (errno == ENOENT && !ParentExists(path))
        return winsub::Fail(ERROR_PATH_NOT_FOUND);
    return winsub::FailWithWriteErrno();
}

DWORD GetFileAttributes(LPCSTR fileName)
{
    if (!fileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string path = winsub::NativePath(fileName);
    struct stat link;
    const bool isLink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
    {
        // A link whose target is missing is still there.
        if (isLink)
            return FILE_ATTRIBUTE_REPARSE_POINT;
        winsub::FailWithErrno();
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (isLink)
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (::access(path.c_str(), W_OK) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}
