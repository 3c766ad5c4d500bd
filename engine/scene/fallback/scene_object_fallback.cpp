// Stand-ins for the scene classes whose files are not in this build yet.
// They are weak and live in a library linked after quorbel_scene, so the
// real definitions always win.
#include "scene/rendering_pipeline.h"
#include "scene/scene_factories.h"

#define QUORBEL_WEAK __attribute__((weak))

namespace quorbel::scene {

namespace {

// A pipeline that cannot be initialised.
class cUnavailablePipeline : public IRenderingPipeline
{
public:
    bool Init() override { return false; }
    void Shutdown() override {}
    bool IsInitialized() const override { return false; }
    void Render(ISceneManager*, ICamera*) override {}
    void RenderStaticMesh(IStaticMesh*) override {}
    void RenderTerrain(ISceneManager*, video::IShader*, ICamera*, f32) override {}
};

} // namespace

QUORBEL_WEAK IRenderingPipeline* NewRenderingPipelineFFP(sSceneSpecialEntities*, sSceneDetailSettings*)
{
    return new cUnavailablePipeline();
}

QUORBEL_WEAK IRenderingPipeline* NewRenderingPipelineSM20(sSceneSpecialEntities*, sSceneDetailSettings*)
{
    return new cUnavailablePipeline();
}

} // namespace quorbel::scene
