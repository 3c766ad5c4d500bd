// The generated landscape drawn by the real pipelines on an 800 x 600 headless
// window: terrain chunks leave no cracks between levels of detail, a plant
// keeps its brightness where its mesh gives way to its impostor, and no
// background shows through the leaves inside a crown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/win32_file_system.h"
#include "frame_capture.h"
#include "fake_engine.h"
#include "pipeline_pixel_support.h"
#include "scene/frame_passes.h"
#include "scene/render_queue.h"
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
    // multisample: the renderer's selector, as the engine takes it.
    explicit LandscapePixels(u32 multisample = 0) : m_renderer{"landscapepixels", kWidth, kHeight, multisample} {}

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

    // The plant of the vegetation folder's file `name` alone on flat ground
    // at (32, 32), turned that many eighths of a turn; null when it could not
    // be placed.
    sVegetationInstance* PlantAlone(const char* name, int eighths = 0);

    // Clears to magenta, places the camera as the screensaver does (90
    // degrees unless told, near 0.05, far 500), runs the body and reads the
    // picture back, rows top first.
    template <class tBody>
    std::vector<u32> Picture(const sVector3& eye, const sVector3& target, tBody&& body, const sColor& clear = kMagenta,
                             f32 fieldOfView = 90.0f)
    {
        video::IRenderer* renderer = m_renderer.Get();
        m_camera.position = eye;
        m_camera.LookAt(target);
        sMatrix4 projection;
        MatrixPerspective(projection, fieldOfView, static_cast<f32>(kWidth) / kHeight, 0.05f, 500.0f);
        renderer->BeginFrame(clear);
        renderer->SetProjectionMatrix(projection);
        renderer->SetCamera(&m_camera, false);
        body();
        std::vector<u32> pixels = m_renderer.ReadBackBuffer();
        renderer->EndFrame();
        return pixels;
    }

    cSceneEngine m_engine;
    cPixelRenderer m_renderer;
    cWin32FileSystem m_files;
    IFileSystem* m_previousFiles = nullptr;
    std::unique_ptr<cSceneManager> m_scene;
    sSceneSpecialEntities m_specials{};
    sSceneDetailSettings m_detail{0, 250.0f, 25.0f};
    std::unique_ptr<IRenderingPipeline> m_sm20;
    std::unique_ptr<IRenderingPipeline> m_ffp;
    cCamera m_camera;
};

// Saves the part of the picture from (left, top), every pixel scale x scale,
// as a PNG file in the test's folder.
bool SaveCrop(const std::vector<u32>& pixels, const std::string& file, int left, int top, int width, int height,
              int scale)
{
    std::vector<u8> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * scale * scale * 3);
    for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < width * scale; ++x) {
            const int px = std::clamp(left + x / scale, 0, kWidth - 1), py = std::clamp(top + y / scale, 0, kHeight - 1);
            const u32 pixel = pixels[static_cast<std::size_t>(py) * kWidth + px];
            rgb.insert(rgb.end(), {static_cast<u8>(pixel >> 16), static_cast<u8>(pixel >> 8), static_cast<u8>(pixel)});
        }
    }
    const std::string path = (std::filesystem::current_path() / file).string();
    return d3d::cFrameCapture::WritePNG(path, width * scale, height * scale, rgb);
}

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

// How much of the background a pixel hides, from the picture over black and
// over white.
double CoverageOf(u32 overBlack, u32 overWhite)
{
    double through = 0.0;
    for (int shift : {16, 8, 0})
        through += (static_cast<int>((overWhite >> shift) & 255) - static_cast<int>((overBlack >> shift) & 255)) / 255.0;
    return 1.0 - through / 3.0;
}

// Over the picture's rows [0, rows) and columns [left, right).
sPlantLook LookOf(const std::vector<u32>& overBlack, const std::vector<u32>& overWhite, int rows, int left, int right)
{
    double colour = 0.0, cover = 0.0, seen = 0.0;
    sPlantLook look;
    for (int y = 0; y < rows; ++y) {
        for (int i = y * kWidth + left; i < y * kWidth + right; ++i) {
            double sum = 0.0;
            for (int shift : {16, 8, 0})
                sum += (overBlack[i] >> shift) & 255;
            const double alpha = CoverageOf(overBlack[i], overWhite[i]);
            if (alpha < 0.1)
                continue;
            ++look.pixels;
            colour += sum;
            cover += alpha;
            seen += sum + (1.0 - alpha) * kSkyBrightness;
        }
    }
    if (look.pixels > 0) {
        look.colour = static_cast<f32>(colour / cover);
        look.seen = static_cast<f32>(seen / look.pixels);
    }
    return look;
}

struct sPlantPlace
{
    const char* file;
    f32 x;
    f32 z;
    f32 turn = 0.0f; // about the vertical, in radians
};

// The plants on a flat 64 x 64 terrain, with their impostors; the instances
// in the order given, empty when one could not be placed.
std::vector<sVegetationInstance*> PlantsOnFlatGround(ISceneManager& scene, const std::vector<sPlantPlace>& plants)
{
    const std::vector<f32> flat(64 * 64, 0.0f);
    ITerrain* terrain = scene.GetResourceManager()->CreateEmptyTerrain(flat.data(), 64, 16, 1.0f, 32);
    if (!terrain)
        return {};
    scene.SetTerrain(terrain);
    std::vector<std::unique_ptr<sVegetationMesh>> records;
    std::vector<sVegetationInstance*> instances;
    const u8 white[4] = {255, 255, 255, 255};
    for (const sPlantPlace& plant : plants) {
        auto record = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r->fileName == plant.file; });
        if (record == records.end()) {
            records.push_back(std::make_unique<sVegetationMesh>());
            records.back()->fileName = plant.file;
            record = records.end() - 1;
        }
        const f32 c = std::cos(plant.turn), s = std::sin(plant.turn);
        const f32 placement[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, plant.x, 0, plant.z, 1};
        sVegetationInstance* instance = terrain->GetVegetation()->AddInstance(record->get(), white, placement);
        if (!instance)
            break;
        instances.push_back(instance);
    }
    const bool placed = instances.size() == plants.size();
    if (placed)
        terrain->GetVegetation()->BuildImpostors();
    static_cast<cTerrain*>(terrain)->KeepVegetationMeshes(std::move(records));
    return placed ? instances : std::vector<sVegetationInstance*>{};
}

// --- crowns ---

// The pixels of the upper half that lie inside a crown (covered, as are all
// their neighbours within two pixels) and those of them through which the
// background shows, from the picture over black and over white.
struct sCrownPixels
{
    int inside = 0;
    int seeThrough = 0;
    int centreX = 0;
    int centreY = 0;
};

sCrownPixels CrownPixelsOf(const std::vector<u32>& overBlack, const std::vector<u32>& overWhite)
{
    constexpr int kRows = kHeight / 2, kReach = 2;
    std::vector<double> coverage(static_cast<std::size_t>(kRows) * kWidth);
    for (std::size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = CoverageOf(overBlack[i], overWhite[i]);
    const auto covered = [&](int x, int y) { return coverage[static_cast<std::size_t>(y) * kWidth + x] >= 0.1; };
    sCrownPixels crown;
    long sumX = 0, sumY = 0;
    for (int y = kReach; y < kRows - kReach; ++y) {
        for (int x = kReach; x < kWidth - kReach; ++x) {
            bool inside = true;
            for (int dy = -kReach; dy <= kReach && inside; ++dy)
                for (int dx = -kReach; dx <= kReach && inside; ++dx)
                    inside = covered(x + dx, y + dy);
            if (!inside)
                continue;
            ++crown.inside;
            sumX += x;
            sumY += y;
            if (coverage[static_cast<std::size_t>(y) * kWidth + x] < 0.95)
                ++crown.seeThrough;
        }
    }
    if (crown.inside > 0) {
        crown.centreX = static_cast<int>(sumX / crown.inside);
        crown.centreY = static_cast<int>(sumY / crown.inside);
    }
    return crown;
}

// Whether anything is drawn over the magenta background within `reach`
// pixels of (x, y).
bool DrawnNear(const std::vector<u32>& pixels, int x, int y, int reach)
{
    for (int py = std::max(y - reach, 0); py <= std::min(y + reach, kHeight - 1); ++py)
        for (int px = std::max(x - reach, 0); px <= std::min(x + reach, kWidth - 1); ++px)
            if (!IsMagenta(pixels[static_cast<std::size_t>(py) * kWidth + px]))
                return true;
    return false;
}

// The pixels drawn over the magenta background that lie apart from the
// largest drawn part of the picture, farther than `reach` pixels from it;
// specks of fewer than `speck` pixels are left out.
int PixelsApart(const std::vector<u32>& pixels, int reach, int speck)
{
    const auto index = [](int x, int y) { return static_cast<std::size_t>(y) * kWidth + x; };
    std::vector<u8> drawn(pixels.size()), grown(pixels.size()), across(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        drawn[i] = !IsMagenta(pixels[i]);
    // Grown by `reach` across, then down.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int d = -reach; d <= reach && !across[index(x, y)]; ++d)
                across[index(x, y)] = x + d >= 0 && x + d < kWidth && drawn[index(x + d, y)];
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int d = -reach; d <= reach && !grown[index(x, y)]; ++d)
                grown[index(x, y)] = y + d >= 0 && y + d < kHeight && across[index(x, y + d)];
    // The grown parts, and the drawn pixels of each.
    std::vector<int> part(pixels.size(), -1), sizes;
    for (std::size_t start = 0; start < pixels.size(); ++start) {
        if (!grown[start] || part[start] >= 0)
            continue;
        const int label = static_cast<int>(sizes.size());
        sizes.push_back(0);
        std::vector<std::size_t> open{start};
        part[start] = label;
        while (!open.empty()) {
            const std::size_t at = open.back();
            open.pop_back();
            sizes[label] += drawn[at];
            const int x = static_cast<int>(at % kWidth), y = static_cast<int>(at / kWidth);
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                if (x + dx < 0 || y + dy < 0 || x + dx >= kWidth || y + dy >= kHeight)
                    continue;
                const std::size_t next = index(x + dx, y + dy);
                if (grown[next] && part[next] < 0) {
                    part[next] = label;
                    open.push_back(next);
                }
            }
        }
    }
    if (sizes.empty())
        return 0;
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    int apart = 0;
    for (int size : sizes)
        apart += size >= speck && size < largest ? size : 0;
    return apart;
}

} // namespace

sVegetationInstance* LandscapePixels::PlantAlone(const char* name, int eighths)
{
    const std::string file = std::string("data/meshes/vegetation/") + name + ".mesh";
    testing::internal::CaptureStdout();
    const auto plants = PlantsOnFlatGround(*m_scene, {{file.c_str(), 32.0f, 32.0f, eighths * 3.14159265f / 4.0f}});
    testing::internal::GetCapturedStdout();
    return plants.size() == 1 ? plants.front() : nullptr;
}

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

// Each plant twice, side by side against a plain background: on the right near
// enough to be drawn as its mesh, on the left past the view distance, as its
// impostor alone. The mesh is brighter from the sunward side than from the far
// one; over eight directions of view the impostor keeps its mean brightness,
// and is as dense in front of the sky.
TEST_F(LandscapePixels, ImpostorsLookLikeTheirMeshes)
{
    constexpr int kSides = 8;
    constexpr f32 kMeshDistance = 21.5f, kImpostorDistance = 26.5f;
    const sVector3 eye(32.0f, 0.0f, 32.0f);
    for (const char* name : {"broadleaf", "broadleaf_small", "pine", "pine_small", "bush", "grass", "reeds"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string("data/meshes/vegetation/") + name + ".mesh";
        const sVegetationInstance* alone = PlantAlone(name);
        ASSERT_NE(nullptr, alone);
        const sAABB box = alone->mesh->GetBoundingBox();
        // The plant's box fills half the picture's height at the mesh's
        // distance; each plant in the middle of its half of the picture.
        const f32 extent = std::max(box.max.y - box.min.y, box.max.x - box.min.x);
        const f32 apart = std::atan(extent / kMeshDistance * 2.0f / 3.0f);
        const f32 fieldOfView = 2.0f * std::atan(extent / kMeshDistance) * 180.0f / 3.14159265f;
        sPlantLook mesh, impostor;
        for (int side = 0; side < kSides; ++side) {
            const f32 heading = side * 2.0f * 3.14159265f / kSides;
            const auto place = [&](f32 distance, f32 turn) {
                const sVector3 at = eye + sVector3(std::sin(heading + turn), 0.0f, std::cos(heading + turn)) * distance;
                return sPlantPlace{file.c_str(), at.x - (box.min.x + box.max.x) * 0.5f,
                                   at.z - (box.min.z + box.max.z) * 0.5f};
            };
            testing::internal::CaptureStdout();
            const auto plants =
                PlantsOnFlatGround(*m_scene, {place(kMeshDistance, -apart), place(kImpostorDistance, apart)});
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(2u, plants.size());
            const sVector3 from = eye + sVector3(0.0f, (box.min.y + box.max.y) * 0.5f, 0.0f);
            const sVector3 to = from + sVector3(std::sin(heading), 0.0f, std::cos(heading));
            auto frame = [&] { m_scene->Render(&m_camera); };
            const std::vector<u32> black = Picture(from, to, frame, sColor(u8{0}, u8{0}, u8{0}, u8{255}), fieldOfView);
            const std::vector<u32> white =
                Picture(from, to, frame, sColor(u8{255}, u8{255}, u8{255}, u8{255}), fieldOfView);
            // The upper half shows the plants over the background only.
            const sPlantLook near = LookOf(black, white, kHeight / 2, kWidth / 2, kWidth);
            const sPlantLook far = LookOf(black, white, kHeight / 2, 0, kWidth / 2);
            ASSERT_GT(near.pixels, 1000);
            ASSERT_GT(far.pixels, 1000);
            if (side == 0) {
                const sColor sky(u8{178}, u8{198}, u8{219}, u8{255});
                EXPECT_TRUE(SaveCrop(Picture(from, to, frame, sky, fieldOfView),
                                     std::string("impostor_") + name + ".png", 0, 0, kWidth, kHeight / 2, 1));
            }
            mesh.colour += near.colour / kSides;
            mesh.seen += near.seen / kSides;
            impostor.colour += far.colour / kSides;
            impostor.seen += far.seen / kSides;
        }
        // Lit alike, and as dense in front of the sky.
        EXPECT_NEAR(mesh.colour, impostor.colour, mesh.colour * 0.15f);
        EXPECT_NEAR(mesh.seen, impostor.seen, mesh.seen * 0.15f);
    }
}

// Trees and bushes of each kind standing behind one another, all near enough
// to be drawn as meshes, seen level with the crowns: the upper half of the
// picture shows them against the background only. Inside a crown the
// background may show through the gaps between leaves, never through a leaf.
TEST_F(LandscapePixels, NoBackgroundShowsThroughTheLeavesInsideACrown)
{
    const std::string folder = "data/meshes/vegetation/";
    const std::string broadleaf = folder + "broadleaf.mesh", broadleafSmall = folder + "broadleaf_small.mesh",
                      pine = folder + "pine.mesh", pineSmall = folder + "pine_small.mesh", bush = folder + "bush.mesh";
    testing::internal::CaptureStdout();
    const std::vector<sVegetationInstance*> plants = PlantsOnFlatGround(
        *m_scene, {{broadleaf.c_str(), 32.0f, 28.0f}, {broadleafSmall.c_str(), 29.0f, 31.0f},
                   {broadleaf.c_str(), 35.5f, 33.0f}, {pine.c_str(), 30.5f, 35.0f},
                   {broadleafSmall.c_str(), 33.5f, 36.0f}, {pineSmall.c_str(), 36.0f, 30.0f},
                   {broadleaf.c_str(), 28.0f, 36.0f}, {bush.c_str(), 31.0f, 24.0f}, {bush.c_str(), 32.8f, 25.5f},
                   {bush.c_str(), 30.2f, 26.5f}, {bush.c_str(), 33.5f, 23.5f}});
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(plants.empty());
    const sColor black(u8{0}, u8{0}, u8{0}, u8{255}), white(u8{255}, u8{255}, u8{255}, u8{255});
    const sColor sky(u8{178}, u8{198}, u8{219}, u8{255});
    const sView crowns{{32.0f, 6.5f, 16.0f}, {32.0f, 6.5f, 40.0f}};
    const sView bushes{{32.0f, 1.1f, 17.0f}, {32.0f, 1.1f, 40.0f}};
    for (bool fixedFunction : {false, true}) {
        const char* pipeline = fixedFunction ? "ffp" : "sm20";
        SCOPED_TRACE(pipeline);
        m_scene->UseFixedFunctionPipeline(fixedFunction);
        auto frame = [&] { m_scene->Render(&m_camera); };
        for (const sView* view : {&crowns, &bushes}) {
            const sCrownPixels crown = CrownPixelsOf(Picture(view->eye, view->target, frame, black),
                                                     Picture(view->eye, view->target, frame, white));
            ASSERT_GT(crown.inside, 5000);
            EXPECT_LT(crown.seeThrough, crown.inside / 100) << "of " << crown.inside;
            if (view == &crowns) {
                const std::vector<u32> seen = Picture(view->eye, view->target, frame, sky);
                EXPECT_TRUE(SaveCrop(seen, std::string("canopy_") + pipeline + ".png", crown.centreX - 100,
                                     crown.centreY - 75, 200, 150, 2));
            }
        }
    }
    m_scene->UseFixedFunctionPipeline(false);

    // The measure sees the fault: blended leaves alpha-tested at 0.35 that
    // write depth, nearest first, let the background through their edges.
    auto blended = [&] {
        video::IRenderer* renderer = m_renderer.Get();
        ApplyFrameLight(MakeFrameLight(nullptr, m_camera.position));
        renderer->SetCullMode(video::CULL_NONE);
        renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
        renderer->SetAlphaTest(video::CMP_GEQUAL, 0.35f);
        tRenderQueue queue;
        CollectVegetation(m_scene->GetTerrain()->GetVegetation(), *m_camera.frustum, m_camera.position, 25.0f, queue);
        SortRenderQueue(queue);
        DrawRenderQueue(queue);
        renderer->SetAlphaTest(video::CMP_OFF, 0.0f);
        renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
        renderer->SetCullMode(video::CULL_CW);
        renderer->SetLighting(false);
    };
    const sCrownPixels crown =
        CrownPixelsOf(Picture(crowns.eye, crowns.target, blended, black), Picture(crowns.eye, crowns.target, blended, white));
    EXPECT_GT(crown.seeThrough, crown.inside / 20) << "of " << crown.inside;
    EXPECT_TRUE(SaveCrop(Picture(crowns.eye, crowns.target, blended, sky), "canopy_blended_edges.png",
                         crown.centreX - 100, crown.centreY - 75, 200, 150, 2));
}

// The top of a pine against the sky, the plant turned eight ways as the
// landscape turns its plants: its leader is lit like the branches under it.
TEST_F(LandscapePixels, PineTopsAreLitLikeTheirBranches)
{
    for (const char* name : {"pine", "pine_small"}) {
        for (int turn = 0; turn < 8; ++turn) {
            SCOPED_TRACE(std::string(name) + " turned " + std::to_string(turn * 45) + " degrees");
            const sVegetationInstance* pine = PlantAlone(name, turn);
            ASSERT_NE(nullptr, pine);
            // Level with the top, its upper sixth in view: the leader fills
            // the upper quarter of the picture, branches the lower half.
            const sAABB& box = pine->mesh->GetBoundingBox();
            const f32 half = (box.max.y - box.min.y) / 12.0f;
            const sVector3 middle(32.0f, box.max.y - half, 32.0f);
            const f32 fieldOfView = 2.0f * std::atan(half / 10.0f) * 180.0f / 3.14159265f;
            const std::vector<u32> pixels =
                Picture(middle + sVector3(0.0f, 0.0f, -10.0f), middle, [&] { m_scene->Render(&m_camera); }, kMagenta,
                        fieldOfView);
            double sums[2] = {0.0, 0.0};
            int counts[2] = {0, 0};
            for (int y = 0; y < kHeight; ++y) {
                const int part = y < kHeight / 4 ? 0 : y >= kHeight / 2 ? 1 : -1;
                for (int x = 0; x < kWidth && part >= 0; ++x) {
                    const u32 pixel = pixels[static_cast<std::size_t>(y) * kWidth + x];
                    const int r = (pixel >> 16) & 255, g = (pixel >> 8) & 255;
                    // Needles only: neither background nor bark.
                    if (IsMagenta(pixel) || g <= r)
                        continue;
                    sums[part] += r + g + (pixel & 255);
                    ++counts[part];
                }
            }
            ASSERT_GT(counts[0], 500);
            ASSERT_GT(counts[1], 500);
            const double leader = sums[0] / counts[0], branches = sums[1] / counts[1];
            EXPECT_GT(leader, branches * 0.75) << "leader " << leader << ", branches " << branches;
            if (turn == 0) {
                EXPECT_TRUE(SaveCrop(pixels, std::string(name) + "_top.png", 250, 0, 300, 300, 2));
            }
        }
    }
}

// Crowns of each kind, close by, from a little below, level with them and a
// little above, the plant turned eight ways: no leaf card stands apart from
// its crown, as a card at the rim seen edge-on would.
TEST_F(LandscapePixels, NoLeafCardStandsApartFromItsCrown)
{
    for (const char* name : {"broadleaf", "broadleaf_small", "bush"}) {
        for (int turn = 0; turn < 8; ++turn) {
            const sVegetationInstance* plant = PlantAlone(name, turn);
            ASSERT_NE(nullptr, plant);
            const sAABB& box = plant->mesh->GetBoundingBox();
            const sVector3 centre(32.0f, (box.min.y + box.max.y) * 0.5f, 32.0f);
            const f32 size = box.max.y - box.min.y;
            const f32 away = std::max(0.7f * size, 4.0f);
            for (const f32 rise : {-0.2f, 0.0f, 0.2f}) {
                SCOPED_TRACE(std::string(name) + " turned " + std::to_string(turn * 45) + " degrees, seen from " +
                             std::to_string(rise) + " of its height above its middle");
                const std::vector<u32> pixels =
                    Picture(centre + sVector3(0.0f, rise * size, -away), centre, [&] { m_scene->Render(&m_camera); });
                EXPECT_EQ(0, PixelsApart(pixels, 3, 20));
            }
        }
    }
}

class MultisampledLandscapePixels : public LandscapePixels
{
protected:
    MultisampledLandscapePixels() : LandscapePixels(3) {}
};

// Grass and reed tufts drawn with four samples a pixel, turned four ways, seen
// level with their middle, so that the tops of their cards stand against the
// background: nothing shows there farther than two pixels from what the same
// tuft shows drawn with one sample a pixel.
TEST_F(MultisampledLandscapePixels, NothingShowsAboveTheBladesOfGrassAndReeds)
{
    IDirect3DDevice9* device = m_renderer.Get()->GetDevice();
    for (bool fixedFunction : {false, true}) {
        m_scene->UseFixedFunctionPipeline(fixedFunction);
        for (const char* name : {"grass", "reeds"}) {
            for (int turn = 0; turn < 4; ++turn) {
                SCOPED_TRACE(std::string(name) + " turned " + std::to_string(turn * 45) + " degrees" +
                             (fixedFunction ? ", fixed function" : ", shaders"));
                const sVegetationInstance* tuft = PlantAlone(name, turn);
                ASSERT_NE(nullptr, tuft);
                const f32 height = tuft->mesh->GetBoundingBox().max.y;
                const sVector3 middle(32.0f, height * 0.5f, 32.0f), eye = middle + sVector3(0.0f, 0.0f, -2.0f * height);
                auto frame = [&] { m_scene->Render(&m_camera); };
                device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
                const std::vector<u32> single = Picture(eye, middle, frame);
                device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
                const std::vector<u32> multi = Picture(eye, middle, frame);
                int away = 0;
                for (int y = 0; y < kHeight; ++y) {
                    for (int x = 0; x < kWidth; ++x)
                        away += !IsMagenta(multi[static_cast<std::size_t>(y) * kWidth + x]) &&
                                !DrawnNear(single, x, y, 2);
                }
                EXPECT_EQ(0, away);
                if (turn == 1 && !fixedFunction) {
                    EXPECT_TRUE(SaveCrop(multi, std::string(name) + "_multisampled.png", 250, 100, 300, 200, 3));
                }
            }
        }
    }
    m_scene->UseFixedFunctionPipeline(false);
}
