/*
 * Checks that cZipDirectory, built from an archive path, answers Find with the same unz64_file_pos
 * as minizip's own case-insensitive search with unzLocateFile, and finds nothing wherever that
 * search fails. The test archive holds names differing only in letter case, non-ASCII bytes,
 * brackets, 255- and 257-character names and an empty name. Queries add every listed name, its
 * FoldZipName form and its lowercase form. The damage test flips single bytes of the directory and
 * end record, cuts the file short and puts a zero byte inside a name, and the index must agree
 * with the search each time. A last test gives cZipFile::Open a wrong place and checks that the
 * member is still found by name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "core/zip_directory.h"
#include "core/zip_file.h"
#include "support/temp_dir.h"
#include "zip_fixture.h"

using namespace quorbel;

namespace {

constexpr int kIgnoreCase = 2;

// The place where the ZIP reader's own search (a walk of the directory)
// finds the name, on an archive as it is just after opening.
std::optional<unz64_file_pos> Walk(unzFile zip, const std::string& name)
{
    unz64_file_pos found{};
    if (!zip)
        return std::nullopt;
    unzGoToFirstFile(zip);
    // Both the search and the reading of its position must succeed; either failure counts as not
    // found.
    if (unzLocateFile(zip, name.c_str(), kIgnoreCase) == UNZ_OK && unzGetFilePos64(zip, &found) == UNZ_OK)
        return found;
    return std::nullopt;
}

// Every name the reader lists, as it lists them.
std::vector<std::string> ListedNames(const std::string& archive)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen(archive.c_str());
    if (!zip)
        return names;
    for (int result = unzGoToFirstFile(zip); result == UNZ_OK; result = unzGoToNextFile(zip)) {
        // The buffer is zeroed and one byte longer than the limit passed to minizip, so the name
        // is terminated even at the limit.
        char name[kZipNameLimit + 1] = {};
        // A failed read of entry info ends the listing early.
        if (unzGetCurrentFileInfo64(zip, nullptr, name, kZipNameLimit, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        names.push_back(name);
    }
    unzClose(zip);
    return names;
}

std::string Lower(std::string name)
{
    // Only ASCII letters change, and bytes 0x80 and above pass through, so non-ASCII names keep
    // their bytes.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The fixed queries and the listed names, as they are and in other cases.
void ExpectSameAsWalk(const std::string& archive, std::vector<std::string> queries, bool everyCase = true)
{
    // The names come from the reader itself, so a damaged archive yields only the queries the
    // reader can see.
    for (const std::string& name : ListedNames(archive)) {
        queries.push_back(name);
        queries.push_back(FoldZipName(name.c_str()));
        if (everyCase) {
            queries.push_back(Lower(name));
        }
    }
    cZipDirectory directory(archive);
    unzFile zip = unzOpen(archive.c_str());
    // When the archive fails to open, zip is null and Walk reports every query missing, so Find
    // must report the same.
    for (const std::string& query : queries) {
        const std::optional<unz64_file_pos> walked = Walk(zip, query);
        const std::optional<unz64_file_pos> found = directory.Find(query.c_str());
        // Presence must agree first, and both position fields are compared only when both sides
        // found the name.
        EXPECT_EQ(found.has_value(), walked.has_value()) << "'" << query << "'";
        if (found && walked) {
            EXPECT_EQ(found->pos_in_zip_directory, walked->pos_in_zip_directory) << "'" << query << "'";
            EXPECT_EQ(found->num_of_file, walked->num_of_file) << "'" << query << "'";
        }
    }
    if (zip)
        unzClose(zip);
}

// kLong255 is 5 + 250 = 255 characters and kLong256 is 256, so the member kLong256 + "x" has 257.
const std::string kLong255 = "long/" + std::string(250, 'n');
const std::string kLong256 = "long/" + std::string(251, 'n');

std::vector<testzip::sMember> TrickyMembers()
{
    return {
        {"Data/Scene/Mixed.TXT", "first", false},
        {"data/scene/MIXED.txt", "same name but for case", false},
        {"data/MODELS/Tree.Mesh", testzip::DeflatedContent(), true},
        {"caf\xC3\xA9.txt", "two-byte letter", false},
        {"CAF\xC3\x89.TXT", "its capital is another byte", false},
        {"[a]@.txt", "brackets", false},
        {kLong255, "longest name the search takes", false},
        {kLong256 + "x", "too long to be searched for", false},
        {"", "empty name", false},
    };
}

// Besides the case-shifted bracket names, queries include a directory prefix, a name missing its
// last letter and 256-character names, none of which is a member name as written.
std::vector<std::string> FixedQueries()
{
    // '[' and '{', '@' and '`' are 0x20 apart like the cases of a letter.
    return {"missing.txt", "data/scene", "data/scene/mixed.tx", "[A]@.TXT", "{a]@.txt", "[a]`.txt", kLong256,
            kLong256 + "X", kLong255 + "n", ""};
}

class ZipDirectory : public testing::Test
{
protected:
    void SetUp() override
    {
        m_archive = m_dir.File("tricky.zip");
        testzip::WriteZip(m_archive, TrickyMembers());
        m_bytes = testsupport::ReadFileBytes(m_archive);
        // The end record is taken as the last occurrence of its four-byte signature. In the ZIP
        // format, offset 16 of that record holds where the central directory starts, and the
        // record is 22 bytes long without a comment, which sets m_directoryEnd.
        const size_t end = m_bytes.rfind(std::string("PK\x05\x06", 4));
        ASSERT_NE(end, std::string::npos);
        m_directoryStart = Read32(end + 16);
        m_directoryEnd = end + 22;
    }

    u32 Read32(size_t at) const
    {
        u32 value = 0;
        std::memcpy(&value, m_bytes.data() + at, 4);
        return value;
    }

    testsupport::TempDir m_dir;
    std::string m_archive;
    std::string m_bytes;
    size_t m_directoryStart = 0;
    size_t m_directoryEnd = 0;
};

} // namespace

TEST_F(ZipDirectory, FindsWhatTheReadersSearchFinds)
{
    ExpectSameAsWalk(m_archive, FixedQueries());

    cZipDirectory directory(m_archive);
    // Names that differ only in case: the first entry.
    const std::optional<unz64_file_pos> mixed = directory.Find("DATA/SCENE/MIXED.TXT");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->num_of_file, 0u);
    EXPECT_EQ(directory.Find("data/models/tree.mesh")->num_of_file, 2u);
    // Case is ignored only for ASCII letters: "CAF" still finds entry 3, while the differing
    // non-ASCII bytes keep entries 3 and 4 apart.
    EXPECT_EQ(directory.Find("CAF\xC3\xA9.txt")->num_of_file, 3u);
    EXPECT_EQ(directory.Find("caf\xC3\x89.txt")->num_of_file, 4u);
    // A null query and an archive that does not exist both find nothing rather than throw.
    EXPECT_FALSE(directory.Find(nullptr));
    EXPECT_FALSE(cZipDirectory(m_dir.File("none.zip")).Find("data/models/tree.mesh"));
}

// Every byte of the first three entries of the directory and of its end
// record spoilt in turn, cuts, and a zero byte in a name: the index agrees
// with the search on each.
TEST_F(ZipDirectory, DamagedDirectoriesGiveWhatTheSearchGives)
{
    const std::string path = m_dir.File("damaged.zip");
    const std::string entry("PK\x01\x02", 4);
    // Each search starts one byte after the previous entry signature, so the three nested searches
    // skip the first entry at m_directoryStart and land on the fourth.
    const size_t fourth = m_bytes.find(entry, m_bytes.find(entry, m_bytes.find(entry, m_directoryStart + 1) + 1) + 1);
    ASSERT_NE(fourth, std::string::npos);
    std::vector<std::string> variants;
    // The loop visits every byte of the first three entries. On reaching the fourth it jumps to
    // m_directoryEnd - 22, the start of the end record, and covers that record to its last byte.
    for (size_t at = m_directoryStart; at < m_directoryEnd; at = at + 1 == fourth ? m_directoryEnd - 22 : at + 1) {
        std::string bytes = m_bytes;
        // XOR with 0xFF always gives a byte different from the original.
        bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
        variants.push_back(bytes);
    }
    // The cuts leave the file without its last byte, without the end record, partway into the
    // directory, at the directory's start, and at 10 bytes.
    for (size_t cut : {m_directoryEnd - 1, m_directoryEnd - 22, m_directoryStart + 60, m_directoryStart, size_t{10}})
        variants.push_back(m_bytes.substr(0, cut));
    std::string zeroInName = m_bytes;
    const size_t name = zeroInName.find("data/MODELS/Tree.Mesh", m_directoryStart);
    ASSERT_NE(name, std::string::npos);
    // The zero replaces the '/' after "data", so the stored name reads as "data" to anything that
    // stops at a zero byte.
    zeroInName[name + 4] = '\0';
    variants.push_back(zeroInName);

    for (size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE("variant " + std::to_string(i));
        testsupport::WriteFileBytes(path, variants[i]);
        // Lowercase query variants are left out here; the fixed, listed and folded forms remain.
        ExpectSameAsWalk(path, FixedQueries(), false);
        // The first failing variant ends the test, so the output shows one broken archive.
        if (HasFailure())
            return;
    }
    // The name cut at its zero byte is found by the part before it.
    testsupport::WriteFileBytes(path, zeroInName);
    EXPECT_TRUE(cZipDirectory(path).Find("DATA"));
}

TEST_F(ZipDirectory, AStalePlaceIsSearchedFor)
{
    // This is a real place, but it belongs to another member.
    const std::optional<unz64_file_pos> tree = cZipDirectory(m_archive).Find(testzip::kDeflatedName.c_str());
    ASSERT_TRUE(tree);
    // This second place lies beyond the end of the file.
    const unz64_file_pos nowhere{m_bytes.size() + 100, 1};
    for (const unz64_file_pos& place : {*tree, nowhere}) {
        cZipFile file;
        // Opened by name with a place that is not its own, the member still yields its own
        // content, so the name decides when the place does not fit.
        file.Open(m_archive.c_str(), "caf\xC3\xA9.TXT", place, nullptr);
        std::string text(file.GetSize(), '\0');
        ASSERT_EQ(file.Read(text.data(), 1, file.GetSize()), file.GetSize());
        EXPECT_EQ(text, "two-byte letter");
    }
}
