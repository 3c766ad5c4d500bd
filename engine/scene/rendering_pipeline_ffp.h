#pragma once

#include "core/types.h"
#include "scene/frame_passes.h"
#include "scene/render_queue.h"
#include "scene/rendering_pipeline.h"

namespace quorbel::scene {

class cCamera;
class IWater;

// The fixed-function pipeline: no programs and no render targets; the
// terrain with three texture stages, vegetation as meshes only, and the water
// as one blended, scrolling quad.
class cRenderingPipelineFFP : public IRenderingPipeline
{
public:
    static constexpr u8 kWaterAlpha = 150;

    cRenderingPipelineFFP(sSceneSpecialEntities* specials, sSceneDetailSettings* detail);
    ~cRenderingPipelineFFP() override;
    cRenderingPipelineFFP(const cRenderingPipelineFFP&) = delete;
    cRenderingPipelineFFP& operator=(const cRenderingPipelineFFP&) = delete;

    bool Init() override;
    // Releases the water texture.
    void Shutdown() override;
    bool IsInitialized() const override { return m_initialized; }
    void Render(ISceneManager* scene, ICamera* camera) override;
    void RenderStaticMesh(IStaticMesh* mesh) override;
    // The program is not used.
    void RenderTerrain(ISceneManager* scene, video::IShader* shader, ICamera* camera, f32 lodDistance) override;

    // The water's scroll, advanced by every water pass.
    f32 GetWaterTime() const { return m_waterTime; }

private:
    void RenderVegetation(ISceneManager* scene, cCamera& camera);
    void RenderWater(IWater* water);

    bool m_initialized = false;
    tRenderQueue m_vegetationQueue;
    tRenderQueue m_meshQueue;
    sSceneDetailSettings* m_detail;
    sSceneSpecialEntities* m_specials;
    // Tried again every frame until it loads.
    video::ITexture2D* m_waterTexture = nullptr;
    f32 m_waterTime = 0.0f;
};

} // namespace quorbel::scene
