#pragma once

#include <string>
#include <vector>

#include <minizip/unzip.h>

namespace quorbel {

// Reader handles of one archive kept open for reuse. Opening an archive
// searches up to 64 KB at its end for its end records; going to an entry of
// an open one reads that entry alone.
class cZipHandles
{
public:
    explicit cZipHandles(std::string path) : m_path(std::move(path)) {}
    ~cZipHandles();
    cZipHandles(const cZipHandles&) = delete;
    cZipHandles& operator=(const cZipHandles&) = delete;

    // An idle handle, or a newly opened one; null when the archive does not open.
    unzFile Take();
    // A handle back, with no member open; closed when enough are idle.
    void Give(unzFile handle);

private:
    static constexpr std::size_t kMaxIdle = 4;

    std::string m_path;
    std::vector<unzFile> m_idle;
};

} // namespace quorbel
