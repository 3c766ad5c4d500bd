// Folders: creation, removal, listings, the current folder, the executable's
// path and the documents folder.

#include "windows.h"

#include "win_errors.h"
#include "win_handles.h"
#include "win_paths.h"
#include "win_wide_text.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Holds a search's results, captured whole when the search starts, so later changes to the folder
// do not show in it. Next hands the entries out in order and keeps returning false after the last
// one.
class cFindObject : public winsub::cKernelObject
{
public:
    explicit cFindObject(std::vector<WIN32_FIND_DATA> entries) : m_entries(std::move(entries)) {}

    // Copies the next entry into data and advances. Once every entry has been given, it returns
    // false and leaves data untouched.
    bool Next(WIN32_FIND_DATA* data)
    {
        if (m_next >= m_entries.size())
            return false;
        *data = m_entries[m_next++];
        return true;
    }

private:
    std::vector<WIN32_FIND_DATA> m_entries;
    // Index of the entry the next call returns. FindFirstFile takes index 0 itself, so
    // FindNextFile starts at 1.
    std::size_t m_next = 0;
};

// Seconds and nanoseconds since 1970 as 100-ns intervals since 1601.
FILETIME ToFileTime(const timespec& time)
{
    // For example, tv_sec 0 and tv_nsec 250 give 11644473600 × 10000000 + 2 ticks. The integer
    // division drops anything under 100 ns.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.tv_sec) + 11644473600ull) * 10000000ull +
                                static_cast<std::uint64_t>(time.tv_nsec) / 100;
    // FILETIME takes the 64-bit count split in two, the low 32 bits first and the high 32 bits
    // second.
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// A symbolic link is reported as a reparse point, with the directory
// attribute when it points to a folder.
WIN32_FIND_DATA MakeFindData(const char* name, const struct stat& info, bool link)
{
    WIN32_FIND_DATA data;
    // Zeroed so that unused fields read as zero. strncpy below copies at most MAX_PATH - 1 bytes,
    // so the last byte of cFileName stays the terminator.
    std::memset(&data, 0, sizeof(data));
    data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // For a link, the normal attribute is dropped and only the directory bit is kept, so a link to
    // a file reports just the reparse point. info is already the target's stat when the link
    // resolved.
    if (link)
        data.dwFileAttributes = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) | FILE_ATTRIBUTE_REPARSE_POINT;
    // Creation time reuses st_mtim, so it always equals the last write time.
    data.ftCreationTime = ToFileTime(info.st_mtim);
    data.ftLastAccessTime = ToFileTime(info.st_atim);
    data.ftLastWriteTime = ToFileTime(info.st_mtim);
    // Folders report size zero whatever st_size holds.
    const std::uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    // ListMatches skips names of MAX_PATH bytes or more, so no name is cut short here.
    std::strncpy(data.cFileName, name, MAX_PATH - 1);
    return data;
}

bool IsDots(const char* name) { return !std::strcmp(name, ".") || !std::strcmp(name, ".."); }

// "." and ".." first, then by name without regard to case.
bool FindOrder(const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b)
{
    // When both names are dots, or neither is, the name comparison below decides. That puts "."
    // before "..".
    const bool dotsA = IsDots(a.cFileName), dotsB = IsDots(b.cFileName);
    if (dotsA != dotsB)
        return dotsA;
    const int order = strcasecmp(a.cFileName, b.cFileName);
    // Names equal without regard to case are ordered by their exact bytes, so the sort still has a
    // strict order. For example, "Readme" comes before "readme" because 'R' < 'r'.
    return order != 0 ? order < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
}

// Owns a DIR stream and closes it on every return path of ListMatches. Get is null when opendir
// failed, and errno then still holds the reason.
class cDirectory
{
public:
    explicit cDirectory(const std::string& path) : m_dir(::opendir(path.c_str())) {}
    ~cDirectory()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    cDirectory(const cDirectory&) = delete;
    cDirectory& operator=(const cDirectory&) = delete;
    DIR* Get() const { return m_dir; }

private:
    DIR* m_dir;
};

// Every entry of the folder whose name matches the pattern; false (with the
// last error set) when the folder cannot be read.
bool ListMatches(const std::string& folder, std::string pattern, std::vector<WIN32_FIND_DATA>& out)
{
    // Widened so that names without a dot also match, since fnmatch would take the dot in "*.*"
    // literally.
    if (pattern == "*.*")
        pattern = "*";
    cDirectory dir(folder);
    if (!dir.Get())
    {
        // errno is still the one opendir set, since the constructor calls nothing after it. A
        // missing folder, or a path part that is not a folder, becomes ERROR_PATH_NOT_FOUND.
        winsub::Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : winsub::ErrorFromErrno(errno));
        return false;
    }
    while (const dirent* entry = ::readdir(dir.Get()))
    {
        // FNM_CASEFOLD makes the match ignore case. Names too long for cFileName are left out of
        // the listing.
        if (std::strlen(entry->d_name) >= MAX_PATH || ::fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0)
            continue;
        struct stat info;
        const int dirFd = ::dirfd(dir.Get());
        // An entry that vanished or cannot be stat'ed between readdir and here is skipped rather
        // than failing the whole listing.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool link = S_ISLNK(info.st_mode);
        struct stat target;
        // A link whose target resolves reports the target's type, size and times. A dangling link
        // keeps its own lstat data but is still flagged as a link.
        if (link && ::fstatat(dirFd, entry->d_name, &target, 0) == 0)
            info = target;
        out.push_back(MakeFindData(entry->d_name, info, link));
    }
    // An empty result still returns true; FindFirstFile turns no match into ERROR_FILE_NOT_FOUND.
    return true;
}

// The module's file; empty with ec set when the program's own path cannot
// be read (longer than the system takes, say).
std::string ModulePath(HMODULE module, std::error_code& ec)
{
    // A null module means the program itself, read through /proc/self/exe; a failed read comes
    // back empty with ec set.
    if (!module)
        return std::filesystem::read_symlink("/proc/self/exe", ec).string();
    link_map* map = nullptr;
    // A failed dlinfo returns empty with ec untouched, which GetModuleFileName reports as
    // ERROR_MOD_NOT_FOUND.
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return "";
    std::filesystem::path path = std::filesystem::canonical(map->l_name, ec);
    // When canonical fails, the raw l_name is returned with ec still set. GetModuleFileName checks
    // path.empty() together with ec, so a non-empty path is used anyway.
    return ec ? std::string(map->l_name) : path.string();
}

} // namespace

BOOL CreateDirectory(LPCSTR pathName, LPSECURITY_ATTRIBUTES)
{
    if (!pathName || !*pathName)
        return winsub::Fail(ERROR_PATH_NOT_FOUND);
    const std::string path = winsub::NativePath(pathName);
    if (::mkdir(path.c_str(), 0777) == 0)
        return TRUE;
    // ENOENT here means a missing parent folder; other errors, such as EEXIST, go through the
    // write-errno mapping.
    return errno == ENOENT ? winsub::Fail(ERROR_PATH_NOT_FOUND) : winsub::FailWithWriteErrno();
}

BOOL RemoveDirectory(LPCSTR pathName)
{
    if (!pathName || !*pathName)
        return winsub::Fail(ERROR_PATH_NOT_FOUND);
    const std::string path = winsub::NativePath(pathName);
    // A link to a folder is removed itself; what it points to stays.
    struct stat link, target;
    // stat follows the link, so only a link that resolves to a folder is unlinked. A dangling link
    // or a link to a file falls through to rmdir, whose ENOTDIR becomes ERROR_DIRECTORY.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::stat(path.c_str(), &target) == 0 &&
        S_ISDIR(target.st_mode))
        return ::unlink(path.c_str()) == 0 ? TRUE : winsub::FailWithWriteErrno();
    if (::rmdir(path.c_str()) == 0)
        return TRUE;
    return errno == ENOTDIR ? winsub::Fail(ERROR_DIRECTORY) : winsub::FailWithWriteErrno();
}

HANDLE FindFirstFile(LPCSTR fileName, LPWIN32_FIND_DATA findData)
{
    if (!fileName || !findData)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = winsub::NativePath(fileName);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<WIN32_FIND_DATA> entries;
    if (!ListMatches(folder, pattern, entries))
        return INVALID_HANDLE_VALUE;
    // A path ending in a slash leaves an empty pattern, which reports ERROR_FILE_NOT_FOUND even
    // though the folder was read.
    if (pattern.empty() || entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Sorted here so that the order never depends on how readdir returns the entries.
    std::sort(entries.begin(), entries.end(), FindOrder);
    auto search = std::make_unique<cFindObject>(std::move(entries));
    // The first entry goes straight into findData, and the object keeps the rest for FindNextFile.
    search->Next(findData);
    SetLastError(ERROR_SUCCESS);
    return winsub::AddKernelObject(std::move(search));
}

BOOL FindNextFile(HANDLE findFile, LPWIN32_FIND_DATA findData)
{
    cFindObject* search = winsub::FindKernelObjectAs<cFindObject>(findFile);
    if (!search)
        return FALSE;
    if (!findData)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    // After the last entry, each further call fails with ERROR_NO_MORE_FILES, and the handle stays
    // open until FindClose.
    return search->Next(findData) ? TRUE : winsub::Fail(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE findFile)
{
    // The type is checked first so that FindClose never closes a file handle.
    if (!winsub::FindKernelObjectAs<cFindObject>(findFile))
        return FALSE;
    return winsub::CloseKernelObject(findFile) ? TRUE : FALSE;
}

DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer)
{
    std::error_code ec;
    const std::string current = std::filesystem::current_path(ec).string();
    if (ec)
    {
        winsub::FailWithErrno(ec.value());
        return 0;
    }
    return winsub::CopyOut(current, buffer, bufferLength);
}

BOOL SetCurrentDirectory(LPCSTR pathName)
{
    if (!pathName)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    const std::string path = winsub::NativePath(pathName);
    return ::chdir(path.c_str()) == 0 ? TRUE : winsub::FailWithErrno();
}

DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size)
{
    std::error_code ec;
    const std::string path = ModulePath(module, ec);
    if (path.empty() && ec)
        return winsub::FailWithErrno(ec.value());
    // Reached only when no error code was recorded, as with a failed dlinfo.
    if (path.empty())
        return winsub::Fail(module ? ERROR_MOD_NOT_FOUND : ERROR_INVALID_FUNCTION);
    // Checked after the path is resolved, so a missing module is reported before a bad buffer.
    if (!fileName || size == 0)
        return winsub::Fail(ERROR_INSUFFICIENT_BUFFER);
    // The path fits only with room for its terminator: 10 bytes need a size of at least 11, and 10
    // is returned.
    if (path.size() < size)
    {
        std::memcpy(fileName, path.c_str(), path.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    // Truncated, terminated, and the full size returned.
    std::memcpy(fileName, path.c_str(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    // For example, a 20-byte path with size 8 copies 7 bytes, puts the terminator at index 7 and
    // returns 8.
    return size;
}

HRESULT SHGetFolderPath(HWND, int folder, HANDLE, DWORD flags, LPSTR path)
{
    // The low byte holds the CSIDL and the bits above it hold flags such as CSIDL_FLAG_CREATE.
    // Only the documents folder is served.
    if (!path || (folder & 0xFF) != CSIDL_PERSONAL)
        return E_INVALIDARG;
    const std::string documents = winsub::DocumentsFolder();
    // Checked before anything is created, since the caller's buffer is taken to hold MAX_PATH
    // bytes.
    if (documents.size() >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    // The default path is named whether or not it exists.
    const bool nameOnly = flags == SHGFP_TYPE_DEFAULT && !(folder & CSIDL_FLAG_CREATE);
    std::error_code ec;
    // create_directories makes missing parents too, and a folder that already exists is not an
    // error.
    if (folder & CSIDL_FLAG_CREATE)
        std::filesystem::create_directories(documents, ec);
    if (ec)
        return HRESULT_FROM_WIN32(winsub::ErrorFromErrno(ec.value()));
    // Any ec set here is ignored; a false answer becomes ERROR_FILE_NOT_FOUND.
    if (!nameOnly && !std::filesystem::is_directory(documents, ec))
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // Copies the terminator as well, which the size check above leaves room for.
    std::memcpy(path, documents.c_str(), documents.size() + 1);
    return S_OK;
}

// Compared bytewise with the requested id in SHGetKnownFolderPath.
const KNOWNFOLDERID FOLDERID_Documents = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID folder, DWORD flags, HANDLE, PWSTR* path)
{
    if (!path)
        return E_INVALIDARG;
    *path = nullptr;
    if (std::memcmp(&folder, &FOLDERID_Documents, sizeof(KNOWNFOLDERID)) != 0)
        return E_INVALIDARG;
    const std::string documents = winsub::DocumentsFolder();
    std::error_code ec;
    if (flags & KF_FLAG_CREATE)
        std::filesystem::create_directories(documents, ec);
    if (ec)
        return HRESULT_FROM_WIN32(winsub::ErrorFromErrno(ec.value()));
    // KF_FLAG_DONT_VERIFY skips the existence check. When the check itself fails, its own errno is
    // reported instead of file not found.
    if (!(flags & KF_FLAG_DONT_VERIFY) && !std::filesystem::is_directory(documents, ec))
        return HRESULT_FROM_WIN32(ec ? winsub::ErrorFromErrno(ec.value()) : ERROR_FILE_NOT_FOUND);
    const std::u16string wide = winsub::WideFromNarrow(documents);
    // Allocated with malloc because CoTaskMemFree releases it with std::free. The caller owns the
    // copy.
    auto* copy = static_cast<PWSTR>(std::malloc((wide.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    *path = copy;
    return S_OK;
}

void CoTaskMemFree(LPVOID memory) { std::free(memory); }
