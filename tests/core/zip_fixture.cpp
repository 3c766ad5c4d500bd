/*
 * Builds ZIP archives for tests with minizip and supplies their contents. WriteZip creates a new
 * archive at a path and adds each member in order, either deflated at best compression or stored.
 * The content helpers give a short stored text and a long repetitive one, and MixedMembers pairs
 * them under the header's mixed-case names.
 */
#include "zip_fixture.h"

#include <stdexcept>

#include <minizip/zip.h>
#include <zlib.h>

namespace testzip {

void WriteZip(const std::string& path, const std::vector<sMember>& members)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + path);
    for (const sMember& member : members) {
        zip_fileinfo info{};
        // Method 0 stores the member uncompressed, with level 0 to match.
        const int method = member.deflate ? Z_DEFLATED : 0;
        const int level = member.deflate ? Z_BEST_COMPRESSION : 0;
        if (zipOpenNewFileInZip(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level) !=
                ZIP_OK ||
            zipWriteInFileInZip(zip, member.content.data(), static_cast<unsigned>(member.content.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            // The archive is closed before throwing so the handle is released; members already
            // written stay in the file.
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot write " + member.name);
        }
    }
    zipClose(zip, nullptr);
}

std::string StoredContent()
{
    return "stored member\nsecond line\n";
}

std::string DeflatedContent()
{
    std::string text;
    // 2000 lines that cycle through 37 numbers (vertex 0 to vertex 36), repetitive enough that
    // deflate shrinks them well.
    for (int i = 0; i < 2000; ++i)
        text += "vertex " + std::to_string(i % 37) + "\n";
    return text;
}

std::vector<sMember> MixedMembers()
{
    return {{kStoredName, StoredContent(), false}, {kDeflatedName, DeflatedContent(), true}};
}

} // namespace testzip
