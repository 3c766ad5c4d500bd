// LoadLibrary on dlopen, with the Windows names of the libraries the engine
// loads mapped to their Linux equivalents.

#include "windows.h"

#include "win_paths.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// A lower-case Windows library name and the shared object opened in its place.
struct sLibraryAlias
{
    const char* windowsName;
    const char* linuxName;
};

const sLibraryAlias kLibraryAliases[] = {
    {"wrap_oal.dll", "libopenal.so.1"},
    {"openal32.dll", "libopenal.so.1"},
};

// Lower-cases the part after the last '/', so "sub/WRAP_OAL.DLL" becomes "wrap_oal.dll" and
// matches the alias table whatever its case.
std::string LowerBaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
    return base;
}

// RTLD_NOW resolves every symbol at load time, so a missing one fails here rather than at its
// first call. RTLD_LOCAL keeps the library's symbols out of other libraries' lookups.
HMODULE Open(const std::string& name)
{
    return static_cast<HMODULE>(::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL));
}

} // namespace

HMODULE LoadLibrary(LPCSTR fileName)
{
    if (!fileName || !*fileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string path = winsub::NativePath(fileName);
    HMODULE module = nullptr;
    // An existing file is opened by its path. A bare name gets "./" because dlopen treats a name
    // with no slash as a search of the library path, not of the current directory.
    if (::access(path.c_str(), F_OK) == 0)
        module = Open(path.find('/') == std::string::npos ? "./" + path : path);
    else
    {
        // No such file: the lower-cased base name is looked up among the aliases. An unknown name
        // goes to dlopen unchanged, which then searches the library path.
        const std::string base = LowerBaseName(path);
        const auto alias = std::find_if(std::begin(kLibraryAliases), std::end(kLibraryAliases),
                                        [&](const sLibraryAlias& a) { return base == a.windowsName; });
        module = Open(alias != std::end(kLibraryAliases) ? alias->linuxName : path);
    }
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (!module || !procName)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Anything dlsym cannot hand back as a non-null address is reported as ERROR_PROC_NOT_FOUND.
    void* symbol = ::dlsym(module, procName);
    if (!symbol)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
}

// A null handle fails without calling dlclose.
BOOL FreeLibrary(HMODULE module)
{
    if (!module || ::dlclose(module) != 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
