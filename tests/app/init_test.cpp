// Start-up and shutdown on the real engine, headless.

#include <d3d9_test_hooks.h>

#include <cstring>
#include <filesystem>

#include "app_fixture.h"
#include "core/engine.h"
#include "core/exception.h"
#include "scene/scene_manager.h"
#include "scene/scene_path.h"
#include "screensaver.h"

namespace {

// The scene text written as content/data/scene/.scene: fog, one path "valley" with four camera and
// four target points, and no entities or meshes.
const char* const kScene = R"(environment {
	fog {
		density	0.0125
		color	(0.50, 0.60, 0.70)
	}
}

paths {
	path "valley" {
		cameraSpeed	0.0200
		camera {
			1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0
		}
		target {
			0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 4.0, 0.0, 4.0, 3.0, 0.0, 3.0
		}
	}
}

entities {
}

meshes {
}
)";

class InitTest : public AppTest
{
protected:
    // Each test gets fresh graphics hooks, a documents folder inside the test folder, the scene
    // file, and a "/s -path" line pointing at the content folder.
    void SetUp() override
    {
        AppTest::SetUp();
        D3D9TestResetHooks();
        ::setenv("XDG_DOCUMENTS_DIR", (m_dir.Path() / "documents").c_str(), 1);
        std::filesystem::create_directories(m_dir.Path() / "content" / "data" / "scene");
        testsupport::WriteFileBytes(m_dir.Path() / "content" / "data" / "scene" / ".scene", kScene);
        m_commandLine = "/s -path " + (m_dir.Path() / "content").string();
    }
    void TearDown() override
    {
        // The hooks are reset here too, so a capability limit set by one test does not carry into
        // the next.
        D3D9TestResetHooks();
        ::unsetenv("XDG_DOCUMENTS_DIR");
        AppTest::TearDown();
    }

    void StoreSettings(const sSettings& settings)
    {
        StoreValue("Settings", REG_BINARY, &settings, sizeof(settings));
    }

    std::string m_commandLine;
};

// Qualities 0, 1 and 2 give lodBias 2, 1, 0 and distances 450, 350, 250; the second distance is
// 25, 50, 75 with shaders and 150, 250, 350 without. The cursor is hidden during the run and shown
// again after Shutdown.
TEST_F(InitTest, BaseInitAppliesTheSettingsForThisRunOnly)
{
    const struct
    {
        u32 quality;
        bool shaders;
        quorbel::scene::sSceneDetailSettings detail;
    } cases[] = {
        {0, true, {2, 450.0f, 25.0f}},  {1, true, {1, 350.0f, 50.0f}},  {2, true, {0, 250.0f, 75.0f}},
        {0, false, {2, 450.0f, 150.0f}}, {1, false, {1, 350.0f, 250.0f}}, {2, false, {0, 250.0f, 350.0f}},
        // A stored quality past High is read as Medium.
        {7, true, {1, 350.0f, 50.0f}},  {7, false, {1, 350.0f, 250.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.quality << (c.shaders ? " shaders" : " no shaders"));
        // The first argument decides whether the device reports pixel shaders.
        D3D9TestLimitCaps(c.shaders, true);
        sSettings stored;
        cWin32Settings::SetDefaults(stored);
        stored.bSameAsDesktop = 0;
        stored.nWidth = 640;
        stored.nHeight = 480;
        stored.nTextureQuality = c.quality;
        stored.bEnableSound = 0;
        StoreSettings(stored);

        cScreensaver saver(m_commandLine);
        // The qualified call runs the base class's Init without virtual dispatch, so only that
        // part of the start-up is tested here.
        ASSERT_TRUE(saver.cWin32Screensaver::Init(nullptr, nullptr));
        ASSERT_NE(quorbel::g_pEngine, nullptr);
        EXPECT_EQ(quorbel::g_pEngine->GetWidth(), 640);
        EXPECT_EQ(quorbel::g_pEngine->GetHeight(), 480);
        EXPECT_EQ(saver.UsesPixelShaders(), c.shaders);
        EXPECT_FALSE(saver.HasSound());
        const quorbel::scene::sSceneDetailSettings& detail =
            quorbel::g_pEngine->GetSceneManager()->GetDetailSettings();
        EXPECT_EQ(detail.lodBias, c.detail.lodBias);
        EXPECT_EQ(detail.lodDistance, c.detail.lodDistance);
        EXPECT_EQ(detail.secondDistance, c.detail.secondDistance);
        EXPECT_FALSE(WinTestCursorVisible());
        // What the machine lacks is not written over the user's choice.
        EXPECT_EQ(g_Settings.bUsePixelShaders, 1);

        saver.Shutdown();
        EXPECT_EQ(quorbel::g_pEngine, nullptr);
        EXPECT_TRUE(WinTestCursorVisible());
        EXPECT_FALSE(IsWindow(saver.GetWindow()));
    }
}

// The headless screen is 1024 x 768: larger sizes are ones the display
// cannot make.
TEST_F(InitTest, ASizeTheDisplayCannotMakeFallsBackToTheDesktop)
{
    // Each size is larger than the 1024 × 768 screen in at least one direction, down to one pixel;
    // each start uses the desktop size and logs the size it could not make.
    for (const auto& [width, height] : {std::pair<u32, u32>{100000, 100000}, {1280, 1024}, {1025, 768}, {1024, 769}})
    {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        StoreMode(width, height);

        cScreensaver saver(m_commandLine);
        testing::internal::CaptureStdout();
        const bool started = saver.cWin32Screensaver::Init(nullptr, nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        // On a failed start the saver's failure text is shown with the assertion.
        ASSERT_TRUE(started) << saver.GetFailure();
        EXPECT_EQ(quorbel::g_pEngine->GetWidth(), 1024);
        EXPECT_EQ(quorbel::g_pEngine->GetHeight(), 768);
        EXPECT_NE(log.find("cWin32Screensaver::CreateScreensaverWindow : the display cannot make " +
                           std::to_string(width) + " x " + std::to_string(height) +
                           "; using the desktop size 1024 x 768"),
                  std::string::npos)
            << log;
        // The stored choice is the user's: the run does not change it.
        EXPECT_EQ(g_Settings.nWidth, width);
        saver.Shutdown();
    }
}

// With gamma 0.8 stored, the engine runs at 0.2, and the gamma ramp differs from the desktop's
// during the run. After Shutdown the ramp must match the desktop again and no display mode may
// have changed.
TEST_F(InitTest, StartLoadsTheSceneAndShutdownRestoresTheDisplay)
{
    WORD desktop[3][256];
    WinTestGetGammaRamp(desktop);
    sSettings stored;
    cWin32Settings::SetDefaults(stored);
    stored.fGamma = 0.8f;
    StoreSettings(stored);

    cScreensaver saver(m_commandLine);
    ASSERT_TRUE(saver.Init(nullptr, nullptr));
    ASSERT_NE(saver.GetCurrentPath(), nullptr);
    EXPECT_EQ(saver.GetCurrentPath()->GetName(), "valley");
    EXPECT_EQ(quorbel::g_pEngine->GetGamma(), 0.2f);
    WORD ramp[3][256];
    WinTestGetGammaRamp(ramp);
    EXPECT_NE(std::memcmp(ramp, desktop, sizeof(ramp)), 0);
    // The test program carries no archive: nothing was extracted.
    EXPECT_TRUE(saver.GetArchivePath().empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "documents" / ".pk"));

    saver.Shutdown();
    WinTestGetGammaRamp(ramp);
    EXPECT_EQ(std::memcmp(ramp, desktop, sizeof(ramp)), 0);
    EXPECT_FALSE(WinTestDisplayModeChanged());
}

// Without the scene file, Init still succeeds with no current path, and the first Render throws;
// Shutdown still clears the engine.
TEST_F(InitTest, WithoutASceneTheFirstFrameFails)
{
    std::filesystem::remove(m_dir.Path() / "content" / "data" / "scene" / ".scene");
    cScreensaver saver(m_commandLine);
    ASSERT_TRUE(saver.Init(nullptr, nullptr));
    EXPECT_EQ(saver.GetCurrentPath(), nullptr);
    try
    {
        saver.Render();
        ADD_FAILURE() << "no exception";
    }
    catch (const quorbel::cException& e)
    {
        EXPECT_STREQ(e.GetMessage(), "cScreensaver::Render : no paths found");
    }
    saver.Shutdown();
    EXPECT_EQ(quorbel::g_pEngine, nullptr);
}

} // namespace
