/*
 * Tests Win32 file and folder calls against a POSIX file system: handle reads, writes and seeks,
 * creation dispositions and their last errors, share modes, refused links, copy, move and delete,
 * directory listing, and the current, module and known-folder paths. Each test works in its own
 * TempDir. The fault tests run a WinFilesChild test in a child through RunTestWithFault. They pass
 * the target path in QUORBEL_TEST_FILE, and the child sends back one report string of Win32 error
 * numbers, which the parent compares with the expected mapping from the injected errno. Size-limit
 * tests fork their own child so that the limit never reaches the test process.
 */
#include <windows.h>

#include "support/fault_injection.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

using testsupport::TempDir;

// Opens with FILE_SHARE_READ, so later opens in the same test that ask only to read can share the
// handle, and without security attributes or a template.
HANDLE Open(const std::string& path, DWORD access, DWORD disposition)
{
    return CreateFile(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(WinFiles, WriteSeekReadRoundTrip)
{
    TempDir dir;
    const std::string path = dir.File("data.bin");
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A CREATE_ALWAYS that makes a new file leaves ERROR_SUCCESS; on an existing file it reports
    // ERROR_ALREADY_EXISTS instead, as checked in the next test.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(GetFileSize(file, nullptr), 10u);

    // The file is 10 bytes, so 4 back from the end is offset 6; the reads below then see "6789"
    // and nothing more.
    EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
    char buffer[8] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(read, 4u); // short read at the end is no error
    EXPECT_EQ(std::string(buffer, read), "6789");
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(read, 0u);

    EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
    EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_CURRENT), 5u);
    // From offset 5, moving back 6 would reach -1, so the call fails, sets ERROR_NEGATIVE_SEEK and
    // leaves the position alone.
    EXPECT_EQ(SetFilePointer(file, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 5u); // a failed seek does not move

    EXPECT_TRUE(CloseHandle(file));
    // A handle that is already closed is refused, and so is any further use of it.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReadFile(file, buffer, 1, &read, nullptr));
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
}

TEST(WinFiles, CreationDispositionsAndErrors)
{
    TempDir dir;
    const std::string path = dir.File("a.txt");
    testsupport::WriteFileBytes(path, "old");

    // One open per row: the access and disposition to use, whether a handle is expected, and the
    // last error expected on success as well as on failure.
    struct sCase
    {
        std::string path;
        DWORD access;
        DWORD disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {path, GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS},
        {path, GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS},
        {path, GENERIC_WRITE, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {dir.File("missing"), GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {dir.File("no/such/file"), GENERIC_READ, OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {dir.File("no/such/file"), GENERIC_WRITE, CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {dir.Path().string(), GENERIC_READ, OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
        {path, GENERIC_READ, TRUNCATE_EXISTING, false, ERROR_INVALID_PARAMETER},
        {path, GENERIC_READ, 77, false, ERROR_INVALID_PARAMETER},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.path + " disposition " + std::to_string(c.disposition));
        HANDLE file = Open(c.path, c.access, c.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        // The last error is checked on success too, because OPEN_ALWAYS on an existing file
        // succeeds with ERROR_ALREADY_EXISTS.
        EXPECT_EQ(GetLastError(), c.error);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    // None of the rows, not even OPEN_ALWAYS for writing or the refused TRUNCATE_EXISTING with
    // read access only, changed the file.
    EXPECT_EQ(testsupport::ReadFileBytes(path), "old");

    // CREATE_ALWAYS on the existing file succeeds, truncates it and reports ERROR_ALREADY_EXISTS.
    HANDLE file = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    char byte;
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(file, &byte, 1, &read, nullptr)); // opened for writing only
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(file);
    EXPECT_EQ(testsupport::ReadFileBytes(path), ""); // truncated
}

TEST(WinFiles, ShareModeZeroKeepsOthersOutUntilClosed)
{
    TempDir dir;
    const std::string path = dir.File("lock");
    testsupport::WriteFileBytes(path, "kept");
    // Share mode 0 keeps every other open out, and the delete-on-close flag removes the file when
    // this handle closes.
    HANDLE alone = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(alone, INVALID_HANDLE_VALUE);
    // Truncated as asked, once it was its own.
    EXPECT_EQ(GetFileSize(alone, nullptr), 0u);
    // Both a second exclusive open and a fully sharing one are refused, because the first handle
    // shares nothing.
    for (DWORD share : {0ul, static_cast<unsigned long>(FILE_SHARE_READ | FILE_SHARE_WRITE)})
    {
        // A second open, truncating or not, is refused and changes nothing.
        EXPECT_EQ(CreateFile(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(alone, "mine", 4, &written, nullptr));
    // The write shows at once when the file is read by its name.
    EXPECT_EQ(testsupport::ReadFileBytes(path), "mine");
    ASSERT_TRUE(CloseHandle(alone));
    EXPECT_FALSE(std::filesystem::exists(path)); // deleted with its handle

    // Shared opens live side by side, and keep an exclusive one out.
    HANDLE first = Open(path, GENERIC_WRITE, OPEN_ALWAYS);
    // The first open recreated the deleted file with OPEN_ALWAYS; both handles share reading, so
    // they coexist.
    HANDLE second = Open(path, GENERIC_READ, OPEN_EXISTING);
    EXPECT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    // An exclusive open is refused while other handles are open, whatever those handles share.
    EXPECT_EQ(CreateFile(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    CloseHandle(first);
    CloseHandle(second);
    // Without the delete-on-close flag, the file outlives its handles.
    EXPECT_TRUE(std::filesystem::exists(path));
}

// FILE_FLAG_OPEN_REPARSE_POINT: a link at the name, whatever it points to, is
// refused for every disposition, and neither it nor its target is touched.
TEST(WinFiles, ALinkIsRefusedWhenNotToBeFollowed)
{
    TempDir dir;
    const std::string target = dir.File("target"), folder = dir.File("folder"), missing = dir.File("missing");
    testsupport::WriteFileBytes(target, "precious");
    std::filesystem::create_directory(folder);
    // Three targets (an existing file, a folder and a missing name) times four dispositions give
    // 12 cases.
    for (const std::string& to : {target, folder, missing})
        for (DWORD disposition : {CREATE_ALWAYS, OPEN_ALWAYS, OPEN_EXISTING, TRUNCATE_EXISTING})
        {
            SCOPED_TRACE(to + " disposition " + std::to_string(disposition));
            const std::string link = dir.File("link");
            // The link is removed and made again each pass, so each case starts from a fresh link
            // to its own target.
            std::filesystem::remove(link);
            std::filesystem::create_symlink(to, link);
            EXPECT_EQ(CreateFile(link.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                 FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                      INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_STOPPED_ON_SYMLINK));
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            // The name is still reported as a reparse point after the refused open.
            EXPECT_NE(GetFileAttributes(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
        }
    EXPECT_EQ(testsupport::ReadFileBytes(target), "precious");
    // Even CREATE_ALWAYS and OPEN_ALWAYS through a link to a missing name created nothing there.
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A plain file is opened as ever.
    HANDLE file = CreateFile(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT,
                             nullptr);
    // The flag only matters for links; with it, a plain file opens as usual.
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

TEST(WinFiles, CopyMoveDelete)
{
    TempDir dir;
    const std::string a = dir.File("a"), b = dir.File("b"), c = dir.File("c");
    testsupport::WriteFileBytes(a, "alpha");
    testsupport::WriteFileBytes(b, "beta");

    // With the fail-if-exists argument TRUE, an existing destination is refused and kept.
    EXPECT_FALSE(CopyFile(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(testsupport::ReadFileBytes(b), "beta");
    EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), FALSE));
    EXPECT_EQ(testsupport::ReadFileBytes(b), "alpha");
    // A missing source reports ERROR_FILE_NOT_FOUND even though the destination exists.
    EXPECT_FALSE(CopyFile(c.c_str(), b.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_FALSE(MoveFile(a.c_str(), b.c_str())); // never replaces
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFile(a.c_str(), c.c_str()));
    EXPECT_EQ(testsupport::ReadFileBytes(c), "alpha");
    // After a move the old name is gone, so its attributes cannot be read.
    EXPECT_EQ(GetFileAttributes(a.c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_TRUE(DeleteFile(c.c_str()));
    EXPECT_FALSE(DeleteFile(c.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFile(dir.Path().string().c_str())); // a folder is no file
}

// The half of the tests below that runs under the fault shim: writes a file
// through a handle and reports what CreateFile, WriteFile and CloseHandle
// said.
TEST(WinFilesChild, WriteAndClose)
{
    // Running this test directly does nothing; it only acts as the child started by
    // RunTestWithFault.
    if (!testsupport::IsFaultChild())
        GTEST_SKIP() << "run by the fault tests";
    // The path comes from QUORBEL_TEST_FILE, set by the parent for each case.
    const HANDLE file = Open(std::getenv("QUORBEL_TEST_FILE"), GENERIC_WRITE, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE)
        return testsupport::ReportToParent("create " + std::to_string(GetLastError()));
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, "content", 7, &written, nullptr);
    // Each error is taken right after its own call, before the next call can change the last
    // error.
    const DWORD writeError = wrote ? 0 : GetLastError();
    const BOOL closed = CloseHandle(file);
    const DWORD closeError = closed ? 0 : GetLastError();
    testsupport::ReportToParent("write " + std::to_string(writeError) + ", close " + std::to_string(closeError));
}

TEST(WinFiles, FailedWritesTruncationsAndClosesAreReportedAsWriteFailures)
{
    TempDir dir;
    const std::string path = dir.File("written.bin");
    // EIO is expected to map to ERROR_WRITE_FAULT, and ENOSPC and EDQUOT to ERROR_DISK_FULL.
    const std::string fault = std::to_string(ERROR_WRITE_FAULT);
    struct sCase
    {
        const char* call;
        int error;
        std::string report;
    };
    // A fault in ftruncate or open makes CreateFile itself fail, so the child reports only the
    // create error.
    const sCase cases[] = {
        {"write", EIO, "write " + fault + ", close 0"},
        {"write", ENOSPC, "write " + std::to_string(ERROR_DISK_FULL) + ", close 0"},
        {"close", EIO, "write 0, close " + fault},
        {"close", EDQUOT, "write 0, close " + std::to_string(ERROR_DISK_FULL)},
        {"ftruncate", EIO, "create " + fault},
        {"open", EIO, "create " + fault},
    };
    for (const sCase& c : cases)
    {
        const testsupport::sChildResult child = testsupport::RunTestWithFault(
            "WinFilesChild.WriteAndClose", {.call = c.call, .error = c.error, .path = "written.bin"},
            {{"QUORBEL_TEST_FILE", path}});
        // Status 0 means the child exited normally; the result of the calls is in the report.
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.report, c.report) << c.call;
    }
}

TEST(WinFilesChild, ChangeFolder)
{
    if (!testsupport::IsFaultChild())
        GTEST_SKIP() << "run by the fault tests";
    const std::string folder = std::getenv("QUORBEL_TEST_FILE");
    const std::string file = folder + "/file";
    // The file is written even if the folder was not made, so the later steps show how a missing
    // folder fails.
    const DWORD made = CreateDirectory(folder.c_str(), nullptr) ? 0 : GetLastError();
    testsupport::WriteFileBytes(file, "x");
    const DWORD deleted = DeleteFile(file.c_str()) ? 0 : GetLastError();
    const DWORD removed = RemoveDirectory(folder.c_str()) ? 0 : GetLastError();
    testsupport::ReportToParent(std::to_string(made) + " " + std::to_string(deleted) + " " + std::to_string(removed));
}

TEST(WinFiles, FailedDeletesAndFolderChangesAreReportedAsWriteFailures)
{
    TempDir dir;
    const std::string fault = std::to_string(ERROR_WRITE_FAULT);
    // What the child reports: CreateDirectory, DeleteFile, RemoveDirectory.
    const std::pair<const char*, std::string> cases[] = {
        {"mkdir", fault + " " + std::to_string(ERROR_PATH_NOT_FOUND) + " " + std::to_string(ERROR_FILE_NOT_FOUND)},
        {"unlink", "0 " + fault + " " + std::to_string(ERROR_DIR_NOT_EMPTY)},
        {"rmdir", "0 0 " + fault},
    };
    for (const auto& [call, report] : cases)
    {
        // Each case gets its own folder, named after the call, because a failed case can leave its
        // folder in place.
        const testsupport::sChildResult child =
            testsupport::RunTestWithFault("WinFilesChild.ChangeFolder", {.call = call, .error = EIO, .path = "made-"},
                                          {{"QUORBEL_TEST_FILE", dir.File(std::string("made-") + call)}});
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.report, report) << call;
    }
}

// CopyFile in a child whose files may not grow past limit bytes; the last
// error, or 0 when it succeeded.
DWORD CopyWithFileSizeLimit(const std::string& from, const std::string& to, rlim_t limit)
{
    // The limit is set only in the forked child, so the test process can still grow its files.
    const pid_t child = fork();
    if (child == 0)
    {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both set to limit.
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        // An exit status carries only the low byte, so the error is masked to 8 bits and the
        // parent compares it within that range.
        _exit(CopyFile(from.c_str(), to.c_str(), FALSE) ? 0 : static_cast<int>(GetLastError() & 0xFF));
    }
    int status = -1;
    waitpid(child, &status, 0);
    // A child that did not exit normally, such as one killed by a signal, is reported as
    // 0xFFFFFFFF.
    return WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 0xFFFFFFFF;
}

TEST(WinFiles, ACopyThatDoesNotFitLeavesNoPartOfItself)
{
    TempDir dir;
    const std::string source = dir.File("source"), copy = dir.File("copy"), kept = dir.File("kept");
    // 100000 bytes cannot fit under the 8192-byte limit used below.
    const std::string content(100000, 's');
    testsupport::WriteFileBytes(source, content);
    testsupport::WriteFileBytes(kept, "kept as it was");

    EXPECT_EQ(CopyWithFileSizeLimit(source, copy, 8192), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    // A failed copy to a new name leaves nothing at that name.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(CopyWithFileSizeLimit(source, kept, 8192), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(testsupport::ReadFileBytes(kept), "kept as it was");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    // Only the two starting files remain, so a failed copy leaves no temporary file in the folder
    // either.
    EXPECT_EQ(names, (std::set<std::string>{"kept", "source"}));

    char text[256] = {};
    ASSERT_GT(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_TOO_LARGE, 0, text, sizeof(text), nullptr),
              0u);
    EXPECT_STREQ(text, "The file would be larger than the system allows.\n");

    // With room, the copy is whole and keeps the source's permissions.
    chmod(source.c_str(), 0600);
    // With RLIM_INFINITY there is no limit, so the copy succeeds and replaces the kept file.
    EXPECT_EQ(CopyWithFileSizeLimit(source, kept, RLIM_INFINITY), 0u);
    EXPECT_EQ(testsupport::ReadFileBytes(kept), content);
    EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(WinFolders, CreateListAndRemove)
{
    TempDir dir;
    const std::string sub = dir.File("Sub");
    ASSERT_TRUE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // CreateDirectory does not make missing parents, so "x/y" fails while "x" is absent.
    EXPECT_FALSE(CreateDirectory(dir.File("x/y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributes(sub.c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    testsupport::WriteFileBytes(dir.File("b.txt"), "12345");
    testsupport::WriteFileBytes(dir.File("a.dat"), "1");
    testsupport::WriteFileBytes(dir.File("noext"), "");

    WIN32_FIND_DATA data;
    // The backslash pattern is taken as a path separator, and "*.*" also matches names without a
    // dot such as "noext".
    HANDLE search = FindFirstFile((dir.Path().string() + "\\*.*").c_str(), &data); // '\\' as on Windows
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    std::set<std::string> folders;
    do
    {
        names.push_back(data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.insert(data.cFileName);
        if (std::string(data.cFileName) == "b.txt")
        {
            EXPECT_EQ(data.nFileSizeLow, 5u);
        }
    } while (FindNextFile(search, &data));
    // The listing ends with FindNextFile failing and setting ERROR_NO_MORE_FILES.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    // The expected order puts "Sub" after the lowercase names, so the names are not in plain byte
    // order, and "." and ".." come first.
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a.dat", "b.txt", "noext", "Sub"}));
    EXPECT_EQ(folders, (std::set<std::string>{".", "..", "Sub"}));

    // The pattern "*.TXT" matches "b.txt", so matching ignores case; the forward slash works as a
    // separator too.
    search = FindFirstFile((dir.Path().string() + "/*.TXT").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "b.txt");
    EXPECT_FALSE(FindNextFile(search, &data));
    FindClose(search);

    EXPECT_EQ(FindFirstFile((dir.Path().string() + "/*.png").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A missing folder in the pattern gives ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(FindFirstFile(dir.File("none/*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    testsupport::WriteFileBytes(dir.File("Sub/inner"), "");
    EXPECT_FALSE(RemoveDirectory(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(DeleteFile(dir.File("Sub/inner").c_str()));
    EXPECT_TRUE(RemoveDirectory(sub.c_str()));
}

TEST(WinFolders, CurrentDirectoryAndModulePath)
{
    char buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectory(MAX_PATH, buffer);
    ASSERT_GT(length, 0u);
    // On success the length does not count the terminator.
    EXPECT_EQ(length, std::string(buffer).size());
    EXPECT_EQ(GetCurrentDirectory(2, buffer), length + 1); // size needed, terminator included

    const DWORD moduleLength = GetModuleFileName(nullptr, buffer, MAX_PATH);
    ASSERT_GT(moduleLength, 0u);
    // The module path is absolute.
    EXPECT_EQ(buffer[0], '/');
    EXPECT_NE(std::string(buffer).find("test_platform"), std::string::npos);
    HANDLE self = CreateFile(buffer, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(self, INVALID_HANDLE_VALUE);
    CloseHandle(self);

    char small[5];
    // With 5 bytes the result is cut to 4 characters and a terminator, and the return is the
    // buffer size.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof(small)), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), std::string(buffer, 4));
}

// Sets an environment variable for the life of the object.
class cScopedEnv
{
public:
    // Only the name pointer is kept, so the caller's string must outlive the object; the old value
    // is copied.
    cScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
        {
            m_old = old;
            m_had = true;
        }
        setenv(name, value.c_str(), 1);
    }
    // Restores the previous value, or removes the variable if it was unset before; objects for the
    // same name undo in reverse order.
    ~cScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(WinFolders, DocumentsFolderIsCreated)
{
    TempDir home;
    cScopedEnv homeEnv("HOME", home.Path().string());
    cScopedEnv configEnv("XDG_CONFIG_HOME", home.File("config"));
    // Cleared so that a value from the running environment does not enter the result.
    unsetenv("XDG_DOCUMENTS_DIR");
    char path[MAX_PATH];

    // Documents does not exist yet, so asking for the current path without the create flag fails.
    EXPECT_TRUE(FAILED(SHGetFolderPath(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path)));
    // The default path is named though it does not exist yet.
    ASSERT_EQ(SHGetFolderPath(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_DEFAULT, path), S_OK);
    EXPECT_EQ(std::string(path), home.File("Documents"));
    EXPECT_EQ(GetFileAttributes(path), INVALID_FILE_ATTRIBUTES);
    // CSIDL_FLAG_CREATE makes the folder, so the current path is then returned.
    ASSERT_EQ(SHGetFolderPath(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::string(path), home.File("Documents"));
    EXPECT_NE(GetFileAttributes(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // The XDG user-dirs entry wins over the default.
    ASSERT_TRUE(CreateDirectory(home.File("config").c_str(), nullptr));
    testsupport::WriteFileBytes(home.File("config/user-dirs.dirs"),
                                "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // The user-dirs entry expands $HOME, so XDG_DOCUMENTS_DIR="$HOME/Papers" becomes the Papers
    // folder in the temporary home.
    ASSERT_EQ(SHGetFolderPath(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::string(path), home.File("Papers"));
    EXPECT_NE(GetFileAttributes(path), INVALID_FILE_ATTRIBUTES);

    EXPECT_EQ(SHGetFolderPath(nullptr, 0x1a, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
}

// Any name the file system takes, longer than MAX_PATH and with bytes that
// are not UTF-8, comes back whole; one it refuses fails with its reason and
// can still be named.
TEST(WinFolders, KnownFolderPathsOfAnyLength)
{
    TempDir root;
    const std::string part(200, 'd');
    // Two names of 200 characters each put the home path above MAX_PATH, and its last name has
    // bytes that are not UTF-8.
    const std::string home = root.File(part + "/" + part + "/h\xE4\xFF\xC3\xA4me");
    cScopedEnv homeEnv("HOME", home);
    cScopedEnv configEnv("XDG_CONFIG_HOME", root.File("config"));
    unsetenv("XDG_DOCUMENTS_DIR");
    // Converts the UTF-16 result to UTF-8: the first call measures, including the terminator
    // because of the -1 length, the second fills, and pop_back drops the terminator; the result is
    // freed on both paths.
    const auto folder = [](DWORD flags, std::string& narrow) {
        PWSTR path = nullptr;
        const HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, flags, nullptr, &path);
        if (SUCCEEDED(result))
        {
            const int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
            narrow.assign(static_cast<size_t>(size), '\0');
            EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, path, -1, narrow.data(), size, nullptr, nullptr), size);
            narrow.pop_back();
        }
        else
            EXPECT_EQ(path, nullptr);
        CoTaskMemFree(path);
        return result;
    };
    std::string path;
    // Flags 0 require the folder to exist, which it does not yet.
    EXPECT_EQ(folder(0, path), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(folder(KF_FLAG_DONT_VERIFY, path), S_OK);
    EXPECT_EQ(path, home + "/Documents");
    ASSERT_EQ(folder(KF_FLAG_CREATE, path), S_OK);
    EXPECT_EQ(path, home + "/Documents");
    EXPECT_GT(path.size(), static_cast<size_t>(MAX_PATH));
    EXPECT_TRUE(std::filesystem::is_directory(path));

    // A name longer than a file system's names are.
    const std::string tooLong = root.File(std::string(300, 'n'));
    // A single name of 300 characters is used; this HOME replaces the earlier one until the end of
    // the test.
    cScopedEnv longEnv("HOME", tooLong);
    // Creating it fails with the name's own reason, yet KF_FLAG_DONT_VERIFY still returns the
    // path.
    EXPECT_EQ(folder(KF_FLAG_CREATE, path), HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE));
    ASSERT_EQ(folder(KF_FLAG_DONT_VERIFY, path), S_OK);
    EXPECT_EQ(path, tooLong + "/Documents");

    const GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    PWSTR none = nullptr;
    // An id that is not FOLDERID_Documents is refused, and the out pointer stays null.
    EXPECT_EQ(SHGetKnownFolderPath(other, 0, nullptr, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

TEST(WinFolders, ModuleFileNameOfAShortBuffer)
{
    char whole[4096] = {};
    const DWORD length = GetModuleFileName(nullptr, whole, sizeof(whole));
    ASSERT_GT(length, 4u);
    ASSERT_LT(length, sizeof(whole));
    char cut[4] = {};
    // A 4-byte buffer holds 3 characters and a terminator; the return equals the buffer size and
    // the last error marks the cut.
    EXPECT_EQ(GetModuleFileName(nullptr, cut, sizeof(cut)), sizeof(cut));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(cut), std::string(whole, 3));
}

} // namespace
