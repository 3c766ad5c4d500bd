// The registry of the current user, kept as folders (keys) and files (values).

#include "windows.h"

#include "win_errors.h"
#include "win_file_replacement.h"
#include "win_paths.h"
#include "win_test_hooks.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Each value file begins with these four bytes; RegQueryValueEx reports ERROR_BADDB for a file
// without them.
const char kValueMagic[4] = {'Q', 'R', 'V', '1'};
// Four marker bytes, then the value type as four little-endian bytes; the data starts at offset 8.
const std::size_t kHeaderSize = 8;
// 16 MiB (16777216 bytes), the most data RegSetValueEx accepts; ReadWholeFile allows this plus the
// header.
const std::size_t kMaxValueSize = 16u << 20;
const char kValueSuffix[] = ".val";

struct sRegistryState
{
    // Each handle given out, mapped to its key folder's absolute path; the path is fixed at
    // opening, so a key removed later leaves its handle on the old path.
    std::map<HKEY, std::string> openKeys;
    // Bumped by 4 before each use, so the first handle is 0x2004, the next 0x2008; a closed
    // handle's number is never handed out again.
    UINT_PTR nextHandle = 0x2000;
    // Byte budget for value writes; negative means writes are never cut short.
    long failWriteAfter = -1;
};

sRegistryState& Registry()
{
    static sRegistryState state;
    return state;
}

// An environment variable can move the whole registry, backslashes turned to '/'; unset or empty,
// it lives in the configuration folder.
std::string RegistryRoot()
{
    const char* moved = std::getenv("QUORBEL_REGISTRY");
    if (moved && *moved)
        return winsub::NativePath(moved);
    return winsub::ConfigFolder() + "/quorbel-registry";
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a folder counts as a key.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder of an open key; false with the error code for an unknown handle.
bool KeyFolder(HKEY key, std::string& folder, LONG& error)
{
    // Resolved anew on each call, so it follows the environment; this handle is never stored in
    // openKeys.
    if (key == HKEY_CURRENT_USER)
    {
        folder = RegistryRoot();
        return true;
    }
    auto it = Registry().openKeys.find(key);
    if (it == Registry().openKeys.end())
    {
        // The other predefined roots are refused as access denied, not as unknown handles.
        error = (key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT || key == HKEY_USERS) ? ERROR_ACCESS_DENIED
                                                                                             : ERROR_INVALID_HANDLE;
        return false;
    }
    folder = it->second;
    return true;
}

// The entry of a folder whose name equals name without regard to case.
std::string FindEntry(const std::string& folder, const std::string& name, bool wantDirectory)
{
    // Empty when the folder cannot be read or nothing of the wanted kind matches; among several
    // spellings the first in directory order wins.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return "";
    std::string found;
    while (const dirent* entry = ::readdir(dir))
    {
        if (strcasecmp(entry->d_name, name.c_str()) != 0)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        if (IsDirectory(path) == wantDirectory)
        {
            found = path;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool ValidKeyPart(const std::string& part)
{
    // A part can never leave its parent folder: empty, over 255 characters, ".", ".." and any '/'
    // are refused.
    return !part.empty() && part.size() <= 255 && part != "." && part != ".." && part.find('/') == std::string::npos;
}

// Walks (and with create, makes) the key folders of subKey below folder.
LONG ResolveKey(std::string folder, const char* subKey, bool create, std::string& result, bool& created)
{
    created = false;
    // The starting folder itself is made only when creating, as the registry root is on the first
    // RegCreateKeyEx.
    if (create && !IsDirectory(folder))
    {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!IsDirectory(folder))
            return ec ? static_cast<LONG>(winsub::ErrorFromWriteErrno(ec.value())) : ERROR_CANTWRITE;
    }
    const std::string path = subKey ? subKey : "";
    std::size_t start = 0;
    while (start < path.size())
    {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        // An empty part elsewhere is refused below, so "A\\\\B" gives ERROR_BADKEY, while a lone
        // "\\" resolves to the starting folder.
        if (part.empty() && start >= path.size())
            break; // one trailing backslash
        if (!ValidKeyPart(part))
            return ERROR_BADKEY;
        // Case-insensitive, so "software" reuses an existing "Software" folder.
        std::string next = FindEntry(folder, part, true);
        if (next.empty())
        {
            if (!create)
                return ERROR_FILE_NOT_FOUND;
            next = folder + "/" + part;
            // EEXIST is accepted, so a folder made between the lookup and mkdir counts as present.
            if (::mkdir(next.c_str(), 0777) != 0 && errno != EEXIST)
                return static_cast<LONG>(winsub::ErrorFromWriteErrno(errno));
            created = true;
        }
        folder = next;
    }
    // Opening with a null or empty subKey still needs the starting folder to exist, for example
    // the root before anything was written.
    if (!create && !IsDirectory(folder))
        return ERROR_FILE_NOT_FOUND;
    result = folder;
    return ERROR_SUCCESS;
}

// The folders of subKey below folder, those that exist as they are spelled
// on disk, the others as given.
std::string KeyPathBelow(std::string folder, const char* subKey)
{
    const std::string path = subKey ? subKey : "";
    for (std::size_t start = 0; start < path.size();)
    {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        const std::string found = FindEntry(folder, part, true);
        // Never makes folders, and empty parts are skipped, so the result may not exist.
        folder = found.empty() ? folder + "/" + part : found;
    }
    return folder;
}

HKEY AddOpenKey(const std::string& folder)
{
    Registry().nextHandle += 4;
    HKEY handle = reinterpret_cast<HKEY>(Registry().nextHandle);
    Registry().openKeys[handle] = folder;
    return handle;
}

// Letters, digits, '_', '-' and ' ' stay; every other byte becomes '%' and two uppercase hex
// digits: "a.b" gives "a%2Eb". Null or empty names map to "@".
std::string EncodeValueName(const char* name)
{
    static const char kHex[] = "0123456789ABCDEF";
    const std::string text = name ? name : "";
    if (text.empty())
        return "@";
    std::string encoded;
    for (unsigned char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
            c == ' ')
            encoded += static_cast<char>(c);
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// The file of a value; an existing one whose name matches without regard to
// case wins over a new name.
std::string ValueFile(const std::string& folder, const char* name)
{
    const std::string fileName = EncodeValueName(name) + kValueSuffix;
    // A lookup that ignores case, so "Volume" and "volume" share one file.
    const std::string existing = FindEntry(folder, fileName, false);
    return existing.empty() ? folder + "/" + fileName : existing;
}

bool ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    // Larger files are refused, which RegQueryValueEx reports as ERROR_BADDB.
    if (size < 0 || static_cast<std::size_t>(size) > kMaxValueSize + kHeaderSize)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

bool WriteAll(winsub::cReplacementFile& file, const BYTE* data, std::size_t size, long& budget)
{
    // With budget 5, the 8-byte header writes 5 bytes and fails, so Commit is never reached.
    if (budget >= 0 && size > static_cast<std::size_t>(budget))
    {
        // A simulated crash in the middle of the write.
        file.Write(data, static_cast<std::size_t>(budget));
        return false;
    }
    if (budget >= 0)
        budget -= static_cast<long>(size);
    return file.Write(data, size);
}

// Header and data take the value's place whole, or the value stays as it was.
LONG WriteValueFile(const std::string& path, DWORD type, const BYTE* data, std::size_t size)
{
    winsub::cReplacementFile file(path);
    BYTE header[kHeaderSize];
    std::memcpy(header, kValueMagic, 4);
    // Type 4 is stored as 04 00 00 00.
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<BYTE>(type >> (8 * i));
    // A local copy, so each write starts with the full budget set by the test hook.
    long budget = Registry().failWriteAfter;
    // Each step runs only if the one before succeeded.
    if (file.IsOpen() && WriteAll(file, header, kHeaderSize, budget) && WriteAll(file, data, size, budget) &&
        file.Commit())
        return ERROR_SUCCESS;
    // The file's recorded errno when it has one, else a generic write failure.
    return file.Error() != 0 ? static_cast<LONG>(winsub::ErrorFromWriteErrno(file.Error())) : ERROR_CANTWRITE;
}

} // namespace

namespace {

// A new handle on subKey below key, made first when create is true.
LONG OpenKey(HKEY key, LPCSTR subKey, bool create, PHKEY result, bool& created)
{
    created = false;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string folder;
    LONG error = ERROR_SUCCESS;
    if (!KeyFolder(key, folder, error))
        return error;
    // ResolveKey takes folder by value, so the result may be written into the same variable.
    error = ResolveKey(folder, subKey, create, folder, created);
    if (error == ERROR_SUCCESS)
        *result = AddOpenKey(folder);
    return error;
}

} // namespace

// Options and access rights are ignored, and nothing is created.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    bool created = false;
    return OpenKey(key, subKey, false, result, created);
}

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                    LPDWORD disposition)
{
    bool created = false;
    const LONG error = OpenKey(key, subKey, true, result, created);
    if (error == ERROR_SUCCESS && disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return error;
}

LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    // dataSize alone asks for the size; data without dataSize is refused.
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    std::string folder;
    LONG error = ERROR_SUCCESS;
    if (!KeyFolder(key, folder, error))
        return error;
    std::vector<BYTE> bytes;
    const std::string path = ValueFile(folder, valueName);
    // A missing key folder or value file both give ERROR_FILE_NOT_FOUND.
    if (!IsDirectory(folder) || ::access(path.c_str(), F_OK) != 0)
        return ERROR_FILE_NOT_FOUND;
    if (!ReadWholeFile(path, bytes) || bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kValueMagic, 4) != 0)
        return ERROR_BADDB;
    const DWORD storedType = static_cast<DWORD>(bytes[4]) | static_cast<DWORD>(bytes[5]) << 8 |
                             static_cast<DWORD>(bytes[6]) << 16 | static_cast<DWORD>(bytes[7]) << 24;
    const DWORD size = static_cast<DWORD>(bytes.size() - kHeaderSize);
    if (type)
        *type = storedType;
    if (!data)
    {
        if (dataSize)
            *dataSize = size;
        return ERROR_SUCCESS;
    }
    // Too small: the needed size is returned with ERROR_MORE_DATA, and data is left untouched.
    if (*dataSize < size)
    {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data() + kHeaderSize, size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (!data && dataSize > 0)
        return ERROR_INVALID_PARAMETER;
    if (dataSize > kMaxValueSize)
        return ERROR_INVALID_PARAMETER;
    std::string folder;
    LONG error = ERROR_SUCCESS;
    if (!KeyFolder(key, folder, error))
        return error;
    // Only the root is made on demand; a subkey handle needs its folder to exist.
    if (key == HKEY_CURRENT_USER)
    {
        bool created = false;
        const LONG made = ResolveKey(folder, "", true, folder, created);
        if (made != ERROR_SUCCESS)
            return made;
    }
    if (!IsDirectory(folder))
        return ERROR_BADKEY; // the key was removed behind its handle
    // A subkey named "x.val" has the folder name value "x" would use as its file.
    if (IsDirectory(ValueFile(folder, valueName)))
        return ERROR_DIRECTORY_NOT_SUPPORTED;
    std::vector<BYTE> bytes(data, data + dataSize);
    // String data gets a terminator when missing: "abc" with size 3 is stored as 4 bytes, empty
    // data as one zero byte.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (bytes.empty() || bytes.back() != 0))
        bytes.push_back(0);
    return WriteValueFile(ValueFile(folder, valueName), type, bytes.data(), bytes.size());
}

LONG RegDeleteValue(HKEY key, LPCSTR valueName)
{
    std::string folder;
    LONG error = ERROR_SUCCESS;
    if (!KeyFolder(key, folder, error))
        return error;
    const std::string path = ValueFile(folder, valueName);
    if (::unlink(path.c_str()) != 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    // Erasing nothing, as on a second close, gives ERROR_INVALID_HANDLE.
    return Registry().openKeys.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DWORD WinRegistryValueFile(HKEY key, LPCSTR subKey, LPCSTR valueName, LPSTR buffer, DWORD size)
{
    std::string folder;
    LONG error = ERROR_SUCCESS;
    if (!KeyFolder(key, folder, error))
    {
        SetLastError(static_cast<DWORD>(error));
        return 0;
    }
    // The value's file path whether or not it exists, under CopyOut's buffer rules.
    return winsub::CopyOut(ValueFile(KeyPathBelow(folder, subKey), valueName), buffer, size);
}

void WinTestFailRegistryWriteAfter(long bytes) { Registry().failWriteAfter = bytes; }
