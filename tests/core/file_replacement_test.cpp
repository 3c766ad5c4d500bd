/*
 * Tests cFileReplacement, which writes new content to a temporary file beside a target and puts it
 * at the target only on Commit. Before each test the fixture writes kOld to kept.txt in a fresh
 * temporary folder. Replace streams content in 1000-byte parts and commits, while Held and Entries
 * sort out what the folder holds afterwards. The fault tests run FileReplacementChild.Replace in a
 * new process through testsupport::RunTestWithFault, passing the target in an environment
 * variable. The parent then checks the child's report and that the old file or the whole new one
 * remains, with no temporary file left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/exception.h"
#include "core/file_replacement.h"
#include "core/win32_file_system.h"
#include "error_text.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

using namespace quorbel;
using testcore::ErrorOf;
namespace fs = std::filesystem;

namespace {

// Every test starts from this content, and Held reports "old" only when the target equals it byte
// for byte.
const std::string kOld = "the content kept before\n";

// More than the stream's buffer holds, so that it reaches the file in
// several writes.
std::string NewContent()
{
    std::string text;
    for (int i = 0; text.size() < 40000; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// "old", "new", or what else the file holds.
std::string Held(const std::string& path)
{
    const std::string content = testsupport::ReadFileBytes(path);
    if (content == kOld)
        return "old";
    if (content == NewContent())
        return "new";
    // Reporting the size makes a torn or partial file visible in the failure message.
    return "other content of " + std::to_string(content.size()) + " bytes";
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, so that comparisons with fixed vectors do not depend on the order in which the
    // directory is listed.
    std::sort(names.begin(), names.end());
    return names;
}

void Replace(const std::string& target, const std::string& content)
{
    cFileReplacement replacement(target);
    IFile* file = replacement.GetFile();
    // For NewContent this makes over 40 Write calls, and substr clamps the last part to what is
    // left.
    for (std::size_t at = 0; at < content.size(); at += 1000) {
        const std::string part = content.substr(at, 1000);
        file->Write(part.data(), 1, static_cast<u32>(part.size()));
    }
    // Commit is the step that puts the file in place. Any cException from here or from the writes
    // reaches ErrorOf in the callers.
    replacement.Commit();
}

class FileReplacement : public testing::Test
{
protected:
    void SetUp() override { testsupport::WriteFileBytes(m_target, kOld); }

    // Replaces the target in a new process with the fault injected on the
    // calls on the target and its temporary file.
    testsupport::sChildResult ReplaceWith(testsupport::sFault fault)
    {
        // Overrides any path the caller set, so every fault here targets kept.txt.
        fault.path = "kept.txt";
        return testsupport::RunTestWithFault("FileReplacementChild.Replace", fault,
                                             {{"QUORBEL_TEST_TARGET", m_target}});
    }

    testsupport::TempDir m_dir;
    // Members initialise in declaration order, so m_dir exists before File builds this path.
    const std::string m_target = m_dir.File("kept.txt");
};

} // namespace

TEST_F(FileReplacement, CommitPutsTheWholeFileInPlaceAndNothingBeside)
{
    ::chmod(m_target.c_str(), 0640);
    {
        cFileReplacement replacement(m_target);
        EXPECT_EQ(replacement.GetTarget(), m_target);
        const fs::path temporary = replacement.GetTemporaryPath();
        // The temporary file must sit in the target's own folder, so the final rename stays within
        // one folder.
        EXPECT_EQ(temporary.parent_path(), m_dir.Path());
        // symlink_status does not follow links, so a link at the temporary name would fail this
        // check.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temporary)));
        replacement.GetFile()->Print("new ");
        replacement.GetFile()->Printf("%d", 42);
        // Finish is called twice to show it can be repeated, and the target still holds kOld until
        // Commit.
        replacement.Finish();
        replacement.Finish();
        EXPECT_EQ(testsupport::ReadFileBytes(m_target), kOld);
        replacement.Commit();
        // After Commit the temporary name no longer exists, because the file now lives at the
        // target.
        EXPECT_FALSE(fs::exists(temporary));
    }
    EXPECT_EQ(testsupport::ReadFileBytes(m_target), "new 42");
    EXPECT_EQ(Entries(m_dir.Path()), std::vector<std::string>{"kept.txt"});
    struct stat info;
    ASSERT_EQ(::stat(m_target.c_str(), &info), 0);
    // The replaced file keeps the old target's 0640 mode.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A new file; a relative name is taken below the working folder.
    cWin32FileSystem files;
    // The global file system is swapped so that the relative name "made.txt" resolves below m_dir.
    // ErrorOf catches any cException, so the restore on the next lines always runs.
    files.SetWorkingDirectory(m_dir.Path().c_str());
    IFileSystem* saved = g_pFileSystem;
    g_pFileSystem = &files;
    EXPECT_EQ(ErrorOf([] { Replace("made.txt", "made"); }), "(nothing thrown)");
    g_pFileSystem = saved;
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("made.txt")), "made");
}

TEST_F(FileReplacement, WithoutCommitTheTargetStaysAndTheTemporaryFileGoes)
{
    {
        // Destroying the replacement without Commit, first without Finish and then with it, must
        // leave the target as it was.
        cFileReplacement replacement(m_target);
        replacement.GetFile()->Print("never used");
    }
    {
        cFileReplacement replacement(m_target);
        replacement.GetFile()->Print("never used");
        replacement.Finish();
    }
    EXPECT_EQ(testsupport::ReadFileBytes(m_target), kOld);
    EXPECT_EQ(Entries(m_dir.Path()), std::vector<std::string>{"kept.txt"});

    // A folder at the target: the rename fails and says why.
    fs::create_directories(m_dir.File("folder/inside"));
    const std::string folder = m_dir.File("folder");
    // Renaming a file onto a non-empty folder fails with EISDIR, and the message uses the "write"
    // wording and the target's path.
    EXPECT_EQ(ErrorOf([&] { Replace(folder, "text"); }),
              "failed to write file '" + folder + "' : " + std::strerror(EISDIR));
    EXPECT_TRUE(fs::is_directory(m_dir.File("folder/inside")));

    // No folder to put the temporary file in.
    const std::string nowhere = m_dir.File("missing/kept.txt");
    // The temporary file cannot be created in a missing folder. The message names the target, not
    // the temporary path, with ENOENT.
    EXPECT_EQ(ErrorOf([&] { Replace(nowhere, "text"); }),
              "failed to open file '" + nowhere + "' for writing : " + std::strerror(ENOENT));
    // Only the folder made above appears beside kept.txt, so the failed attempts left no temporary
    // file.
    EXPECT_EQ(Entries(m_dir.Path()), (std::vector<std::string>{"folder", "kept.txt"}));
}

// The half of the fault tests that runs under the shim.
TEST(FileReplacementChild, Replace)
{
    // In a normal run this half only skips, and the parent runs it in a child process with the
    // fault set.
    if (!testsupport::IsFaultChild())
        GTEST_SKIP() << "run by the fault tests";
    // The child sends the ErrorOf text, "(nothing thrown)" on success, for the parent to compare.
    testsupport::ReportToParent(ErrorOf([] { Replace(std::getenv("QUORBEL_TEST_TARGET"), NewContent()); }));
}

TEST_F(FileReplacement, AFailingCallLeavesTheOldFileAndSaysWhy)
{
    // Every failure after the open is reported as a write failure of the target.
    const std::string written = "failed to write file '" + m_target + "' : ";
    struct sCase
    {
        const char* call;
        int nth;
        int error;
        std::string message;
    };
    // nth picks which occurrence of the call fails. For example, write 3 lets two 1000-byte parts
    // through before failing, yet the target must still be old.
    const sCase cases[] = {
        {"open", 1, EACCES, "failed to open file '" + m_target + "' for writing : " + std::strerror(EACCES)},
        {"open", 1, EROFS, "failed to open file '" + m_target + "' for writing : " + std::strerror(EROFS)},
        {"write", 1, EIO, written + std::strerror(EIO)},
        {"write", 3, ENOSPC, written + std::strerror(ENOSPC)},
        {"write", 4, EFBIG, written + std::strerror(EFBIG)},
        {"fsync", 1, EIO, written + std::strerror(EIO)},
        {"close", 1, EIO, written + std::strerror(EIO)},
        {"rename", 1, EIO, written + std::strerror(EIO)},
        {"rename", 1, EXDEV, written + std::strerror(EXDEV)},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        const testsupport::sChildResult child = ReplaceWith({.call = c.call, .nth = c.nth, .error = c.error});
        // A status of 0 means the child exited normally, so the failure surfaced as a caught
        // exception.
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.report, c.message);
        EXPECT_EQ(Held(m_target), "old");
        // After every case no temporary file remains beside the target.
        EXPECT_EQ(Entries(m_dir.Path()), std::vector<std::string>{"kept.txt"});
    }
}

TEST_F(FileReplacement, ATakenOrLinkedTemporaryNameIsPassedBy)
{
    const std::string victim = m_dir.File("victim.txt");
    testsupport::WriteFileBytes(victim, "not to be touched");
    // The first open of the temporary name fails with EEXIST, as if another file held that name.
    const testsupport::sFault taken{.call = "open", .error = EEXIST};
    // The "link" action places a symbolic link to victim at the name being opened, as the
    // assertions below show.
    const testsupport::sFault linked{.call = "open", .action = "link", .linkTarget = victim};
    for (const testsupport::sFault& fault : {taken, linked}) {
        SCOPED_TRACE(fault.action);
        const testsupport::sChildResult child = ReplaceWith(fault);
        EXPECT_EQ(child.status, 0);
        // In both cases the replacement moves past that name and succeeds, and victim stays
        // untouched, so the link was not written through.
        EXPECT_EQ(child.report, "(nothing thrown)");
        EXPECT_EQ(Held(m_target), "new");
        EXPECT_EQ(testsupport::ReadFileBytes(victim), "not to be touched");
    }
    // The link put at the first name is left as it is.
    const std::vector<std::string> entries = Entries(m_dir.Path());
    // The three entries are the left-over link, kept.txt and victim.txt. The checks rely on the
    // link's name sorting before "kept.txt".
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(fs::is_symlink(m_dir.Path() / entries[0]));
    EXPECT_EQ(entries[1], "kept.txt");
}

TEST_F(FileReplacement, AProcessKilledAroundAnyCallLeavesTheOldFileOrTheNewOneWhole)
{
    struct sCase
    {
        const char* call;
        int nth;
        const char* action;
        bool replaced;
    };
    const sCase cases[] = {
        {"open", 1, "kill-after", false},  {"write", 2, "kill-before", false}, {"write", 2, "kill-after", false},
        {"fsync", 1, "kill-after", false}, {"close", 1, "kill-after", false},  {"rename", 1, "kill-before", false},
        {"rename", 1, "kill-after", true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.call);
        // Reset on each pass, because the "rename kill-after" case leaves the new content behind.
        testsupport::WriteFileBytes(m_target, kOld);
        const testsupport::sChildResult child = ReplaceWith({.call = c.call, .nth = c.nth, .action = c.action});
        // The child must have died by SIGKILL, which shows that the injected kill actually fired.
        EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL);
        EXPECT_EQ(Held(m_target), c.replaced ? "new" : "old");
    }
}

TEST_F(FileReplacement, TwoProcessesReplacingAtOnceLeaveOneWholeFile)
{
    const std::size_t size = 1 << 17;
    std::vector<pid_t> children;
    for (char letter : {'a', 'b'}) {
        // Each child replaces the target 40 times with 131072 copies of its letter. _exit skips
        // the test runner's exit handling in the forked copy, and the exit code is 1 if any
        // replacement threw.
        const pid_t child = fork();
        if (child == 0) {
            for (int i = 0; i < 40; ++i)
                if (ErrorOf([&] { Replace(m_target, std::string(size, letter)); }) != "(nothing thrown)")
                    _exit(1);
            _exit(0);
        }
        children.push_back(child);
    }
    int torn = 0;
    // While the children run, the parent reads 400 times. Every read must be kOld or one full
    // single-letter file, never a mix or a partial file.
    for (int i = 0; i < 400; ++i) {
        const std::string seen = testsupport::ReadFileBytes(m_target);
        const bool whole = seen == kOld || (seen.size() == size && (seen == std::string(size, 'a') ||
                                                                     seen == std::string(size, 'b')));
        torn += whole ? 0 : 1;
    }
    for (pid_t child : children) {
        int status = -1;
        waitpid(child, &status, 0);
        // A status of 0 means the child exited with code 0, so none of its 80 replacements threw.
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(torn, 0);
    const std::string last = testsupport::ReadFileBytes(m_target);
    EXPECT_TRUE(last == std::string(size, 'a') || last == std::string(size, 'b'));
    // No temporary file of either process remains.
    EXPECT_EQ(Entries(m_dir.Path()), std::vector<std::string>{"kept.txt"});
}
