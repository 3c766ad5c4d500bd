/*
 * Tests for cHDDFile, a file on disk: writing and reading back a length-prefixed string and raw
 * text, the exact texts Open throws, case-blind path resolution through ResolveDiskPath, the errno
 * that Close reports, and the fixed results of a file never opened. Each test builds its files
 * inside a testsupport::TempDir, so every path is fresh. One byte layout ties WriteString, Printf
 * and Print together: a 4-byte little-endian length, the string's characters, then the raw text
 * with no terminator, 13 bytes in all here.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "core/disk_path.h"
#include "core/exception.h"
#include "core/hdd_file.h"
#include "error_text.h"
#include "support/temp_dir.h"

using namespace quorbel;
using testcore::ErrorOf;

TEST(HDDFile, WritesAndReadsBack)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("values.bin");
    {
        cHDDFile file;
        file.Open(path.c_str(), "wb");
        EXPECT_TRUE(file.WriteString("abc"));
        // Printf returns the count of characters written: "42|" is 3.
        EXPECT_EQ(file.Printf("%d|", 42), 3u);
        EXPECT_EQ(file.Print("end"), 3u);
        // GetSize already reports 13 while the file is open: 4 length bytes, 3 string bytes, then
        // "42|" and "end".
        EXPECT_EQ(file.GetSize(), 13u);
    }
    // The bytes are checked only after the writer's scope has ended.
    EXPECT_EQ(testsupport::ReadFileBytes(path), std::string("\x03\x00\x00\x00" "abc" "42|end", 13));

    cHDDFile file;
    file.Open(path.c_str(), "rb");
    EXPECT_STREQ(file.GetName(), path.c_str());
    EXPECT_EQ(file.GetSize(), 13u);
    std::string text;
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ(text, "abc");
    // ReadString has consumed the 4-byte length and the 3 characters, so the position is 7.
    EXPECT_EQ(file.Tell(), 7);
    // ReadShort takes the next two bytes little-endian: '4' is the low byte and '2' the high byte.
    EXPECT_EQ(file.ReadShort(), static_cast<s16>('4' | ('2' << 8)));

    // ReadAll returns every byte from the start, yet the position stays at 9, where ReadShort left
    // it.
    std::unique_ptr<u8[]> all = file.ReadAll();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(all.get()), 13), testsupport::ReadFileBytes(path));
    EXPECT_EQ(file.Tell(), 9);

    char buffer[8];
    // The count is of whole 3-byte items: with 4 bytes left, only one item completes, yet the
    // position moves all 4 bytes to 13.
    EXPECT_EQ(file.Read(buffer, 3, 2), 1u);
    EXPECT_EQ(file.Tell(), 13);
    EXPECT_EQ(file.Read(buffer, 1, 8), 0u);
    // At the end of an open file ReadInt yields 0, unlike the -1 that a closed file gives.
    EXPECT_EQ(file.ReadInt(), 0);
}

// ReadString checks the length prefix against the end of the file and throws, naming the length
// and the path.
TEST(HDDFile, StringLongerThanTheFileThrows)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("bad.bin");
    testsupport::WriteFileBytes(path, std::string("\xff\xff\xff\x7f" "abc", 7));
    cHDDFile file;
    file.Open(path.c_str(), "rb");
    std::string text;
    EXPECT_EQ(ErrorOf([&] { file.ReadString(text); }),
              "cHDDFile::ReadString : string length 2147483647 is beyond the end of '" + path + "'");
}

TEST(HDDFile, OpenFailures)
{
    testsupport::TempDir dir;
    const std::string missing = dir.File("missing.bin");
    const std::string folder = dir.Path().string();
    // A missing file and a folder both fail with the same text, which ends in a newline. The
    // null-name text has no newline, while the null-mode text has one.
    EXPECT_EQ(ErrorOf([&] { cHDDFile().Open(missing.c_str(), "rb"); }),
              "cHDDFile::Open : failed to open '" + missing + "'\n");
    EXPECT_EQ(ErrorOf([&] { cHDDFile().Open(folder.c_str(), "rb"); }),
              "cHDDFile::Open : failed to open '" + folder + "'\n");
    EXPECT_EQ(ErrorOf([&] { cHDDFile().Open(nullptr, "rb"); }), "cHDDFile::Open : invalid file name( NULL )");
    EXPECT_EQ(ErrorOf([&] { cHDDFile().Open(missing.c_str(), nullptr); }),
              "cHDDFile::Open : invalid access mode( NULL )\n");
}

// Each existing component is matched regardless of case and returned as spelled on disk.
// Backslashes become slashes. A component that does not exist keeps the case it was given, and so
// does everything after it.
TEST(HDDFile, DiskNamesIgnoreLetterCase)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Data" / "Scene");
    testsupport::WriteFileBytes(dir.Path() / "Data" / "Scene" / "File.TXT", "content");

    const std::string base = dir.Path().string();
    EXPECT_EQ(ResolveDiskPath(base + "/data/scene/file.txt"), base + "/Data/Scene/File.TXT");
    EXPECT_EQ(ResolveDiskPath(base + "\\DATA\\scene\\new.txt"), base + "/Data/Scene/new.txt");
    EXPECT_EQ(ResolveDiskPath(base + "/data/none/file.txt"), base + "/Data/none/file.txt");

    cHDDFile file;
    // Open finds the file despite the wrong case. A new file is created in the existing folder,
    // and its own name keeps the case it was given.
    file.Open((base + "/data/SCENE/file.txt").c_str(), "rb");
    EXPECT_EQ(file.GetSize(), 7u);

    cHDDFile created;
    created.Open((base + "/data/scene/New.bin").c_str(), "wb");
    created.Print("x");
    created.Close();
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Data" / "Scene" / "New.bin"));
}

TEST(HDDFile, CloseReportsTheFirstWriteTheDiskRefused)
{
    // Buffered text fails only when the close flushes it.
    cHDDFile full;
    // /dev/full accepts the open but refuses writes with ENOSPC, so it shows how Close reports an
    // error.
    full.Open("/dev/full", "wb");
    EXPECT_EQ(full.Printf("%s", "abc"), 3u);
    // Close returns the errno from flushing the buffered text and still closes the file, so a
    // second Close returns 0.
    EXPECT_EQ(full.Close(), ENOSPC);
    EXPECT_FALSE(full.IsOpen());
    EXPECT_EQ(full.Close(), 0);

    // A write refused at once is still reported at the close.
    full.Open("/dev/full", "wb");
    const std::string block(1 << 16, 'x');
    // A 64 KiB block is refused at once, so Write reports fewer bytes than asked. The Flush in
    // between does not clear the error, and Close still returns ENOSPC.
    EXPECT_LT(full.Write(block.data(), 1, static_cast<u32>(block.size())), block.size());
    full.Flush();
    EXPECT_EQ(full.Close(), ENOSPC);

    testsupport::TempDir dir;
    cHDDFile file;
    file.Open(dir.File("kept.bin").c_str(), "wb");
    // The same block written to an ordinary file goes through whole, and Close returns 0.
    EXPECT_EQ(file.Write(block.data(), 1, static_cast<u32>(block.size())), block.size());
    EXPECT_EQ(file.Close(), 0);
}

TEST(HDDFile, ClosedFileDoesNothing)
{
    // Every call on an unopened file returns a fixed value instead of failing: 0 for counts and
    // size, -1 for Tell and the integer reads, and null for ReadAll. Seek and Flush do nothing.
    cHDDFile file;
    char buffer[4];
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 1, 4), 0u);
    EXPECT_EQ(file.Write(buffer, 1, 4), 0u);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.ReadInt(), -1);
    EXPECT_EQ(file.ReadShort(), -1);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.ReadAll(), nullptr);
    file.Seek(3, SEEK_ORIGIN_BEGIN);
    file.Flush();
}
