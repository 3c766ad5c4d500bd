#pragma once

#include <map>
#include <string>

#include "core/color.h"
#include "core/math.h"
#include "core/types.h"
#include "scene/scene_factories.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class IEntity;
class IStaticMesh;
class ITerrain;
class ISky;
class ILensFlare;
class ISprite;
class IParticleSystem;
class IBillboardSet;
class IScenePath;
class IRain;
class IWater;
class IButterflies;
class IBillboard;
class ISound;
class IDirectionalLight;

// The factory of every scene object. Creators log what they make and return
// null on failure; the caller owns what they return.
class IResourceManager
{
public:
    virtual ~IResourceManager() = default;

    // Deletes the manager.
    virtual void Release() = 0;
    // Meshes are cached by the exact file name and shared.
    virtual IStaticMesh* CreateMesh(const std::string& fileName, u16 flags) = 0;
    virtual ICamera* CreateCamera(f64 fieldOfView, f64 aspectRatio, f64 nearPlane, f64 farPlane) = 0;
    virtual ITerrain* CreateEmptyTerrain(const f32* heights, s32 size, s32 mapSize, f32 horizontalScale,
                                         s32 chunkSize) = 0;
    // The older terrain file format.
    virtual ITerrain* LoadTerrain(const std::string& fileName, f32 horizontalScale, s32 chunkSize) = 0;
    // The world file with "data/world/world.vegetation".
    virtual ITerrain* CreateTerrain(const std::string& fileName) = 0;
    virtual ISky* CreateSkyBox() = 0;
    virtual ILensFlare* CreateLensFlare() = 0;
    virtual ISprite* CreateSprite(const std::string& textureFile, f32 width, f32 height) = 0;
    virtual IParticleSystem* CreateParticleSystem() = 0;
    // Always throws: there is no atmosphere.
    virtual IEntity* CreateAtmosphere() = 0;
    virtual IBillboardSet* CreateBillboardSet() = 0;
    virtual IScenePath* CreateScenePath() = 0;
    // Null, with an error line naming the value, for a count or radius that
    // RainCountProblem or RainRadiusProblem refuses.
    virtual IRain* CreateRain(u32 totalBillboards, f32 radius, f32 width, f32 height) = 0;
    virtual IWater* CreateWater(const sColor* color, f32 density, f32 speed, f32 level) = 0;
    virtual IButterflies* CreateButterflies(const sVector3& centre, f32 value) = 0;
    // The two sizes are not used: a new billboard is 0 by 0.
    virtual IBillboard* CreateBillboard(f32 width, f32 height) = 0;
    virtual ISound* CreateSound() = 0;
    virtual IDirectionalLight* CreateDirectionalLight() = 0;
};

class cResourceManager : public IResourceManager
{
public:
    explicit cResourceManager(const sSceneFactories& factories = GetSceneFactories());
    ~cResourceManager() override;
    cResourceManager(const cResourceManager&) = delete;
    cResourceManager& operator=(const cResourceManager&) = delete;

    void Release() override;
    IStaticMesh* CreateMesh(const std::string& fileName, u16 flags) override;
    ICamera* CreateCamera(f64 fieldOfView, f64 aspectRatio, f64 nearPlane, f64 farPlane) override;
    ITerrain* CreateEmptyTerrain(const f32* heights, s32 size, s32 mapSize, f32 horizontalScale,
                                 s32 chunkSize) override;
    ITerrain* LoadTerrain(const std::string& fileName, f32 horizontalScale, s32 chunkSize) override;
    ITerrain* CreateTerrain(const std::string& fileName) override;
    ISky* CreateSkyBox() override;
    ILensFlare* CreateLensFlare() override;
    ISprite* CreateSprite(const std::string& textureFile, f32 width, f32 height) override;
    IParticleSystem* CreateParticleSystem() override;
    IEntity* CreateAtmosphere() override;
    IBillboardSet* CreateBillboardSet() override;
    IScenePath* CreateScenePath() override;
    IRain* CreateRain(u32 totalBillboards, f32 radius, f32 width, f32 height) override;
    IWater* CreateWater(const sColor* color, f32 density, f32 speed, f32 level) override;
    IButterflies* CreateButterflies(const sVector3& centre, f32 value) override;
    IBillboard* CreateBillboard(f32 width, f32 height) override;
    ISound* CreateSound() override;
    IDirectionalLight* CreateDirectionalLight() override;

    // Called by a mesh whose last reference went: drops its cache entry
    // (only while the entry is still that mesh).
    void RemoveMesh(const std::string& fileName, const IStaticMesh* mesh);
    // Whether a mesh of that name is cached.
    bool IsMeshCached(const std::string& fileName) const;
    // Releases every cached mesh once and forgets them all.
    void Clear();

private:
    sSceneFactories m_factories;
    std::map<std::string, IStaticMesh*> m_meshes;
};

} // namespace quorbel::scene
