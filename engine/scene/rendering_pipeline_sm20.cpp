/*
 * Draws a frame with programs: sky, scene meshes, terrain, vegetation with impostors, water, rain
 * and entities, with the water drawn through an underwater pass and a reflection pass into render
 * targets before its surface. Init loads every program in g_ShaderPaths and both targets, or
 * releases everything and fails, and Render draws nothing until it succeeds. During Render,
 * m_frame holds the camera, fog and light for the nested passes, and m_passFlags tells
 * RenderTerrain and RenderVegetation whether they run inside a water pass, which changes their
 * clipping, instance filter and program. The water passes need m_waterVisibility updated first.
 */
#include "scene/rendering_pipeline_sm20.h"

#include <cmath>

#include "core/engine.h"
#include "core/log.h"
#include "scene/billboard_set.h"
#include "scene/environment.h"
#include "scene/rain.h"
#include "scene/scene_manager.h"
#include "scene/sky_box.h"
#include "scene/terrain.h"
#include "scene/water.h"
#include "video/camera.h"
#include "video/render_target.h"
#include "video/shader.h"
#include "video/texture.h"

namespace quorbel::scene {

namespace {

using video::IRenderer;
using video::IShader;

// Fixed LOD distance for terrain drawn into the water targets, used in place of the detail
// setting.
constexpr f32 kWaterLodDistance = 250.0f;
constexpr f32 kReflectionClipOffset = 0.05f;
constexpr f32 kUnderwaterClipOffset = 0.5f;
constexpr const char* kDistortionFile = "data/textures/water2_dudv.tga";

// Terrain samplers shared by the terrain programs, by texture stage.
constexpr const char* kTerrainSamplers[] = {
    "u_DiffuseMap", "u_AlphaMap", "u_Lightmap", "u_BaseLayer", "u_Detail0", "u_Detail1", "u_Detail2", "u_Detail3",
};
// Stage order matches RenderWaterSurface: distortion 0, reflection 1, underwater 2.
constexpr const char* kWaterSamplers[] = {"u_WaterDUDV", "u_Reflection", "u_Underwater"};

template <class tObject>
void ReleaseSlot(tObject*& object)
{
    // The slot is nulled after release, so calling this again on it does nothing.
    if (object)
        object->Release();
    object = nullptr;
}

template <std::size_t N>
void SetSamplers(IShader* shader, const char* const (&names)[N])
{
    if (!shader)
        return;
    // The program is bound while its samplers are set, names[i] to stage i, and unbound
    // afterwards; a null program is skipped.
    g_pRenderer->SetShader(shader);
    for (std::size_t i = 0; i < N; ++i)
        shader->SetUniform1i(names[i], static_cast<int>(i));
    g_pRenderer->SetShader(nullptr);
}

IEntity* Special(const sSceneSpecialEntities* specials, eSpecialEntity slot)
{
    return specials ? specials->entities[slot] : nullptr;
}

f32 FrameTime()
{
    // Without an engine the frame time is zero, which stops the water scroll.
    return g_pEngine ? g_pEngine->GetFrameTime() : 0.0f;
}

// The clip plane that keeps y <= height (with no program bound it is taken
// in world space, with one it is carried into the program's clip space).
void ClipBelow(f32 height)
{
    const f32 plane[4] = {0.0f, -1.0f, 0.0f, height};
    g_pRenderer->SetClipPlane(0, 1, plane);
}

void ClipOff()
{
    // The second argument 0 disables clip plane 0.
    const f32 none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    g_pRenderer->SetClipPlane(0, 0, none);
}

void BindTerrainTextures(ITerrain* terrain, IShader* shader, bool bind)
{
    IRenderer* renderer = g_pRenderer;
    renderer->SetTexture(bind ? terrain->GetColorMap() : nullptr, 0);
    renderer->SetTexture(bind ? terrain->GetBlendMap() : nullptr, 1);
    renderer->SetTexture(bind ? terrain->GetLightmap() : nullptr, 2);
    // Layer i goes to stage i + 3, after the colour map, blend map and lightmap; a missing layer
    // is skipped, so its stage keeps whatever it held and gets no sampler or tiling uniform.
    for (int i = 0; i < kTerrainLayerCount; ++i) {
        video::ITexture2D* layer = terrain->GetLayerTexture(static_cast<u32>(i));
        if (!layer)
            continue;
        renderer->SetTexture(bind ? layer : nullptr, i + 3);
        // Unbinding clears the same stages without touching uniforms, and uniforms also need a
        // program.
        if (!bind || !shader)
            continue;
        shader->SetUniform1i(g_TerrainSamplerNames[i], i + 3);
        shader->SetUniform2(g_TerrainTilingNames[i], terrain->GetLayerTiling(static_cast<u32>(i)));
    }
}

} // namespace

cRenderingPipelineSM20::cRenderingPipelineSM20(sSceneSpecialEntities* specials, sSceneDetailSettings* detail)
    : m_detail(detail), m_specials(specials)
{
}

cRenderingPipelineSM20::~cRenderingPipelineSM20()
{
    Shutdown();
}

bool cRenderingPipelineSM20::Init()
{
    // Starting from released slots lets Init run again without leaking what an earlier call
    // created.
    ReleaseResources();
    IRenderer* renderer = g_pRenderer;
    if (!renderer)
        return false;
    bool complete = true;
    for (int i = 0; i < SCENE_SHADER_COUNT; ++i) {
        m_shaders[i] = renderer->CreateShaderFromFile(g_ShaderPaths[i], "", "");
        // The loop keeps loading after a failure; complete records whether every program loaded.
        complete = complete && m_shaders[i];
    }
    // SetSamplers skips programs that failed to load.
    SetSamplers(m_shaders[SCENE_SHADER_TERRAIN], kTerrainSamplers);
    SetSamplers(m_shaders[SCENE_SHADER_UNDERWATER_TERRAIN], kTerrainSamplers);
    SetSamplers(m_shaders[SCENE_SHADER_WATER], kWaterSamplers);
    m_reflection = renderer->CreateRenderTarget(kReflectionSize, kReflectionSize, video::RT_FORMAT_DEFAULT, 3);
    m_underwater = renderer->CreateRenderTarget(kUnderwaterSize, kUnderwaterSize, video::RT_FORMAT_RGBA, 3);
    m_initialized = complete && m_reflection && m_underwater;
    // A partial set is never kept: any missing program or target releases all of them.
    if (!m_initialized)
        ReleaseResources();
    return m_initialized;
}

void cRenderingPipelineSM20::Shutdown()
{
    ReleaseResources();
}

void cRenderingPipelineSM20::ReleaseResources()
{
    for (IShader*& shader : m_shaders)
        ReleaseSlot(shader);
    ReleaseSlot(m_reflection);
    ReleaseSlot(m_underwater);
    // The distortion texture is created lazily by RenderWater, so it is released here as well and
    // loaded again after the next Init.
    ReleaseSlot(m_distortion);
    m_initialized = false;
}

void cRenderingPipelineSM20::RenderStaticMesh(IStaticMesh* mesh)
{
    scene::RenderStaticMesh(mesh);
}

void cRenderingPipelineSM20::SetSunlightUniforms(const sVector3& viewer)
{
    IShader* sunlight = m_shaders[SCENE_SHADER_SUNLIGHT];
    if (!sunlight)
        return;
    sunlight->SetUniform1i("u_DiffuseMap", 0);
    sunlight->SetUniform1i("u_DetailMap", 1);
    sunlight->SetUniform3("u_SunDirection", viewer);
    sunlight->SetUniform3("u_Camera", viewer);
    sunlight->SetUniform4("u_Fog", m_frame.fog.vector);
}

void cRenderingPipelineSM20::Render(ISceneManager* scene, ICamera* camera)
{
    auto* viewer = dynamic_cast<cCamera*>(camera);
    IRenderer* renderer = g_pRenderer;
    // Nothing is drawn before a successful Init or without a cCamera.
    if (!m_initialized || !scene || !viewer || !renderer)
        return;
    // The camera is kept for the frame so the vegetation, impostor, water and rain passes can
    // reach its position and frustum; it is cleared at the end.
    m_frame.camera = viewer;
    const sVector3 position = viewer->position;

    IEnvironment* environment = scene->GetEnvironment();
    if (auto* sky = dynamic_cast<ISky*>(Special(m_specials, SPECIAL_SKY)))
        RenderSkyEntity(sky, position);
    // Fog and light are computed once and stored in m_frame for the nested passes.
    m_frame.fog = MakeFrameFog(environment);
    m_frame.light = MakeFrameLight(m_specials, position);
    ApplyFrameLight(m_frame.light);
    SetSunlightUniforms(position);
    ApplyFrameFog(m_frame.fog);

    RenderMeshPass(scene->GetMeshNodes(), *viewer->frustum, m_meshQueue);
    // Fog and lighting go off after the meshes; RenderVegetation applies them again for itself,
    // while the terrain gets fog through its program's u_Fog.
    renderer->SetFogMode(video::FOG_OFF);
    renderer->SetLighting(false);

    renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    renderer->SetAlphaTest(video::CMP_GEQUAL, 0.5f);
    // The main pass uses the ordinary terrain program; m_passFlags is clear here, so no water
    // plane reaches the chunk walk.
    RenderTerrain(scene, m_shaders[SCENE_SHADER_TERRAIN], camera, m_detail ? m_detail->lodDistance : 0.0f);
    RenderVegetation(scene);
    if (auto* water = dynamic_cast<IWater*>(Special(m_specials, SPECIAL_WATER)))
        RenderWater(scene, water);
    if (auto* rain = dynamic_cast<IRain*>(Special(m_specials, SPECIAL_RAIN)))
        RenderRain(rain);
    RenderFrameEntities(scene->GetEntities(), camera, position);

    renderer->SetAlphaTest(video::CMP_OFF, 0.0f);
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
    renderer->SetFogMode(video::FOG_OFF);
    // After Render, RenderVegetation finds no camera and draws nothing.
    m_frame.camera = nullptr;
}

void cRenderingPipelineSM20::RenderTerrain(ISceneManager* scene, IShader* shader, ICamera* camera, f32 lodDistance)
{
    auto* viewer = dynamic_cast<cCamera*>(camera);
    IRenderer* renderer = g_pRenderer;
    ITerrain* terrain = scene ? scene->GetTerrain() : nullptr;
    if (!terrain || !viewer || !renderer)
        return;
    // Fog comes from the scene's environment here rather than from m_frame, so this also works
    // when called outside Render.
    const sFrameFog fog = MakeFrameFog(scene->GetEnvironment());

    renderer->SetShader(shader);
    if (shader) {
        shader->SetUniform3("u_Camera", viewer->position);
        shader->SetUniform1i("u_DiffuseMap", 0);
        shader->SetUniform1i("u_AlphaMap", 1);
        shader->SetUniform1i("u_Lightmap", 2);
        shader->SetUniform4("u_Fog", fog.vector);
    }
    BindTerrainTextures(terrain, shader, true);

    sChunkWalk walk;
    walk.frustum = viewer->frustum;
    walk.viewer = viewer->position;
    walk.lodDistance = lodDistance;
    walk.lodBias = m_detail ? m_detail->lodBias : 0;
    // Inside a water pass the walk also gets m_waterPlane, with keepAbove set only for the
    // reflection.
    if (m_passFlags & (kReflectionPass | kUnderwaterPass)) {
        walk.plane = m_waterPlane;
        walk.keepAbove = (m_passFlags & kReflectionPass) != 0;
    }
    WalkChunkGrid(terrain->GetChunkGrid(), walk);

    renderer->SetVertexBuffer(nullptr);
    renderer->SetIndexBuffer(nullptr);
    BindTerrainTextures(terrain, shader, false);
    renderer->SetShader(nullptr);
}

void cRenderingPipelineSM20::RenderVegetation(ISceneManager* scene)
{
    ITerrain* terrain = scene->GetTerrain();
    // Works only while Render has set m_frame.camera.
    cCamera* camera = m_frame.camera;
    if (!terrain || !camera)
        return;
    IRenderer* renderer = g_pRenderer;
    renderer->SetCullMode(video::CULL_NONE);
    renderer->SetAlphaTest(video::CMP_GEQUAL, 0.35f);
    ApplyFrameFog(m_frame.fog);
    ApplyFrameLight(m_frame.light);

    m_vegetationQueue.clear();
    const f32 distance = m_detail ? m_detail->secondDistance : 0.0f;
    // PassFilter chooses which instances enter the queue for the current pass; outside a water
    // pass it returns an empty filter.
    CollectVegetation(terrain->GetVegetation(), *camera->frustum, camera->position, distance, m_vegetationQueue,
                      PassFilter());
    SortRenderQueue(m_vegetationQueue);
    // Inside the underwater pass foliage uses the underwater object program; otherwise no program
    // is bound for it.
    DrawFoliageQueue(m_vegetationQueue,
                     (m_passFlags & kUnderwaterPass) ? m_shaders[SCENE_SHADER_UNDERWATER_OBJECT] : nullptr);
    renderer->SetFogMode(video::FOG_OFF);
    renderer->SetLighting(false);

    // Impostors are drawn after fog and lighting are off, with their own program taking fog from
    // u_Fog.
    RenderImpostors(terrain);
    renderer->SetAlphaTest(video::CMP_OFF, 0.35f);
    renderer->SetCullMode(video::CULL_CW);
}

tInstanceFilter cRenderingPipelineSM20::PassFilter()
{
    // The clip plane leaves nothing of a plant that stays above it.
    if (m_passFlags & kUnderwaterPass)
        return [clip = m_underwaterClip](const sAABB& box) { return box.min.y <= clip; };
    // Unlike the underwater filter, which copies the clip height when it is made, this one reads
    // m_waterVisibility each time it tests a box.
    if (m_passFlags & kReflectionPass)
        return [this](const sAABB& box) { return m_waterVisibility.MayShowMirrorImage(box); };
    return {};
}

void cRenderingPipelineSM20::RenderImpostors(ITerrain* terrain)
{
    IShader* shader = m_shaders[SCENE_SHADER_IMPOSTORS];
    IRenderer* renderer = g_pRenderer;
    renderer->SetShader(shader);
    // m_frame.camera is used without a check: this runs only from RenderVegetation, after its
    // camera check.
    if (shader) {
        shader->SetUniform3("u_Camera", m_frame.camera->position);
        shader->SetUniform1f("u_ViewDistance", m_detail ? m_detail->secondDistance : 0.0f);
        shader->SetUniform1i("u_DiffuseMap", 0);
        shader->SetUniform4("u_Fog", m_frame.fog.vector);
    }
    CollectVegetationImpostors(terrain->GetVegetation(), m_impostors);
    for (const sVegetationImpostor& impostor : m_impostors) {
        // Impostors lacking a target or billboards are skipped; each of the others textures stage
        // 0 with its target before its billboards draw.
        if (!impostor.target || !impostor.billboards)
            continue;
        renderer->SetTexture(impostor.target->GetTexture(), 0);
        impostor.billboards->Render();
    }
    renderer->SetTexture(nullptr, 0);
    renderer->SetShader(nullptr);
}

void cRenderingPipelineSM20::RenderRain(IRain* rain)
{
    IRenderer* renderer = g_pRenderer;
    renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    // Depth writes are off while the blended drops draw and are turned back on afterwards.
    renderer->SetDepthWrite(false);
    renderer->SetTexture(rain->GetTexture(), 0);
    IShader* shader = m_shaders[SCENE_SHADER_RAIN];
    renderer->SetShader(shader);
    if (shader) {
        shader->SetUniform3("u_Camera", m_frame.camera->position);
        // The program's time is the engine time scaled by 0.01, or 0 without an engine.
        shader->SetUniform1f("u_Time", (g_pEngine ? g_pEngine->GetTime() : 0.0f) * 0.01f);
    }
    if (IBillboardSet* drops = rain->GetBillboardSet())
        drops->Render();
    renderer->SetShader(nullptr);
    renderer->SetTexture(nullptr, 0);
    renderer->SetDepthWrite(true);
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
}

void cRenderingPipelineSM20::RenderWater(ISceneManager* scene, IWater* water)
{
    // The surface pass uses the water program without a check, so the whole water draw stops here
    // when it is missing.
    if (!m_shaders[SCENE_SHADER_WATER]) {
        LogError("cRenderingPipelineSM20::RenderWater : no water shaders loaded\n");
        return;
    }
    sMatrix4 view, projection;
    g_pRenderer->GetTransform(video::MATRIX_VIEW, view.m);
    g_pRenderer->GetTransform(video::MATRIX_PROJECTION, projection.m);
    // The visibility is updated first from the current view times projection; the scissor
    // rectangles of both target passes and the reflection filter depend on it.
    m_waterVisibility.Update(scene->GetTerrain(), water->GetLevel(), view * projection, m_frame.camera->position);
    // Underwater, then reflection, each into its own target, before the surface samples both.
    RenderUnderwater(scene, water);
    RenderReflection(scene, water);
    m_waterTime += FrameTime() * water->GetSpeed() * 0.01f;
    // Loaded on first use and tried again each frame while it fails.
    if (!m_distortion)
        CreateDistortionTexture();
    RenderWaterSurface(water);
}

void cRenderingPipelineSM20::CreateDistortionTexture()
{
    m_distortion = g_pRenderer->CreateTexture(kDistortionFile);
    // Anisotropy 16 is applied only after a successful load.
    if (m_distortion)
        m_distortion->SetAnisotropy(16);
}

void cRenderingPipelineSM20::RenderUnderwater(ISceneManager* scene, IWater* water)
{
    IShader* terrainShader = m_shaders[SCENE_SHADER_UNDERWATER_TERRAIN];
    IShader* objectShader = m_shaders[SCENE_SHADER_UNDERWATER_OBJECT];
    if (!terrainShader || !objectShader) {
        LogError("cRenderingPipelineSM20::RenderUnderwater : no underwater shaders loaded\n");
        return;
    }
    // The flag makes RenderTerrain pass the water plane to the walk and RenderVegetation filter
    // with m_underwaterClip and use the underwater object program, until it is cleared at the end.
    m_passFlags |= kUnderwaterPass;
    const f32 level = water->GetLevel();
    const f32 density = water->GetDensity();
    IRenderer* renderer = g_pRenderer;
    renderer->SetRenderTarget(m_underwater);
    // The scissor follows SetRenderTarget and limits drawing to the pixels the surface later
    // reads.
    ScissorToWaterReads(kUnderwaterSize);

    renderer->SetShader(terrainShader);
    terrainShader->SetUniform1f("u_WaterLevel", level);
    terrainShader->SetUniform1f("u_WaterDensity", density);
    // Keeps y <= level + 0.5, a little above the surface: at level 10, geometry up to 10.5 stays.
    ClipBelow(level + kUnderwaterClipOffset);
    RenderTerrain(scene, terrainShader, m_frame.camera, kWaterLodDistance);

    renderer->SetShader(objectShader);
    objectShader->SetUniform1f("u_WaterLevel", level);
    objectShader->SetUniform1f("u_WaterDensity", density);
    objectShader->SetUniform1i("u_DiffuseMap", 0);
    // The clip is set again with the object program bound; m_underwaterClip, which PassFilter
    // copies, must be set before RenderVegetation runs.
    ClipBelow(level + kUnderwaterClipOffset);
    m_underwaterClip = level + kUnderwaterClipOffset;
    RenderVegetation(scene);

    ClipOff();
    renderer->SetShader(nullptr);
    renderer->SetScissor(false, 0, 0, 0, 0);
    renderer->SetRenderTarget(nullptr);
    // Cleared through a 16-bit mask so that the other flags survive.
    m_passFlags &= static_cast<u16>(~kUnderwaterPass);
}

void cRenderingPipelineSM20::RenderReflection(ISceneManager* scene, IWater* water)
{
    m_passFlags |= kReflectionPass;
    const f32 level = water->GetLevel();
    m_waterPlane[0] = 0.0f;
    m_waterPlane[1] = 1.0f;
    m_waterPlane[2] = 0.0f;
    // The plane (0, 1, 0, -level) gives y - level, positive above the water: at level 10, a point
    // at y 12 gives 2.
    m_waterPlane[3] = -level;
    IRenderer* renderer = g_pRenderer;
    m_reflection->SetClearColor(sColor(1.0f, 0.0f, 0.0f, 1.0f));
    renderer->SetRenderTarget(m_reflection);
    ScissorToWaterReads(kReflectionSize);

    const sVector3 viewer = m_frame.camera->position;
    if (auto* sky = dynamic_cast<ISky*>(Special(m_specials, SPECIAL_SKY))) {
        // Flipped upside down about the viewer.
        sMatrix4 skyMirror = sMatrix4::Scaling({1.0f, -1.0f, 1.0f});
        // The translation moves the flipped sky back onto the viewer, so it is drawn with a zero
        // position instead of the viewer's.
        skyMirror[12] = viewer.x;
        skyMirror[13] = viewer.y;
        skyMirror[14] = viewer.z;
        renderer->PushTransform(video::MATRIX_WORLD);
        renderer->SetTransform(video::MATRIX_WORLD, skyMirror, false);
        RenderSkyEntity(sky, sVector3());
        renderer->PopTransform(video::MATRIX_WORLD);
    }

    // The reflection about the plane y = level.
    sMatrix4 mirror = sMatrix4::Scaling({1.0f, -1.0f, 1.0f});
    // Element 13 is the y translation, so y becomes 2 * level - y: at level 10, a hill top at y 14
    // lands at 6.
    mirror[13] = 2.0f * level;
    IShader* terrainShader = m_shaders[SCENE_SHADER_TERRAIN];
    renderer->PushTransform(video::MATRIX_WORLD);
    renderer->SetShader(terrainShader);
    // Set while the terrain program is bound and before the mirror transform; the program is then
    // unbound, and RenderTerrain binds it again itself.
    ClipBelow(level + kReflectionClipOffset);
    renderer->SetShader(nullptr);
    renderer->SetTransform(video::MATRIX_WORLD, mirror, false);
    // The mirror's negative y scale reverses triangle winding, so the culled side flips from CW to
    // CCW for the mirrored geometry.
    renderer->SetCullMode(video::CULL_CCW);
    RenderTerrain(scene, terrainShader, m_frame.camera, kWaterLodDistance);
    // Set again before the vegetation draws.
    ClipBelow(level + kReflectionClipOffset);
    RenderVegetation(scene);

    renderer->PopTransform(video::MATRIX_WORLD);
    renderer->SetCullMode(video::CULL_CW);
    ClipOff();
    renderer->SetScissor(false, 0, 0, 0, 0);
    renderer->SetRenderTarget(nullptr);
    m_passFlags &= static_cast<u16>(~kReflectionPass);
}

void cRenderingPipelineSM20::ScissorToWaterReads(int targetSize)
{
    // The surface reads the targets only where it shows: the rest of them
    // (cleared or not) is never seen.
    f32 ndc[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    // If GetReadBounds leaves the array unchanged, all four bounds stay at -1 and the rectangle is
    // empty.
    m_waterVisibility.GetReadBounds(ndc);
    // NDC -1..1 maps to 0..targetSize pixels, with floor on the low side and ceil on the high side
    // so partly covered pixels are kept: for a size of 512, bounds -0.5 and 0.25 give pixels 128
    // and 320.
    const f32 scale = 0.5f * static_cast<f32>(targetSize);
    const int x0 = static_cast<int>(std::floor((ndc[0] + 1.0f) * scale));
    const int y0 = static_cast<int>(std::floor((ndc[1] + 1.0f) * scale));
    const int x1 = static_cast<int>(std::ceil((ndc[2] + 1.0f) * scale));
    const int y1 = static_cast<int>(std::ceil((ndc[3] + 1.0f) * scale));
    g_pRenderer->SetScissor(true, x0, y0, x1 - x0, y1 - y0);
}

void cRenderingPipelineSM20::RenderWaterSurface(IWater* water)
{
    IShader* shader = m_shaders[SCENE_SHADER_WATER];
    IRenderer* renderer = g_pRenderer;
    renderer->SetCullMode(video::CULL_NONE);
    renderer->SetShader(shader);
    // Sampler stages match kWaterSamplers; RenderWater has already checked that the program
    // exists.
    shader->SetUniform1i("u_WaterDUDV", 0);
    shader->SetUniform1i("u_Reflection", 1);
    shader->SetUniform1i("u_Underwater", 2);
    shader->SetUniform3("u_Camera", m_frame.camera->position);
    shader->SetUniform4("u_Fog", m_frame.fog.vector);
    renderer->SetTexture(m_distortion, 0);
    renderer->SetTexture(m_reflection->GetTexture(), 1);
    renderer->SetTexture(m_underwater->GetTexture(), 2);
    // No texture is passed since all three stages are already bound; unlike the fixed-function
    // pipeline, the water colour keeps its own alpha.
    DrawWaterQuad(nullptr, water->GetLevel(), m_waterTime, water->GetColor());
    for (int stage = 0; stage <= 3; ++stage)
        renderer->SetTexture(nullptr, stage);
    renderer->SetShader(nullptr);
    renderer->SetCullMode(video::CULL_CW);
}

IRenderingPipeline* NewRenderingPipelineSM20(sSceneSpecialEntities* specials, sSceneDetailSettings* detail)
{
    // The caller owns the result and must call Init before Render draws anything.
    return new cRenderingPipelineSM20(specials, detail);
}

} // namespace quorbel::scene
