/*
 * Maps Windows-style names to disk paths on a case-sensitive file system and tests files for
 * reading. ResolveDiskPath turns backslashes into slashes; when the result does not exist, it
 * rebuilds the path one component at a time, replacing each missing component with a
 * case-insensitive match from its folder.
 */
#include "core/disk_path.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace quorbel {

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool Exists(const std::string& path)
{
    std::error_code error;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    return fs::exists(fs::path(path), error);
}

// The entry of the folder whose name equals the name without regard to
// case; the name itself when there is none.
std::string MatchInFolder(const std::string& folder, const std::string& name)
{
    std::error_code error;
    // An empty folder means the current directory, so the first component of a relative path is
    // searched in ".".
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
    if (error)
        return name;
    // When several names differ only in case, the first one in directory order wins.
    for (const fs::directory_entry& entry : it) {
        const std::string candidate = entry.path().filename().string();
        if (EqualNoCase(candidate, name))
            return candidate;
    }
    return name;
}

} // namespace

std::string ResolveDiskPath(const std::string& path)
{
    std::string native = path;
    for (char& c : native)
        if (c == '\\')
            c = '/';
    if (native.empty() || Exists(native))
        return native;

    std::string resolved;
    std::size_t start = 0;
    if (native[0] == '/') {
        resolved = "/";
        start = 1;
    }
    // Once a component matches nothing, the later ones are appended unchanged, since their folder
    // does not exist.
    bool matching = true;
    while (start <= native.size()) {
        std::size_t end = native.find('/', start);
        if (end == std::string::npos)
            end = native.size();
        std::string piece = native.substr(start, end - start);
        // Empty pieces from doubled slashes, ".", and ".." pass through unchanged.
        if (matching && !piece.empty() && piece != "." && piece != "..") {
            if (!Exists(resolved + piece)) {
                piece = MatchInFolder(resolved, piece);
                matching = Exists(resolved + piece);
            }
        }
        resolved += piece;
        // A slash follows every piece but the last, so a trailing slash is kept.
        if (end < native.size())
            resolved += '/';
        start = end + 1;
    }
    return resolved;
}

bool IsReadableDiskFile(const std::string& path)
{
    const std::string resolved = ResolveDiskPath(path);
    std::error_code error;
    if (!fs::is_regular_file(fs::path(resolved), error))
        return false;
    std::FILE* file = std::fopen(resolved.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

std::string InWorkingFolder(const std::string& folder, const std::string& name)
{
    // A name is absolute when it starts with a slash or backslash or has a drive letter, as in
    // "C:".
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'));
    // A name that already begins with the folder stays as it is, e.g. folder "data/" and name
    // "data/a.txt"; an empty folder matches every name.
    if (absolute || name.compare(0, folder.size(), folder) == 0)
        return name;
    return folder + name;
}

} // namespace quorbel
