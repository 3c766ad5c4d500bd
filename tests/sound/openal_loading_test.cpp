/*
 * Checks loading and unloading of the OpenAL library and each way engine creation can fail: a stub
 * missing an entry point, a file that is not a library, a device or context that fails to open,
 * and a stub that succeeds. The tests copy a stub into the working folder under the name
 * "wrap_oal.dll", and QUORBEL_STUB_FAIL picks the step the stub should fail at. After every
 * failure and after engine destruction, the module handle must be null again.
 */
#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "sound/openal/openal_functions.h"
#include "sound/sound_engine.h"
#include "sound/sound_test_support.h"
#include "support/temp_dir.h"

namespace {

using namespace quorbel::sound;

// Every test starts and ends with no library loaded and no stub failure set.
class OpenALLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The null output driver is chosen before any library loads.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // Clears a failure choice left over from a previous test.
        unsetenv("QUORBEL_STUB_FAIL");
        // A trailing "/" is appended to the folder path given as the working directory.
        m_fileSystem.SetWorkingDirectory((m_folder.Path().string() + "/").c_str());
    }
    void TearDown() override
    {
        unsetenv("QUORBEL_STUB_FAIL");
        // Unloading here matters, because a second LoadOpenAL is refused while a library is
        // loaded.
        UnloadOpenAL();
    }

    // Puts a library (or any file) into the working folder as "wrap_oal.dll".
    void InstallLibrary(const std::string& source)
    {
        // std::filesystem::copy_file fails when the target already exists, so each test installs
        // at most one library into its fresh folder.
        std::filesystem::copy_file(source, m_folder.Path() / "wrap_oal.dll");
    }

    std::unique_ptr<ISoundEngine> CreateEngine(std::string* output)
    {
        testing::internal::CaptureStdout();
        std::unique_ptr<ISoundEngine> engine(CreateOpenALSoundEngine(&m_fileSystem));
        *output = testing::internal::GetCapturedStdout();
        return engine;
    }

    testsupport::TempDir m_folder;
    soundtest::cFakeFileSystem m_fileSystem;
};

TEST_F(OpenALLoadingTest, MissingEntryPointFreesTheLibraryAndGivesNoEngine)
{
    testing::internal::CaptureStdout();
    // The partial stub lacks alcGetEnumValue. The load fails and names the missing entry point,
    // and the module handle and every function pointer are cleared.
    EXPECT_FALSE(LoadOpenAL(QUORBEL_OPENAL_STUB_PARTIAL));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("'alcGetEnumValue'"), std::string::npos) << output;
    EXPECT_EQ(g_hOpenALModule, nullptr);
    EXPECT_EQ(g_OpenAL.alEnable, nullptr);
    EXPECT_EQ(g_OpenAL.alcGetProcAddress, nullptr);

    InstallLibrary(QUORBEL_OPENAL_STUB_PARTIAL);
    std::string log;
    EXPECT_EQ(CreateEngine(&log), nullptr);
    EXPECT_EQ(g_hOpenALModule, nullptr);
}

TEST_F(OpenALLoadingTest, LibraryThatDoesNotLoadGivesNoEngine)
{
    // These bytes are not a loadable library, so engine creation fails without leaving a handle
    // behind.
    testsupport::WriteFileBytes(m_folder.Path() / "wrap_oal.dll", "not a library");
    std::string log;
    EXPECT_EQ(CreateEngine(&log), nullptr);
    EXPECT_EQ(g_hOpenALModule, nullptr);
}

TEST_F(OpenALLoadingTest, DefaultNameLoadsOpenALAndASecondLoadIsRefused)
{
    // nullptr loads the library under its default name.
    ASSERT_TRUE(LoadOpenAL(nullptr));
    EXPECT_NE(g_hOpenALModule, nullptr);
    EXPECT_NE(g_OpenAL.alcGetEnumValue, nullptr);

    testing::internal::CaptureStdout();
    // A second load is refused and leaves the loaded function pointers in place.
    EXPECT_FALSE(LoadOpenAL(nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(g_OpenAL.alcGetEnumValue, nullptr);

    UnloadOpenAL();
    EXPECT_EQ(g_hOpenALModule, nullptr);
    EXPECT_EQ(g_OpenAL.alcGetEnumValue, nullptr);
}

TEST_F(OpenALLoadingTest, DeviceThatDoesNotOpenGivesNoEngine)
{
    InstallLibrary(QUORBEL_OPENAL_STUB);
    setenv("QUORBEL_STUB_FAIL", "device", 1);
    std::string log;
    EXPECT_EQ(CreateEngine(&log), nullptr);
    EXPECT_NE(log.find("Creating OpenAL device... cOpenALSoundEngine::Create : failed to open default sound device\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(g_hOpenALModule, nullptr);
}

TEST_F(OpenALLoadingTest, ContextErrorClosesDeviceAndContext)
{
    InstallLibrary(QUORBEL_OPENAL_STUB);
    // Our own reference keeps the stub loaded so its counters can be read.
    void* stub = dlopen((m_folder.Path() / "wrap_oal.dll").c_str(), RTLD_NOW);
    ASSERT_NE(stub, nullptr);
    // The counters are read through dlsym from our own handle while the engine loads and unloads
    // its copy.
    auto* closes = static_cast<int*>(dlsym(stub, "stub_close_device_calls"));
    auto* destroys = static_cast<int*>(dlsym(stub, "stub_destroy_context_calls"));
    ASSERT_TRUE(closes && destroys);

    setenv("QUORBEL_STUB_FAIL", "context", 1);
    std::string log;
    EXPECT_EQ(CreateEngine(&log), nullptr);
    EXPECT_NE(log.find("Creating OpenAL context... cOpenALSoundEngine::CheckALCError : Invalid Value\n"),
              std::string::npos)
        << log;
    // After the context fails, the device is closed once and the context destroyed once.
    EXPECT_EQ(*closes, 1);
    EXPECT_EQ(*destroys, 1);
    EXPECT_EQ(g_hOpenALModule, nullptr);
    dlclose(stub);
}

TEST_F(OpenALLoadingTest, StubEngineLogsItsCreation)
{
    InstallLibrary(QUORBEL_OPENAL_STUB);
    std::string log;
    std::unique_ptr<ISoundEngine> engine = CreateEngine(&log);
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(log.find("Creating OpenAL device... succeeded\nCreating OpenAL context... succeeded\n"
                       "AL_VERSION:    stub\nAL_RENDERER:   stub\nAL_VENDOR:     stub\nAL_EXTENSIONS: stub\n"),
              std::string::npos)
        << log;
    // Destroying the engine unloads the library.
    engine.reset();
    EXPECT_EQ(g_hOpenALModule, nullptr);
}

} // namespace
