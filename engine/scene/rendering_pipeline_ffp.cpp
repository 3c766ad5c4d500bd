/*
 * Draws a frame without programs or render targets, in the order sky, lit and fogged scene meshes,
 * terrain, vegetation, water and the other entities. Render sets the blend and alpha-test state
 * that the later passes share and resets both at the end; RenderVegetation and RenderWater turn
 * culling off and restore CULL_CW, and RenderWater also ends with blending off. The pipeline owns
 * its water texture, loaded on first use and released by Shutdown, and two render queues reused
 * each frame; the specials and detail settings are borrowed and may be null.
 */
#include "scene/rendering_pipeline_ffp.h"

#include "core/engine.h"
#include "scene/entity_draws.h"
#include "scene/environment.h"
#include "scene/scene_manager.h"
#include "scene/sky_box.h"
#include "scene/terrain.h"
#include "scene/water.h"
#include "video/camera.h"
#include "video/texture.h"

namespace quorbel::scene {

namespace {

using video::IRenderer;

constexpr const char* kWaterFile = "data/textures/water.dds";

IEntity* Special(const sSceneSpecialEntities* specials, eSpecialEntity slot)
{
    // A null specials table yields no entity, so every special pass is skipped.
    return specials ? specials->entities[slot] : nullptr;
}

} // namespace

cRenderingPipelineFFP::cRenderingPipelineFFP(sSceneSpecialEntities* specials, sSceneDetailSettings* detail)
    : m_detail(detail), m_specials(specials)
{
}

cRenderingPipelineFFP::~cRenderingPipelineFFP()
{
    // Releases the water texture if the owner never called Shutdown.
    Shutdown();
}

bool cRenderingPipelineFFP::Init()
{
    // Nothing is created here, so Init never fails; Render does not check the flag either.
    m_initialized = true;
    return true;
}

void cRenderingPipelineFFP::Shutdown()
{
    if (m_waterTexture)
        m_waterTexture->Release();
    // Cleared after release, so a second Shutdown, such as the one in the destructor, releases
    // nothing twice.
    m_waterTexture = nullptr;
    m_initialized = false;
}

void cRenderingPipelineFFP::RenderStaticMesh(IStaticMesh* mesh)
{
    scene::RenderStaticMesh(mesh);
}

void cRenderingPipelineFFP::Render(ISceneManager* scene, ICamera* camera)
{
    // Only a cCamera carries the position and frustum the passes need; any other camera type draws
    // nothing.
    auto* viewer = dynamic_cast<cCamera*>(camera);
    IRenderer* renderer = g_pRenderer;
    if (!scene || !viewer || !renderer)
        return;
    const sVector3 position = viewer->position;

    IEnvironment* environment = scene->GetEnvironment();
    // The sky goes first, before light and fog are applied.
    if (auto* sky = dynamic_cast<ISky*>(Special(m_specials, SPECIAL_SKY)))
        RenderSkyEntity(sky, position);
    const sFrameFog fog = MakeFrameFog(environment);
    ApplyFrameLight(MakeFrameLight(m_specials, position));
    ApplyFrameFog(fog);

    RenderMeshPass(scene->GetMeshNodes(), *viewer->frustum, m_meshQueue);
    // Fog and lighting are turned off after the meshes, so the terrain, vegetation, water and
    // entities start unlit.
    renderer->SetFogMode(video::FOG_OFF);
    renderer->SetLighting(false);
    // Fog stays on for the rest of the frame.
    ApplyFrameFog(fog);

    renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    renderer->SetAlphaTest(video::CMP_GEQUAL, 0.5f);
    // Without detail settings the LOD distance is 0.
    RenderTerrain(scene, nullptr, camera, m_detail ? m_detail->lodDistance : 0.0f);
    RenderVegetation(scene, *viewer);
    if (auto* water = dynamic_cast<IWater*>(Special(m_specials, SPECIAL_WATER)))
        RenderWater(water);
    RenderFrameEntities(scene->GetEntities(), camera, position);

    renderer->SetAlphaTest(video::CMP_OFF, 0.0f);
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
}

void cRenderingPipelineFFP::RenderTerrain(ISceneManager* scene, video::IShader*, ICamera* camera, f32 lodDistance)
{
    IRenderer* renderer = g_pRenderer;
    ITerrain* terrain = scene ? scene->GetTerrain() : nullptr;
    if (!terrain || !renderer)
        return;
    renderer->SetTexture(terrain->GetColorMap(), 0);
    renderer->SetTexture(terrain->GetLayerTexture(0), 1);
    renderer->SetTexture(terrain->GetLightmap(), 2);

    sChunkWalk walk;
    // A camera that is not a cCamera leaves the walk's frustum and viewer at their defaults.
    if (auto* viewer = dynamic_cast<cCamera*>(camera)) {
        walk.frustum = viewer->frustum;
        walk.viewer = viewer->position;
    }
    walk.lodDistance = lodDistance;
    walk.lodBias = m_detail ? m_detail->lodBias : 0;
    WalkChunkGrid(terrain->GetChunkGrid(), walk);

    // Unbinds the buffers and all three stages so that later fixed-function draws do not sample
    // terrain textures.
    renderer->SetVertexBuffer(nullptr);
    renderer->SetIndexBuffer(nullptr);
    renderer->SetTexture(nullptr, 0);
    renderer->SetTexture(nullptr, 1);
    renderer->SetTexture(nullptr, 2);
}

void cRenderingPipelineFFP::RenderVegetation(ISceneManager* scene, cCamera& camera)
{
    ITerrain* terrain = scene->GetTerrain();
    if (!terrain)
        return;
    IRenderer* renderer = g_pRenderer;
    ApplyFrameLight(MakeFrameLight(m_specials, camera.position));
    // With culling off, both faces of the plant meshes draw, and an alpha test at 0.35 cuts out
    // their transparent texels.
    renderer->SetCullMode(video::CULL_NONE);
    renderer->SetAlphaTest(video::CMP_GEQUAL, 0.35f);

    m_vegetationQueue.clear();
    const f32 distance = m_detail ? m_detail->secondDistance : 0.0f;
    CollectVegetation(terrain->GetVegetation(), *camera.frustum, camera.position, distance, m_vegetationQueue);
    SortRenderQueue(m_vegetationQueue);
    DrawFoliageQueue(m_vegetationQueue);

    renderer->SetLighting(false);
    // This turns the alpha test off, so in Render the water and entities that follow are drawn
    // without it; CULL_CW is restored.
    renderer->SetAlphaTest(video::CMP_OFF, 0.35f);
    renderer->SetCullMode(video::CULL_CW);
}

void cRenderingPipelineFFP::RenderWater(IWater* water)
{
    IRenderer* renderer = g_pRenderer;
    const f32 level = water->GetLevel();
    if (!m_waterTexture)
        m_waterTexture = renderer->CreateTexture(kWaterFile);
    // The scroll grows by frame time times speed times 0.01: a frame time of 0.02 at speed 50 adds
    // 0.01. Without an engine it stays still.
    m_waterTime += (g_pEngine ? g_pEngine->GetFrameTime() : 0.0f) * water->GetSpeed() * 0.01f;
    renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    renderer->SetCullMode(video::CULL_NONE);

    const sColor color = water->GetColor();
    // The water's own alpha is replaced by kWaterAlpha, so the quad is always blended at the same
    // opacity whatever colour the water reports.
    DrawWaterQuad(m_waterTexture, level, m_waterTime, sColor(color.r, color.g, color.b, kWaterAlpha));

    renderer->SetCullMode(video::CULL_CW);
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
}

IRenderingPipeline* NewRenderingPipelineFFP(sSceneSpecialEntities* specials, sSceneDetailSettings* detail)
{
    // The caller owns the result and must delete it; Init is not called here.
    return new cRenderingPipelineFFP(specials, detail);
}

} // namespace quorbel::scene
