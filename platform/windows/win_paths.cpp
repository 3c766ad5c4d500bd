/*
 * Works out the user's home, configuration and documents folders from environment variables, the
 * password entry and user-dirs.dirs, and turns backslash paths into '/' paths. ConfigFolder and
 * DocumentsFolder build on HomeFolder, so HOME moves all three, and each result comes back without
 * trailing slashes. CopyOut hands such strings to a caller's buffer, answering with the needed
 * size when the buffer is short.
 */
#include "win_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace winsub {
namespace {

std::string EnvValue(const char* name)
{
    const char* value = std::getenv(name);
    // Unset and empty variables both give "", so callers treat them alike.
    return value ? value : "";
}

std::string StripTrailingSlashes(std::string path)
{
    // One character is always kept, so "/" stays "/" while "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs, "$HOME" expanded; empty
// when missing, relative, or the home folder itself (a disabled entry).
std::string DocumentsFromUserDirs(const std::string& home)
{
    std::ifstream in(ConfigFolder() + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string line;
    while (std::getline(in, line))
    {
        // Only a line that starts exactly with the key counts, and the first such line decides.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/u", "$HOME/Docs/" becomes "/home/u/Docs" after the slash is stripped.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        value = StripTrailingSlashes(value);
        if (value.empty() || value.front() != '/' || value == StripTrailingSlashes(home))
            return "";
        return value;
    }
    return "";
}

} // namespace

DWORD CopyOut(const std::string& text, char* buffer, DWORD size)
{
    // The text and its terminator must fit: "abc" with size 3 returns 4, and with size 4 it is
    // copied and 3 is returned.
    if (!buffer || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

std::string NativePath(const char* path)
{
    std::string result = path ? path : "";
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

std::string HomeFolder()
{
    std::string home = EnvValue("HOME");
    if (!home.empty())
        return StripTrailingSlashes(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return StripTrailingSlashes(entry->pw_dir);
    // Used only when neither HOME nor the password entry gives a folder.
    return "/tmp";
}

std::string ConfigFolder()
{
    std::string config = EnvValue("XDG_CONFIG_HOME");
    // A relative value is ignored, as the specification of the variable requires.
    if (!config.empty() && config.front() == '/')
        return StripTrailingSlashes(config);
    return HomeFolder() + "/.config";
}

std::string DocumentsFolder()
{
    std::string documents = EnvValue("XDG_DOCUMENTS_DIR");
    if (!documents.empty() && documents.front() == '/')
        return StripTrailingSlashes(documents);
    const std::string home = HomeFolder();
    documents = DocumentsFromUserDirs(home);
    if (!documents.empty())
        return documents;
    return home + "/Documents";
}

} // namespace winsub
