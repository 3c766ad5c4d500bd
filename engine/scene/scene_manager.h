#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/math.h"
#include "core/types.h"
#include "scene/environment.h"
#include "scene/progress_callback.h"
#include "scene/resource_manager.h"
#include "scene/scene_factories.h"
#include "scene/serializer.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class IEntity;
class IRenderingPipeline;
class IScenePath;
class IStaticMesh;
class ITerrain;

// Terrain level-of-detail and view distances; the pipelines read them every frame.
struct sSceneDetailSettings
{
    // Added to every terrain chunk's level of detail.
    u32 lodBias = 0;
    // Distance unit of the terrain level-of-detail choice.
    f32 lodDistance = 250.0f;
    // View distance of the vegetation and impostor passes.
    f32 secondDistance = 25.0f;
};

// Slots of the special-entity table.
enum eSpecialEntity
{
    SPECIAL_DIRECTIONAL_LIGHT = 0,
    SPECIAL_WATER = 1,
    SPECIAL_RAIN = 2,
    SPECIAL_SKY = 3,
    SPECIAL_ENTITY_COUNT = 4,
};

// The entities the pipelines draw in passes of their own; null when absent.
struct sSceneSpecialEntities
{
    IEntity* entities[SPECIAL_ENTITY_COUNT] = {};
};

// One placed static mesh; the node holds one reference to its mesh.
struct sSceneMeshNode
{
    IStaticMesh* mesh = nullptr;
    sMatrix4 world = sMatrix4::Identity();
};

// The single owner of the 3D world: content, factory, files and pipelines.
class ISceneManager
{
public:
    virtual ~ISceneManager() = default;

    virtual ISerializer* GetSerializer() = 0;
    virtual IEnvironment* GetEnvironment() = 0;
    virtual IResourceManager* GetResourceManager() = 0;
    // Takes over the reference; false for null or a path already listed.
    virtual bool AddScenePath(IScenePath* path) = 0;
    // Takes over the entity; false for null or an entity already listed.
    virtual bool AddEntity(IEntity* entity) = 0;
    // The node takes over the caller's reference to the mesh (may be null).
    virtual sSceneMeshNode* AddMeshNode(IStaticMesh* mesh, const f32* world) = 0;
    // Releases the current terrain and takes over the caller's reference.
    virtual void SetTerrain(ITerrain* terrain) = 0;
    virtual void SetDetailSettings(const sSceneDetailSettings& settings) = 0;
    virtual void UseFixedFunctionPipeline(bool use) = 0;
    virtual const std::vector<IScenePath*>& GetScenePaths() const = 0;
    virtual const std::vector<IEntity*>& GetEntities() const = 0;
    virtual const std::vector<sSceneMeshNode*>& GetMeshNodes() const = 0;
    // May be null.
    virtual ITerrain* GetTerrain() = 0;
    virtual ITerrain* GetTerrain() const = 0;
    virtual const std::vector<std::string>& GetUsedFiles() const = 0;
    virtual const sSceneDetailSettings& GetDetailSettings() const = 0;
    virtual bool GetSceneFlag() const = 0;
    // Rebuilds the sorted, unique list of every file the scene uses.
    virtual void CollectUsedFiles() = 0;
    // The folder name ends in '/'; its files are "<folder>.terrain" and "<folder>.scene".
    virtual void LoadScene(const std::string& folder, bool withSounds, IProgressCallback* progress) = 0;
    virtual void SaveScene(const std::string& folder) = 0;
    virtual void Render(ICamera* camera) = 0;
};

class cSceneManager : public ISceneManager
{
public:
    explicit cSceneManager(const sSceneFactories& factories = GetSceneFactories());
    ~cSceneManager() override;
    cSceneManager(const cSceneManager&) = delete;
    cSceneManager& operator=(const cSceneManager&) = delete;

    ISerializer* GetSerializer() override { return &m_serializer; }
    IEnvironment* GetEnvironment() override { return &m_environment; }
    IResourceManager* GetResourceManager() override { return &m_resourceManager; }
    bool AddScenePath(IScenePath* path) override;
    bool AddEntity(IEntity* entity) override;
    sSceneMeshNode* AddMeshNode(IStaticMesh* mesh, const f32* world) override;
    void SetTerrain(ITerrain* terrain) override;
    void SetDetailSettings(const sSceneDetailSettings& settings) override { m_detail = settings; }
    void UseFixedFunctionPipeline(bool use) override;
    const std::vector<IScenePath*>& GetScenePaths() const override { return m_paths; }
    const std::vector<IEntity*>& GetEntities() const override { return m_entities; }
    const std::vector<sSceneMeshNode*>& GetMeshNodes() const override { return m_meshNodes; }
    ITerrain* GetTerrain() override { return m_terrain; }
    ITerrain* GetTerrain() const override { return m_terrain; }
    const std::vector<std::string>& GetUsedFiles() const override { return m_usedFiles; }
    const sSceneDetailSettings& GetDetailSettings() const override { return m_detail; }
    bool GetSceneFlag() const override { return m_sceneFlag; }
    void CollectUsedFiles() override;
    void LoadScene(const std::string& folder, bool withSounds, IProgressCallback* progress) override;
    void SaveScene(const std::string& folder) override;
    void Render(ICamera* camera) override;

    // Releases the whole content and shuts both pipelines down; detail
    // settings, the pipeline choice and the scene flag stay.
    void Clear();
    const sSceneSpecialEntities& GetSpecialEntities() const { return m_specials; }

private:
    void RegisterSpecialEntities();
    void FileSpecialEntity(IEntity* entity);
    void CollectMeshFiles(IStaticMesh* mesh);
    void CollectEntityFiles(IEntity* entity);
    void CollectTerrainFiles();
    // The four blocks of the ".scene" text; false when a write fell short.
    bool WriteSceneText(IFile* file);

    cResourceManager m_resourceManager;
    cSerializer m_serializer;
    cEnvironment m_environment;
    IRenderingPipeline* m_currentPipeline = nullptr;
    std::unique_ptr<IRenderingPipeline> m_pipelineSM20;
    std::unique_ptr<IRenderingPipeline> m_pipelineFFP;
    ITerrain* m_terrain = nullptr;
    sSceneSpecialEntities m_specials;
    std::vector<IScenePath*> m_paths;
    std::vector<IEntity*> m_entities;
    std::vector<sSceneMeshNode*> m_meshNodes;
    std::vector<std::string> m_usedFiles;
    sSceneDetailSettings m_detail;
    bool m_sceneFlag = false;
};

} // namespace quorbel::scene
