#pragma once

#include "core/types.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class ISceneManager;
class IStaticMesh;
struct sSceneSpecialEntities;
struct sSceneDetailSettings;

// Draws one frame of a scene from a camera.
class IRenderingPipeline
{
public:
    virtual ~IRenderingPipeline() = default;

    // Creates what the pipeline needs; false when something is missing.
    virtual bool Init() = 0;
    // Releases it; the pipeline may be initialised again.
    virtual void Shutdown() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Render(ISceneManager* scene, ICamera* camera) = 0;
    // Every subset of the mesh with the current transform.
    virtual void RenderStaticMesh(IStaticMesh* mesh) = 0;
    virtual void RenderTerrain(ISceneManager* scene, video::IShader* shader, ICamera* camera, f32 lodDistance) = 0;
};

// The two pipelines; both keep the two pointers and read them every frame.
// Defined with the pipeline classes.
IRenderingPipeline* NewRenderingPipelineFFP(sSceneSpecialEntities* specials, sSceneDetailSettings* detail);
IRenderingPipeline* NewRenderingPipelineSM20(sSceneSpecialEntities* specials, sSceneDetailSettings* detail);

} // namespace quorbel::scene
