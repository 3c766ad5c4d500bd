#pragma once

#include <vector>

#include "core/types.h"
#include "scene/entity_draws.h"
#include "scene/frame_passes.h"
#include "scene/render_queue.h"
#include "scene/rendering_pipeline.h"
#include "scene/scene_tables.h"
#include "scene/water_visibility.h"
#include "video/renderer.h"

namespace quorbel::scene {

class cCamera;
class IRain;
class ITerrain;
class IWater;

// The shader pipeline: terrain, vegetation, impostors, water and rain through
// the scene's programs, the water with a reflection and an underwater view
// rendered into targets of their own.
class cRenderingPipelineSM20 : public IRenderingPipeline
{
public:
    // Bits of the pass-flag word.
    static constexpr u16 kUnderwaterPass = 2;
    static constexpr u16 kReflectionPass = 4;
    static constexpr int kReflectionSize = 1024;
    static constexpr int kUnderwaterSize = 512;

    cRenderingPipelineSM20(sSceneSpecialEntities* specials, sSceneDetailSettings* detail);
    ~cRenderingPipelineSM20() override;
    cRenderingPipelineSM20(const cRenderingPipelineSM20&) = delete;
    cRenderingPipelineSM20& operator=(const cRenderingPipelineSM20&) = delete;

    // Creates the eight programs and both targets; on failure releases what
    // it made and returns false.
    bool Init() override;
    void Shutdown() override;
    bool IsInitialized() const override { return m_initialized; }
    void Render(ISceneManager* scene, ICamera* camera) override;
    void RenderStaticMesh(IStaticMesh* mesh) override;
    void RenderTerrain(ISceneManager* scene, video::IShader* shader, ICamera* camera, f32 lodDistance) override;

    u16 GetPassFlags() const { return m_passFlags; }
    const f32* GetWaterPlane() const { return m_waterPlane; }
    // The distortion's scroll, advanced by every water pass.
    f32 GetWaterTime() const { return m_waterTime; }

private:
    // What the passes of one frame share.
    struct sFrame
    {
        cCamera* camera = nullptr;
        sFrameFog fog;
        video::sLightDesc light;
    };

    void ReleaseResources();
    void BindSamplers();
    void SetSunlightUniforms(const sVector3& viewer);
    void RenderVegetation(ISceneManager* scene);
    // What the current pass can show of an instance: everything in the main
    // pass, what reaches below the clip height under water, and in the
    // reflection what the water can show the mirror image of.
    tInstanceFilter PassFilter();
    void RenderImpostors(ITerrain* terrain);
    void RenderRain(IRain* rain);
    // The water passes.
    void RenderWater(ISceneManager* scene, IWater* water);
    void RenderUnderwater(ISceneManager* scene, IWater* water);
    void RenderReflection(ISceneManager* scene, IWater* water);
    void RenderWaterSurface(IWater* water);
    // Limits drawing into a water target to where the surface reads it.
    void ScissorToWaterReads(int targetSize);
    void CreateDistortionTexture();

    video::IShader* m_shaders[SCENE_SHADER_COUNT] = {};
    video::IRenderTarget* m_reflection = nullptr;
    video::IRenderTarget* m_underwater = nullptr;
    bool m_initialized = false;
    tRenderQueue m_vegetationQueue;
    tRenderQueue m_meshQueue;
    u16 m_passFlags = 0;
    f32 m_waterPlane[4] = {};
    sSceneDetailSettings* m_detail;
    sSceneSpecialEntities* m_specials;
    sFrame m_frame;
    std::vector<sVegetationImpostor> m_impostors;
    // The water's scrolling distortion; tried again every frame until it loads.
    video::ITexture2D* m_distortion = nullptr;
    f32 m_waterTime = 0.0f;
    // The clip height of the underwater pass.
    f32 m_underwaterClip = 0.0f;
    cWaterVisibility m_waterVisibility;
};

} // namespace quorbel::scene
