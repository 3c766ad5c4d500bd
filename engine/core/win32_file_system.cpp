/*
 * Performs disk operations on Windows: each path is first turned into a native path by
 * ResolveDiskPath, then handed to the Win32 file functions or the C library. Folder walks go
 * through FindFirstFile with a "*.*" pattern and a handle that sFindCloser closes on every return.
 * Erasing descends into real folders but removes links themselves, and listing adds entries to a
 * cCommonFileList that the caller then owns.
 */
#include "core/win32_file_system.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <type_traits>

#include "core/disk_path.h"
#include "core/file_list.h"
#include "core/log.h"
#include "platform/windows/windows.h"

namespace quorbel {

namespace {

// Returns the text for the last Windows error with trailing line breaks cut; when FormatMessage
// fails its length is zero and the text is empty.
std::string SystemErrorText()
{
    char text[512] = {};
    const DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                       GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                                       sizeof(text), nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

bool IsFolder(const std::string& path)
{
    // The error_code form does not throw; a missing or unreadable path reads as not a folder.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// A file matches when the filter is empty or "*.*", or equals the text
// after the name's last '.'.
bool MatchesExtension(const char* name, const std::string& extension)
{
    if (extension.empty() || extension == "*.*")
        return true;
    // The filter is compared with no leading dot and case-sensitively: "gz" matches "a.tar.gz",
    // ".gz" does not, and a name with no dot never matches a non-empty filter.
    const char* dot = std::strrchr(name, '.');
    return dot && extension == dot + 1;
}

bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Closes a search handle on every path out.
struct sFindCloser
{
    void operator()(HANDLE find) const { FindClose(find); }
};
using tFindHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, sFindCloser>;

tFindHandle FindFirst(const std::string& folder, WIN32_FIND_DATA& data)
{
    // The folder must end with a slash, as the pattern is appended straight on; a failed search
    // gives an empty handle, so nothing is closed.
    const HANDLE find = FindFirstFile((folder + "*.*").c_str(), &data);
    return tFindHandle(find == INVALID_HANDLE_VALUE ? nullptr : find);
}

// A link is removed itself, never what it points to.
bool RemoveLink(const std::string& path)
{
    const DWORD attributes = GetFileAttributes(path.c_str());
    // A folder link goes through RemoveDirectory, which drops the link and leaves its target.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RemoveDirectory(path.c_str()) != FALSE;
    return ::DeleteFile(path.c_str()) != FALSE;
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

} // namespace

bool cWin32FileSystem::CreateFullPath(const std::string& path)
{
    const std::string native = ResolveDiskPath(path);
    // Each prefix ending before a '/' is made in turn, the search starting at index 1 so a leading
    // '/' gives no empty prefix; e.g. "a/b/c" makes "a", "a/b", then "a/b/c" below.
    for (std::size_t slash = native.find('/', 1); slash != std::string::npos; slash = native.find('/', slash + 1)) {
        const std::string prefix = native.substr(0, slash);
        if (!IsFolder(prefix))
            CreateDirectory(prefix.c_str(), nullptr);
    }
    if (!native.empty() && native.back() != '/' && !IsFolder(native))
        CreateDirectory(native.c_str(), nullptr);
    // Single CreateDirectory results are ignored; success is judged by whether the folder exists,
    // so an existing one counts.
    return IsFolder(native);
}

bool cWin32FileSystem::CopyFile(const char* source, const char* destination, u32 flags)
{
    if (!source || !destination)
        return false;
    const std::string to = ResolveDiskPath(destination);
    if (flags & FS_COPY_CREATE_PATH) {
        // Only the destination's parent folder is created; a slash at index 0 or none at all
        // creates nothing.
        const std::size_t slash = to.find_last_of('/');
        if (slash != std::string::npos && slash > 0)
            CreateFullPath(to.substr(0, slash));
    }
    const BOOL failIfExists = (flags & FS_COPY_FAIL_IF_EXISTS) ? TRUE : FALSE;
    if (!::CopyFile(ResolveDiskPath(source).c_str(), to.c_str(), failIfExists)) {
        LogError("cWin32FileSystem::CopyFile( %s, %s ) : %s\n", source, destination, SystemErrorText().c_str());
        return false;
    }
    return true;
}

bool cWin32FileSystem::RenameFile(const char* oldPath, const char* newPath)
{
    if (!oldPath || !newPath)
        return false;
    return std::rename(ResolveDiskPath(oldPath).c_str(), ResolveDiskPath(newPath).c_str()) == 0;
}

bool cWin32FileSystem::DeleteFile(const char* path)
{
    if (!path)
        return false;
    return std::remove(ResolveDiskPath(path).c_str()) == 0;
}

bool cWin32FileSystem::EraseFolderContent(const std::string& folder)
{
    WIN32_FIND_DATA data;
    tFindHandle find = FindFirst(folder, data);
    if (!find)
        return false;
    bool ok = true;
    do {
        if (IsDotEntry(data.cFileName))
            continue;
        const std::string entry = folder + data.cFileName;
        // Links are removed, not entered, so nothing outside the folder is erased.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // Failures don't stop the walk: each removal runs first and its result is then
            // combined with ok.
            ok = RemoveLink(entry) && ok;
        } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = EraseFolderContent(entry + "/") && ok;
            // A subfolder is emptied before it is removed, since RemoveDirectory only takes empty
            // folders.
            ok = RemoveDirectory(entry.c_str()) && ok;
        } else {
            ok = ::DeleteFile(entry.c_str()) && ok;
        }
    } while (FindNextFile(find.get(), &data));
    return ok;
}

bool cWin32FileSystem::EraseFolder(const char* path)
{
    if (!path)
        return false;
    std::string folder = ResolveDiskPath(path);
    // Trailing slashes are cut so GetFileAttributes sees the folder or link itself; a lone "/" is
    // kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const DWORD attributes = GetFileAttributes(folder.c_str());
    const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    // For a link only the link is removed; the contents it leads to are left alone.
    const bool content = link || EraseFolderContent(folder + "/");
    if (!content || !(link ? RemoveLink(folder) : RemoveDirectory(folder.c_str()))) {
        LogError("cWin32FileSystem::EraseFolder( %s ) : %s\n", path, SystemErrorText().c_str());
        return false;
    }
    return true;
}

bool cWin32FileSystem::CreateFolder(const char* path, u32 flags)
{
    if (!path || !*path)
        return false;
    if (flags & FS_CREATE_FULL_PATH)
        return CreateFullPath(path);
    return CreateDirectory(ResolveDiskPath(path).c_str(), nullptr) != FALSE;
}

void cWin32FileSystem::ListInto(cCommonFileList& list, const std::string& folder, const std::string& prefix,
                                const std::string& extension, bool recursive)
{
    WIN32_FIND_DATA data;
    tFindHandle find = FindFirst(folder, data);
    if (!find)
        return;
    do {
        if (IsDotEntry(data.cFileName))
            continue;
        const std::string name = prefix + data.cFileName;
        // Recursive listing descends and adds files under their relative path, e.g. "sub/a.txt",
        // but adds no folders; non-recursive listing adds folders by name and does not descend.
        // The extension filter applies only to files.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (recursive)
                ListInto(list, folder + data.cFileName + "/", name + "/", extension, true);
            else
                list.AddFolder(name);
        } else if (MatchesExtension(data.cFileName, extension)) {
            list.AddFile(name);
        }
    } while (FindNextFile(find.get(), &data));
}

IFileList* cWin32FileSystem::ListFilesRecursive(const char* folder, const char* extension)
{
    std::unique_ptr<cCommonFileList> list(new (std::nothrow) cCommonFileList());
    if (!list)
        return nullptr;
    ListInto(*list, WithSlash(ResolveDiskPath(folder ? folder : "")), "", extension ? extension : "", true);
    // Ownership passes to the caller.
    return list.release();
}

IFileList* cWin32FileSystem::ListFiles(const char* folder, const char* extension)
{
    std::unique_ptr<cCommonFileList> list(new (std::nothrow) cCommonFileList());
    if (!list)
        return nullptr;
    ListInto(*list, WithSlash(ResolveDiskPath(folder ? folder : "")), "", extension ? extension : "", false);
    return list.release();
}

} // namespace quorbel
