/*
 * Loads the OpenAL library at run time and fills the global table g_OpenAL by looking up each
 * entry point by name. When resolution fails, the module is freed and the table is reset to all
 * null.
 */
#include "sound/openal/openal_functions.h"

#include "core/log.h"

namespace quorbel::sound {

sOpenALFunctions g_OpenAL;
HMODULE g_hOpenALModule = nullptr;

namespace {

template <typename T>
bool Resolve(HMODULE module, const char* name, T& function)
{
    // Through the generic function type, which any function pointer converts to.
    function = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    if (!function)
    {
        LogError("LoadOpenAL : failed to resolve '%s'\n", name);
        return false;
    }
    return true;
}

bool ResolveAll(HMODULE module)
{
// Expands into one Resolve per listed entry point and returns false at the first name that does
// not resolve.
#define QUORBEL_OPENAL_RESOLVE(name, type) \
    if (!Resolve(module, #name, g_OpenAL.name)) \
        return false;
    QUORBEL_OPENAL_FUNCTIONS(QUORBEL_OPENAL_RESOLVE)
#undef QUORBEL_OPENAL_RESOLVE
    return true;
}

} // namespace

bool LoadOpenAL(const char* library)
{
    // A second load is refused while g_hOpenALModule is set; UnloadOpenAL must come first.
    if (g_hOpenALModule)
    {
        LogError("LoadOpenAL : a library is loaded already\n");
        return false;
    }
    if (!library)
        library = "openal32.dll";

    HMODULE module = LoadLibraryA(library);
    if (!module)
    {
        LogError("LoadOpenAL : failed to load '%s'\n", library);
        return false;
    }
    if (!ResolveAll(module))
    {
        // Clears the pointers already resolved, so none of them points into the freed module.
        g_OpenAL = sOpenALFunctions();
        FreeLibrary(module);
        return false;
    }
    g_hOpenALModule = module;
    return true;
}

void UnloadOpenAL()
{
    g_OpenAL = sOpenALFunctions();
    if (g_hOpenALModule)
    {
        FreeLibrary(g_hOpenALModule);
        g_hOpenALModule = nullptr;
    }
}

} // namespace quorbel::sound
