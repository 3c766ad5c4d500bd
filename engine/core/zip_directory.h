#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <minizip/unzip.h>

#include "core/zip_handles.h"

namespace quorbel {

// The ZIP reader's search takes names shorter than this and reads at most
// this many bytes of each entry's name.
constexpr unsigned kZipNameLimit = 256;

// The members of one ZIP archive by name, found as the ZIP reader's own
// search finds them (letter case ignored, the first entry of a name, none
// after a damaged entry), without walking the archive's directory each time.
// The directory is read on the first look-up and again whenever the archive
// has changed on disk (its size or the time of its last change) or did not
// open the last time.
class cZipDirectory
{
public:
    explicit cZipDirectory(std::string archive) : m_archive(std::move(archive)) {}

    // Where the member's entry is in the directory; none when the archive
    // does not hold it or cannot be read.
    std::optional<unz64_file_pos> Find(const char* member);
    // Open handles of the archive as it was when the directory was read.
    const std::shared_ptr<cZipHandles>& Handles() const { return m_handles; }

private:
    struct sStamp
    {
        bool present = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        bool operator==(const sStamp&) const = default;
    };

    sStamp StampNow() const;
    bool Read();

    std::string m_archive;
    // The archive as it was when the directory was last read.
    std::optional<sStamp> m_stamp;
    std::unordered_map<std::string, unz64_file_pos> m_members;
    std::shared_ptr<cZipHandles> m_handles;
};

// The name as the ZIP reader compares it without regard to case: ASCII
// letters in upper case, every other byte as it is.
std::string FoldZipName(const char* name);

// True when the ZIP reader's search could find the name.
bool IsSearchableZipName(const char* name);

} // namespace quorbel
