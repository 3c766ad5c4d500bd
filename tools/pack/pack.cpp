// Appends a ZIP archive and the trailer {0, 0, offset, 0xDEADBEEF} (four
// little-endian 32-bit words) to a copy of an executable.
//   quorbel_pack <executable> <archive.zip> <output>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Returns false if the file cannot be opened or the stream goes bad. An empty file reads as true
// with no bytes, so the emptiness check for the archive is left to the caller.
bool ReadWhole(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes the least significant byte first; for example, 0x01020304 becomes 04 03 02 01.
void PutWord(std::vector<char>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: quorbel_pack <executable> <archive.zip> <output>\n");
        return 2;
    }
    std::vector<char> program, archive;
    if (!ReadWhole(argv[1], program) || !ReadWhole(argv[2], archive) || archive.empty()) {
        std::fprintf(stderr, "quorbel_pack: cannot read '%s' or '%s'\n", argv[1], argv[2]);
        return 1;
    }
    // Refuses input whose program, archive and 16-byte trailer together would exceed 0xFFFFFFFF
    // bytes, so offset fits in a 32-bit word.
    if (program.size() > 0xFFFFFFFFu - archive.size() - 16) {
        std::fprintf(stderr, "quorbel_pack: the packed program would exceed 4 GB\n");
        return 1;
    }
    // The archive starts right after the program bytes, so its offset is the program's length.
    const auto offset = static_cast<std::uint32_t>(program.size());
    std::vector<char> trailer;
    PutWord(trailer, 0);
    PutWord(trailer, 0);
    PutWord(trailer, offset);
    PutWord(trailer, 0xDEADBEEFu);

    const std::filesystem::path output(argv[3]);
    std::filesystem::create_directories(output.parent_path());
    // Writes to a ".part" file and renames it at the end, so an earlier output is not replaced by
    // a partly written file when writing fails.
    const std::filesystem::path temporary = output.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(program.data(), static_cast<std::streamsize>(program.size()));
        out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
        out.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
        if (!out) {
            std::fprintf(stderr, "quorbel_pack: cannot write '%s'\n", temporary.c_str());
            return 1;
        }
    }
    // Sets rwx for the owner and r-x for group and others, so the packed file can be run.
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                std::filesystem::perms::group_exec |
                                                std::filesystem::perms::others_read |
                                                std::filesystem::perms::others_exec);
    std::filesystem::rename(temporary, output);
    return 0;
}
