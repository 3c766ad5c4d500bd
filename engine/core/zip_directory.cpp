#include "core/zip_directory.h"

#include <cstring>
#include <system_error>

#include "core/disk_path.h"

namespace quorbel {

namespace fs = std::filesystem;

std::string FoldZipName(const char* name)
{
    std::string folded = name ? name : "";
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

bool IsSearchableZipName(const char* name)
{
    return name && std::strlen(name) < kZipNameLimit;
}

std::optional<unz64_file_pos> cZipDirectory::Find(const char* member)
{
    if (!IsSearchableZipName(member))
        return std::nullopt;
    // Stamped before reading: a change made while it reads is seen next time.
    const sStamp now = StampNow();
    if (m_stamp != now) {
        // One that does not open (no descriptor free, say) is tried again
        // at the next look-up.
        m_stamp = Read() ? std::optional<sStamp>(now) : std::nullopt;
    }
    const auto found = m_members.find(FoldZipName(member));
    if (found == m_members.end())
        return std::nullopt;
    return found->second;
}

cZipDirectory::sStamp cZipDirectory::StampNow() const
{
    const fs::path path(ResolveDiskPath(m_archive));
    std::error_code error;
    sStamp stamp;
    stamp.size = fs::file_size(path, error);
    if (error)
        return sStamp{};
    stamp.time = fs::last_write_time(path, error);
    if (error)
        return sStamp{};
    stamp.present = true;
    return stamp;
}

// The same walk as the ZIP reader's search: from the first entry until the
// last or the first one that does not read. False when the archive does not open.
bool cZipDirectory::Read()
{
    m_members.clear();
    const std::string path = ResolveDiskPath(m_archive);
    m_handles = std::make_shared<cZipHandles>(path);
    unzFile zip = unzOpen(path.c_str());
    if (!zip)
        return false;
    for (int result = unzGoToFirstFile(zip); result == UNZ_OK; result = unzGoToNextFile(zip)) {
        char name[kZipNameLimit + 1] = {};
        unz64_file_pos place{};
        if (unzGetCurrentFileInfo64(zip, nullptr, name, kZipNameLimit, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(zip, &place) != UNZ_OK)
            break;
        // A longer name cannot be asked for; a name holding a zero byte is
        // found by the part before it.
        if (IsSearchableZipName(name))
            m_members.emplace(FoldZipName(name), place);
    }
    // Closed, not kept: an archive only searched through holds no descriptor.
    unzClose(zip);
    return true;
}

} // namespace quorbel
