// The generated landscape's terrain drawn alone over a magenta background:
// chunks at different levels of detail must leave no more gaps between them
// than a drawing with every chunk at level 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/win32_file_system.h"
#include "fake_engine.h"
#include "pipeline_pixel_support.h"
#include "scene/rendering_pipeline.h"
#include "scene/scene_manager.h"
#include "scene/scene_tables.h"
#include "scene/serializer.h"
#include "scene/terrain.h"
#include "video/camera.h"
#include "video/shader.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct sView
{
    sVector3 eye;
    sVector3 target;
};

class TerrainCracks : public testing::Test
{
protected:
    // SetUp swaps the global file system for one rooted at the content directory, so the terrain
    // file and shader paths resolve, and keeps the previous pointer for TearDown. Stdout is
    // captured around loading and compiling to keep their log output quiet. m_detail is filled
    // before the pipelines are built because both receive it and m_specials by pointer.
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_renderer.Get());
        m_files.SetWorkingDirectory(QUORBEL_CONTENT_ROOT "/");
        m_previousFiles = g_pFileSystem;
        g_pFileSystem = &m_files;
        m_scene = std::make_unique<cSceneManager>();
        testing::internal::CaptureStdout();
        ITerrain* terrain = m_scene->GetSerializer()->ReadTerrainFile("data/scene/.terrain", nullptr);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, terrain);
        m_scene->SetTerrain(terrain);
        m_detail = {0, 250.0f, 25.0f};
        m_sm20.reset(GetSceneFactories().pipelineSM20(&m_specials, &m_detail));
        m_ffp.reset(GetSceneFactories().pipelineFFP(&m_specials, &m_detail));
        testing::internal::CaptureStdout();
        // The fixed-function pipeline is only initialised if the shader pipeline succeeded. Both
        // checks run after GetCapturedStdout, so a failing ASSERT cannot return while stdout is
        // still captured.
        const bool ready = m_sm20->Init() && m_ffp->Init();
        m_terrainProgram = m_renderer.Get()->CreateShaderFromFile(g_ShaderPaths[SCENE_SHADER_TERRAIN], "", "");
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ready);
        ASSERT_NE(nullptr, m_terrainProgram);
    }

    // The shader, the pipelines and the scene are all released while the test's file system is
    // still installed. The global pointer is restored last.
    void TearDown() override
    {
        if (m_terrainProgram)
            m_terrainProgram->Release();
        m_sm20.reset();
        m_ffp.reset();
        m_scene.reset();
        g_pFileSystem = m_previousFiles;
    }

    // The terrain alone from the view, rows top first.
    std::vector<u32> Draw(const sView& view, bool fixedFunction, f32 lodDistance)
    {
        // Every call rebuilds the camera and the projection: a 90 degree field of view, aspect
        // 800/600, near 0.05, far 500. The frame is cleared to magenta, so any pixel the terrain
        // leaves uncovered stays magenta. The fixed-function pipeline gets no shader program. The
        // lodDistance argument is passed straight to RenderTerrain.
        video::IRenderer* renderer = m_renderer.Get();
        m_camera.position = view.eye;
        m_camera.LookAt(view.target);
        sMatrix4 projection;
        MatrixPerspective(projection, 90.0f, static_cast<f32>(kWidth) / kHeight, 0.05f, 500.0f);
        renderer->BeginFrame(sColor(u8{255}, u8{0}, u8{255}, u8{255}));
        renderer->SetProjectionMatrix(projection);
        renderer->SetCamera(&m_camera, false);
        IRenderingPipeline* pipeline = fixedFunction ? m_ffp.get() : m_sm20.get();
        pipeline->RenderTerrain(m_scene.get(), fixedFunction ? nullptr : m_terrainProgram, &m_camera, lodDistance);
        // The back buffer is read before EndFrame, while it still holds this frame.
        std::vector<u32> pixels = m_renderer.ReadBackBuffer();
        renderer->EndFrame();
        return pixels;
    }

    cFakeEngine m_engine;
    cPixelRenderer m_renderer{"terraincracks", kWidth, kHeight};
    cWin32FileSystem m_files;
    IFileSystem* m_previousFiles = nullptr;
    std::unique_ptr<cSceneManager> m_scene;
    sSceneSpecialEntities m_specials{};
    sSceneDetailSettings m_detail{};
    std::unique_ptr<IRenderingPipeline> m_sm20;
    std::unique_ptr<IRenderingPipeline> m_ffp;
    video::IShader* m_terrainProgram = nullptr;
    cCamera m_camera;
};

bool IsMagenta(u32 pixel)
{
    const int r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
    return r > 250 && g < 5 && b > 250;
}

// Magenta pixels with terrain on both sides within a few pixels, across or
// along: the background showing through a crack.
int CountGapPixels(const std::vector<u32>& pixels)
{
    // With a reach of 3, a pixel counts only if ground lies within 3 pixels on both sides, across
    // or along. For a crack of width w, the pixel at position i counts when i <= 3 and w + 1 - i
    // <= 3. So a 2-pixel crack counts both pixels, a 5-pixel crack counts only its middle one, and
    // a 6-pixel crack counts none.
    constexpr int kReach = 3;
    auto magenta = [&](int x, int y) {
        // Pixels outside the frame read as magenta. ground() stops at the frame edge first and
        // returns false, so background touching the border is never bounded by ground.
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return true;
        return IsMagenta(pixels[static_cast<std::size_t>(y) * kWidth + x]);
    };
    auto ground = [&](int x, int y, int dx, int dy) {
        for (int step = 1; step <= kReach; ++step) {
            const int px = x + dx * step, py = y + dy * step;
            if (px < 0 || py < 0 || px >= kWidth || py >= kHeight)
                return false;
            if (!magenta(px, py))
                return true;
        }
        return false;
    };
    int gaps = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!magenta(x, y))
                continue;
            if ((ground(x, y, -1, 0) && ground(x, y, 1, 0)) || (ground(x, y, 0, -1) && ground(x, y, 0, 1)))
                ++gaps;
        }
    }
    return gaps;
}

} // namespace

TEST_F(TerrainCracks, LevelsOfDetailLeaveNoMoreGapsThanLevelZero)
{
    // Each eye and target is placed relative to GetHeight, so every view sits a fixed height above
    // the local ground.
    ITerrain* terrain = m_scene->GetTerrain();
    auto ground = [&](f32 x, f32 z, f32 above) { return sVector3(x, terrain->GetHeight(x, z) + above, z); };
    // Hillsides, seen from a few units above the ground.
    const sView views[] = {
        {ground(60, 60, 8), ground(96, 97, 0)},
        {ground(140, 70, 8), ground(96, 97, 0)},
        {ground(96, 150, 10), ground(96, 97, 0)},
        {ground(160, 150, 6), ground(120, 120, 0)},
    };
    for (const sView& view : views) {
        for (bool fixedFunction : {false, true}) {
            // Each view and pipeline is drawn twice: with lodDistance 250, and with 0 as the
            // level-0 baseline. Level 0 can still show magenta between hills, so the test compares
            // counts instead of expecting zero.
            const int gaps = CountGapPixels(Draw(view, fixedFunction, 250.0f));
            const int levelZeroGaps = CountGapPixels(Draw(view, fixedFunction, 0.0f));
            EXPECT_LE(gaps, levelZeroGaps) << (fixedFunction ? "fixed function" : "shaders") << " from ("
                                           << view.eye.x << ", " << view.eye.y << ", " << view.eye.z << ")";
        }
    }
}
