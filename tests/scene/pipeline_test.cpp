/*
 * Drives the scene manager's shader and fixed-function pipelines over a recording renderer and
 * checks the calls they make: the programs and targets Init creates, sampler and uniform binding,
 * where the light and fog come from, the order of passes and states in a frame, and the state left
 * when the frame ends. Most tests go through PipelineTest's Frame, which clears the recorded calls
 * and renders one frame, and then use Only to keep the calls that start with given prefixes, so
 * each check looks at one kind of call. Two tests call GetChunkDrawLevel and CollectVegetation
 * directly on fakes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/frame_passes.h"
#include "scene/light.h"
#include "scene/scene_tables.h"
#include "pipeline_test_support.h"
#include "scene_files.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

// Keeps the calls whose text starts with "Create", in recorded order; rfind with a start of 0 can
// only match at the first character, so it works as a prefix test.
std::vector<std::string> InitCalls(cRecordingRenderer& renderer)
{
    std::vector<std::string> out;
    for (const std::string& call : renderer.calls)
        if (call.rfind("Create", 0) == 0)
            out.push_back(call);
    return out;
}

} // namespace

// Init must make one program per shader index, in index order, and then the two render targets; no
// other Create call may appear.
TEST_F(PipelineTest, InitCreatesTheEightProgramsBindsTheirSamplersAndMakesBothTargets)
{
    cRenderingPipelineSM20 pipeline(nullptr, nullptr);
    ASSERT_TRUE(pipeline.Init());
    EXPECT_TRUE(pipeline.IsInitialized());

    std::vector<std::string> expected;
    for (int i = 0; i < SCENE_SHADER_COUNT; ++i)
        expected.push_back("CreateShaderFromFile " + ProgramName(i) + " [] []");
    expected.push_back("CreateRenderTarget rt0 1024 1024 0 3");
    expected.push_back("CreateRenderTarget rt1 512 512 2 3");
    EXPECT_EQ(expected, InitCalls(renderer));

    // The terrain samplers on both terrain programs, the water's on its own,
    // each bracketed by binding and unbinding the program.
    const std::string terrain = ProgramName(SCENE_SHADER_TERRAIN);
    const std::vector<std::string> terrainSamplers = {
        "SetShader " + terrain,
        "Uniform " + terrain + " u_DiffuseMap (0)",
        "Uniform " + terrain + " u_AlphaMap (1)",
        "Uniform " + terrain + " u_Lightmap (2)",
        "Uniform " + terrain + " u_BaseLayer (3)",
        "Uniform " + terrain + " u_Detail0 (4)",
        "Uniform " + terrain + " u_Detail1 (5)",
        "Uniform " + terrain + " u_Detail2 (6)",
        "Uniform " + terrain + " u_Detail3 (7)",
        "SetShader null",
    };
    // Only the terrain program, the underwater terrain program and the water program bind
    // samplers: 10 calls each for the two terrain programs (bind, eight samplers, unbind) plus 5
    // for the water gives 25.
    const std::vector<std::string> bindings = Only(renderer.calls, {"SetShader", "Uniform"});
    ASSERT_EQ(25u, bindings.size());
    EXPECT_EQ(terrainSamplers, std::vector<std::string>(bindings.begin(), bindings.begin() + 10));
    const std::string under = ProgramName(SCENE_SHADER_UNDERWATER_TERRAIN);
    // The underwater terrain block starts right after the first 10 calls, so index 10 is its bind
    // and index 18 (10 + 8) its last sampler.
    EXPECT_EQ("SetShader " + under, bindings[10]);
    EXPECT_EQ("Uniform " + under + " u_Detail3 (7)", bindings[18]);
    const std::string water = ProgramName(SCENE_SHADER_WATER);
    const std::vector<std::string> waterSamplers = {
        "SetShader " + water,
        "Uniform " + water + " u_WaterDUDV (0)",
        "Uniform " + water + " u_Reflection (1)",
        "Uniform " + water + " u_Underwater (2)",
        "SetShader null",
    };
    // The water block holds the last 5 calls, from index 20 to the end.
    EXPECT_EQ(waterSamplers, std::vector<std::string>(bindings.begin() + 20, bindings.end()));

    // Shutdown gives everything back, and the pipeline starts again.
    pipeline.Shutdown();
    EXPECT_FALSE(pipeline.IsInitialized());
    EXPECT_TRUE(renderer.Unreleased().empty()) << ::testing::PrintToString(renderer.Unreleased());
    // A second Shutdown on a pipeline that is already shut down must do no harm, and Init must
    // then succeed again.
    pipeline.Shutdown();
    EXPECT_TRUE(pipeline.Init());
}

TEST_F(PipelineTest, AFailedInitReleasesWhatItMadeAndTheSceneRefusesToRender)
{
    // Each case makes Init fail in a different way: a missing terrain program file, a missing
    // sunlight program file, or render targets that fail to create.
    struct sCase
    {
        const char* missing;
        bool targetsFail;
    };
    const sCase cases[] = {
        {"data/shaders/common/terrain.txt", false},
        {"data/shaders/common/sunlight.txt", false},
        {"", true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.missing);
        // Each case gets its own recorder, so the Unreleased check sees only the objects this case
        // made.
        cRecordingRenderer local;
        local.missingFiles = {c.missing};
        local.renderTargetsFail = c.targetsFail;
        {
            // The manager lives in the inner scope, so it is destroyed before the next case makes
            // a new one, and g_pipelines then points at the new manager's pipelines.
            cSceneManager manager(PipelineFactories());
            EXPECT_EQ("cSceneManager::Render : failed to initialize rendering pipeline",
                      ErrorOf([&] { manager.Render(&camera); }));
            // A failed Init must leave the pipeline uninitialised and must have released every
            // object it created before failing.
            EXPECT_FALSE(g_pipelines.sm20->IsInitialized());
            EXPECT_TRUE(local.Unreleased().empty()) << ::testing::PrintToString(local.Unreleased());
            // The fixed-function pipeline has nothing to make.
            manager.UseFixedFunctionPipeline(true);
            // Switching to the fixed-function pipeline lets the same manager render without
            // throwing, even though the shader pipeline could not start.
            EXPECT_EQ("(nothing thrown)", ErrorOf([&] { manager.Render(&camera); }));
        }
    }
}

TEST_F(PipelineTest, TheLightComesFromTheDirectionalLightOrFromTheViewer)
{
    AddTerrain();
    // With no directional light, both pipelines place light 0 at the camera position (16, 20,
    // -40).
    for (bool fixedFunction : {false, true}) {
        const std::vector<std::string> lights = Only(Frame(fixedFunction), {"SetLight ", "EnableLight"});
        ASSERT_FALSE(lights.empty());
        EXPECT_EQ("SetLight 0 2 (16, 20, -40) (1, 1, 1)", lights[1]);
        // The light is enabled before it is set, so the enable comes first among the filtered
        // calls.
        EXPECT_EQ("EnableLight 0 true", lights[0]);
    }

    // Once a directional light is in the scene, every SetLight call carries a zero position and
    // the light's direction (0.5, -1, 0.25).
    auto* sun = new cDirectionalLight();
    sun->SetDirection({0.5f, -1.0f, 0.25f});
    scene.AddEntity(sun);
    for (bool fixedFunction : {false, true}) {
        const std::vector<std::string> lights = Only(Frame(fixedFunction), {"SetLight "});
        ASSERT_FALSE(lights.empty());
        for (const std::string& light : lights)
            EXPECT_EQ("SetLight 0 2 (0, 0, 0) (0.5, -1, 0.25)", light);
    }
}

// The cases require this rule: level = floor(distance to the box x 8 / lodDistance) + bias, capped
// at 7, with distance 0 inside the box. For example a viewer 200 away with a bias of 2 gives 6 + 2
// = 8, which is kept at 7.
TEST(ChunkLevel, DistanceLevelsWithTheBiasStopAtSeven)
{
    cFakeChunk chunk;
    chunk.box = {{0, 0, 0}, {32, 10, 32}};
    struct sCase
    {
        sVector3 viewer;
        f32 lodDistance;
        u32 bias;
        u32 level;
    };
    // A bias of 0xFFFFFFFF must also come out as 7, so adding the bias must not wrap around to a
    // small level.
    const sCase cases[] = {
        {{16, 5, 16}, 250, 0, 0},         // inside the box
        {{16, 5, 16}, 250, 3, 3},         // inside, with a bias
        {{-100, 0, 0}, 0, 2, 2},          // distance 0: only the bias
        {{-100, 0, 0}, 0, 9, 7},          // a bias beyond the last level
        {{-100, 0, 0}, 250, 0, 3},        // 100 x 8 / 250 = 3.2
        {{-100, 0, 0}, 250, 2, 5},
        {{-200, 0, 0}, 250, 0, 6},        // 6.4
        {{-200, 0, 0}, 250, 2, 7},        // 6 + 2 kept at 7
        {{-1e30f, 0, 0}, 250, 0, 7},      // far away
        {{-100, 0, 0}, 250, 0xFFFFFFFFu, 7},
        {{32, 40, 32}, 250, 0, 0},        // 30 above the nearest corner: 0.96
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewer.x << " " << c.lodDistance << " " << c.bias);
        EXPECT_EQ(c.level, GetChunkDrawLevel(chunk, c.viewer, c.lodDistance, c.bias));
    }
}

// The shader frame draws the main pass, then renders underwater into rt1 and the reflection into
// rt0, each with its own clip plane and impostor pass, and only then returns to the screen for the
// water surface, rain and billboard.
TEST_F(PipelineTest, OneShaderFrameDrawsItsPassesInOrder)
{
    AddTerrain();
    scene.AddEntity(new cFakeSky());
    AddWater(2.0f, 1.0f);
    scene.AddEntity(new cFakeRain());
    auto* billboard = new cFakeBillboard();
    billboard->SetWidth(1);
    billboard->SetHeight(1);
    scene.AddEntity(billboard);

    const std::string terrain = ProgramName(SCENE_SHADER_TERRAIN);
    const std::string underTerrain = ProgramName(SCENE_SHADER_UNDERWATER_TERRAIN);
    const std::string underObject = ProgramName(SCENE_SHADER_UNDERWATER_OBJECT);
    const std::string impostors = ProgramName(SCENE_SHADER_IMPOSTORS);
    const std::vector<std::string> impostorPass = {"SetShader " + impostors, "SetShader null"};
    // The main pass runs lighting and fog on, then off after the meshes, then the terrain program,
    // then on and off again around the vegetation.
    std::vector<std::string> expected = {
        "SetLighting true", "SetFogMode 3",                       // light, fog
        "SetFogMode 0", "SetLighting false",                      // after the meshes
        "SetShader " + terrain, "SetShader null",                 // terrain
        "SetFogMode 3", "SetLighting true",                       // vegetation
        "SetFogMode 0", "SetLighting false",
    };
    expected.insert(expected.end(), impostorPass.begin(), impostorPass.end());
    // The underwater pass binds rt1 before any of its programs and clips both the terrain and the
    // object programs with the same plane.
    const std::vector<std::string> underwater = {
        "SetRenderTarget rt1",
        "SetShader " + underTerrain, "SetClipPlane 0 1 (0, -1, 0, 2.5)",
        "SetShader " + underTerrain, "SetShader null",
        "SetShader " + underObject, "SetClipPlane 0 1 (0, -1, 0, 2.5)",
        "SetFogMode 3", "SetLighting true",
        "SetShader " + underObject, "SetShader null",             // the shaded queue
        "SetFogMode 0", "SetLighting false",
    };
    expected.insert(expected.end(), underwater.begin(), underwater.end());
    expected.insert(expected.end(), impostorPass.begin(), impostorPass.end());
    // The reflection pass first clears the clip plane and unbinds the underwater target, then
    // binds rt0 and clips the terrain program.
    const std::vector<std::string> reflection = {
        "SetClipPlane 0 0 (0, 0, 0, 0)", "SetShader null", "SetRenderTarget null",
        "SetRenderTarget rt0",
        "SetShader " + terrain, "SetClipPlane 0 1 (0, -1, 0, 2.05)", "SetShader null",
        "SetShader " + terrain, "SetShader null",
        "SetClipPlane 0 1 (0, -1, 0, 2.05)",
        "SetFogMode 3", "SetLighting true",
        "SetFogMode 0", "SetLighting false",
    };
    expected.insert(expected.end(), reflection.begin(), reflection.end());
    expected.insert(expected.end(), impostorPass.begin(), impostorPass.end());
    // Back on the screen with the clip plane cleared, the water surface is one quad drawn under
    // the water program, and the rain's program is bound and unbound without drawing a quad.
    const std::vector<std::string> rest = {
        "SetClipPlane 0 0 (0, 0, 0, 0)", "SetRenderTarget null",
        "SetShader " + ProgramName(SCENE_SHADER_WATER), "RenderQuad3D", "SetShader null",   // surface
        "SetShader " + ProgramName(SCENE_SHADER_RAIN), "SetShader null",                    // rain
        "RenderQuad3D",                                                                     // billboard
        "SetFogMode 0",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());

    std::vector<std::string> order = Only(Frame(false), {"SetShader", "SetRenderTarget", "SetClipPlane", "SetFogMode",
                                                         "SetLighting", "RenderQuad3D"});
    // RenderQuad3D calls carry their vertex data; cutting them down to the name keeps the expected
    // order independent of the quad geometry.
    for (std::string& call : order)
        if (call.rfind("RenderQuad3D", 0) == 0)
            call = "RenderQuad3D";
    EXPECT_EQ(expected, order);
}

TEST_F(PipelineTest, TheFixedFunctionFrameBindsNoProgramOrTargetAndDrawsNoRain)
{
    AddTerrain();
    AddWater(2.0f, 1.0f);
    scene.AddEntity(new cFakeRain());
    const std::vector<std::string> calls = Frame(true);
    // The fixed-function frame must create and bind no program or target. It still draws the water
    // quad but nothing for the rain.
    EXPECT_TRUE(Only(calls, {"SetShader", "SetRenderTarget", "CreateShader", "CreateRenderTarget"}).empty());
    const std::vector<std::string> expected = {
        "SetTexture null 0",  // the mesh queue's unbinding
        "SetTexture colormap 0", "SetTexture base 1", "SetTexture lightmap 2",
        "SetTexture null 0", "SetTexture null 1", "SetTexture null 2",
        "SetTexture null 0",  // the vegetation queue's
    };
    std::vector<std::string> textures = Only(calls, {"SetTexture"});
    EXPECT_EQ(expected, textures);
    // The water is the only quad.
    EXPECT_EQ(1u, Only(calls, {"RenderQuad3D"}).size());
}

TEST_F(PipelineTest, BothFramesEndWithBlendingAndAlphaTestOffButOnlyTheShaderFrameTurnsFogOff)
{
    AddTerrain();
    AddWater(0.0f, 1.0f);
    for (bool fixedFunction : {false, true}) {
        SCOPED_TRACE(fixedFunction);
        const std::vector<std::string> calls = Frame(fixedFunction);
        // Both frames must restore the same blend, alpha-test, cull and depth-write state whatever
        // the passes set. Only fog differs: the shader frame ends with fog off, while the
        // fixed-function frame leaves exp2 fog on.
        EXPECT_EQ(video::BLEND_NONE, renderer.GetSrcBlend());
        EXPECT_EQ(video::BLEND_NONE, renderer.GetDstBlend());
        EXPECT_EQ(video::CMP_OFF, renderer.GetAlphaTestFunc());
        EXPECT_EQ(video::CULL_CW, renderer.GetCullMode());
        EXPECT_TRUE(renderer.GetDepthWrite());
        EXPECT_EQ(fixedFunction ? video::FOG_EXP2 : video::FOG_OFF, renderer.GetFogMode());
        const std::vector<std::string> targets = Only(calls, {"SetRenderTarget"});
        if (!targets.empty()) {
            EXPECT_EQ("SetRenderTarget null", targets.back());
        }
        const std::vector<std::string> shaders = Only(calls, {"SetShader"});
        if (!shaders.empty()) {
            EXPECT_EQ("SetShader null", shaders.back());
        }
        // The last recorded call tells which step closes each frame: a blend reset for fixed
        // function, turning fog off for shaders.
        EXPECT_EQ(calls.back(), fixedFunction ? "SetBlendMode 0 0" : "SetFogMode 0");
    }
}

TEST_F(PipelineTest, FogComesFromTheEnvironment)
{
    AddTerrain();
    // The colour bytes become 51 / 255 = 0.2, 102 / 255 = 0.4 and 255 / 255 = 1. The byte alpha of
    // 0 is expected to reach SetFogColor as 1.
    scene.GetEnvironment()->SetFogColor(sColor(u8{51}, u8{102}, u8{255}, u8{0}));
    scene.GetEnvironment()->SetFogDensity(0.125f);
    const std::vector<std::string> calls = Frame(false);
    const std::vector<std::string> fog = Only(calls, {"SetFogParameter", "SetFogColor"});
    ASSERT_GE(fog.size(), 2u);
    EXPECT_EQ("SetFogParameter 2 0.125", fog[0]);
    EXPECT_EQ("SetFogColor 0 (0.2, 0.4, 1, 1)", fog[1]);
    const std::string terrain = ProgramName(SCENE_SHADER_TERRAIN);
    const std::vector<std::string> uniforms = Only(calls, {"Uniform " + terrain});
    // u_Fog packs the fog colour with the density 0.125 as its fourth value. Only layers 0 and 2
    // have textures, so only u_BaseLayer/u_ScaleBase and u_Detail1/u_Scale1 are set, with the
    // tilings (4, 5) and (6, 7) that cGridTerrain gives them.
    const std::vector<std::string> expected = {
        "Uniform " + terrain + " u_Camera (16, 20, -40)",
        "Uniform " + terrain + " u_DiffuseMap (0)",
        "Uniform " + terrain + " u_AlphaMap (1)",
        "Uniform " + terrain + " u_Lightmap (2)",
        "Uniform " + terrain + " u_Fog (0.2, 0.4, 1, 0.125)",
        "Uniform " + terrain + " u_BaseLayer (3)",
        "Uniform " + terrain + " u_ScaleBase (4, 5)",
        "Uniform " + terrain + " u_Detail1 (5)",
        "Uniform " + terrain + " u_Scale1 (6, 7)",
    };
    EXPECT_EQ(expected, uniforms);
    // The sunlight program gets its values without being bound.
    const std::string sunlight = ProgramName(SCENE_SHADER_SUNLIGHT);
    // Five uniforms reach the sunlight program with no SetShader for it at any point in the frame.
    EXPECT_EQ(5u, Only(calls, {"Uniform " + sunlight}).size());
    EXPECT_TRUE(Only(calls, {"SetShader " + sunlight}).empty());
}

TEST_F(PipelineTest, TheTerrainPassDrawsEveryLeafAtItsLevelAndUnbindsItsStages)
{
    cGridTerrain* terrain = AddTerrain();
    sSceneDetailSettings detail;
    detail.lodDistance = 250.0f;
    detail.lodBias = 1;
    scene.SetDetailSettings(detail);
    // Leaf 3 (x 96..128) is out of sight.
    camera.frustumObject.SetPlane(0, -1, 0, 0, 90);
    camera.position = {16, 0, 16};
    const std::vector<std::string> calls = Frame(false);
    // Leaf 0 holds the viewer; leaf 1 is 16 away (level 0), leaf 2 48 away (level 1).
    const std::vector<std::string> expected = {
        "RenderIndexedPrimitives 4 0 10 101",
        "RenderIndexedPrimitives 4 0 11 101",
        "RenderIndexedPrimitives 4 0 12 102",
    };
    // Each draw carries the leaf's vertex count (10 + leaf index) and 100 + level indices. The
    // bias of 1 is added to each distance level, so the counts are 101, 101 and 102.
    EXPECT_EQ(expected, Only(calls, {"RenderIndexedPrimitives "}));
    const std::vector<std::string> stages = Only(calls, {"SetTexture"});
    // The stages follow the textures the terrain owns: colour 0, blend 1, lightmap 2, base layer 3
    // and layer 2 at stage 5. Stage 4 has no texture, so it is neither bound nor unbound.
    const std::vector<std::string> expectedStages = {
        "SetTexture null 0", "SetTexture colormap 0", "SetTexture blendmap 1", "SetTexture lightmap 2", "SetTexture base 3",
        "SetTexture detail1 5", "SetTexture null 0", "SetTexture null 1", "SetTexture null 2",
        "SetTexture null 3", "SetTexture null 5",
    };
    ASSERT_GE(stages.size(), expectedStages.size());
    EXPECT_EQ(expectedStages, std::vector<std::string>(stages.begin(), stages.begin() + 11));
    (void)terrain;
}

TEST_F(PipelineTest, TheEntityLoopPlaysStoppedSoundsAndDrawsBillboards)
{
    auto* stopped = new cPlayingSound();
    auto* playing = new cPlayingSound();
    playing->source.playing = true;
    scene.AddEntity(stopped);
    scene.AddEntity(playing);
    auto* billboard = new cFakeBillboard();
    billboard->SetTexture("leaf.tga");
    billboard->SetWidth(1);
    billboard->SetHeight(1);
    scene.AddEntity(billboard);
    // Entities of a type code without their interface are passed over.
    scene.AddEntity(new cPlainEntity<ENTITY_LENS_FLARE>());
    scene.AddEntity(new cPlainEntity<ENTITY_BUTTERFLIES>());
    for (bool fixedFunction : {false, true}) {
        // Resetting the flag makes the sound look stopped again, so each of the two frames must
        // play it once, giving 2 plays. The sound that is already playing is never played.
        stopped->source.playing = false;
        const std::vector<std::string> quads = Only(Frame(fixedFunction), {"RenderQuad3D"});
        EXPECT_EQ(1u, quads.size());
        // The lens flare and butterflies entities carry only a type code, and they must add no
        // quad: the billboard's is the only one.
        EXPECT_TRUE(stopped->source.playing);
    }
    EXPECT_EQ(2, stopped->source.plays);
    EXPECT_EQ(0, playing->source.plays);
}

TEST_F(PipelineTest, NoWaterRainOrSkyMeansNoTargetAndNoQuad)
{
    AddTerrain();
    const std::vector<std::string> calls = Frame(false);
    // With only terrain, the frame must make no target, quad, clip plane or texture, and the
    // pipeline's pass flags stay 0.
    EXPECT_TRUE(Only(calls, {"SetRenderTarget", "RenderQuad3D", "SetClipPlane", "CreateTexture"}).empty());
    EXPECT_EQ(0u, g_pipelines.sm20->GetPassFlags());
}

TEST(VegetationWalk, InstancesWithinTheDistanceAndInSightAreQueuedChildrenFirst)
{
    cFakeVegetation root;
    auto* child = new cFakeVegetation();
    root.children[5] = child;
    // Places a mesh instance on a node at a translation. The first colour byte is the fade, and it
    // becomes the queued weight as fade / 255.
    const auto place = [](cFakeVegetation& node, const char* name, sVector3 at, u8 fade) {
        auto* instance = new sVegetationInstance();
        instance->mesh = new cFakeMesh(nullptr, name, {std::string(name) + ".tga"});
        instance->world = sMatrix4::Translation(at);
        // memcpy lays the bytes down in memory order, so the fade is the first byte whatever type
        // color has.
        const u8 bytes[4] = {fade, 1, 2, 3};
        std::memcpy(&instance->color, bytes, 4);
        node.instances.push_back(instance);
    };
    place(root, "near", {3, 0, 4}, 255);      // 5 away
    place(root, "far", {0, 0, 26}, 255);      // beyond 25
    place(root, "edge", {0, 0, 25}, 51);      // exactly 25: kept
    place(root, "behind", {-10, 0, 0}, 255);  // x < 0 is out of sight
    place(*child, "child", {0, 10, 0}, 128);

    cOpenCamera camera;
    // Plane 0 leaves out points with x < 0; the other planes stay open, as cOpenCamera sets them.
    camera.frustumObject.SetPlane(0, 1, 0, 0, 0.5f);
    tRenderQueue queue;
    queue.resize(3);  // what a previous pass left is kept: the pass empties it
    queue.clear();
    // Only near (5), edge (25, kept at the limit) and child (10) pass. The child node's instances
    // come first, ahead of the root's own instances in the order they were placed.
    CollectVegetation(&root, *camera.frustum, camera.position, 25.0f, queue);
    ASSERT_EQ(3u, queue.size());
    EXPECT_EQ("child.tga", queue[0].subset->GetTexture()->GetName());
    EXPECT_FLOAT_EQ(128 / 255.0f, queue[0].weight);
    EXPECT_FLOAT_EQ(10.0f, queue[0].distance);
    EXPECT_EQ("near.tga", queue[1].subset->GetTexture()->GetName());
    EXPECT_FLOAT_EQ(1.0f, queue[1].weight);
    EXPECT_FLOAT_EQ(5.0f, queue[1].distance);
    EXPECT_FLOAT_EQ(3.0f, queue[1].matrix[12]);
    EXPECT_EQ("edge.tga", queue[2].subset->GetTexture()->GetName());
    EXPECT_FLOAT_EQ(0.2f, queue[2].weight);

    // A pass's filter sees each box as the placement puts it in the world
    // and leaves out what it refuses.
    std::vector<sAABB> seen;
    queue.clear();
    // The filter is asked only about instances that already passed the distance and sight tests: 3
    // boxes, with the child's box starting at y 10. It refuses that box, which leaves near and
    // edge.
    CollectVegetation(&root, *camera.frustum, camera.position, 25.0f, queue, [&](const sAABB& box) {
        seen.push_back(box);
        return box.min.y < 5.0f;
    });
    ASSERT_EQ(3u, seen.size());
    EXPECT_FLOAT_EQ(10.0f, seen[0].min.y);
    EXPECT_FLOAT_EQ(3.0f, seen[1].min.x);
    ASSERT_EQ(2u, queue.size());
    EXPECT_EQ("near.tga", queue[0].subset->GetTexture()->GetName());
}

TEST_F(PipelineTest, OneFixedFunctionFrameSetsItsStatesInOrder)
{
    AddTerrain();
    AddWater(2.0f, 1.0f);
    // The fixed-function frame keeps fog on after the meshes and sets alpha test, blending and
    // culling for each pass. The vegetation pass uses an alpha reference of 0.35 against 0.5 for
    // meshes and terrain, and the water changes the cull mode only around its quad.
    std::vector<std::string> order = Only(Frame(true), {"SetFogMode", "SetLighting", "SetCullMode", "SetAlphaTest",
                                                        "SetBlendMode", "RenderQuad3D"});
    for (std::string& call : order)
        if (call.rfind("RenderQuad3D", 0) == 0)
            call = "RenderQuad3D";
    const std::vector<std::string> expected = {
        "SetLighting true", "SetFogMode 3",                              // light, fog
        "SetAlphaTest 6 0.5", "SetAlphaTest 0 0.5",                      // meshes
        "SetFogMode 0", "SetLighting false", "SetFogMode 3",             // fog stays on
        "SetBlendMode 7 8", "SetAlphaTest 6 0.5",                        // terrain
        "SetLighting true", "SetCullMode 0", "SetAlphaTest 6 0.35",      // vegetation
        "SetAlphaTest 6 0.5", "SetBlendMode 0 0",                        // leaves whole
        "SetBlendMode 7 8", "SetAlphaTest 6 0.35",
        "SetLighting false", "SetAlphaTest 0 0.35", "SetCullMode 2",
        "SetBlendMode 7 8", "SetCullMode 0", "RenderQuad3D", "SetCullMode 2", "SetBlendMode 0 0",  // water
        "SetAlphaTest 0 0", "SetBlendMode 0 0",
    };
    EXPECT_EQ(expected, order);
}
