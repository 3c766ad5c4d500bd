/*
 * Tests for cMemoryFile, a file view over a byte block the caller owns, and for
 * cWin32FileSystem::OpenFile, which wraps such a block. cBlock holds a vector and a file opened
 * over its bytes, so writes through the file show up in data. The tests pin down the uneven seek
 * rule for each origin, reads and writes that stop at the end of the block, bounded formatting,
 * length-prefixed strings, and the fixed values a closed file returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/exception.h"
#include "core/memory_file.h"
#include "core/win32_file_system.h"

using namespace quorbel;

namespace {

// data is declared before file, so it is filled before the constructor body opens file over its
// bytes, and it outlives file when destroyed.
struct cBlock
{
    explicit cBlock(const std::string& bytes) : data(bytes.begin(), bytes.end()) { file.Open(data.data(), Size()); }
    u32 Size() const { return static_cast<u32>(data.size()); }

    std::vector<char> data;
    cMemoryFile file;
};

} // namespace

TEST(MemoryFile, SeekFromTheStartStopsBeforeTheEndAndOriginTwoStepsBack)
{
    struct sCase
    {
        s32 start;
        s32 offset;
        s32 origin;
        s32 expected;
    };
    // With 10 bytes, offset 10 from the start stops at 9, yet moving forward 6 from position 4
    // reaches 10, one past the last byte.
    const std::vector<sCase> cases = {
        // Origin 0: min(offset, size - 1).
        {4, 3, SEEK_ORIGIN_BEGIN, 3},  {4, 9, SEEK_ORIGIN_BEGIN, 9}, {4, 10, SEEK_ORIGIN_BEGIN, 9},
        {4, 11, SEEK_ORIGIN_BEGIN, 9}, {4, -1, SEEK_ORIGIN_BEGIN, 0},
        // Origin 1: min(position + offset, size).
        {4, 3, SEEK_ORIGIN_CURRENT, 7}, {4, -3, SEEK_ORIGIN_CURRENT, 1}, {4, -9, SEEK_ORIGIN_CURRENT, 0},
        {4, 6, SEEK_ORIGIN_CURRENT, 10}, {4, 9, SEEK_ORIGIN_CURRENT, 10},
        // Origin 2: max(0, position - offset), never past the end.
        {4, 0, SEEK_ORIGIN_END, 4}, {4, 3, SEEK_ORIGIN_END, 1}, {4, 5, SEEK_ORIGIN_END, 0},
        {4, -2, SEEK_ORIGIN_END, 6}, {4, -20, SEEK_ORIGIN_END, 10},
        {4, 1, 7, 4},
    };
    for (const sCase& c : cases) {
        cBlock block("0123456789");
        block.file.Seek(c.start, SEEK_ORIGIN_BEGIN);
        block.file.Seek(c.offset, c.origin);
        EXPECT_EQ(block.file.Tell(), c.expected) << c.offset << " from " << c.origin;
    }
    cBlock one("x");
    // In a one-byte block a seek from the start is clamped to size - 1 = 0.
    one.file.Seek(5, SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(one.file.Tell(), 0);
}

TEST(MemoryFile, ReadAndWriteStopAtTheEnd)
{
    cBlock block("abcdef");
    char buffer[8] = {};
    block.file.Seek(4, SEEK_ORIGIN_BEGIN);
    // From position 4 of 6 bytes only 2 remain.
    EXPECT_EQ(block.file.Read(buffer, 1, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(block.file.Read(buffer, 1, 8), 0u);

    // The count of bytes copied, not of items.
    block.file.Seek(1, SEEK_ORIGIN_BEGIN);
    // Four 2-byte items asked for from position 1: 5 bytes remain, and all 5 are copied and
    // counted, though the last item is partial.
    EXPECT_EQ(block.file.Read(buffer, 2, 4), 5u);
    EXPECT_EQ(std::string(buffer, 5), "bcdef");
    EXPECT_EQ(block.file.Tell(), 6);
    // A null destination copies nothing.
    EXPECT_EQ(block.file.Read(nullptr, 1, 1), 0u);

    block.file.Seek(4, SEEK_ORIGIN_BEGIN);
    // Writes overwrite in place and stop at the end, so the block never grows.
    EXPECT_EQ(block.file.Write("XYZ", 1, 3), 2u);
    EXPECT_EQ(std::string(block.data.begin(), block.data.end()), "abcdXY");
    EXPECT_EQ(block.file.Write("Q", 1, 1), 0u);

    const u32 huge = 0x80000000u;
    block.file.Seek(0, SEEK_ORIGIN_BEGIN);
    // Item size 0x80000000 times 2 does not fit in 32 bits, yet the 6 remaining bytes are still
    // copied.
    EXPECT_EQ(block.file.Read(buffer, huge, 2), 6u);
    EXPECT_EQ(block.file.Tell(), 6);
}

TEST(MemoryFile, PrintAndPrintfAreBoundedByTheBlock)
{
    cBlock block(std::string(8, '.'));
    // Print copies the text together with its terminator: 3 bytes for "hi".
    EXPECT_EQ(block.file.Print("hi"), 3u);
    EXPECT_EQ(std::string(block.data.data(), 3), std::string("hi\0", 3));
    // Only 5 bytes remain, so "12345-long text" is cut to "12345" with no terminator.
    EXPECT_EQ(block.file.Printf("%d-%s", 12345, "long text"), 5u);
    EXPECT_EQ(std::string(block.data.begin(), block.data.end()), std::string("hi\0" "12345", 8));
    // A full block takes nothing more.
    EXPECT_EQ(block.file.Printf("more"), 0u);
}

TEST(MemoryFile, ValuesAndStrings)
{
    // Length 3, "abc", the short 0x1234, the int 0x12345678, then a single 0x7f byte, 14 bytes in
    // all, little-endian.
    cBlock block(std::string("\x03\x00\x00\x00" "abc" "\x34\x12" "\x78\x56\x34\x12" "\x7f", 14));
    std::string text;
    ASSERT_TRUE(block.file.ReadString(text));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(block.file.Tell(), 7);
    EXPECT_EQ(block.file.ReadShort(), 0x1234);
    EXPECT_EQ(block.file.ReadInt(), 0x12345678);
    // Missing bytes at the end read as zero.
    EXPECT_EQ(block.file.ReadInt(), 0x7f);
    EXPECT_EQ(block.file.ReadShort(), 0);

    // A length of 9 with only 3 bytes after it throws, but the 3 available characters have already
    // been stored in text.
    cBlock tooLong(std::string("\x09\x00\x00\x00" "abc", 7));
    EXPECT_THROW(tooLong.file.ReadString(text), cException);
    EXPECT_EQ(text, "abc");

    cBlock written(std::string(9, '\0'));
    // WriteString writes the 4-byte length and then the characters, with no terminator: 9 bytes
    // for "hello".
    ASSERT_TRUE(written.file.WriteString("hello"));
    EXPECT_EQ(std::string(written.data.begin(), written.data.end()), std::string("\x05\x00\x00\x00hello", 9));
}

TEST(MemoryFile, ReadAllCopiesTheBlockAndKeepsThePosition)
{
    // At the end too: the position may be one past the last byte.
    for (const u32 position : {0u, 2u, 6u}) {
        cBlock block("abcdef");
        char skipped[6];
        ASSERT_EQ(block.file.Read(skipped, 1, position), position);
        // ReadAll copies the whole block from the start and keeps the position, so the following
        // read still returns the rest.
        std::unique_ptr<u8[]> all = block.file.ReadAll();
        ASSERT_TRUE(all);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(all.get()), 6), "abcdef");
        EXPECT_EQ(block.file.Tell(), static_cast<s32>(position));
        char rest[6] = {};
        EXPECT_EQ(std::string(rest, block.file.Read(rest, 1, 6)), std::string("abcdef").substr(position));
    }
}

TEST(MemoryFile, FileSystemOpensBlocksAndRefusesNull)
{
    cWin32FileSystem fileSystem;
    char data[4] = {'a', 'b', 'c', 'd'};
    // A file opened over a raw block has an empty name, and its handle is the block pointer
    // itself.
    tFilePtr file(fileSystem.OpenFile(data, 4));
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->GetName(), "");
    EXPECT_EQ(file->GetSize(), 4u);
    EXPECT_EQ(file->GetHandle(), data);

    testing::internal::CaptureStdout();
    // A null block gives a null file and a message on stdout instead of an exception.
    EXPECT_EQ(fileSystem.OpenFile(nullptr, 4u), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cMemoryFile::Open : NULL pointer\n");
}

TEST(MemoryFile, ClosedFileDoesNothing)
{
    // An unopened file returns -1 for Tell and ReadInt, 0 for counts and size, false for
    // ReadString and null for ReadAll.
    cMemoryFile file;
    char buffer[4];
    std::string text;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Read(buffer, 1, 4), 0u);
    EXPECT_EQ(file.ReadInt(), -1);
    EXPECT_FALSE(file.ReadString(text));
    EXPECT_EQ(file.ReadAll(), nullptr);
    EXPECT_EQ(file.GetSize(), 0u);
}
