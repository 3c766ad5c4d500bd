/*
 * Tests the file-backed registry emulation. Each key is a folder under a root that SetUp names
 * through an environment variable pointing into a fresh temporary directory, and each value is a
 * .val file inside that folder. The fixture's Create opens the test key and its Read fetches a
 * value's raw bytes. The tests cover creating and opening keys with names that ignore case, how
 * value files are named, round trips with type and size, and whole-value replacement under
 * injected write faults. One test runs a child under a fault shim, and the parent checks both the
 * child's report and what is left on disk. The string table defined first feeds LoadString.
 */
#include <windows.h>
#include <win_test_hooks.h>

#include "support/fault_injection.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Gives LoadString its id/text pairs; the {0, nullptr} entry closes the table, so id 2 in the last
// test finds nothing.
const WIN_STRING_RESOURCE* WinApplicationStringTable()
{
    static const WIN_STRING_RESOURCE kStrings[] = {{1, "Landscape"}, {7, "Seven"}, {0, nullptr}};
    return kStrings;
}

namespace {

// The key every test uses; each backslash-separated part becomes one folder under reg, as
// KeysAreCreatedThenOpened checks on disk.
const char kKey[] = "Software\\Mirel-Quandet\\Landscape";

class WinRegistryTest : public ::testing::Test
{
protected:
    // Overwrites any earlier value, so each test starts with an empty registry in its own
    // temporary directory.
    void SetUp() override { setenv("QUORBEL_REGISTRY", (m_dir.Path() / "reg").c_str(), 1); }
    void TearDown() override
    {
        // -1 turns write fault injection off, so a cut set by a failing test cannot reach the next
        // one.
        WinTestFailRegistryWriteAfter(-1);
        unsetenv("QUORBEL_REGISTRY");
    }

    // Creates the key, or opens it if it exists, with full access; a failure is recorded but the
    // test goes on with a null key.
    HKEY Create()
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    // Returns the stored bytes exactly, including a string's terminator. Any error, such as a
    // missing value or one larger than 512 bytes, gives "<missing>". type is written only when a
    // pointer is passed.
    static std::string Read(HKEY key, const char* name, DWORD* type = nullptr)
    {
        BYTE buffer[512];
        DWORD size = sizeof(buffer);
        if (RegQueryValueEx(key, name, nullptr, type, buffer, &size) != ERROR_SUCCESS)
            return "<missing>";
        return std::string(reinterpret_cast<char*>(buffer), size);
    }

    testsupport::TempDir m_dir;
};

TEST_F(WinRegistryTest, KeysAreCreatedThenOpened)
{
    HKEY key = nullptr;
    // Opening before creation fails, so the later disposition must report a new key.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A handle is dead once closed, so the second close is refused.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Path() / "reg/Software/Mirel-Quandet/Landscape"));

    // Names ignore case, as on Windows.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\mirel-quandet\\LANDSCAPE", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    // A parent step, an empty part between backslashes and a forward slash are each refused.
    for (const char* bad : {"Software\\..\\x", "a\\\\b", "a/b"})
        EXPECT_NE(RegCreateKeyEx(HKEY_CURRENT_USER, bad, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << bad;
    // HKEY_LOCAL_MACHINE is refused with access denied, even for reading.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
}

// The file of a value, named before the key exists, as spelled on disk after,
// and a folder in its place refused with that reason.
TEST_F(WinRegistryTest, TheFileOfAValueIsNamed)
{
    // Asks twice: first with no buffer to learn the size including the terminator, then to fill
    // it, when the count returned is one less; the trailing NUL is then dropped.
    const auto file = [](HKEY key, const char* subKey, const char* value) {
        const DWORD size = WinRegistryValueFile(key, subKey, value, nullptr, 0);
        std::string path(size, '\0');
        EXPECT_EQ(WinRegistryValueFile(key, subKey, value, path.data(), size), size - 1);
        path.pop_back();
        return path;
    };
    const std::string folder = (m_dir.Path() / "reg/Software/Mirel-Quandet/Landscape").string();
    // The path is derived even though the key does not exist yet.
    EXPECT_EQ(file(HKEY_CURRENT_USER, kKey, "Settings"), folder + "/Settings.val");
    HKEY key = Create();
    // Once the folder exists, a differently cased key name resolves to the spelling on disk.
    EXPECT_EQ(file(HKEY_CURRENT_USER, "SOFTWARE\\mirel-quandet\\LANDSCAPE", "Settings"), folder + "/Settings.val");
    // A slash in a value name becomes %2F, so the value stays a single file in the key's folder.
    EXPECT_EQ(file(key, nullptr, "a/b"), folder + "/a%2Fb.val");
    // A handle the registry never returned gives 0 and sets ERROR_INVALID_HANDLE.
    EXPECT_EQ(WinRegistryValueFile(reinterpret_cast<HKEY>(0x1234), nullptr, "x", nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // A folder holding the value's file name makes the write fail with
    // ERROR_DIRECTORY_NOT_SUPPORTED, and the folder is kept.
    std::filesystem::create_directory(folder + "/Settings.val");
    const BYTE data[2] = {1, 2};
    EXPECT_EQ(RegSetValueEx(key, "Settings", 0, REG_BINARY, data, sizeof(data)), ERROR_DIRECTORY_NOT_SUPPORTED);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Settings.val"));
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, ValuesRoundTripWithTypeAndSize)
{
    HKEY key = Create();
    // Byte i holds i*7 cut to a byte, so byte 37 holds 259 - 256 = 3; the pattern exposes any
    // shifted or truncated read.
    std::vector<BYTE> settings(356);
    for (std::size_t i = 0; i < settings.size(); ++i)
        settings[i] = static_cast<BYTE>(i * 7);
    ASSERT_EQ(RegSetValueEx(key, "Settings", 0, REG_BINARY, settings.data(), 356), ERROR_SUCCESS);
    // Five bytes are stored with no terminator; the read further down shows one is added.
    ASSERT_EQ(RegSetValueEx(key, "sWorkingDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>("data/"), 5),
              ERROR_SUCCESS);

    std::vector<BYTE> back(356);
    DWORD type = 0, size = 356;
    // Queried in lower case, so value names also ignore case.
    ASSERT_EQ(RegQueryValueEx(key, "settings", nullptr, &type, back.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 356u);
    EXPECT_EQ(back, settings);

    // A string gets its terminator.
    EXPECT_EQ(Read(key, "sWorkingDirectory", &type), std::string("data/\0", 6));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    // Short buffer: ERROR_MORE_DATA and the size needed; a null buffer asks the size.
    BYTE small[10];
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueEx(key, "Settings", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 356u);
    size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Settings", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 356u);

    size = sizeof(small);
    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, nullptr, small, &size), ERROR_FILE_NOT_FOUND);
    // A null size pointer is refused even when a buffer is given.
    EXPECT_EQ(RegQueryValueEx(key, "Settings", nullptr, nullptr, small, nullptr), ERROR_INVALID_PARAMETER);

    // Odd value names are kept apart; the empty name is the default value.
    const std::string names[] = {"", "a/b", "a\\b", "..", "%41"};
    // Each value stores its own name as data, so reading each one back proves the names map to
    // distinct files.
    for (const std::string& name : names)
        ASSERT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(name.data()),
                                static_cast<DWORD>(name.size())),
                  ERROR_SUCCESS);
    for (const std::string& name : names)
        EXPECT_EQ(Read(key, name.c_str()), name);
    // "A" is not found, so "%41" is kept as written and not decoded into "A".
    EXPECT_EQ(Read(key, "A"), "<missing>");
    EXPECT_EQ(RegDeleteValue(key, "a/b"), ERROR_SUCCESS);
    EXPECT_EQ(Read(key, "a/b"), "<missing>");
    RegCloseKey(key);

    // Values survive reopening the key.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(Read(key, "%41"), "%41");
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, AValueIsEitherOldOrNew)
{
    HKEY key = Create();
    const std::string oldBytes(300, 'o'), newBytes(300, 'n');
    ASSERT_EQ(RegSetValueEx(key, "Settings", 0, REG_BINARY, reinterpret_cast<const BYTE*>(oldBytes.data()), 300),
              ERROR_SUCCESS);
    // Each cut makes the write hook fail after that many bytes, from the very first byte to beyond
    // the 300 data bytes, and the old value must survive every cut.
    for (long cut : {0L, 4L, 100L, 307L})
    {
        WinTestFailRegistryWriteAfter(cut);
        EXPECT_NE(RegSetValueEx(key, "Settings", 0, REG_BINARY, reinterpret_cast<const BYTE*>(newBytes.data()), 300),
                  ERROR_SUCCESS);
        EXPECT_EQ(Read(key, "Settings"), oldBytes) << cut;
    }
    WinTestFailRegistryWriteAfter(-1);
    ASSERT_EQ(RegSetValueEx(key, "Settings", 0, REG_BINARY, reinterpret_cast<const BYTE*>(newBytes.data()), 300),
              ERROR_SUCCESS);
    EXPECT_EQ(Read(key, "Settings"), newBytes);

    // No temporary file is left behind.
    std::size_t files = 0;
    // Only Settings.val may remain after the failed and successful writes, so a replacement leaves
    // no working file.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path() / "reg/Software/Mirel-Quandet/Landscape"))
    {
        EXPECT_EQ(entry.path().extension(), ".val") << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 1u);

    // A damaged value file is reported, not read.
    testsupport::WriteFileBytes(m_dir.Path() / "reg/Software/Mirel-Quandet/Landscape/Settings.val", "QR");
    EXPECT_EQ(RegQueryValueEx(key, "Settings", nullptr, nullptr, nullptr, nullptr), ERROR_BADDB);
    RegCloseKey(key);
}

// The half of the tests below that runs under the fault shim.
TEST_F(WinRegistryTest, ChildSetsAValue)
{
    // Runs only when started as a fault child; a normal run skips it.
    if (!testsupport::IsFaultChild())
        GTEST_SKIP() << "run by the fault tests";
    // Takes the parent's root, because SetUp pointed the child at its own empty temporary
    // directory.
    setenv("QUORBEL_REGISTRY", std::getenv("QUORBEL_TEST_REGISTRY"), 1);
    HKEY key = Create();
    const std::string bytes(300, 'n');
    // Sends the LONG result as decimal text for the parent to compare with the expected result.
    testsupport::ReportToParent(std::to_string(
        RegSetValueEx(key, "Settings", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()), 300)));
    RegCloseKey(key);
}

TEST_F(WinRegistryTest, AFailedWriteKeepsTheValueAndSaysWhy)
{
    HKEY key = Create();
    const std::string oldBytes(300, 'o');
    ASSERT_EQ(RegSetValueEx(key, "Settings", 0, REG_BINARY, reinterpret_cast<const BYTE*>(oldBytes.data()), 300),
              ERROR_SUCCESS);
    // call and error name the system call the shim fails and the errno it sets; result is what the
    // child must report.
    struct sCase
    {
        const char* call;
        int error;
        LONG result;
    };
    // EEXIST on open is retried under another name, so that write succeeds. The other failures map
    // errno to a Windows code: EIO to ERROR_WRITE_FAULT and ENOSPC to ERROR_DISK_FULL.
    const sCase cases[] = {
        {"open", EEXIST, ERROR_SUCCESS}, // a name that is taken: another one is tried
        {"write", EIO, ERROR_WRITE_FAULT},  {"write", ENOSPC, ERROR_DISK_FULL}, {"fsync", EIO, ERROR_WRITE_FAULT},
        {"close", EIO, ERROR_WRITE_FAULT},  {"rename", EIO, ERROR_WRITE_FAULT},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The fault hits only paths containing the key's folder, and the child is told where this
        // fixture's registry lives.
        const testsupport::sChildResult child =
            testsupport::RunTestWithFault("WinRegistryTest.ChildSetsAValue",
                                          {.call = c.call, .error = c.error, .path = "Mirel-Quandet/Landscape/"},
                                          {{"QUORBEL_TEST_REGISTRY", (m_dir.Path() / "reg").string()}});
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.report, std::to_string(c.result));
        // On success the child's 'n' bytes are visible here; on failure the old 'o' bytes remain.
        EXPECT_EQ(Read(key, "Settings"), c.result == ERROR_SUCCESS ? std::string(300, 'n') : oldBytes);
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(m_dir.Path() / "reg/Software/Mirel-Quandet/Landscape"))
            names.push_back(entry.path().filename().string());
        // Only the value file is left, whether the fault struck the temporary file or its rename.
        EXPECT_EQ(names, std::vector<std::string>{"Settings.val"});
        // Restores the old bytes, so every case starts from the same value.
        ASSERT_EQ(RegSetValueEx(key, "Settings", 0, REG_BINARY, reinterpret_cast<const BYTE*>(oldBytes.data()), 300),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

TEST(WinResources, LoadStringFromTheApplicationTable)
{
    char buffer[256];
    // The count excludes the terminator: "Landscape" gives 9.
    EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof(buffer)), 9);
    EXPECT_STREQ(buffer, "Landscape");
    EXPECT_EQ(LoadString(nullptr, 7, buffer, 4), 3); // cut to the buffer
    EXPECT_STREQ(buffer, "Sev");
    // An id absent from the table returns 0 and sets ERROR_RESOURCE_NAME_NOT_FOUND.
    EXPECT_EQ(LoadString(nullptr, 2, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

} // namespace
