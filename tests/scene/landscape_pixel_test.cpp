// The generated landscape drawn by the real pipelines on an 800 x 600 headless
// window: terrain chunks leave no cracks between levels of detail, and a plant
// keeps its brightness where its mesh gives way to its impostor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/win32_file_system.h"
#include "fake_engine.h"
#include "pipeline_pixel_support.h"
#include "scene/rendering_pipeline.h"
#include "scene/resource_manager.h"
#include "scene/scene_manager.h"
#include "scene/scene_tables.h"
#include "scene/serializer.h"
#include "scene/static_mesh.h"
#include "scene/terrain.h"
#include "scene/terrain_impl.h"
#include "scene/terrain_vegetation.h"
#include "video/camera.h"
#include "video/shader.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
const sColor kMagenta(u8{255}, u8{0}, u8{255}, u8{255});

bool IsMagenta(u32 pixel)
{
    const int r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
    return r > 250 && g < 5 && b > 250;
}

// An engine that hands out the test's scene manager, as the vegetation asks
// the engine's scene manager for its meshes.
class cSceneEngine : public cFakeEngine
{
public:
    scene::ISceneManager* GetSceneManager() override { return scene; }
    scene::ISceneManager* scene = nullptr;
};

// The real scene manager and pipelines over the generated content folder,
// with a Direct3D 9 renderer on an 800 x 600 window.
class LandscapePixels : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_renderer.Get());
        m_files.SetWorkingDirectory(QUORBEL_CONTENT_ROOT "/");
        m_previousFiles = g_pFileSystem;
        g_pFileSystem = &m_files;
        m_scene = std::make_unique<cSceneManager>();
        m_engine.scene = m_scene.get();
        m_sm20.reset(GetSceneFactories().pipelineSM20(&m_specials, &m_detail));
        m_ffp.reset(GetSceneFactories().pipelineFFP(&m_specials, &m_detail));
        testing::internal::CaptureStdout();
        const bool ready = m_sm20->Init() && m_ffp->Init();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ready);
    }

    void TearDown() override
    {
        m_sm20.reset();
        m_ffp.reset();
        m_scene.reset();
        m_engine.scene = nullptr;
        g_pFileSystem = m_previousFiles;
    }

    IRenderingPipeline& Pipeline(bool fixedFunction) { return fixedFunction ? *m_ffp : *m_sm20; }

    // Clears to magenta, places the camera as the screensaver does (90
    // degrees, near 0.05, far 500), runs the body and reads the picture back,
    // rows top first.
    template <class tBody>
    std::vector<u32> Picture(const sVector3& eye, const sVector3& target, tBody&& body, const sColor& clear = kMagenta)
    {
        video::IRenderer* renderer = m_renderer.Get();
        m_camera.position = eye;
        m_camera.LookAt(target);
        sMatrix4 projection;
        MatrixPerspective(projection, 90.0f, static_cast<f32>(kWidth) / kHeight, 0.05f, 500.0f);
        renderer->BeginFrame(clear);
        renderer->SetProjectionMatrix(projection);
        renderer->SetCamera(&m_camera, false);
        body();
        std::vector<u32> pixels = m_renderer.ReadBackBuffer();
        renderer->EndFrame();
        return pixels;
    }

    cSceneEngine m_engine;
    cPixelRenderer m_renderer{"landscapepixels", kWidth, kHeight};
    cWin32FileSystem m_files;
    IFileSystem* m_previousFiles = nullptr;
    std::unique_ptr<cSceneManager> m_scene;
    sSceneSpecialEntities m_specials{};
    sSceneDetailSettings m_detail{0, 250.0f, 25.0f};
    std::unique_ptr<IRenderingPipeline> m_sm20;
    std::unique_ptr<IRenderingPipeline> m_ffp;
    cCamera m_camera;
};

// --- cracks ---

struct sView
{
    sVector3 eye;
    sVector3 target;
};

// Magenta pixels with terrain on both sides within a few pixels, across or
// along: the background showing through a crack.
int CountGapPixels(const std::vector<u32>& pixels)
{
    constexpr int kReach = 3;
    auto magenta = [&](int x, int y) { return IsMagenta(pixels[static_cast<std::size_t>(y) * kWidth + x]); };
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
            if (magenta(x, y) &&
                ((ground(x, y, -1, 0) && ground(x, y, 1, 0)) || (ground(x, y, 0, -1) && ground(x, y, 0, 1))))
                ++gaps;
        }
    }
    return gaps;
}

class TerrainCracks : public LandscapePixels
{
protected:
    void SetUp() override
    {
        LandscapePixels::SetUp();
        // The vegetation stays out: no scene manager to load its meshes.
        m_engine.scene = nullptr;
        testing::internal::CaptureStdout();
        ITerrain* terrain = m_scene->GetSerializer()->ReadTerrainFile("data/scene/.terrain", nullptr);
        m_terrainProgram = m_renderer.Get()->CreateShaderFromFile(g_ShaderPaths[SCENE_SHADER_TERRAIN], "", "");
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, terrain);
        ASSERT_NE(nullptr, m_terrainProgram);
        m_scene->SetTerrain(terrain);
    }

    void TearDown() override
    {
        if (m_terrainProgram)
            m_terrainProgram->Release();
        LandscapePixels::TearDown();
    }

    // The terrain alone.
    std::vector<u32> Draw(const sView& view, bool fixedFunction, f32 lodDistance)
    {
        return Picture(view.eye, view.target, [&] {
            Pipeline(fixedFunction)
                .RenderTerrain(m_scene.get(), fixedFunction ? nullptr : m_terrainProgram, &m_camera, lodDistance);
        });
    }

    video::IShader* m_terrainProgram = nullptr;
};

// --- impostors ---

// The fog colour of the generated landscape, which the sky meets at the horizon.
constexpr double kSkyBrightness = 178 + 198 + 219;

// A plant drawn over black and over white: the pixels it covers, its own
// colour there and how it looks in front of the sky (both as red + green +
// blue, averaged).
struct sPlantLook
{
    int pixels = 0;
    f32 colour = 0.0f;
    f32 seen = 0.0f;
};

sPlantLook LookOf(const std::vector<u32>& overBlack, const std::vector<u32>& overWhite, int rows)
{
    double colour = 0.0, cover = 0.0, seen = 0.0;
    sPlantLook look;
    for (int i = 0; i < rows * kWidth; ++i) {
        double sum = 0.0, through = 0.0;
        for (int shift : {16, 8, 0}) {
            const int black = (overBlack[i] >> shift) & 255, white = (overWhite[i] >> shift) & 255;
            sum += black;
            through += (white - black) / 255.0;
        }
        const double alpha = 1.0 - through / 3.0;
        if (alpha < 0.1)
            continue;
        ++look.pixels;
        colour += sum;
        cover += alpha;
        seen += sum + (1.0 - alpha) * kSkyBrightness;
    }
    if (look.pixels > 0) {
        look.colour = static_cast<f32>(colour / cover);
        look.seen = static_cast<f32>(seen / look.pixels);
    }
    return look;
}

// One instance of the mesh at (32, 0, 32) on a flat terrain, with its impostor.
sVegetationInstance* PlantOnFlatGround(ISceneManager& scene, const char* file)
{
    const std::vector<f32> flat(64 * 64, 0.0f);
    ITerrain* terrain = scene.GetResourceManager()->CreateEmptyTerrain(flat.data(), 64, 16, 1.0f, 32);
    if (!terrain)
        return nullptr;
    scene.SetTerrain(terrain);
    std::vector<std::unique_ptr<sVegetationMesh>> records;
    records.push_back(std::make_unique<sVegetationMesh>());
    records.back()->fileName = file;
    const u8 white[4] = {255, 255, 255, 255};
    const f32 placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 32, 0, 32, 1};
    sVegetationInstance* plant = terrain->GetVegetation()->AddInstance(records.back().get(), white, placement);
    terrain->GetVegetation()->BuildImpostors();
    static_cast<cTerrain*>(terrain)->KeepVegetationMeshes(std::move(records));
    return plant;
}

} // namespace

TEST_F(TerrainCracks, LevelsOfDetailLeaveNoMoreGapsThanLevelZero)
{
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
            const int gaps = CountGapPixels(Draw(view, fixedFunction, 250.0f));
            const int levelZeroGaps = CountGapPixels(Draw(view, fixedFunction, 0.0f));
            EXPECT_LE(gaps, levelZeroGaps) << (fixedFunction ? "fixed function" : "shaders") << " from ("
                                           << view.eye.x << ", " << view.eye.y << ", " << view.eye.z << ")";
        }
    }
}

TEST_F(LandscapePixels, ImpostorsLookLikeTheirMeshes)
{
    for (const char* file : {"data/meshes/vegetation/broadleaf.mesh", "data/meshes/vegetation/pine.mesh"}) {
        SCOPED_TRACE(file);
        testing::internal::CaptureStdout();
        sVegetationInstance* plant = PlantOnFlatGround(*m_scene, file);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, plant);
        const sAABB& box = plant->mesh->GetBoundingBox();
        const sVector3 centre(32.0f, (box.min.y + box.max.y) * 0.5f, 32.0f);
        // The mesh from 20 units, the impostor from 30 (the view distance is
        // 25), level with the plant's middle: the upper half of the picture
        // shows the plant over the background only.
        sPlantLook looks[2];
        for (int i = 0; i < 2; ++i) {
            const sVector3 eye = centre + sVector3(0.0f, 0.0f, i == 0 ? -20.0f : -30.0f);
            auto frame = [&] { m_scene->Render(&m_camera); };
            const std::vector<u32> black = Picture(eye, centre, frame, sColor(u8{0}, u8{0}, u8{0}, u8{255}));
            const std::vector<u32> white = Picture(eye, centre, frame, sColor(u8{255}, u8{255}, u8{255}, u8{255}));
            looks[i] = LookOf(black, white, kHeight / 2);
        }
        const sPlantLook& mesh = looks[0];
        const sPlantLook& impostor = looks[1];
        ASSERT_GT(mesh.pixels, 500);
        ASSERT_GT(impostor.pixels, 500);
        // Lit alike, and as dense in front of the sky.
        EXPECT_NEAR(mesh.colour, impostor.colour, mesh.colour * 0.15f);
        EXPECT_NEAR(mesh.seen, impostor.seen, mesh.seen * 0.15f);
    }
}
