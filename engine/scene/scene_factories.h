#pragma once

#include <string>

#include "core/math.h"
#include "core/types.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class cResourceManager;
class IResourceManager;
class IStaticMesh;
class ITerrain;
class ISky;
class ILensFlare;
class ISprite;
class IParticleSystem;
class IBillboardSet;
class IRain;
class IButterflies;
class IBillboard;
class ISound;
class IRenderingPipeline;
struct sSceneSpecialEntities;
struct sSceneDetailSettings;

// A new camera with the four projection values.
ICamera* NewCamera(f64 fieldOfView, f64 aspectRatio, f64 nearPlane, f64 farPlane);

// The constructors through which the resource manager and the scene manager
// make the classes of other files. GetSceneFactories() holds the real ones
// (the New... functions beside each interface); a test may hand in its own.
struct sSceneFactories
{
    IStaticMesh* (*staticMesh)(cResourceManager* owner, const std::string& fileName, u16 flags);
    ICamera* (*camera)(f64 fieldOfView, f64 aspectRatio, f64 nearPlane, f64 farPlane);
    ITerrain* (*terrain)(const f32* heights, s32 size, s32 mapSize, f32 horizontalScale, s32 chunkSize);
    ITerrain* (*terrainFromFile)(const std::string& fileName, f32 horizontalScale, s32 chunkSize);
    ITerrain* (*worldTerrain)(IResourceManager* manager, const std::string& fileName);
    ISky* (*skyBox)();
    ILensFlare* (*lensFlare)();
    ISprite* (*sprite)(const std::string& textureFile, f32 width, f32 height);
    IParticleSystem* (*particleSystem)();
    IBillboardSet* (*billboardSet)();
    IRain* (*rain)(IResourceManager* owner, u32 totalBillboards, f32 radius, f32 width, f32 height);
    IButterflies* (*butterflies)(IResourceManager* owner, const sVector3& centre, f32 value);
    IBillboard* (*billboard)();
    ISound* (*sound)();
    IRenderingPipeline* (*pipelineFFP)(sSceneSpecialEntities* specials, sSceneDetailSettings* detail);
    IRenderingPipeline* (*pipelineSM20)(sSceneSpecialEntities* specials, sSceneDetailSettings* detail);
};

const sSceneFactories& GetSceneFactories();

} // namespace quorbel::scene
