/*
 * Checks the water passes of the scene pipelines by rendering frames into a recording renderer and
 * comparing the recorded call strings. Each test sets up terrain and a water entity on the
 * fixture's scene, runs one or more frames, and narrows the log with Only to the calls it cares
 * about. ByTarget splits a frame's log into the reflection target rt0, the underwater target rt1
 * and the main frame, so each pass can be checked on its own. Pipeline state such as scroll time,
 * the water plane and loaded textures carries over between frames, and several tests depend on
 * that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/scene_tables.h"
#include "pipeline_test_support.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;
using quorbeltest::cRecordingTexture;

namespace {

// The calls between binding a target and unbinding it, by target; the
// calls outside any target go under "frame".
std::map<std::string, std::vector<std::string>> ByTarget(const std::vector<std::string>& calls)
{
    // Binding the same target again later in the frame adds to its existing list, so one key can
    // gather calls from several separate binds.
    std::map<std::string, std::vector<std::string>> out;
    // Any calls made before the first SetRenderTarget are filed under "frame".
    std::string current = "frame";
    for (const std::string& call : calls) {
        // rfind with position 0 only matches at the start, so this is a prefix test.
        if (call.rfind("SetRenderTarget ", 0) == 0) {
            // 16 is the length of "SetRenderTarget " including its space, so target keeps just the
            // name, for example "rt0".
            const std::string target = call.substr(16);
            // Unbinding is logged as target "null", and what follows goes back under "frame".
            current = target == "null" ? "frame" : target;
            continue;
        }
        // The bind and unbind calls themselves are left out of every list.
        out[current].push_back(call);
    }
    return out;
}

// Returns the first texture the renderer created with this name, or nullptr if none matches.
cRecordingTexture* FindTexture(cRecordingRenderer& renderer, const std::string& name)
{
    for (const auto& texture : renderer.textures)
        if (texture->GetName() == name)
            return texture.get();
    return nullptr;
}

} // namespace

// With frameTime 0.5 and speed 2, the UV rectangle moves from (0.01, 0.01, 200.01, 200.01) on the
// first render to 0.02 on the second, so the offset builds up per render of the same pipeline.
// With speed 0 it stays at (0, 0, 200, 200).
TEST_F(PipelineTest, TheWaterQuadScrollsWithFrameTimeAndSpeed)
{
    struct sCase
    {
        bool fixedFunction;
        f32 speed;
        const char* first;
        const char* second;
    };
    // The quad spans ±5120 at height 3, which is the last cWater argument. The shader quad has no
    // texture and keeps the colour's alpha of 200, while the fixed-function quad binds water.dds
    // and uses 150.
    const sCase cases[] = {
        {false, 2.0f,
         "RenderQuad3D null (-5120, 3, -5120) (5120, 3, -5120) (5120, 3, 5120) (-5120, 3, 5120) "
         "(0.01, 0.01, 200.01, 200.01) (10, 20, 30, 200)",
         "RenderQuad3D null (-5120, 3, -5120) (5120, 3, -5120) (5120, 3, 5120) (-5120, 3, 5120) "
         "(0.02, 0.02, 200.02, 200.02) (10, 20, 30, 200)"},
        {false, 0.0f,
         "RenderQuad3D null (-5120, 3, -5120) (5120, 3, -5120) (5120, 3, 5120) (-5120, 3, 5120) "
         "(0, 0, 200, 200) (10, 20, 30, 200)",
         "RenderQuad3D null (-5120, 3, -5120) (5120, 3, -5120) (5120, 3, 5120) (-5120, 3, 5120) "
         "(0, 0, 200, 200) (10, 20, 30, 200)"},
        // The fixed-function quad carries its texture and a fixed alpha.
        {true, 2.0f,
         "RenderQuad3D data/textures/water.dds (-5120, 3, -5120) (5120, 3, -5120) (5120, 3, 5120) "
         "(-5120, 3, 5120) (0.01, 0.01, 200.01, 200.01) (10, 20, 30, 150)",
         "RenderQuad3D data/textures/water.dds (-5120, 3, -5120) (5120, 3, -5120) (5120, 3, 5120) "
         "(-5120, 3, 5120) (0.02, 0.02, 200.02, 200.02) (10, 20, 30, 150)"},
    };
    // Set once for all cases, so only speed and the pipeline choice change between them.
    engine.frameTime = 0.5f;
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.first);
        // Each pipeline keeps its own time: every case starts a fresh one.
        cSceneManager fresh(PipelineFactories());
        fresh.SetTerrain(new cFakeTerrain());
        fresh.AddEntity(new cWater(nullptr, sColor(u8{10}, u8{20}, u8{30}, u8{200}), 0.25f, c.speed, 3.0f));
        fresh.UseFixedFunctionPipeline(c.fixedFunction);
        // Clearing before each render makes the comparison see only that render's quad.
        renderer.calls.clear();
        fresh.Render(&camera);
        EXPECT_EQ(std::vector<std::string>{c.first}, Only(renderer.calls, {"RenderQuad3D"}));
        renderer.calls.clear();
        fresh.Render(&camera);
        EXPECT_EQ(std::vector<std::string>{c.second}, Only(renderer.calls, {"RenderQuad3D"}));
    }
}

// The water shader binds the distortion map to unit 0, rt0 to unit 1 and rt1 to unit 2, draws,
// then clears units 0 to 3 and restores cull mode 2.
TEST_F(PipelineTest, TheSurfaceMixesTheDistortionAndBothTargets)
{
    AddTerrain();
    AddWater(3.0f, 1.0f);
    // The fog bytes 255, 0, 51 reach the shader as (1, 0, 0.2) because each is divided by 255, and
    // the density 0.5 becomes the fourth component.
    scene.GetEnvironment()->SetFogColor(sColor(u8{255}, u8{0}, u8{51}, u8{255}));
    scene.GetEnvironment()->SetFogDensity(0.5f);
    const std::vector<std::string> calls = Frame(false);
    const std::string water = ProgramName(SCENE_SHADER_WATER);
    const std::vector<std::string> surface = Only(calls, {"Uniform " + water, "SetTexture", "RenderQuad3D", "SetCullMode"});
    // Checking starts at the u_WaterDUDV uniform, so uniforms and cull changes from earlier passes
    // are skipped.
    const auto begin = std::find(surface.begin(), surface.end(), "Uniform " + water + " u_WaterDUDV (0)");
    ASSERT_NE(surface.end(), begin);
    std::vector<std::string> tail(begin, surface.end());
    ASSERT_GE(tail.size(), 14u);
    tail.resize(14);
    // Keeps only the first 12 characters, which is exactly "RenderQuad3D", so the quad's corners
    // and colour are not compared here.
    tail[8] = tail[8].substr(0, 12);
    const std::vector<std::string> expected = {
        "Uniform " + water + " u_WaterDUDV (0)",
        "Uniform " + water + " u_Reflection (1)",
        "Uniform " + water + " u_Underwater (2)",
        "Uniform " + water + " u_Camera (16, 20, -40)",
        "Uniform " + water + " u_Fog (1, 0, 0.2, 0.5)",
        "SetTexture data/textures/water2_dudv.tga 0",
        "SetTexture rt0.texture 1",
        "SetTexture rt1.texture 2",
        "RenderQuad3D",
        "SetTexture null 0",
        "SetTexture null 1",
        "SetTexture null 2",
        "SetTexture null 3",
        "SetCullMode 2",
    };
    EXPECT_EQ(expected, tail);
    // The surface is drawn from both sides.
    EXPECT_EQ("SetCullMode 0", *(std::find(surface.rbegin(), surface.rend(), "SetCullMode 0")));
    cRecordingTexture* distortion = FindTexture(renderer, "data/textures/water2_dudv.tga");
    ASSERT_NE(nullptr, distortion);
    // The distortion texture is expected to use anisotropy 16.
    EXPECT_EQ(16, distortion->anisotropy);
}

// The reflection pass draws into rt0, mirrored about the water plane y = 3, after clearing rt0 to
// red. When a sky is present, it is mirrored around the camera first.
TEST_F(PipelineTest, TheReflectionMirrorsTheSceneAboutTheWaterIntoARedClearedTarget)
{
    AddTerrain();
    AddWater(3.0f, 1.0f);
    // The sky added in the second iteration stays in the scene, so that frame draws both the sky
    // and the terrain.
    for (bool withSky : {false, true}) {
        SCOPED_TRACE(withSky);
        if (withSky)
            scene.AddEntity(new cFakeSky());
        const std::map<std::string, std::vector<std::string>> passes = ByTarget(Frame(false));
        ASSERT_EQ(1u, passes.count("rt0"));
        const std::vector<std::string> transforms =
            Only(passes.at("rt0"), {"SetTransform", "PushTransform", "PopTransform", "SetCullMode 1"});
        std::vector<std::string> expected;
        if (withSky) {
            // The sky's transform puts the camera position (16, 20, -40) in the translation and
            // negates the Y axis.
            expected = {"PushTransform 0",
                        "SetTransform 0 (1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 16, 20, -40, 1) false",
                        "PopTransform 0"};
        }
        // Reflecting about y = 3 maps y to 6 - y: the Y axis is scaled by -1 and the translation
        // is (0, 2·3, 0). The mirror reverses triangle winding, so cull mode 1 is set only while
        // this transform is pushed.
        const std::vector<std::string> mirror = {
            "PushTransform 0",
            "SetTransform 0 (1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 6, 0, 1) false",
            "SetCullMode 1",
            "PopTransform 0",
        };
        expected.insert(expected.end(), mirror.begin(), mirror.end());
        EXPECT_EQ(expected, transforms);
        EXPECT_EQ(sColor(u8{255}, u8{0}, u8{0}, u8{255}), renderer.renderTargets[0]->clearColor);
        const f32* plane = g_pipelines.sm20->GetWaterPlane();
        // The plane (0, 1, 0, -3) is y - 3 = 0, the water level given to AddWater.
        EXPECT_EQ((std::vector<f32>{0, 1, 0, -3}), std::vector<f32>(plane, plane + 4));
        // No pass flags may be left set once the frame has finished.
        EXPECT_EQ(0u, g_pipelines.sm20->GetPassFlags());
    }
}

// Terrain culling by the water plane only starts on the second frame, once the first frame has
// produced a plane. The water passes also report a different last field from the main terrain
// pass.
TEST_F(PipelineTest, WaterPassesCullTerrainByThePlaneAndUseTheirOwnLevelDistance)
{
    // Leaf 0 lies below the water, leaf 1 above it, leaves 2 and 3 cross it.
    const f32 bottom[4] = {-10, 5, -5, -5};
    // With water at level 0, leaf 0 (-10 to -5) is fully under, leaf 1 (5 to 10) fully over, and
    // leaves 2 and 3 (-5 to 5) cross it.
    const f32 top[4] = {-5, 10, 5, 5};
    scene.SetTerrain(new cGridTerrain(renderer, bottom, top));
    AddWater(0.0f, 1.0f);
    sSceneDetailSettings detail;
    // A large detail distance keeps the main pass's choice the same for all four leaves.
    detail.lodDistance = 10000.0f;
    scene.SetDetailSettings(detail);

    // The first underwater pass runs before any plane is known: nothing is culled.
    std::map<std::string, std::vector<std::string>> passes = ByTarget(Frame(false));
    const std::vector<std::string> all = {
        "RenderIndexedPrimitives 4 0 10 101", "RenderIndexedPrimitives 4 0 11 101",
        "RenderIndexedPrimitives 4 0 12 102", "RenderIndexedPrimitives 4 0 13 102"};
    EXPECT_EQ(all, Only(passes["rt1"], {"RenderIndexedPrimitives "}));

    // On the second frame the underwater pass drops leaf 1, which lies only above the water. The
    // reflection drops leaf 0, which lies only below it. The crossing leaves 2 and 3 appear in
    // both.
    passes = ByTarget(Frame(false));
    const std::vector<std::string> underwater = {
        "RenderIndexedPrimitives 4 0 10 101", "RenderIndexedPrimitives 4 0 12 102",
        "RenderIndexedPrimitives 4 0 13 102"};
    EXPECT_EQ(underwater, Only(passes["rt1"], {"RenderIndexedPrimitives "}));
    const std::vector<std::string> reflection = {
        "RenderIndexedPrimitives 4 0 11 101", "RenderIndexedPrimitives 4 0 12 102",
        "RenderIndexedPrimitives 4 0 13 102"};
    EXPECT_EQ(reflection, Only(passes["rt0"], {"RenderIndexedPrimitives "}));
    // The frame's own terrain pass draws all four at the detail distance.
    const std::vector<std::string> frame = {
        "RenderIndexedPrimitives 4 0 10 100", "RenderIndexedPrimitives 4 0 11 100",
        "RenderIndexedPrimitives 4 0 12 100", "RenderIndexedPrimitives 4 0 13 100"};
    EXPECT_EQ(frame, Only(passes["frame"], {"RenderIndexedPrimitives "}));
}

// A texture that fails to load is requested again on every frame until it loads. Once loaded it is
// kept, and Shutdown releases it.
TEST_F(PipelineTest, WaterTexturesAreTriedAgainUntilTheyLoadAndGoWithShutdown)
{
    AddTerrain();
    AddWater(0.0f, 1.0f);
    renderer.missingFiles = {"data/textures/water2_dudv.tga", "data/textures/water.dds"};
    for (bool fixedFunction : {false, true}) {
        SCOPED_TRACE(fixedFunction);
        const char* file = fixedFunction ? "CreateTexture data/textures/water.dds" : "CreateTexture data/textures/water2_dudv.tga";
        // Two frames in a row, each tries the missing file exactly once.
        EXPECT_EQ(1u, Only(Frame(fixedFunction), {file}).size());
        EXPECT_EQ(1u, Only(Frame(fixedFunction), {file}).size());
    }
    // Once a file can be read, the next frame loads it and keeps it.
    renderer.missingFiles.clear();
    for (bool fixedFunction : {false, true}) {
        SCOPED_TRACE(fixedFunction);
        const char* file = fixedFunction ? "CreateTexture data/textures/water.dds" : "CreateTexture data/textures/water2_dudv.tga";
        // The first frame after the file becomes readable loads it, and the next frame reuses it
        // without creating it again.
        EXPECT_EQ(1u, Only(Frame(fixedFunction), {file}).size());
        EXPECT_EQ(0u, Only(Frame(fixedFunction), {file}).size());
    }

    // Loaded textures belong to the pipeline.
    for (bool fixedFunction : {false, true}) {
        IRenderingPipeline* pipeline =
            fixedFunction ? static_cast<IRenderingPipeline*>(g_pipelines.ffp) : g_pipelines.sm20;
        // The first Shutdown releases what earlier frames loaded. The frame then loads it again
        // and the second Shutdown releases that.
        pipeline->Shutdown();
        Frame(fixedFunction);
        pipeline->Shutdown();
    }
    // The renderer still holds the texture object after release, so its reference count can be
    // checked at zero.
    ASSERT_NE(nullptr, FindTexture(renderer, "data/textures/water.dds"));
    EXPECT_EQ(0, FindTexture(renderer, "data/textures/water.dds")->references);
    EXPECT_EQ(0, FindTexture(renderer, "data/textures/water2_dudv.tga")->references);
}
