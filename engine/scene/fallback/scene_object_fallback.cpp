// Stand-ins for the scene classes whose files are not in this build yet.
// They are weak and live in a library linked after quorbel_scene, so the
// real definitions always win.
#include "core/exception.h"
#include "scene/billboard.h"
#include "scene/billboard_set.h"
#include "scene/butterflies.h"
#include "scene/lens_flare.h"
#include "scene/particle_system.h"
#include "scene/rain.h"
#include "scene/rendering_pipeline.h"
#include "scene/scene_factories.h"
#include "scene/serializer.h"
#include "scene/sky_box.h"
#include "scene/sound.h"
#include "scene/sprite.h"
#include "scene/static_mesh.h"

#define QUORBEL_WEAK __attribute__((weak))

namespace quorbel::scene {

namespace {

[[noreturn]] void Unavailable(const char* what)
{
    ThrowException("%s : not available in this build", what);
}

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

QUORBEL_WEAK ISky* NewSkyBox()
{
    Unavailable("cSky");
}

QUORBEL_WEAK ILensFlare* NewLensFlare()
{
    Unavailable("cLensFlare");
}

QUORBEL_WEAK ISprite* NewSprite(const std::string&, f32, f32)
{
    Unavailable("cSprite");
}

QUORBEL_WEAK IParticleSystem* NewParticleSystem()
{
    Unavailable("cParticleSystem");
}

QUORBEL_WEAK IBillboardSet* NewBillboardSet()
{
    Unavailable("cBillboardSet");
}

QUORBEL_WEAK IRain* NewRain(IResourceManager*, u32, f32, f32, f32)
{
    Unavailable("cRain");
}

QUORBEL_WEAK IButterflies* NewButterflies(IResourceManager*, const sVector3&, f32)
{
    Unavailable("cButterflies");
}

QUORBEL_WEAK IBillboard* NewBillboard()
{
    Unavailable("cBillboard");
}

QUORBEL_WEAK ISound* NewSoundEntity()
{
    Unavailable("cSound");
}

QUORBEL_WEAK IRenderingPipeline* NewRenderingPipelineFFP(sSceneSpecialEntities*, sSceneDetailSettings*)
{
    return new cUnavailablePipeline();
}

QUORBEL_WEAK IRenderingPipeline* NewRenderingPipelineSM20(sSceneSpecialEntities*, sSceneDetailSettings*)
{
    return new cUnavailablePipeline();
}

} // namespace quorbel::scene
