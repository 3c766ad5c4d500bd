/*
 * Exercises cZipFile as a read-only IFile over one member of a ZIP archive. It covers opening by
 * case-insensitive name, reading stored and deflated data, forward and absolute seeking,
 * length-prefixed strings, refusal of writes, the closed state and checksum errors on damaged
 * members. Each test writes a fresh archive from the fixture into a temporary directory. Failures
 * are checked through the text ErrorOf gives for the throwing call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/exception.h"
#include "core/zip_file.h"
#include "error_text.h"
#include "support/temp_dir.h"
#include "zip_fixture.h"

using namespace quorbel;
using testcore::ErrorOf;

namespace {

std::string ReadWhole(IFile& file)
{
    // ReadAll gives null on a closed file, and that case becomes an empty string; otherwise
    // GetSize bytes are taken.
    std::unique_ptr<u8[]> all = file.ReadAll();
    return all ? std::string(reinterpret_cast<char*>(all.get()), file.GetSize()) : std::string();
}


class ZipFile : public testing::Test
{
protected:
    void SetUp() override
    {
        m_archive = m_dir.File("data.zip");
        testzip::WriteZip(m_archive, testzip::MixedMembers());
    }

    testsupport::TempDir m_dir;
    std::string m_archive;
};

} // namespace

TEST_F(ZipFile, ReadsStoredAndDeflatedMembersBehindOtherData)
{
    const std::string plain = testsupport::ReadFileBytes(m_archive);
    // The archive is also read with 1 KB of other bytes in front and with 12 bytes after it, so
    // reading must not rely on the archive starting at byte 0 or ending the file.
    const std::vector<std::pair<std::string, std::string>> layouts = {
        {"plain", plain},
        {"behind 1 KB", std::string(1024, 'x') + plain},
        {"behind 1 KB with 12 bytes after", std::string(1024, '\xEE') + plain + std::string(12, '\x01')},
    };
    for (const auto& [name, bytes] : layouts) {
        SCOPED_TRACE(name);
        const std::string path = m_dir.File("layout.zip");
        testsupport::WriteFileBytes(path, bytes);
        for (const auto& [member, content] : {std::pair{testzip::kStoredName, testzip::StoredContent()},
                                              std::pair{testzip::kDeflatedName, testzip::DeflatedContent()}}) {
            cZipFile file;
            file.Open(path.c_str(), member.c_str());
            EXPECT_EQ(file.GetSize(), content.size());
            EXPECT_EQ(ReadWhole(file), content);
        }
    }
}

TEST_F(ZipFile, NamesIgnoreLetterCase)
{
    cZipFile file;
    file.Open(m_archive.c_str(), "DATA/scene/mixed.txt");
    // GetName gives back the name in the case it was asked for.
    EXPECT_STREQ(file.GetName(), "DATA/scene/mixed.txt");
    EXPECT_EQ(ReadWhole(file), testzip::StoredContent());
}

TEST_F(ZipFile, OpenFailuresAreThrown)
{
    const std::string missing = m_dir.File("missing.zip");
    EXPECT_EQ(ErrorOf([&] { cZipFile().Open(missing.c_str(), "a"); }),
              "cZipFile::Open : failed to open archive '" + missing + "'");
    EXPECT_EQ(ErrorOf([&] { cZipFile().Open(m_archive.c_str(), "nothing.txt"); }),
              "cZipFile::Open : failed to locate file 'nothing.txt' in archive '" + m_archive + "'");

    // A file with no ZIP structure fails with the same message as a missing one.
    const std::string notZip = m_dir.File("text.zip");
    testsupport::WriteFileBytes(notZip, "not an archive at all");
    EXPECT_EQ(ErrorOf([&] { cZipFile().Open(notZip.c_str(), "a"); }),
              "cZipFile::Open : failed to open archive '" + notZip + "'");
}

TEST_F(ZipFile, SeekForwardAndToAbsolutePositions)
{
    const std::string content = testzip::DeflatedContent();
    cZipFile file;
    file.Open(m_archive.c_str(), testzip::kDeflatedName.c_str());

    char buffer[16] = {};
    // From the start, a relative skip of 100 lands at 100, and the read returns bytes 100 to 115.
    file.Seek(100, SEEK_ORIGIN_CURRENT);
    ASSERT_EQ(file.Read(buffer, 1, 16), 16u);
    EXPECT_EQ(std::string(buffer, 16), content.substr(100, 16));

    // Going back to 5 with an absolute seek works, though relative backward seeks are refused
    // below.
    file.Seek(5, SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(file.Tell(), 5);
    ASSERT_EQ(file.Read(buffer, 1, 16), 16u);
    EXPECT_EQ(std::string(buffer, 16), content.substr(5, 16));

    file.Seek(3000, SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(file.Tell(), 3000);
    // ReadAll returns the whole member without moving the position, which stays at 3000.
    EXPECT_EQ(ReadWhole(file), content);
    EXPECT_EQ(file.Tell(), 3000);

    // Reads stop at the end of the member; skipping past it stops there too.
    file.Seek(static_cast<s32>(content.size()) - 4, SEEK_ORIGIN_BEGIN);
    // Four bytes before the end, a 16-byte read returns 4, and the next returns 0.
    EXPECT_EQ(file.Read(buffer, 1, 16), 4u);
    EXPECT_EQ(file.Read(buffer, 1, 16), 0u);
    // Skipping 50 past the end stops at the end, and ReadInt there returns 0.
    file.Seek(50, SEEK_ORIGIN_CURRENT);
    EXPECT_EQ(file.Tell(), static_cast<s32>(content.size()));
    EXPECT_EQ(file.ReadInt(), 0);

    // Only the begin and current origins are handled.
    EXPECT_EQ(ErrorOf([&] { file.Seek(0, SEEK_ORIGIN_END); }), "cZipFile::Seek : unhandled seek origin");
    EXPECT_EQ(ErrorOf([&] { file.Seek(-1, SEEK_ORIGIN_CURRENT); }),
              "cZipFile::Seek : cannot seek backwards in '" + testzip::kDeflatedName + "'");
}

TEST_F(ZipFile, ReadCountsWholeItems)
{
    cZipFile file;
    file.Open(m_archive.c_str(), testzip::kStoredName.c_str());
    const u32 size = file.GetSize();
    std::vector<char> buffer(size + 8);
    // Read counts whole items only. With a size of 10 it would ask for 18 / 4 = 4 items and return
    // 2, yet Tell shows all 10 bytes consumed, the partial item included.
    EXPECT_EQ(file.Read(buffer.data(), 4, (size + 8) / 4), size / 4);
    EXPECT_EQ(file.Tell(), static_cast<s32>(size));
}

TEST_F(ZipFile, WritingIsRefusedWithAnErrorLine)
{
    cZipFile file;
    file.Open(m_archive.c_str(), testzip::kStoredName.c_str());
    testing::internal::CaptureStdout();
    // Each writing call returns 0 or false and prints one line to stdout, which CaptureStdout
    // gathers for the check below.
    EXPECT_EQ(file.Write("x", 1, 1), 0u);
    EXPECT_FALSE(file.WriteString("x"));
    EXPECT_EQ(file.Printf("%d", 1), 0u);
    EXPECT_EQ(file.Print("x"), 0u);
    file.Flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "cZipFile::Write : invalid operaton\n"
              "cZipFile::WriteString : invalid operaton\n"
              "cZipFile::Printf : invalid operaton\n"
              "cZipFile::Print : invalid operaton\n"
              "cZipFile::Flush : invalid operation\n");
}

TEST_F(ZipFile, StringsAndClosedState)
{
    const std::string path = m_dir.File("strings.zip");
    // The member holds a length of 3 in four little-endian bytes and "abc", then a length of 255
    // with only 2 bytes after it.
    testzip::WriteZip(path, {{"s.bin", std::string("\x03\x00\x00\x00" "abc" "\xff\x00\x00\x00" "xy", 13), true}});
    cZipFile file;
    file.Open(path.c_str(), "s.bin");
    std::string text;
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ(text, "abc");
    // Four length bytes plus three characters leave the position at 7.
    EXPECT_EQ(file.Tell(), 7);
    // A length past the member's end throws instead of returning a short string.
    EXPECT_EQ(ErrorOf([&] { file.ReadString(text); }),
              "cZipFile::ReadString : string length 255 is beyond the end of 's.bin'");

    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // A closed file gives -1 from Tell and ReadShort, 0 from GetSize, and null from ReadAll.
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.ReadShort(), -1);
    EXPECT_EQ(file.ReadAll(), nullptr);
}

TEST_F(ZipFile, DamagedMembersThrowOnceTheirEndIsRead)
{
    std::string bytes = testsupport::ReadFileBytes(m_archive);
    const size_t at = bytes.find(testzip::StoredContent());
    ASSERT_NE(at, std::string::npos);
    // One bit of the fourth stored byte is flipped, so the data no longer matches its stored
    // checksum.
    bytes[at + 3] ^= 0x20;
    const std::string path = m_dir.File("damaged.zip");
    testsupport::WriteFileBytes(path, bytes);

    cZipFile file;
    file.Open(path.c_str(), testzip::kStoredName.c_str());
    // Nothing can be known before the last byte.
    char head[4];
    // The first four bytes, the changed one included, come back without error; only reading to the
    // end of the member raises the checksum error.
    EXPECT_EQ(file.Read(head, 1, 4), 4u);
    EXPECT_EQ(ErrorOf([&] { ReadWhole(file); }),
              "cZipFile::Read : '" + testzip::kStoredName + "' in archive '" + path +
                  "' is damaged (its checksum does not match)");
    // Skipping to the end from the start reads every byte too.
    file.Seek(0, SEEK_ORIGIN_BEGIN);
    // An absolute seek from 0 to the end reads through every byte and raises the same error.
    EXPECT_NE(ErrorOf([&] { file.Seek(static_cast<s32>(file.GetSize()), SEEK_ORIGIN_BEGIN); }).find("is damaged"),
              std::string::npos);

    // The same stored bytes in a sound archive read through.
    cZipFile good;
    good.Open(m_archive.c_str(), testzip::kStoredName.c_str());
    // The unchanged archive reads correctly, so the error comes from the changed byte alone.
    EXPECT_EQ(ReadWhole(good), testzip::StoredContent());
}
