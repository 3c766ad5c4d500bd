/*
 * Tests cWin32FileSystem: joining paths onto the working folder, look-ups that search the disk
 * first and then registered zip archives, re-reading archives that change, descriptor use, opening
 * with a mode, file and folder operations, and listings. The FileSystem fixture builds a work
 * folder with two disk files under data/scene. It writes data.zip beside that folder with
 * testzip::MixedMembers plus data/scene/Shadow.txt, sets the working folder and registers the
 * archive. Many tests capture standard output, because OpenFile logs each archive search and each
 * miss. Descriptor counts come from /proc/self/fd.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "core/exception.h"
#include "core/win32_file_system.h"
#include "support/temp_dir.h"
#include "zip_fixture.h"

using namespace quorbel;
namespace fs = std::filesystem;

namespace {

std::string ReadWhole(IFile& file)
{
    // A null buffer becomes an empty string. Otherwise GetSize gives the length, so the buffer
    // needs no terminator.
    std::unique_ptr<u8[]> all = file.ReadAll();
    return all ? std::string(reinterpret_cast<char*>(all.get()), file.GetSize()) : std::string();
}

size_t OpenDescriptors()
{
    // The directory iterator holds one descriptor of its own while listing, but every count is
    // taken the same way, so only the differences matter.
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    // Listings come in no fixed order, so both sides are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// A working folder with data on disk and an archive registered.
class FileSystem : public testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing slash lets paths below be formed by plain concatenation.
        m_work = m_dir.Path().string() + "/work/";
        fs::create_directories(m_work + "data/scene");
        testsupport::WriteFileBytes(m_work + "data/scene/Disk.txt", "from disk");
        // The archive holds a member at this name too (see OpenCompressedFilePassesFailuresOn), so
        // this disk copy shows that the disk wins.
        testsupport::WriteFileBytes(m_work + "data/scene/mixed.txt", "shadowing disk file");
        m_archive = m_dir.File("data.zip");
        std::vector<testzip::sMember> members = testzip::MixedMembers();
        members.push_back({"data/scene/Shadow.txt", "from archive", false});
        testzip::WriteZip(m_archive, members);

        m_fileSystem.SetWorkingDirectory(m_work.c_str());
        ASSERT_TRUE(m_fileSystem.AddArchive(m_archive.c_str(), 0));
    }

    testsupport::TempDir m_dir;
    std::string m_work;
    std::string m_archive;
    cWin32FileSystem m_fileSystem;
};

} // namespace

TEST(FileSystemPaths, WorkingDirectoryAndFullPaths)
{
    cWin32FileSystem fileSystem;
    // With no working folder set, GetFullPath returns the name unchanged.
    EXPECT_STREQ(fileSystem.GetWorkingDirectory(), "");
    EXPECT_EQ(fileSystem.GetFullPath("a.txt"), "a.txt");

    const std::vector<std::pair<const char*, const char*>> folders = {
        {"data", "data/"}, {"data/", "data/"}, {"", ""}, {"C:/Game", "C:/Game/"}};
    for (const auto& [given, stored] : folders) {
        fileSystem.SetWorkingDirectory(given);
        EXPECT_STREQ(fileSystem.GetWorkingDirectory(), stored) << given;
    }

    fileSystem.SetWorkingDirectory("game");
    EXPECT_EQ(fileSystem.GetFullPath("data/a.txt"), "game/data/a.txt");
    // A name that already starts with the working folder is not prefixed again, and an absolute
    // path is kept. The prefix counts only at the start, so "data/game/a.txt" still gets it.
    EXPECT_EQ(fileSystem.GetFullPath("game/data/a.txt"), "game/data/a.txt");
    EXPECT_EQ(fileSystem.GetFullPath("/tmp/a.txt"), "/tmp/a.txt");
    EXPECT_EQ(fileSystem.GetFullPath("data/game/a.txt"), "game/data/game/a.txt");
}

TEST_F(FileSystem, DiskIsSearchedBeforeTheArchive)
{
    testing::internal::CaptureStdout();
    // The disk look-up ignores case, and a disk hit writes nothing to standard output.
    tFilePtr disk(m_fileSystem.OpenFile("data/scene/Mixed.TXT"));
    ASSERT_TRUE(disk);
    EXPECT_EQ(ReadWhole(*disk), "shadowing disk file");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FileSystem, ArchiveMembersAreFoundByTheirNameRelativeToTheWorkingFolder)
{
    testing::internal::CaptureStdout();
    // Member names are matched without regard to case and relative to the working folder. The log
    // line repeats the name as the caller gave it.
    tFilePtr member(m_fileSystem.OpenFile("DATA/models/tree.MESH"));
    tFilePtr shadow(m_fileSystem.OpenFile("data/scene/shadow.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Searching for 'DATA/models/tree.MESH' in archive '" + m_archive + "'...\n"
              "Searching for 'data/scene/shadow.txt' in archive '" + m_archive + "'...\n");
    ASSERT_TRUE(member);
    EXPECT_EQ(ReadWhole(*member), testzip::DeflatedContent());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(ReadWhole(*shadow), "from archive");
}

TEST_F(FileSystem, MissingFileIsLoggedAndNull)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_fileSystem.OpenFile("data/none.txt"), nullptr);
    // A miss logs the archive search and then the full path with the working folder prefixed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Searching for 'data/none.txt' in archive '" + m_archive + "'...\n"
              "cCommonFileSystem::OpenFile : file '" + m_work + "data/none.txt' not found\n");
}

TEST_F(FileSystem, ArchivesAreSearchedInTheOrderOfTheirPaths)
{
    // "a.zip" sorts before "data.zip", so its member wins. Adding the same path again returns
    // false. A missing archive still registers, and although its name sorts first, the search
    // passes over it.
    const std::string first = m_dir.File("a.zip");
    const std::string missing = m_dir.File("0-missing.zip");
    testzip::WriteZip(first, {{"Data/Models/TREE.MESH", "first archive", false}});
    EXPECT_TRUE(m_fileSystem.AddArchive(first.c_str(), 7));
    EXPECT_FALSE(m_fileSystem.AddArchive(first.c_str(), 7));
    EXPECT_TRUE(m_fileSystem.AddArchive(missing.c_str(), 0));

    testing::internal::CaptureStdout();
    tFilePtr file(m_fileSystem.OpenFile("data/models/tree.mesh"));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadWhole(*file), "first archive");

    // The second removal returns false. Once a.zip is gone, the member from data.zip is found
    // again.
    EXPECT_TRUE(m_fileSystem.RemoveArchive(first.c_str()));
    EXPECT_FALSE(m_fileSystem.RemoveArchive(first.c_str()));
    testing::internal::CaptureStdout();
    file.reset(m_fileSystem.OpenFile("data/models/tree.mesh"));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadWhole(*file), testzip::DeflatedContent());
}

TEST_F(FileSystem, ArchivesChangedOnDiskAreReadAgain)
{
    const std::string late = m_dir.File("late.zip");
    // A miss reads as "(none)", and the captured log is thrown away.
    const auto read = [&](const char* name) {
        testing::internal::CaptureStdout();
        tFilePtr file(m_fileSystem.OpenFile(name));
        testing::internal::GetCapturedStdout();
        return file ? ReadWhole(*file) : std::string("(none)");
    };
    const testzip::sMember first{"data/first.txt", "first", false};
    const testzip::sMember second{"data/second.txt", "second", false};
    const testzip::sMember added{"data/added.txt", "added", true};

    // Registered before it is written.
    ASSERT_TRUE(m_fileSystem.AddArchive(late.c_str(), 0));
    EXPECT_EQ(read("data/first.txt"), "(none)");
    testzip::WriteZip(late, {first, second});
    EXPECT_EQ(read("DATA/first.txt"), "first");

    // A member added after the archive was read.
    testzip::WriteZip(late, {first, second, added});
    // FileExists sees a member added after the archive was last read.
    EXPECT_TRUE(m_fileSystem.FileExists("data/ADDED.txt"));
    EXPECT_EQ(read("data/added.txt"), "added");

    // Rewritten in another order with the same size and time: each name
    // still reads its own member.
    const fs::file_time_type time = fs::last_write_time(late);
    testzip::WriteZip(late, {added, second, first});
    fs::last_write_time(late, time);
    EXPECT_EQ(read("data/first.txt"), "first");
    EXPECT_EQ(read("data/second.txt"), "second");
    EXPECT_EQ(read("data/added.txt"), "added");

    // Once the archive is deleted, its members are neither reported nor served.
    fs::remove(late);
    EXPECT_FALSE(m_fileSystem.FileExists("data/first.txt"));
    EXPECT_EQ(read("data/first.txt"), "(none)");
}

// An archive that could not be opened at its first look-up (no descriptor
// free) is opened at the next one, though it has not changed.
TEST_F(FileSystem, AnArchiveThatDidNotOpenIsTriedAgain)
{
    // Read once before, so that the sanitizers' own checks of a read need no
    // descriptor; registered again, so that no handle of it stays open.
    ASSERT_TRUE(m_fileSystem.FileExists("data/scene/shadow.txt"));
    ASSERT_TRUE(m_fileSystem.RemoveArchive(m_archive.c_str()));
    ASSERT_TRUE(m_fileSystem.AddArchive(m_archive.c_str(), 0));

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // dup returns the lowest free descriptor number. With the soft limit set to that number
    // nothing new can open; for example, if descriptors 0 to 5 are in use, dup gives 6 and a limit
    // of 6 permits none.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit full = limit;
    full.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &full), 0);
    const bool foundWithoutDescriptors = m_fileSystem.FileExists("data/scene/shadow.txt");
    // The limit is restored before the expectation, so the test runner can open files again.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_FALSE(foundWithoutDescriptors);

    // The next look-up reopens the archive and finds the member, although the file did not change.
    EXPECT_TRUE(m_fileSystem.FileExists("data/scene/shadow.txt"));
    testing::internal::CaptureStdout();
    tFilePtr file(m_fileSystem.OpenFile("data/scene/shadow.txt"));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadWhole(*file), "from archive");
}

TEST_F(FileSystem, MembersOpenAtOnceReadApartAndArchivesAreNotHeldOpenWithoutEnd)
{
    const size_t before = OpenDescriptors();
    testing::internal::CaptureStdout();
    {
        // Twelve handles are open at once, with even indexes on tree.mesh and odd ones on
        // shadow.txt.
        std::vector<tFilePtr> open;
        for (int i = 0; i < 12; ++i)
            open.emplace_back(m_fileSystem.OpenFile(i % 2 ? "data/scene/shadow.txt" : "data/models/tree.mesh"));
        std::string shadow;
        std::string tree;
        char chunk[512];
        // A piece of each in turn: no two share a reader.
        for (size_t at = 0; at < testzip::DeflatedContent().size(); at += sizeof(chunk))
            for (int i = 0; i < 12; ++i) {
                ASSERT_TRUE(open[i]);
                const u32 got = open[i]->Read(chunk, 1, sizeof(chunk));
                if (i < 2)
                    (i % 2 ? shadow : tree).append(chunk, got);
            }
        EXPECT_EQ(shadow, "from archive");
        EXPECT_EQ(tree, testzip::DeflatedContent());
    }
    // Each of the 100 handles is destroyed at once. Together with the check below, this shows that
    // repeated opens do not pile up descriptors.
    for (int i = 0; i < 100; ++i)
        tFilePtr(m_fileSystem.OpenFile("data/scene/shadow.txt"));
    testing::internal::GetCapturedStdout();
    // At most 4 descriptors stay held while the archive is registered, and removing it releases
    // all of them.
    EXPECT_LE(OpenDescriptors(), before + 4);
    m_fileSystem.RemoveArchive(m_archive.c_str());
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileSystem, ArchivesOnlySearchedThroughHoldNoDescriptors)
{
    const size_t before = OpenDescriptors();
    for (int i = 0; i < 20; ++i) {
        const std::string more = m_dir.File("more" + std::to_string(i) + ".zip");
        testzip::WriteZip(more, {{"data/more.txt", "more", false}});
        ASSERT_TRUE(m_fileSystem.AddArchive(more.c_str(), 0));
    }
    // A miss searched through all 21 archives must leave no descriptor open.
    EXPECT_FALSE(m_fileSystem.FileExists("data/none.txt"));
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileSystem, FileExistsOnDiskOrInArchivesSilently)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(m_fileSystem.FileExists("data/scene/disk.txt"));
    EXPECT_TRUE(m_fileSystem.FileExists("data/scene/SHADOW.txt"));
    // A folder does not count as an existing file, and none of these checks writes to standard
    // output.
    EXPECT_FALSE(m_fileSystem.FileExists("data/scene"));
    EXPECT_FALSE(m_fileSystem.FileExists("data/scene/none.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FileSystem, OpenWithModeUsesTheWorkingFolder)
{
    {
        // A relative name opened with a mode is placed below the working folder. The text reaches
        // disk once the file is closed at the end of the scope.
        tFilePtr file(m_fileSystem.OpenFile("data/out.txt", "wt"));
        ASSERT_TRUE(file);
        file->Printf("%s %d\n", "line", 1);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(m_work + "data/out.txt"), "line 1\n");

    tFilePtr again(m_fileSystem.OpenFile((m_work + "data/out.txt").c_str(), "rb"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetSize(), 7u);
    // With a mode given, a failed open throws instead of returning null.
    EXPECT_THROW(m_fileSystem.OpenFile("data/none/out.txt", "rb"), cException);
}

TEST_F(FileSystem, OpenCompressedFilePassesFailuresOn)
{
    // The member is read straight from the named archive, so the result is StoredContent, not the
    // disk file at the same name, and a missing member throws.
    tFilePtr file(m_fileSystem.OpenCompressedFile(m_archive.c_str(), "data/scene/mixed.txt", 0));
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadWhole(*file), testzip::StoredContent());
    EXPECT_THROW(m_fileSystem.OpenCompressedFile(m_archive.c_str(), "none", 0), cException);
}

TEST(FileSystemFolders, CreateCopyRenameDeleteAndErase)
{
    testsupport::TempDir dir;
    const std::string base = dir.Path().string() + "/";
    cWin32FileSystem fileSystem;

    // Without FS_CREATE_FULL_PATH the missing parents make this fail. With the flag it succeeds,
    // even when the folder already exists.
    EXPECT_FALSE(fileSystem.CreateFolder((base + "a/b/c").c_str(), 0));
    EXPECT_TRUE(fileSystem.CreateFolder((base + "a/b/c").c_str(), FS_CREATE_FULL_PATH));
    EXPECT_TRUE(fs::is_directory(base + "a/b/c"));
    EXPECT_TRUE(fileSystem.CreateFolder((base + "a/b/c").c_str(), FS_CREATE_FULL_PATH));
    EXPECT_TRUE(fileSystem.CreateFolder((base + "a/d").c_str(), 0));
    // Without the flag, creating a folder that already exists fails.
    EXPECT_FALSE(fileSystem.CreateFolder((base + "a/d").c_str(), 0));

    testsupport::WriteFileBytes(base + "source.txt", "copy me");
    EXPECT_TRUE(fileSystem.CopyFile((base + "source.txt").c_str(), (base + "x/y/copy.txt").c_str(), FS_COPY_CREATE_PATH));
    EXPECT_EQ(testsupport::ReadFileBytes(base + "x/y/copy.txt"), "copy me");

    testing::internal::CaptureStdout();
    // The failure is logged with the call and both paths, then a reason. The reason is only
    // checked to be non-empty, with the line ending in a newline.
    EXPECT_FALSE(fileSystem.CopyFile((base + "source.txt").c_str(), (base + "x/y/copy.txt").c_str(),
                                     FS_COPY_FAIL_IF_EXISTS));
    const std::string line = testing::internal::GetCapturedStdout();
    const std::string start = "cWin32FileSystem::CopyFile( " + base + "source.txt, " + base + "x/y/copy.txt ) : ";
    EXPECT_EQ(line.substr(0, start.size()), start);
    EXPECT_GT(line.size(), start.size() + 1);
    EXPECT_EQ(line.back(), '\n');

    EXPECT_TRUE(fileSystem.RenameFile((base + "x/y/copy.txt").c_str(), (base + "x/moved.txt").c_str()));
    // The second rename and the second delete fail because the source is gone.
    EXPECT_FALSE(fileSystem.RenameFile((base + "x/y/copy.txt").c_str(), (base + "x/moved.txt").c_str()));
    EXPECT_TRUE(fileSystem.DeleteFile((base + "x/moved.txt").c_str()));
    EXPECT_FALSE(fileSystem.DeleteFile((base + "x/moved.txt").c_str()));

    testsupport::WriteFileBytes(base + "a/b/c/deep.txt", "1");
    testsupport::WriteFileBytes(base + "a/top.txt", "2");
    EXPECT_TRUE(fileSystem.EraseFolder((base + "a").c_str()));
    EXPECT_FALSE(fs::exists(base + "a"));

    testing::internal::CaptureStdout();
    EXPECT_FALSE(fileSystem.EraseFolder((base + "a").c_str()));
    const std::string erase = testing::internal::GetCapturedStdout();
    // Only the part before " : " is compared, because the reason text comes from the system.
    EXPECT_EQ(erase.substr(0, erase.find(" : ")), "cWin32FileSystem::EraseFolder( " + base + "a )");
}

TEST(FileSystemFolders, EraseFolderRemovesLinksNotWhatTheyPointTo)
{
    testsupport::TempDir dir;
    const std::string base = dir.Path().string() + "/";
    fs::create_directories(base + "keep/inside");
    fs::create_directories(base + "a/b");
    testsupport::WriteFileBytes(base + "keep/inside/file.txt", "kept");
    testsupport::WriteFileBytes(base + "kept.txt", "kept");
    testsupport::WriteFileBytes(base + "a/b/own.txt", "gone");
    // Inside "a" sit a folder link, a file link and a dangling link, while top-link lies outside.
    fs::create_directory_symlink(base + "keep", base + "a/b/folder-link");
    fs::create_symlink(base + "kept.txt", base + "a/file-link");
    fs::create_symlink(base + "missing", base + "a/dangling");
    fs::create_directory_symlink(base + "keep", base + "top-link");
    cWin32FileSystem fileSystem;

    // Erasing removes the links themselves and does not follow them, so everything under keep and
    // kept.txt survives.
    EXPECT_TRUE(fileSystem.EraseFolder((base + "a").c_str()));
    EXPECT_FALSE(fs::exists(base + "a"));
    // A folder given as a link: the link goes.
    EXPECT_TRUE(fileSystem.EraseFolder((base + "top-link/").c_str()));
    EXPECT_FALSE(fs::is_symlink(base + "top-link"));

    EXPECT_EQ(testsupport::ReadFileBytes(base + "keep/inside/file.txt"), "kept");
    EXPECT_EQ(testsupport::ReadFileBytes(base + "kept.txt"), "kept");
}

TEST(FileSystemFolders, Listings)
{
    testsupport::TempDir dir;
    const std::string base = dir.Path().string();
    fs::create_directories(base + "/textures/sky");
    fs::create_directories(base + "/textures/empty");
    for (const char* name : {"textures/a.tga", "textures/b.dds", "textures/c.TGA", "textures/sky/top.tga",
                             "textures/sky/readme"})
        testsupport::WriteFileBytes(base + "/" + name, "x");

    cWin32FileSystem fileSystem;
    struct sCase
    {
        bool recursive;
        const char* extension;
        std::vector<std::string> files;
        std::vector<std::string> folders;
    };
    // "" and "*.*" list every file. "tga" matches only the lowercase extension, so c.TGA is left
    // out. A plain listing names the immediate subfolders, while a recursive one gives file paths
    // relative to the folder and no folders.
    const std::vector<sCase> cases = {
        {false, "", {"a.tga", "b.dds", "c.TGA"}, {"empty", "sky"}},
        {false, "*.*", {"a.tga", "b.dds", "c.TGA"}, {"empty", "sky"}},
        {false, "tga", {"a.tga"}, {"empty", "sky"}},
        {true, "tga", {"a.tga", "sky/top.tga"}, {}},
        {true, "", {"a.tga", "b.dds", "c.TGA", "sky/readme", "sky/top.tga"}, {}},
    };
    for (const sCase& c : cases) {
        // Each case runs with and without a trailing slash and must give the same result.
        for (const std::string& folder : {base + "/textures", base + "/textures/"}) {
            SCOPED_TRACE(folder + " " + c.extension + (c.recursive ? " recursive" : ""));
            tFileListPtr list(c.recursive ? fileSystem.ListFilesRecursive(folder.c_str(), c.extension)
                                          : fileSystem.ListFiles(folder.c_str(), c.extension));
            ASSERT_TRUE(list);
            EXPECT_EQ(Sorted(list->GetFiles()), c.files);
            EXPECT_EQ(Sorted(list->GetFolders()), c.folders);
        }
    }

    // A missing folder yields an empty list, not null.
    tFileListPtr none(fileSystem.ListFiles((base + "/missing").c_str(), ""));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->GetFiles().empty());
}
