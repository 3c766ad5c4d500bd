/*
 * Builds every scene object through a table of factory functions, logging each attempt and turning
 * a cException or a failed allocation into a null result through Guarded. Most creators first
 * write an open "Creating ..." line, which Succeeded closes when an object came back. Static
 * meshes are the one cached kind. CreateMesh hands out the cached pointer with an added reference,
 * and RemoveMesh lets a departing mesh drop its entry. Clear releases whatever is still cached,
 * and the destructor calls it too.
 */
#include "scene/resource_manager.h"

#include <new>
#include <utility>

#include "core/exception.h"
#include "core/log.h"
#include "scene/billboard.h"
#include "scene/environment.h"
#include "scene/billboard_set.h"
#include "scene/butterflies.h"
#include "scene/lens_flare.h"
#include "scene/light.h"
#include "scene/particle_system.h"
#include "scene/rain.h"
#include "scene/scene_path.h"
#include "scene/sky_box.h"
#include "scene/sound.h"
#include "scene/sprite.h"
#include "scene/static_mesh.h"
#include "scene/terrain.h"
#include "scene/water.h"

namespace quorbel::scene {

namespace {

// Guarded writes the allocation message with a bare "%s", so this form leaves the log line open.
// The Line form below ends the line itself.
const char* const kAllocationFailed = "failed to allocate memory";
const char* const kAllocationFailedLine = "failed to allocate memory\n";

// Runs a constructor. A cException is written to the error log with the
// format, an allocation failure with its message; both give null.
template <class Make>
auto Guarded(Make make, const char* exceptionFormat, const char* allocationMessage) -> decltype(make())
{
    // Only these two exception types become null; any other exception passes on to the caller.
    try {
        return make();
    } catch (const cException& e) {
        LogError(exceptionFormat, e.GetMessage());
    } catch (const std::bad_alloc&) {
        LogError("%s", allocationMessage);
    }
    // Reached only from the two catches; because decltype(make()) is a pointer type, nullptr
    // converts to it.
    return nullptr;
}

// The creating line is already written; finishes it on success.
template <class T>
T* Succeeded(T* object)
{
    // On null nothing is added here, since Guarded has already written the error line.
    if (object)
        Log("succeeded\n");
    return object;
}

} // namespace

cResourceManager::cResourceManager(const sSceneFactories& factories) : m_factories(factories)
{
}

cResourceManager::~cResourceManager()
{
    Clear();
}

void cResourceManager::Release()
{
    // The destructor runs Clear first, so cached meshes are released; the manager must not be
    // touched after this call.
    delete this;
}

IStaticMesh* cResourceManager::CreateMesh(const std::string& fileName, u16 flags)
{
    Log("Creating mesh( %s )... ", fileName.c_str());
    // The key is the exact string, so "a.x" and "./a.x" become two separate meshes.
    const auto cached = m_meshes.find(fileName);
    if (cached != m_meshes.end()) {
        // Each hit adds a reference for the new caller; the entry itself stays until RemoveMesh or
        // Clear removes it.
        cached->second->AddRef();
        Log("succeeded\n");
        return cached->second;
    }
    IStaticMesh* mesh = Guarded([&] { return m_factories.staticMesh(this, fileName, flags); }, "%s\n",
                                kAllocationFailedLine);
    // A failed creation is not cached, so a later call with the same name tries the factory again.
    if (mesh)
        m_meshes[fileName] = mesh;
    return mesh;
}

ICamera* cResourceManager::CreateCamera(f64 fieldOfView, f64 aspectRatio, f64 nearPlane, f64 farPlane)
{
    Log("Creating camera... ");
    return Succeeded(Guarded([&] { return m_factories.camera(fieldOfView, aspectRatio, nearPlane, farPlane); },
                             "%s\n", kAllocationFailedLine));
}

ITerrain* cResourceManager::CreateEmptyTerrain(const f32* heights, s32 size, s32 mapSize, f32 horizontalScale,
                                               s32 chunkSize)
{
    Log("Creating terrain... ");
    return Succeeded(
        Guarded([&] { return m_factories.terrain(heights, size, mapSize, horizontalScale, chunkSize); }, "%s\n",
                kAllocationFailedLine));
}

ITerrain* cResourceManager::LoadTerrain(const std::string& fileName, f32 horizontalScale, s32 chunkSize)
{
    Log("Creating terrain... ");
    return Succeeded(Guarded([&] { return m_factories.terrainFromFile(fileName, horizontalScale, chunkSize); },
                             "%s\n", kAllocationFailedLine));
}

ITerrain* cResourceManager::CreateTerrain(const std::string& fileName)
{
    // Unlike the other terrain creators, this one writes no "Creating" line and no success line;
    // only failures are logged.
    return Guarded([&] { return m_factories.worldTerrain(this, fileName); }, "%s\n", kAllocationFailedLine);
}

ISky* cResourceManager::CreateSkyBox()
{
    Log("Creating sky box... ");
    return Succeeded(Guarded([&] { return m_factories.skyBox(); }, "%s\n", kAllocationFailed));
}

ILensFlare* cResourceManager::CreateLensFlare()
{
    Log("Creating lens flares... ");
    return Succeeded(Guarded([&] { return m_factories.lensFlare(); }, "%s\n", kAllocationFailed));
}

ISprite* cResourceManager::CreateSprite(const std::string& textureFile, f32 width, f32 height)
{
    Log("Creating sprite( %s )... ", textureFile.c_str());
    return Succeeded(
        Guarded([&] { return m_factories.sprite(textureFile, width, height); }, "%s\n", kAllocationFailed));
}

IParticleSystem* cResourceManager::CreateParticleSystem()
{
    Log("Creating particle system... ");
    return Succeeded(Guarded([&] { return m_factories.particleSystem(); }, "%s\n", kAllocationFailed));
}

IEntity* cResourceManager::CreateAtmosphere()
{
    ThrowException("cResourceManager::CreateAtmosphere : not implemented yet");
}

IBillboardSet* cResourceManager::CreateBillboardSet()
{
    return Guarded([&] { return m_factories.billboardSet(); }, "%s", kAllocationFailed);
}

IScenePath* cResourceManager::CreateScenePath()
{
    // The cast makes the lambda return the interface type, which then becomes Guarded's return
    // type.
    return Guarded([] { return static_cast<IScenePath*>(new cScenePath()); }, "%s", kAllocationFailed);
}

IRain* cResourceManager::CreateRain(u32 totalBillboards, f32 radius, f32 width, f32 height)
{
    std::string problem = RainCountProblem(totalBillboards);
    // The radius is checked only when the count passes, so just the first problem is reported, and
    // a refused value never reaches the factory.
    if (problem.empty())
        problem = RainRadiusProblem(radius);
    if (!problem.empty()) {
        LogError("cResourceManager::CreateRain : %s\n", problem.c_str());
        return nullptr;
    }
    return Guarded([&] { return m_factories.rain(this, totalBillboards, radius, width, height); }, "%s",
                   kAllocationFailed);
}

IWater* cResourceManager::CreateWater(const sColor* color, f32 density, f32 speed, f32 level)
{
    // A null colour gives an opaque white tint.
    const sColor tint = color ? *color : kOpaqueWhite;
    return Guarded([&] { return static_cast<IWater*>(new cWater(this, tint, density, speed, level)); }, "%s",
                   kAllocationFailed);
}

IButterflies* cResourceManager::CreateButterflies(const sVector3& centre, f32 value)
{
    return Guarded([&] { return m_factories.butterflies(this, centre, value); }, "%s", kAllocationFailed);
}

IBillboard* cResourceManager::CreateBillboard(f32, f32)
{
    return Guarded([&] { return m_factories.billboard(); }, "%s", kAllocationFailed);
}

ISound* cResourceManager::CreateSound()
{
    return Guarded([&] { return m_factories.sound(); }, "%s", kAllocationFailed);
}

IDirectionalLight* cResourceManager::CreateDirectionalLight()
{
    return Guarded([] { return static_cast<IDirectionalLight*>(new cDirectionalLight()); }, "%s",
                   kAllocationFailed);
}

void cResourceManager::RemoveMesh(const std::string& fileName, const IStaticMesh* mesh)
{
    const auto entry = m_meshes.find(fileName);
    // Matching the pointer as well as the name matters after a Clear. If a new mesh is then cached
    // under the same name, an older mesh of that name going away does not remove the new entry.
    if (entry != m_meshes.end() && entry->second == mesh)
        m_meshes.erase(entry);
}

bool cResourceManager::IsMeshCached(const std::string& fileName) const
{
    return m_meshes.count(fileName) != 0;
}

void cResourceManager::Clear()
{
    // The meshes call RemoveMesh while they go; the cache is already empty then.
    std::map<std::string, IStaticMesh*> meshes;
    meshes.swap(m_meshes);
    // Each cached mesh gets exactly one Release here, whatever other references to it remain.
    for (auto& entry : meshes)
        entry.second->Release();
}

} // namespace quorbel::scene
