/*
 * Emulates the Windows last-error calls: a per-thread code is set by the Fail helpers and read by
 * GetLastError, and errno values map to the nearest Windows codes. FormatMessage turns a code into
 * one line of text. It looks first at texts recorded by FailWithText, then at a fixed table, and
 * otherwise gives a generic unknown-error line. LocalFree releases what FormatMessage allocated
 * with malloc.
 */
#include "win_errors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// Each thread keeps its own last error, so a failure in one thread does not overwrite another
// thread's code.
thread_local DWORD t_lastError = ERROR_SUCCESS;

struct sErrorText
{
    DWORD code;
    const char* text;
};

// Searched front to back by SystemText. Two codes may share a text, as the two out-of-memory codes
// do.
const sErrorText kErrorTexts[] = {
    {ERROR_SUCCESS, "No error."},
    {ERROR_INVALID_FUNCTION, "The function cannot do that."},
    {ERROR_FILE_NOT_FOUND, "No such file."},
    {ERROR_PATH_NOT_FOUND, "No such folder on the path."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many open files."},
    {ERROR_ACCESS_DENIED, "Permission denied."},
    {ERROR_INVALID_HANDLE, "Not a valid handle."},
    {ERROR_NOT_ENOUGH_MEMORY, "Out of memory."},
    {ERROR_OUTOFMEMORY, "Out of memory."},
    {ERROR_NO_MORE_FILES, "No more files match."},
    {ERROR_WRITE_PROTECT, "Read-only file system."},
    {ERROR_WRITE_FAULT, "Writing to the device failed."},
    {ERROR_READ_FAULT, "Reading from the device failed."},
    {ERROR_SHARING_VIOLATION, "The file is busy."},
    {ERROR_HANDLE_EOF, "End of file."},
    {ERROR_NOT_SUPPORTED, "Not supported."},
    {ERROR_FILE_EXISTS, "The file exists already."},
    {ERROR_INVALID_PARAMETER, "A parameter is wrong."},
    {ERROR_DISK_FULL, "No space left on the disk."},
    {ERROR_FILE_TOO_LARGE, "The file would be larger than the system allows."},
    {ERROR_CALL_NOT_IMPLEMENTED, "Not available on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small."},
    {ERROR_INVALID_NAME, "The name is not valid."},
    {ERROR_MOD_NOT_FOUND, "The library cannot be loaded."},
    {ERROR_PROC_NOT_FOUND, "The library has no such function."},
    {ERROR_NEGATIVE_SEEK, "Seek before the start of the file."},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {ERROR_BAD_ARGUMENTS, "Bad arguments."},
    {ERROR_ALREADY_EXISTS, "It exists already."},
    {ERROR_ENVVAR_NOT_FOUND, "The environment variable is not set."},
    {ERROR_FILENAME_EXCED_RANGE, "The name is too long."},
    {ERROR_DIRECTORY, "Not a folder."},
    {ERROR_DIRECTORY_NOT_SUPPORTED, "The name is a folder."},
    {ERROR_STOPPED_ON_SYMLINK, "The name is a symbolic link, which is not followed."},
    {ERROR_MORE_DATA, "More data than the buffer holds."},
    {ERROR_NO_MORE_ITEMS, "No more items."},
    {ERROR_INVALID_FLAGS, "Bad flags."},
    {ERROR_BADDB, "A registry value is damaged."},
    {ERROR_BADKEY, "Not a valid registry key."},
    {ERROR_CANTOPEN, "The registry key cannot be opened."},
    {ERROR_CANTREAD, "The registry key cannot be read."},
    {ERROR_CANTWRITE, "The registry key cannot be written."},
    {ERROR_INVALID_WINDOW_HANDLE, "Not a valid window handle."},
    {ERROR_CONTROL_ID_NOT_FOUND, "The dialog has no control with that id."},
    {ERROR_CANNOT_FIND_WND_CLASS, "No such window class."},
    {ERROR_CLASS_ALREADY_EXISTS, "The window class is registered already."},
    {ERROR_CLASS_DOES_NOT_EXIST, "No window class of that name is registered."},
    {ERROR_CLASS_HAS_WINDOWS, "The window class still has windows."},
    {ERROR_INVALID_INDEX, "Index out of range."},
    {ERROR_NO_SYSTEM_RESOURCES, "The window system cannot do that now."},
    {ERROR_DEVICE_NOT_CONNECTED, "No display is connected."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The resource data is missing or damaged."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "No resources of that type."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "No resource of that name."},
};

// Texts set by FailWithText, by code.
std::map<DWORD, std::string>& TextsOfTheMoment()
{
    // Entries are never removed. Once FailWithText records a text for a code, every later message
    // for that code uses it until another FailWithText call for the same code replaces it.
    static std::map<DWORD, std::string> texts;
    return texts;
}

std::string SystemText(DWORD code)
{
    const auto moment = TextsOfTheMoment().find(code);
    // A recorded text wins over the fixed table.
    if (moment != TextsOfTheMoment().end())
        return moment->second + "\n";
    for (const sErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return std::string(entry.text) + "\n";
    // A code found in neither place, such as 1234, gives "Unknown error 1234.\n". Every text this
    // returns ends in a newline.
    return "Unknown error " + std::to_string(code) + ".\n";
}

} // namespace

namespace winsub {

DWORD ErrorFromErrno(int error)
{
    // Any errno not listed falls to ERROR_INVALID_FUNCTION. EISDIR maps to access denied rather
    // than to a folder error.
    switch (error)
    {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOSYS: return ERROR_CALL_NOT_IMPLEMENTED;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    // EIO counts as a read fault here; ErrorFromWriteErrno turns it into a write fault for calls
    // that change the disk.
    case EIO: return ERROR_READ_FAULT;
    default: return ERROR_INVALID_FUNCTION;
    }
}

DWORD ErrorFromWriteErrno(int error)
{
    return error == EIO ? ERROR_WRITE_FAULT : ErrorFromErrno(error);
}

// Reads errno at the call, so it must run before anything else that could change errno.
BOOL FailWithErrno() { return FailWithErrno(errno); }

BOOL FailWithWriteErrno() { return Fail(ErrorFromWriteErrno(errno)); }

BOOL FailWithErrno(int error)
{
    SetLastError(ErrorFromErrno(error));
    return FALSE;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

BOOL FailWithText(DWORD error, const std::string& text)
{
    // The text is recorded before the last error is set, so a FormatMessage on GetLastError's code
    // right after finds it.
    TextsOfTheMoment()[error] = text;
    return Fail(error);
}

} // namespace winsub

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

DWORD FormatMessage(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*)
{
    // Only system messages are produced; the source, language and argument parameters are ignored.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer)
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    const std::string text = SystemText(messageId);
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER)
    {
        // With ALLOCATE_BUFFER, buffer is really a char** that receives a malloc'd copy, and the
        // caller returns it through LocalFree. Size is not consulted on this path.
        char* block = static_cast<char*>(std::malloc(text.size() + 1));
        if (!block)
            return winsub::Fail(ERROR_NOT_ENOUGH_MEMORY);
        std::memcpy(block, text.c_str(), text.size() + 1);
        *reinterpret_cast<char**>(buffer) = block;
        // The count excludes the terminating zero.
        return static_cast<DWORD>(text.size());
    }
    // The buffer needs room for the zero too: "End of file.\n" is 13 characters, so size 13 fails
    // and size 14 fits.
    if (size <= text.size())
        return winsub::Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

HLOCAL LocalFree(HLOCAL memory)
{
    // Pairs with the malloc in FormatMessage. It always returns null, which is the success result.
    std::free(memory);
    return nullptr;
}
