/*
 * Builds a Windows-style command line from argc/argv and gives GetModuleHandle on top of dlopen.
 */
#include "win_command_line.h"

#include "windows.h"

#include <dlfcn.h>

#include <cstring>

namespace winsub {
namespace {

std::string QuoteArgument(const std::string& argument)
{
    const bool needsQuotes = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    // Embedded quotes get a backslash either way: a"b becomes a\"b, while a b becomes "a b".
    if (!needsQuotes && argument.find('"') == std::string::npos)
        return argument;
    std::string quoted = needsQuotes ? "\"" : "";
    for (char c : argument)
    {
        if (c == '"')
            quoted += '\\';
        quoted += c;
    }
    if (needsQuotes)
        quoted += '"';
    return quoted;
}

} // namespace

std::string BuildCommandLine(int argc, const char* const* argv)
{
    std::string line;
    // argv[0] is skipped, and a null entry ends the list early.
    for (int i = 1; i < argc && argv && argv[i]; ++i)
    {
        if (!line.empty())
            line += ' ';
        line += QuoteArgument(argv[i]);
    }
    return line;
}

} // namespace winsub

HMODULE GetModuleHandle(LPCSTR moduleName)
{
    if (moduleName)
    {
        // NOLOAD finds only a library already loaded, so no library is loaded here.
        void* module = ::dlopen(moduleName, RTLD_NOW | RTLD_NOLOAD);
        if (module)
            ::dlclose(module); // NOLOAD took a reference
        else
            SetLastError(ERROR_MOD_NOT_FOUND);
        return static_cast<HMODULE>(module);
    }
    // A null name means the main program, whose handle is opened once and kept.
    static void* self = ::dlopen(nullptr, RTLD_NOW);
    return static_cast<HMODULE>(self);
}
