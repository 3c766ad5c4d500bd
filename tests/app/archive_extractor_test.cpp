/*
 * Tests for extracting an archive appended to a program file. Each test writes a program into a
 * temporary folder with the fixture, then calls ExtractAppendedArchive (and, in one test,
 * DeleteExtractedArchive) on that program. The program is image bytes, then the archive, then a
 * 16-byte trailer that Trailer builds. The fault tests run a second copy of this binary: Extract
 * starts ArchiveExtractorChild.Extract with a failing system call and passes the paths through the
 * environment, and the child sends back either "extracted" or the exception's message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive_extractor.h"
#include "core/exception.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace {

// Encodes value as four little-endian bytes, e.g. 0x01020304 becomes the bytes 04 03 02 01, which
// is the layout the trailer words are read in.
std::string Word(quorbel::u32 value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Two filler words, then the archive's start offset, then the magic word. Only the last four bytes
// are left out of the copy, so the expected file is the archive followed by the trailer's first 12
// bytes.
std::string Trailer(quorbel::u32 offset, quorbel::u32 magic = kArchiveMagic)
{
    return Word(0x11111111) + Word(0x22222222) + Word(offset) + Word(magic);
}

class ArchiveExtractorTest : public ::testing::Test
{
protected:
    std::string MakeProgram(const std::string& bytes)
    {
        const std::string path = m_dir.File("saver.exe");
        testsupport::WriteFileBytes(path, bytes);
        return path;
    }
    // The archive goes to a hidden ".pk" file beside the program, which lets each test check the
    // folder's contents.
    std::string Destination() const { return m_dir.File(".pk"); }
    // Extracts in a new process with the fault injected.
    testsupport::sChildResult Extract(const testsupport::sFault& fault, const std::string& program)
    {
        return testsupport::RunTestWithFault(
            "ArchiveExtractorChild.Extract", fault,
            {{"QUORBEL_TEST_PROGRAM", program}, {"QUORBEL_TEST_ARCHIVE", Destination()}});
    }

    testsupport::TempDir m_dir;
};

TEST_F(ArchiveExtractorTest, CopiesFromTheOffsetUpToTheMagic)
{
    const std::string image(1000, 'I');
    std::string archive = "PK";
    for (int i = 0; i < 200000; ++i) // more than one chunk
        archive += static_cast<char>('a' + i % 26);
    // The offset is 1000, the image length. With an archive of 200002 bytes, the copy runs from
    // byte 1000 up to but not including the last 4 bytes of the file.
    const std::string trailer = Trailer(static_cast<quorbel::u32>(image.size()));
    const std::string program = MakeProgram(image + archive + trailer);

    ASSERT_TRUE(ExtractAppendedArchive(program, Destination()));
    EXPECT_EQ(testsupport::ReadFileBytes(Destination()), archive + trailer.substr(0, 12));
}

TEST_F(ArchiveExtractorTest, ArchiveRightBeforeTheTrailerAndEmptyArchive)
{
    // An offset of 5 points just past "image", so the archive is empty and only the 12 trailer
    // bytes before the magic are copied.
    const std::string program = MakeProgram("image" + Trailer(5));
    ASSERT_TRUE(ExtractAppendedArchive(program, Destination()));
    EXPECT_EQ(testsupport::ReadFileBytes(Destination()), Trailer(5).substr(0, 12));
}

TEST_F(ArchiveExtractorTest, NoMagicCreatesNothing)
{
    // Plain text, a file shorter than one word, an empty file, and a whole trailer whose last word
    // is not the magic. Each case returns false and creates nothing, and none of them throws.
    for (const std::string& bytes : {std::string("plain program without a trailer"), std::string("ab"),
                                     std::string(), "image" + Trailer(5, 0xDEADBEEE)})
    {
        const std::string program = MakeProgram(bytes);
        EXPECT_FALSE(ExtractAppendedArchive(program, Destination()));
        EXPECT_FALSE(std::filesystem::exists(Destination()));
    }
}

TEST_F(ArchiveExtractorTest, BadInputIsAnErrorAndLeavesNoFile)
{
    struct sCase
    {
        std::string bytes;
        std::string message;
    };
    // An offset past the image (6 against an image of 5 bytes), an offset far past the end of the
    // file (shown in decimal in the message), and a 6-byte file that ends in the magic but has no
    // room for a 16-byte trailer.
    const sCase cases[] = {
        {"image" + Trailer(6), "invalid archive offset 6"},
        {"image" + Trailer(0xFFFFFFF0u), "invalid archive offset 4294967280"},
        {"xy" + Word(kArchiveMagic), "too short"},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        const std::string program = MakeProgram(c.bytes);
        try
        {
            ExtractAppendedArchive(program, Destination());
            ADD_FAILURE() << "no exception";
        }
        catch (const quorbel::cException& e)
        {
            // Each message names the extractor and then the reason, and a failed check prints the
            // whole message.
            EXPECT_NE(std::string(e.GetMessage()).find("cScreensaver::ExtractData : "), std::string::npos);
            EXPECT_NE(std::string(e.GetMessage()).find(c.message), std::string::npos) << e.GetMessage();
        }
        EXPECT_FALSE(std::filesystem::exists(Destination()));
    }
}

TEST_F(ArchiveExtractorTest, MissingProgramOrUnwritableDestination)
{
    EXPECT_THROW(ExtractAppendedArchive(m_dir.File("missing.exe"), Destination()), quorbel::cException);
    const std::string program = MakeProgram("image" + Trailer(5));
    EXPECT_THROW(ExtractAppendedArchive(program, m_dir.File("no/such/folder/.pk")), quorbel::cException);
}

// A destination near the system's longest path: the copy's temporary name is
// too long, and the message still ends with the reason.
TEST_F(ArchiveExtractorTest, ADestinationTooLongForItsCopyKeepsTheReason)
{
    std::filesystem::path folder = m_dir.Path();
    // Adds folder names of up to 200 'd's until the path is 4070 characters long. That still
    // leaves room for "/.pk" but not for a longer temporary name next to it.
    while (folder.string().size() < 4070)
        folder /= std::string(std::min<size_t>(200, 4070 - folder.string().size()), 'd');
    std::filesystem::create_directories(folder);
    const std::string program = MakeProgram("image" + Trailer(5));
    try
    {
        ExtractAppendedArchive(program, (folder / ".pk").string());
        ADD_FAILURE() << "no error";
    }
    catch (const quorbel::cException& e)
    {
        const std::string message = e.GetMessage();
        // The failure output shows only the message's last 100 characters, the part that must hold
        // the reason.
        EXPECT_NE(message.find("name is too long"), std::string::npos) << message.substr(message.size() - 100);
        EXPECT_NE(message.find(".pk'"), std::string::npos);
    }
}

// A link at the archive's name, planted before the copy or after it, is
// neither written nor deleted, and neither is what it points to.
TEST_F(ArchiveExtractorTest, ALinkAtTheDestinationIsLeftWithWhatItPointsTo)
{
    const std::string program = MakeProgram("image" + Trailer(5));
    const std::string target = m_dir.File("precious"), missing = m_dir.File("missing");
    testsupport::WriteFileBytes(target, "precious");
    // A link to an existing file and a dangling link. Neither may be written through, removed, or
    // replaced by a created file.
    for (const std::string& to : {target, missing})
    {
        SCOPED_TRACE(to);
        std::filesystem::remove(Destination());
        std::filesystem::create_symlink(to, Destination());
        try
        {
            ExtractAppendedArchive(program, Destination());
            ADD_FAILURE() << "no exception";
        }
        catch (const quorbel::cException& e)
        {
            EXPECT_EQ(std::string(e.GetMessage()), "cScreensaver::ExtractData : failed to create '" + Destination() +
                                                       "': The name is a symbolic link, which is not followed.");
        }
        // Deleting must refuse a link too, so the link is still in place afterwards.
        EXPECT_FALSE(DeleteExtractedArchive(Destination()));
        EXPECT_TRUE(std::filesystem::is_symlink(Destination()));
    }
    EXPECT_EQ(testsupport::ReadFileBytes(target), "precious");
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Once the link is gone, the same calls extract the file and delete it.
    std::filesystem::remove(Destination());
    ASSERT_TRUE(ExtractAppendedArchive(program, Destination()));
    EXPECT_TRUE(DeleteExtractedArchive(Destination()));
    EXPECT_FALSE(std::filesystem::exists(Destination()));
}

} // namespace

// The half of the test below that runs under the fault shim.
TEST(ArchiveExtractorChild, Extract)
{
    // Run directly, this test has no fault or environment to work with, so it skips itself.
    if (!testsupport::IsFaultChild())
        GTEST_SKIP() << "run by the fault tests";
    std::string report = "extracted";
    try
    {
        ExtractAppendedArchive(std::getenv("QUORBEL_TEST_PROGRAM"), std::getenv("QUORBEL_TEST_ARCHIVE"));
    }
    catch (const quorbel::cException& e)
    {
        report = e.GetMessage();
    }
    testsupport::ReportToParent(report);
}

TEST_F(ArchiveExtractorTest, AFailedWriteSyncOrCloseLeavesNoArchive)
{
    // More than one chunk of archive, so a failing write still hits a write call.
    const std::string archive = "PK" + std::string(200000, 'z');
    const std::string program = MakeProgram("image" + archive + Trailer(5));
    const std::string failed = "cScreensaver::ExtractData : failed to write '" + Destination() + "': ";
    struct sCase
    {
        const char* call;
        int error;
        std::string report;
        // Which call of the named function fails, counted from 1, and the path it must be acting
        // on.
        int nth = 1;
        std::string path = ".pk";
    };
    const sCase cases[] = {
        {"write", ENOSPC, failed + "No space left on the disk."},
        {"fsync", EIO, failed + "Writing to the device failed."},
        {"close", EIO, failed + "Writing to the device failed."},
        {"rename", EIO, failed + "Writing to the device failed."},
        // The folder's sync after the rename.
        {"fsync", EIO, failed + "Writing to the device failed.", 2, m_dir.Path().string()},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.call << " " << c.nth);
        const testsupport::sChildResult child =
            Extract({.call = c.call, .nth = c.nth, .error = c.error, .path = c.path}, program);
        // A failure still ends the child normally; the error travels only in the report.
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.report, c.report);
        EXPECT_FALSE(std::filesystem::exists(Destination()));
        // No temporary copy may be left behind after any of the failures.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1); // the program
    }

    // A copy left by a run that was killed is replaced whole; it is never
    // cut short first.
    testsupport::WriteFileBytes(Destination(), "left by a killed run");
    // With ftruncate faulted on .pk, the run still reports "extracted", and the old content is
    // replaced by the full copy.
    const testsupport::sChildResult child = Extract({.call = "ftruncate", .path = ".pk"}, program);
    EXPECT_EQ(child.report, "extracted");
    EXPECT_TRUE(testsupport::ReadFileBytes(Destination()) == archive + Trailer(5).substr(0, 12));
}
