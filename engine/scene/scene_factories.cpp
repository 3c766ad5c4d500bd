/*
 * Supplies the real constructors for the scene factory table, including a camera constructor that
 * fills in the four projection values.
 */
#include "scene/scene_factories.h"

#include "scene/billboard.h"
#include "scene/billboard_set.h"
#include "scene/butterflies.h"
#include "scene/lens_flare.h"
#include "scene/particle_system.h"
#include "scene/rain.h"
#include "scene/rendering_pipeline.h"
#include "scene/sky_box.h"
#include "scene/sound.h"
#include "scene/sprite.h"
#include "scene/static_mesh.h"
#include "scene/terrain.h"
#include "video/camera.h"

namespace quorbel::scene {

ICamera* NewCamera(f64 fieldOfView, f64 aspectRatio, f64 nearPlane, f64 farPlane)
{
    // Only the projection values are set; every other camera member keeps what cCamera's
    // constructor gives it.
    auto* camera = new cCamera();
    camera->fieldOfView = fieldOfView;
    camera->aspectRatio = aspectRatio;
    camera->nearPlane = nearPlane;
    camera->farPlane = farPlane;
    return camera;
}

const sSceneFactories& GetSceneFactories()
{
    // Built once on the first call and then shared. The entries are positional, in the field order
    // of sSceneFactories. The two pipeline entries have the same type, so swapping them would
    // still compile.
    static const sSceneFactories factories = {
        NewStaticMesh,    NewCamera,      NewTerrain,          NewTerrainFromFile,
        LoadWorldTerrain, NewSkyBox,      NewLensFlare,        NewSprite,
        NewParticleSystem, NewBillboardSet, NewRain,           NewButterflies,
        NewBillboard,     NewSoundEntity, NewRenderingPipelineFFP, NewRenderingPipelineSM20,
    };
    return factories;
}

} // namespace quorbel::scene
