#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "scene/scene_manager.h"
#include "scene/terrain.h"
#include "scene/water.h"
#include "video/camera.h"
#include "video/texture.h"
#include "fake_engine.h"
#include "pipeline_pixel_support.h"
#include "scene_files.h"
#include "scene_fakes.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr f32 kGround = 3.0f;
constexpr f32 kLevel = 1.0f;

// Programs with the inputs and uniforms the pipelines hand them: the terrain
// shows its colour map, the water its vertex colour, both faded into the fog
// colour with exp(-(distance x density)^2); the others draw flat colours.
const char* const kTerrainProgram = R"(<vertex>
float4x4 d3d_WorldViewProjectionMatrix;
float3 u_Camera;
float4 u_Fog;
float2 u_ScaleBase;
float2 u_Scale0;
float2 u_Scale1;
float2 u_Scale2;
float2 u_Scale3;
void main(in float3 position : POSITION, in float3 normal : NORMAL, in float2 mapUV : TEXCOORD0,
          in float2 detailUV : TEXCOORD1, out float4 oPosition : POSITION, out float2 oMapUV : TEXCOORD0,
          out float oFog : TEXCOORD1)
{
    oPosition = mul(float4(position, 1.0), d3d_WorldViewProjectionMatrix);
    oMapUV = mapUV + (u_ScaleBase + u_Scale0 + u_Scale1 + u_Scale2 + u_Scale3) * 0.0;
    float distance = length(position - u_Camera) * u_Fog.w;
    oFog = exp(-distance * distance);
}
<fragment>
float4 u_Fog;
sampler2D u_DiffuseMap : register(s0);
float4 main(in float2 mapUV : TEXCOORD0, in float fog : TEXCOORD1) : COLOR
{
    return float4(lerp(u_Fog.rgb, tex2D(u_DiffuseMap, mapUV).rgb, fog), 1.0);
}
)";

const char* const kUnderwaterTerrainProgram = R"(<vertex>
float4x4 d3d_WorldViewProjectionMatrix;
float3 u_Camera;
float4 u_Fog;
float u_WaterLevel;
float u_WaterDensity;
void main(in float3 position : POSITION, in float3 normal : NORMAL, in float2 mapUV : TEXCOORD0,
          in float2 detailUV : TEXCOORD1, out float4 oPosition : POSITION, out float oDepth : TEXCOORD0)
{
    oPosition = mul(float4(position, 1.0), d3d_WorldViewProjectionMatrix);
    oDepth = (u_WaterLevel - position.y) * u_WaterDensity + length(u_Camera) * u_Fog.w * 0.0;
}
<fragment>
sampler2D u_DiffuseMap : register(s0);
float4 main(in float depth : TEXCOORD0) : COLOR
{
    return float4(tex2D(u_DiffuseMap, float2(0.5, 0.5)).rgb * 0.0 + float3(0.0, 0.0, saturate(depth)), 1.0);
}
)";

const char* const kWaterProgram = R"(<vertex>
float4x4 d3d_WorldViewProjectionMatrix;
float3 u_Camera;
void main(in float3 position : POSITION, in float4 colour : COLOR0, in float2 uv : TEXCOORD0,
          out float4 oPosition : POSITION, out float4 oColour : COLOR0, out float2 oUV : TEXCOORD0,
          out float3 oToCamera : TEXCOORD1)
{
    oPosition = mul(float4(position, 1.0), d3d_WorldViewProjectionMatrix);
    oColour = colour;
    oUV = uv;
    oToCamera = u_Camera - position;
}
<fragment>
float4 u_Fog;
sampler2D u_WaterDUDV : register(s0);
sampler2D u_Reflection : register(s1);
sampler2D u_Underwater : register(s2);
float4 main(in float4 colour : COLOR0, in float2 uv : TEXCOORD0, in float3 toCamera : TEXCOORD1) : COLOR
{
    float3 targets = tex2D(u_WaterDUDV, uv).rgb + tex2D(u_Reflection, uv).rgb + tex2D(u_Underwater, uv).rgb;
    float distance = length(toCamera) * u_Fog.w;
    return float4(lerp(u_Fog.rgb, colour.rgb + targets * 0.0, exp(-distance * distance)), 1.0);
}
)";

// Meshes drawn through the shaded queue: world, view and projection apart.
const char* const kObjectProgram = R"(<vertex>
float4x4 u_WorldMatrix;
float4x4 u_ViewMatrix;
float4x4 u_ProjectionMatrix;
float3 u_Camera;
float4 u_Fog;
float u_WaterLevel;
float u_WaterDensity;
void main(in float3 position : POSITION, in float4 colour : COLOR0, in float3 normal : NORMAL,
          in float2 uv : TEXCOORD0, out float4 oPosition : POSITION, out float4 oColour : COLOR0,
          out float2 oUV : TEXCOORD0)
{
    float4 world = mul(float4(position, 1.0), u_WorldMatrix);
    oPosition = mul(mul(world, u_ViewMatrix), u_ProjectionMatrix);
    oColour = colour + float4(u_Camera, u_WaterLevel + u_WaterDensity) * u_Fog * 0.0;
    oUV = uv;
}
<fragment>
sampler2D u_DiffuseMap : register(s0);
float4 main(in float4 colour : COLOR0, in float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(u_DiffuseMap, uv) * colour;
}
)";

// Billboards expanded from their centre by the corner code.
const char* const kBillboardProgram = R"(<vertex>
float4x4 d3d_WorldViewProjectionMatrix;
float3 u_Camera;
float u_ViewDistance;
float u_Time;
float4 u_Fog;
void main(in float4 centre : TEXCOORD0, in float3 corner : POSITION, in float4 colour : COLOR0,
          out float4 oPosition : POSITION, out float4 oColour : COLOR0, out float2 oUV : TEXCOORD0)
{
    float3 at = centre.xyz + corner * (u_ViewDistance + u_Time) * 0.0 + u_Camera * 0.0;
    oPosition = mul(float4(at, 1.0), d3d_WorldViewProjectionMatrix);
    oColour = colour + u_Fog * 0.0;
    oUV = corner.xy * 0.5 + 0.5;
}
<fragment>
sampler2D u_DiffuseMap : register(s0);
float4 main(in float4 colour : COLOR0, in float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(u_DiffuseMap, uv) * colour;
}
)";

const char* const kSunlightProgram = R"(<vertex>
float4x4 d3d_WorldViewProjectionMatrix;
float3 u_SunDirection;
float3 u_Camera;
float4 u_Fog;
void main(in float3 position : POSITION, in float3 normal : NORMAL, in float2 mapUV : TEXCOORD0,
          in float2 detailUV : TEXCOORD1, out float4 oPosition : POSITION, out float2 oMapUV : TEXCOORD0,
          out float2 oDetailUV : TEXCOORD1, out float oLight : TEXCOORD2)
{
    oPosition = mul(float4(position, 1.0), d3d_WorldViewProjectionMatrix);
    oMapUV = mapUV;
    oDetailUV = detailUV;
    oLight = saturate(dot(normal, normalize(u_SunDirection))) + length(u_Camera) * u_Fog.w * 0.0;
}
<fragment>
sampler2D u_DiffuseMap : register(s0);
sampler2D u_DetailMap : register(s1);
float4 main(in float2 mapUV : TEXCOORD0, in float2 detailUV : TEXCOORD1, in float light : TEXCOORD2) : COLOR
{
    return tex2D(u_DiffuseMap, mapUV) * tex2D(u_DetailMap, detailUV) * light;
}
)";

struct sRGB
{
    int r, g, b;
};

// A Direct3D 9 renderer on a small headless window with a scene of one flat
// green terrain (0..64 on x and z, at height 3) and blue water at 1 all around
// it, seen from above its edge looking along +x, with magenta fog.
class PipelinePixels : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_renderer.Get());
        WritePrograms();
        BuildScene();
    }

    void WritePrograms()
    {
        const std::string folder = "data/shaders/common/";
        m_files.Write(folder + "terrain_d3d9.txt", kTerrainProgram);
        m_files.Write(folder + "water_d3d9.txt", kWaterProgram);
        m_files.Write(folder + "underwaterTerrain_d3d9.txt", kUnderwaterTerrainProgram);
        m_files.Write(folder + "underwaterObject_d3d9.txt", kObjectProgram);
        m_files.Write(folder + "vegetation_d3d9.txt", kObjectProgram);
        m_files.Write(folder + "impostors_d3d9.txt", kBillboardProgram);
        m_files.Write(folder + "rain_d3d9.txt", kBillboardProgram);
        m_files.Write(folder + "sunlight_d3d9.txt", kSunlightProgram);
    }

    void BuildScene()
    {
        m_scene = std::make_unique<cSceneManager>(RealPipelines());
        const std::vector<f32> heights(64 * 64, kGround);
        ITerrain* terrain = NewTerrain(heights.data(), 64, 16, 1.0f, 32);
        ASSERT_NE(nullptr, terrain->GetColorMap());
        std::vector<u8> texels(16 * 16 * 3, 0);
        for (std::size_t i = 1; i < texels.size(); i += 3)
            texels[i] = 255;
        ASSERT_TRUE(terrain->GetColorMap()->UpdateData(0, 0, 16, 16, texels.data()));
        m_scene->SetTerrain(terrain);
        m_scene->AddEntity(new cWater(nullptr, sColor(u8{0}, u8{0}, u8{255}, u8{255}), 0.1f, 1.0f, kLevel));
        m_scene->GetEnvironment()->SetFogColor(sColor(u8{255}, u8{0}, u8{255}, u8{255}));
        m_scene->GetEnvironment()->SetFogDensity(0.01f);

        m_camera.position = {-12.0f, kGround + 8.0f, 32.0f};
        m_camera.LookAt({4.0f, kGround, 32.0f});
        m_camera.farPlane = 1000.0;
        m_camera.nearPlane = 0.1;
    }

    // Stand-in content with the real pipelines.
    static sSceneFactories RealPipelines()
    {
        sSceneFactories factories = FakeFactories();
        factories.pipelineSM20 = GetSceneFactories().pipelineSM20;
        factories.pipelineFFP = GetSceneFactories().pipelineFFP;
        return factories;
    }

    // One frame of the scene through a pipeline, read back as rows top first.
    std::vector<u32> RenderFrame(bool fixedFunction)
    {
        m_scene->UseFixedFunctionPipeline(fixedFunction);
        video::IRenderer* renderer = m_renderer.Get();
        renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
        renderer->SetCamera(&m_camera, true);
        m_scene->Render(&m_camera);
        std::vector<u32> pixels = m_renderer.ReadBackBuffer();
        renderer->EndFrame();
        return pixels;
    }

    // The pixel at x and y counted from the top.
    static sRGB At(const std::vector<u32>& pixels, int x, int y)
    {
        const u32 p = pixels.at(static_cast<std::size_t>(y) * kWidth + x);
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
    }

    cSceneFiles m_files;
    cFakeEngine m_engine;
    cPixelRenderer m_renderer{"pipelinepixels", kWidth, kHeight};
    std::unique_ptr<cSceneManager> m_scene;
    cCamera m_camera;
};

void ExpectColor(const sRGB& expected, const sRGB& actual, int tolerance, const char* what)
{
    EXPECT_NEAR(expected.r, actual.r, tolerance) << what;
    EXPECT_NEAR(expected.g, actual.g, tolerance) << what;
    EXPECT_NEAR(expected.b, actual.b, tolerance) << what;
}

// Rows of the centre column, from the top: above the horizon, far water at
// the horizon, the far and the near edge of the terrain, near water.
constexpr int kColumn = kWidth / 2;
constexpr int kSky = 10;
constexpr int kHorizon = 32;
constexpr int kFarGround = 40;
constexpr int kNearGround = 62;
constexpr int kNearWater = 100;

const sRGB kClear{0, 0, 0};
const sRGB kFog{255, 0, 255};
const sRGB kGreen{0, 255, 0};
const sRGB kBlue{0, 0, 255};

} // namespace

TEST_F(PipelinePixels, TheShaderPipelineShowsTerrainWaterAndFog)
{
    const std::vector<u32> pixels = RenderFrame(false);
    ASSERT_EQ(static_cast<std::size_t>(kWidth) * kHeight, pixels.size());
    ExpectColor(kClear, At(pixels, kColumn, kSky), 0, "nothing above the horizon");
    ExpectColor(kFog, At(pixels, kColumn, kHorizon), 12, "far water lost in the fog");
    ExpectColor(kGreen, At(pixels, kColumn, kNearGround), 16, "near terrain");
    ExpectColor(kBlue, At(pixels, kColumn, kNearWater), 16, "near water");
    // The far edge of the terrain is already fading into the fog.
    const sRGB far = At(pixels, kColumn, kFarGround);
    EXPECT_GT(far.r, At(pixels, kColumn, kNearGround).r + 30);
    EXPECT_GT(far.g, far.r);
}

TEST_F(PipelinePixels, TheFixedFunctionPipelineShowsTerrainWaterAndFog)
{
    std::vector<u32> pixels = RenderFrame(true);
    ASSERT_EQ(static_cast<std::size_t>(kWidth) * kHeight, pixels.size());
    ExpectColor(kClear, At(pixels, kColumn, kSky), 0, "nothing above the horizon");
    ExpectColor(kGreen, At(pixels, kColumn, kNearGround), 16, "near terrain");
    const sRGB far = At(pixels, kColumn, kFarGround);
    EXPECT_GT(far.r, At(pixels, kColumn, kNearGround).r + 30);
    EXPECT_GT(far.g, far.r);
    // The water is blended over the cleared background at alpha 150; without
    // fog it keeps its own colour from near to far.
    m_scene->GetEnvironment()->SetFogDensity(0.0f);
    pixels = RenderFrame(true);
    ASSERT_FALSE(pixels.empty());
    ExpectColor({0, 0, 150}, At(pixels, kColumn, kNearWater), 6, "near water");
    ExpectColor({0, 0, 150}, At(pixels, kColumn, kHorizon), 6, "far water");
    ExpectColor(kGreen, At(pixels, kColumn, kFarGround), 16, "far terrain without fog");
}

// A 2 x 2 TGA distortion map that distorts nothing: a still, level surface.
std::string StillDistortionMap()
{
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = tga[14] = 2;
    tga[16] = 24;
    return tga + std::string(12, '\x80');
}

// Through the real water programs, deep water looks the same over the sea
// bottom as past the terrain's edge, where there is none: the edge does not
// show. The camera looks along the edge x = 0, so columns the same distance
// either side of the centre see the water at the same angle and distance.
TEST_F(PipelinePixels, DeepWaterHidesWhereTheSeaBottomEnds)
{
    for (const std::string program : {"water_d3d9.txt", "underwaterTerrain_d3d9.txt"})
        m_files.Write("data/shaders/common/" + program,
                      testsupport::ReadFileBytes(QUORBEL_CONTENT_ROOT "/data/shaders/common/" + program));
    m_files.Write("data/textures/water2_dudv.tga", StillDistortionMap());
    m_scene = std::make_unique<cSceneManager>(RealPipelines());
    const std::vector<f32> heights(64 * 64, 1.5f);
    m_scene->SetTerrain(NewTerrain(heights.data(), 64, 16, 2.0f, 32));
    m_scene->AddEntity(new cWater(nullptr, sColor(u8{255}, u8{255}, u8{255}, u8{255}), 0.5f, 1.0f, 10.0f));
    m_scene->GetEnvironment()->SetFogColor(sColor(u8{180}, u8{200}, u8{220}, u8{255}));
    m_scene->GetEnvironment()->SetFogDensity(0.0f);
    m_camera.position = {0.0f, 40.0f, 150.0f};
    m_camera.LookAt({0.0f, 10.0f, 40.0f});

    const std::vector<u32> pixels = RenderFrame(false);
    ASSERT_EQ(static_cast<std::size_t>(kWidth) * kHeight, pixels.size());
    for (const int row : {kHeight / 2 - 10, kHeight / 2, kHeight / 2 + 10})
        for (const int offset : {12, 30, 60}) {
            SCOPED_TRACE("row " + std::to_string(row) + ", " + std::to_string(offset) + " pixels aside");
            ExpectColor(At(pixels, kColumn - offset, row), At(pixels, kColumn + offset, row), 2, "water");
        }
}
