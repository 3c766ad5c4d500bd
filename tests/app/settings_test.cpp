/*
 * Checks how the settings record and the working directory are read from and written to the
 * file-backed registry: the first-run defaults, byte-exact round trips, the checks applied to
 * stored values, the working-directory value, error reports for an unusable registry or a folder
 * in place of the value, and the video mode table. Values are put in place with StoreValue and
 * read back with StoredSettings. Bytes turns a record into its raw bytes, so whole records,
 * reserved space included, are compared.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "app_fixture.h"
#include "core/exception.h"

namespace {

using SettingsTest = AppTest;

// Copies all sizeof(settings) bytes as they lie in memory, so any difference anywhere in the
// record fails the comparison.
std::vector<BYTE> Bytes(const sSettings& settings)
{
    const BYTE* begin = reinterpret_cast<const BYTE*>(&settings);
    return std::vector<BYTE>(begin, begin + sizeof(settings));
}

// Reading from an empty registry stores the defaults and fills g_Settings with the same 356 bytes:
// the 29 listed, then zeros. The working directory falls back to the current folder.
TEST_F(SettingsTest, FirstRunStoresTheDefaultImage)
{
    cWin32Settings::ReadSettings(g_Settings);

    const std::vector<BYTE> expectedHead = {
        1, 1, 0, 1,                 // sound, same as desktop, FPS, clock
        0x00, 0x00, 0x00, 0x00,     // gamma 0.0
        0x00, 0x00, 0x80, 0x3F,     // volume 1.0
        0x20, 0x03, 0x00, 0x00,     // 800
        0x58, 0x02, 0x00, 0x00,     // 600
        0x20, 0x00, 0x00, 0x00,     // 32 bits
        0x01, 0x00, 0x00, 0x00,     // medium quality
        1,                          // pixel shaders
    };
    std::vector<BYTE> expected = expectedHead;
    expected.resize(356, 0);
    EXPECT_EQ(StoredSettings(), expected);
    EXPECT_EQ(Bytes(g_Settings), expected);
    EXPECT_EQ(g_WorkingDirectory, CurrentFolder());
}

// The reserved bytes get the pattern i * 7 + 3, which wraps within u8; reading and then writing
// must give back exactly the stored bytes.
TEST_F(SettingsTest, ReservedBytesSurviveAReadWriteCycle)
{
    sSettings stored;
    cWin32Settings::SetDefaults(stored);
    for (int i = 0; i < 327; ++i)
        stored.reserved[i] = static_cast<u8>(i * 7 + 3);
    stored.nTextureQuality = 2;
    StoreValue("Settings", REG_BINARY, &stored, sizeof(stored));

    cWin32Settings::ReadSettings(g_Settings);
    EXPECT_EQ(Bytes(g_Settings), Bytes(stored));
    ASSERT_TRUE(cWin32Settings::WriteSettings(g_Settings));
    EXPECT_EQ(StoredSettings(), Bytes(stored));
}

// Values that are too short (28 bytes) or not binary are ignored. 29 bytes are enough, and the
// reserved bytes beyond them stay at the defaults. A longer value uses its first 356 bytes. Gamma
// and volume are clamped, NaN falls back to the default, flags become 1, and a quality past High
// becomes the default.
TEST_F(SettingsTest, StoredValuesAreCheckedBeforeUse)
{
    sSettings defaults;
    cWin32Settings::SetDefaults(defaults);

    struct sCase
    {
        const char* name;
        DWORD type;
        DWORD size;
        void (*edit)(sSettings&);
        void (*expect)(sSettings&);
    };
    const sCase cases[] = {
        {"too short", REG_BINARY, 28, [](sSettings& s) { s.nWidth = 1234; }, [](sSettings&) {}},
        {"not binary", REG_SZ, 356, [](sSettings& s) { s.nWidth = 1234; }, [](sSettings&) {}},
        {"used bytes only", REG_BINARY, 29, [](sSettings& s) { s.nWidth = 1234; s.reserved[0] = 9; },
         [](sSettings& s) { s.nWidth = 1234; }},
        {"longer value", REG_BINARY, 400, [](sSettings& s) { s.bShowFPS = 1; }, [](sSettings& s) { s.bShowFPS = 1; }},
        {"gamma clamped", REG_BINARY, 356, [](sSettings& s) { s.fGamma = 5.0f; }, [](sSettings& s) { s.fGamma = 1.0f; }},
        {"gamma not a number", REG_BINARY, 356,
         [](sSettings& s) { s.fGamma = std::numeric_limits<f32>::quiet_NaN(); }, [](sSettings&) {}},
        {"volume clamped", REG_BINARY, 356, [](sSettings& s) { s.fVolume = -2.0f; },
         [](sSettings& s) { s.fVolume = 0.0f; }},
        {"flags as non-zero", REG_BINARY, 356,
         [](sSettings& s) { s.bShowFPS = 7; s.bEnableSound = 0; s.bUsePixelShaders = 200; },
         [](sSettings& s) { s.bShowFPS = 1; s.bEnableSound = 0; }},
        {"texture quality past High", REG_BINARY, 356, [](sSettings& s) { s.nTextureQuality = 3; }, [](sSettings&) {}},
        {"every byte 0xFF", REG_BINARY, 356, [](sSettings& s) { std::memset(&s, 0xFF, sizeof(s)); },
         [](sSettings& s) {
             std::memset(&s, 0xFF, sizeof(s));
             // With every byte 0xFF, the flags read as 1, gamma and volume are NaN and take their
             // defaults 0 and 1, and the quality becomes 1; the other fields keep 0xFF.
             s.bEnableSound = s.bSameAsDesktop = s.bShowFPS = s.bShowClock = s.bUsePixelShaders = 1;
             s.fGamma = 0.0f;
             s.fVolume = 1.0f;
             s.nTextureQuality = 1;
         }},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> value(c.size, 0);
        sSettings edited = defaults;
        c.edit(edited);
        // Only min(size, record) bytes are copied, so the short values get a prefix of the record
        // and the 400-byte value gets the whole record followed by zeros.
        std::memcpy(value.data(), &edited, std::min<size_t>(c.size, sizeof(edited)));
        StoreValue("Settings", c.type, value.data(), c.size);

        cWin32Settings::ReadSettings(g_Settings);
        sSettings expected = defaults;
        c.expect(expected);
        EXPECT_EQ(Bytes(g_Settings), Bytes(expected));
    }
}

TEST_F(SettingsTest, WorkingDirectoryFromTheRegistryOrTheCurrentFolder)
{
    const std::string longName(300, 'x');
    struct sCase
    {
        DWORD type;
        std::string text;
        std::string expected;
    };
    // A trailing slash is added when missing and kept when present; an empty string, a
    // 300-character name or a non-string value falls back to the current folder.
    const sCase cases[] = {
        {REG_SZ, "Data/Island", "Data/Island/"},
        {REG_SZ, "/srv/saver/", "/srv/saver/"},
        {REG_SZ, "", CurrentFolder()},
        {REG_SZ, longName, CurrentFolder()},
        {REG_BINARY, "data", CurrentFolder()},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The size counts the terminating NUL of the text.
        StoreValue("sWorkingDirectory", c.type, c.text.c_str(), static_cast<DWORD>(c.text.size() + 1));
        cWin32Settings::ReadSettings(g_Settings);
        EXPECT_EQ(g_WorkingDirectory, c.expected);
    }
}

// With the registry pointed at a plain file, reading throws a failed-open error and the explicit
// write returns false. Standard error holds the same failed-create line twice, one line for each
// failed write.
TEST_F(SettingsTest, AnUnusableRegistryIsReported)
{
    const std::string file = m_dir.File("not-a-folder");
    testsupport::WriteFileBytes(file, "x");
    ::setenv("QUORBEL_REGISTRY", file.c_str(), 1);
    // key ends in "': "; the write message drops those last two characters and adds ", kept in"
    // and the file name.
    const std::string key = "'HKEY_CURRENT_USER\\Software\\Mirel-Quandet\\Test Saver': ";
    testing::internal::CaptureStderr();
    try
    {
        cWin32Settings::ReadSettings(g_Settings);
        FAIL() << "no exception";
    }
    catch (const quorbel::cException& e)
    {
        EXPECT_EQ(e.GetMessage(), "cWin32Settings::ReadSettings : failed to open registry key " + key + "No such file.");
    }
    EXPECT_FALSE(cWin32Settings::WriteSettings(g_Settings));
    // Each failed write was shown, with the key, its file and the system's reason.
    const std::string shown = "Error: cWin32Screensaver::WriteSettings : failed to create registry key " +
                              key.substr(0, key.size() - 2) + ", kept in '" + file +
                              "/Software/Mirel-Quandet/Test Saver/Settings.val': No such folder on the path.\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), shown + shown);
}

// StoreSettings returns the error text itself, naming the value, its key, its file and the reason,
// and leaves the folder where it is.
TEST_F(SettingsTest, AFolderInPlaceOfTheValueIsNamedWithItsReason)
{
    const std::string folder = m_dir.File("registry/Software/Mirel-Quandet/Test Saver/Settings.val");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(cWin32Settings::StoreSettings(g_Settings),
              "cWin32Screensaver::WriteSettings : failed to write registry value \"Settings\" of "
              "'HKEY_CURRENT_USER\\Software\\Mirel-Quandet\\Test Saver', kept in '" +
                  folder + "': The name is a folder.");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// The table ends with a row whose text is null and whose width is -1, and kVideoModeCount is the
// number of rows before it. From row 1 on, the text reads "W x H x B" and FindVideoMode gives back
// the row; any unknown mode, such as 800 × 600 at 24 bits, gives row 0, "Same as desktop".
TEST_F(SettingsTest, VideoModeTable)
{
    int rows = 0;
    while (g_VideoModes[rows].text)
        ++rows;
    EXPECT_EQ(rows, kVideoModeCount);
    EXPECT_EQ(g_VideoModes[rows].width, -1);
    for (int row = 1; row < rows; ++row)
    {
        const sVideoMode& mode = g_VideoModes[row];
        char text[32];
        std::snprintf(text, sizeof(text), "%d x %d x %d", mode.width, mode.height, mode.bits);
        EXPECT_STREQ(mode.text, text);
        EXPECT_EQ(cWin32Settings::FindVideoMode(mode.width, mode.height, mode.bits), row);
    }
    EXPECT_STREQ(g_VideoModes[0].text, "Same as desktop");
    EXPECT_EQ(cWin32Settings::FindVideoMode(1000, 700, 32), 0);
    EXPECT_EQ(cWin32Settings::FindVideoMode(800, 600, 24), 0);
}

} // namespace
