/*
 * Holds the whole scene: terrain, scene paths, entities and placed meshes, plus a resource
 * manager, serializer, environment and two rendering pipelines. LoadScene clears, reads the
 * terrain and the blocks of the ".scene" text through the serializer, then fills the
 * special-entity table that the pipelines read through a pointer given at construction. Render
 * initialises the current pipeline on first use, points the sound listener at the camera and hands
 * over to the pipeline. Clear releases the content in a fixed order and ends with the mesh cache;
 * CollectUsedFiles walks the same content for file names.
 */
#include "scene/scene_manager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/engine.h"
#include "core/engine_subsystems.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_system.h"
#include "core/log.h"
#include "scene/billboard.h"
#include "scene/entity.h"
#include "scene/lens_flare.h"
#include "scene/rendering_pipeline.h"
#include "scene/scene_path.h"
#include "scene/scene_save.h"
#include "scene/sky_box.h"
#include "scene/sound.h"
#include "scene/static_mesh.h"
#include "scene/terrain.h"
#include "scene/terrain_vegetation.h"
#include "sound/sound_engine.h"
#include "sound/sound_source.h"
#include "video/camera.h"
#include "video/texture.h"

namespace quorbel::scene {

namespace {

constexpr u32 kTerrainLayers = 5;
constexpr u32 kVegetationChildren = 8;

bool EndsWithSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/';
}

void AddName(std::vector<std::string>& files, const char* name)
{
    if (name && *name)
        files.emplace_back(name);
}

void AddTextureName(std::vector<std::string>& files, video::ITexture* texture)
{
    if (texture)
        files.push_back(texture->GetName());
}

} // namespace

// Members start in declaration order, so the resource manager exists before the serializer and the
// environment receive its address.
cSceneManager::cSceneManager(const sSceneFactories& factories)
    : m_resourceManager(factories), m_serializer(&m_resourceManager), m_environment(&m_resourceManager)
{
    // Both pipelines keep the addresses of m_specials and m_detail, so later changes to those
    // members reach them without any call.
    m_pipelineFFP.reset(factories.pipelineFFP(&m_specials, &m_detail));
    m_pipelineSM20.reset(factories.pipelineSM20(&m_specials, &m_detail));
    if (!m_pipelineFFP || !m_pipelineSM20)
        ThrowException("cSceneManager::cSceneManager : failed to create rendering pipelines");
    // The shader pipeline is the default. Neither pipeline is initialised here; Render does that.
    m_currentPipeline = m_pipelineSM20.get();
}

cSceneManager::~cSceneManager()
{
    // The owner normally clears first; whatever is left is released here.
    Clear();
    m_pipelineFFP.reset();
    m_pipelineSM20.reset();
}

bool cSceneManager::AddScenePath(IScenePath* path)
{
    // A linear search keeps each path listed once; a refused path stays with the caller.
    if (!path || std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end())
        return false;
    m_paths.push_back(path);
    return true;
}

bool cSceneManager::AddEntity(IEntity* entity)
{
    if (!entity || std::find(m_entities.begin(), m_entities.end(), entity) != m_entities.end())
        return false;
    // Filing overwrites the slot, so when entities are added by hand the last entity of a kind
    // wins, unlike LoadScene.
    FileSpecialEntity(entity);
    m_entities.push_back(entity);
    return true;
}

sSceneMeshNode* cSceneManager::AddMeshNode(IStaticMesh* mesh, const f32* world)
{
    auto* node = new sSceneMeshNode();
    node->mesh = mesh;
    // Without a matrix the node keeps the identity; with one, exactly as many floats as the matrix
    // holds are copied.
    if (world)
        std::memcpy(node->world.m, world, sizeof(node->world.m));
    m_meshNodes.push_back(node);
    return node;
}

void cSceneManager::SetTerrain(ITerrain* terrain)
{
    // Setting the current terrain again must not release it; null releases the current terrain and
    // leaves none.
    if (m_terrain == terrain)
        return;
    if (m_terrain)
        m_terrain->Release();
    m_terrain = terrain;
}

void cSceneManager::UseFixedFunctionPipeline(bool use)
{
    // Only switches the pointer; an uninitialised pipeline is set up by the next Render.
    m_currentPipeline = use ? m_pipelineFFP.get() : m_pipelineSM20.get();
}

void cSceneManager::FileSpecialEntity(IEntity* entity)
{
    switch (entity->GetType()) {
    case ENTITY_DIRECTIONAL_LIGHT:
        m_specials.entities[SPECIAL_DIRECTIONAL_LIGHT] = entity;
        break;
    case ENTITY_WATER:
        m_specials.entities[SPECIAL_WATER] = entity;
        break;
    case ENTITY_RAIN:
        m_specials.entities[SPECIAL_RAIN] = entity;
        break;
    case ENTITY_SKY:
        m_specials.entities[SPECIAL_SKY] = entity;
        break;
    default:
        break;
    }
}

// Backwards, so that the first entity of each kind in file order wins.
void cSceneManager::RegisterSpecialEntities()
{
    // Reverse walk: the front-most entity of a kind is filed last and so keeps the slot.
    for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it)
        FileSpecialEntity(*it);
}

void cSceneManager::LoadScene(const std::string& folder, bool withSounds, IProgressCallback* progress)
{
    if (!EndsWithSlash(folder))
        ThrowException("cSceneManager::LoadScene : '%s', missing closing '/'", folder.c_str());
    // The old content is released before reading, so m_terrain can be assigned directly below.
    Clear();
    // For "data/island/" the files are "data/island/.terrain" and "data/island/.scene".
    m_terrain = m_serializer.ReadTerrainFile(folder + ".terrain", progress);
    const std::string sceneFile = folder + ".scene";
    m_serializer.ReadEnvironmentFile(sceneFile, &m_environment);
    m_serializer.ReadScenePathsFile(sceneFile, m_paths);
    m_serializer.ReadEntitiesFile(sceneFile, withSounds, m_entities);
    m_serializer.ReadSceneMeshesFile(sceneFile, m_meshNodes);
    // The readers fill m_entities directly, bypassing AddEntity, so the special slots have to be
    // filled here afterwards.
    RegisterSpecialEntities();
}

void cSceneManager::SaveScene(const std::string& folder)
{
    if (!EndsWithSlash(folder))
        ThrowException("cSceneManager::SaveScene : '%s', missing closing '/'", folder.c_str());
    if (!g_pFileSystem)
        ThrowException("cSceneManager::SaveScene : no file system");

    cSceneSave save(folder);
    // Without a terrain, no terrain file is written.
    if (m_terrain)
        save.WriteTerrain([&](IFile* file) { return m_serializer.WriteTerrain(file, m_terrain); });
    save.WriteScene([&](IFile* file) { return WriteSceneText(file); });
    save.Commit();
}

bool cSceneManager::WriteSceneText(IFile* file)
{
    // Stops at the first block that fails; the order matches the order in which LoadScene reads
    // the blocks.
    return m_serializer.WriteEnvironment(file, &m_environment) && m_serializer.WritePaths(file, m_paths) &&
           m_serializer.WriteEntities(file, m_entities) && m_serializer.WriteSceneMeshes(file, m_meshNodes);
}

void cSceneManager::Render(ICamera* camera)
{
    // Initialises lazily; a pipeline whose Init fails throws on every Render call.
    if (!m_currentPipeline->IsInitialized() && !m_currentPipeline->Init())
        ThrowException("cSceneManager::Render : failed to initialize rendering pipeline");

    sound::ISoundEngine* soundEngine = g_pEngine ? g_pEngine->GetSoundEngine() : nullptr;
    // Only a cCamera supplies a listener position; any other ICamera leaves the listener where it
    // was.
    const auto* viewer = dynamic_cast<const cCamera*>(camera);
    if (soundEngine && viewer) {
        soundEngine->SetListenerPosition(viewer->position);
        soundEngine->SetListenerOrientation(viewer->direction, viewer->up);
    }
    m_currentPipeline->Render(this, camera);
}

void cSceneManager::Clear()
{
    // Terrain, paths and entities go first and mesh nodes next. The mesh cache is cleared last,
    // after the nodes have released their references.
    SetTerrain(nullptr);
    while (!m_paths.empty()) {
        m_paths.back()->Release();
        m_paths.pop_back();
    }
    while (!m_entities.empty()) {
        m_entities.back()->Release();
        m_entities.pop_back();
    }
    m_environment.Reset();
    while (!m_meshNodes.empty()) {
        // The node leaves the list before its mesh is released; a node without a mesh is simply
        // deleted.
        sSceneMeshNode* node = m_meshNodes.back();
        m_meshNodes.pop_back();
        if (node->mesh)
            node->mesh->Release();
        delete node;
    }
    // The slots pointed at entities released above.
    m_specials = sSceneSpecialEntities();
    if (m_pipelineFFP)
        m_pipelineFFP->Shutdown();
    if (m_pipelineSM20)
        m_pipelineSM20->Shutdown();
    m_resourceManager.Clear();
}

void cSceneManager::CollectMeshFiles(IStaticMesh* mesh)
{
    m_usedFiles.push_back(mesh->GetName());
    // Null subsets are skipped, and a subset without a texture adds nothing.
    for (u32 i = 0; i < mesh->GetSubsetCount(); ++i) {
        if (IMeshNode* subset = mesh->GetSubset(i))
            AddTextureName(m_usedFiles, subset->GetTexture());
    }
}

void cSceneManager::CollectTerrainFiles()
{
    // Layers 0 to 4; a missing layer texture adds nothing.
    for (u32 layer = 0; layer < kTerrainLayers; ++layer)
        AddTextureName(m_usedFiles, m_terrain->GetLayerTexture(layer));

    std::vector<ITerrainVegetation*> pending;
    if (ITerrainVegetation* root = m_terrain->GetVegetation())
        pending.push_back(root);
    // Depth-first with an explicit stack; each node has up to eight children, and null ones are
    // skipped.
    while (!pending.empty()) {
        ITerrainVegetation* node = pending.back();
        pending.pop_back();
        for (const sVegetationInstance* instance : node->GetInstances()) {
            if (instance && instance->mesh)
                CollectMeshFiles(instance->mesh);
        }
        for (u32 i = 0; i < kVegetationChildren; ++i) {
            if (ITerrainVegetation* child = node->GetChild(i))
                pending.push_back(child);
        }
    }
}

void cSceneManager::CollectEntityFiles(IEntity* entity)
{
    switch (entity->GetType()) {
    case ENTITY_LENS_FLARE:
        // The cast guards against an entity whose type tag and class disagree; only flare textures
        // that loaded give their names.
        if (auto* flare = dynamic_cast<ILensFlare*>(entity)) {
            for (u32 i = 0; i < kLensFlareElements; ++i) {
                if (flare->GetFlareTexture(i))
                    AddName(m_usedFiles, flare->GetFlareTextureName(i));
            }
        }
        break;
    case ENTITY_BILLBOARD:
        if (auto* billboard = dynamic_cast<IBillboard*>(entity); billboard && billboard->GetTexture())
            AddName(m_usedFiles, billboard->GetTextureName());
        break;
    case ENTITY_SOUND:
        if (auto* sound = dynamic_cast<ISound*>(entity); sound && sound->GetSource())
            m_usedFiles.push_back(sound->GetSource()->GetFileName());
        break;
    case ENTITY_SKY:
        if (auto* sky = dynamic_cast<ISky*>(entity)) {
            for (u32 face = 0; face < SKY_FACE_COUNT; ++face)
                AddName(m_usedFiles, sky->GetTextureName(face));
        }
        break;
    default:
        break;
    }
}

void cSceneManager::CollectUsedFiles()
{
    m_usedFiles.clear();
    if (m_terrain)
        CollectTerrainFiles();
    for (const sSceneMeshNode* node : m_meshNodes) {
        if (node->mesh)
            CollectMeshFiles(node->mesh);
    }
    for (IEntity* entity : m_entities)
        CollectEntityFiles(entity);
    // Sorting before unique removes every duplicate: ["b", "a", "b"] becomes ["a", "b"].
    std::sort(m_usedFiles.begin(), m_usedFiles.end());
    m_usedFiles.erase(std::unique(m_usedFiles.begin(), m_usedFiles.end()), m_usedFiles.end());
}

// --- what the engine calls ---

ISceneManager* CreateSceneManager()
{
    // Only a cException becomes a logged null; any other exception reaches the caller.
    try {
        return new cSceneManager();
    } catch (const cException& e) {
        LogError("%s\n", e.GetMessage());
    }
    return nullptr;
}

void ClearSceneManager(ISceneManager* manager)
{
    // The manager must be a cSceneManager, such as one made by CreateSceneManager.
    if (manager)
        static_cast<cSceneManager*>(manager)->Clear();
}

void DestroySceneManager(ISceneManager* manager)
{
    delete manager;
}

IResourceManager* CreateResourceManager()
{
    // The nothrow new gives null when the allocation fails.
    return new (std::nothrow) cResourceManager();
}

} // namespace quorbel::scene
