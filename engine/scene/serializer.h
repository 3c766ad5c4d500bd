#pragma once

#include <string>
#include <vector>

#include "core/parser.h"
#include "core/types.h"
#include "scene/progress_callback.h"

namespace quorbel {
class IFile;
}

namespace quorbel::scene {

class IEntity;
class IEnvironment;
class IResourceManager;
class IScenePath;
class ITerrain;
struct sSceneMeshNode;

// Reads and writes the scene files: the text ".scene" (blocks environment,
// paths, entities, meshes) and the binary ".terrain". The reading file-name
// forms return false (null) when the file does not open; readers append to
// the scene's lists. A writing file-name form replaces its file whole or
// leaves it as it was, and returns false (logging why) when the disk refused.
class ISerializer
{
public:
    virtual ~ISerializer() = default;

    virtual bool WriteTerrainFile(const std::string& fileName, ITerrain* terrain) = 0;
    virtual bool WriteTerrain(IFile* file, ITerrain* terrain) = 0;
    virtual bool WriteEnvironmentFile(const std::string& fileName, IEnvironment* environment) = 0;
    virtual bool WriteEnvironment(IFile* file, IEnvironment* environment) = 0;
    // Creates no file for an empty list.
    virtual bool WritePathsFile(const std::string& fileName, const std::vector<IScenePath*>& paths) = 0;
    virtual bool WritePaths(IFile* file, const std::vector<IScenePath*>& paths) = 0;
    virtual ITerrain* ReadTerrainFile(const std::string& fileName, IProgressCallback* progress) = 0;
    virtual ITerrain* ReadTerrain(IFile* file, IProgressCallback* progress) = 0;
    virtual bool ReadEnvironmentFile(const std::string& fileName, IEnvironment* environment) = 0;
    virtual bool ReadEnvironment(IFile* file, IEnvironment* environment) = 0;
    virtual bool ReadScenePathsFile(const std::string& fileName, std::vector<IScenePath*>& paths) = 0;
    virtual bool ReadScenePaths(IFile* file, std::vector<IScenePath*>& paths) = 0;
};

class cSerializer : public ISerializer, public cParser
{
public:
    explicit cSerializer(IResourceManager* resourceManager);

    bool WriteTerrainFile(const std::string& fileName, ITerrain* terrain) override;
    bool WriteTerrain(IFile* file, ITerrain* terrain) override;
    bool WriteEnvironmentFile(const std::string& fileName, IEnvironment* environment) override;
    bool WriteEnvironment(IFile* file, IEnvironment* environment) override;
    bool WritePathsFile(const std::string& fileName, const std::vector<IScenePath*>& paths) override;
    bool WritePaths(IFile* file, const std::vector<IScenePath*>& paths) override;
    ITerrain* ReadTerrainFile(const std::string& fileName, IProgressCallback* progress) override;
    ITerrain* ReadTerrain(IFile* file, IProgressCallback* progress) override;
    bool ReadEnvironmentFile(const std::string& fileName, IEnvironment* environment) override;
    bool ReadEnvironment(IFile* file, IEnvironment* environment) override;
    bool ReadScenePathsFile(const std::string& fileName, std::vector<IScenePath*>& paths) override;
    bool ReadScenePaths(IFile* file, std::vector<IScenePath*>& paths) override;

    virtual bool WriteEntities(IFile* file, const std::vector<IEntity*>& entities);
    virtual bool WriteEntitiesFile(const std::string& fileName, const std::vector<IEntity*>& entities);
    virtual bool WriteSceneMeshes(IFile* file, const std::vector<sSceneMeshNode*>& nodes);
    virtual bool WriteSceneMeshesFile(const std::string& fileName, const std::vector<sSceneMeshNode*>& nodes);
    // A false withSounds skips the sound blocks.
    virtual bool ReadEntities(IFile* file, bool withSounds, std::vector<IEntity*>& entities);
    virtual bool ReadEntitiesFile(const std::string& fileName, bool withSounds, std::vector<IEntity*>& entities);
    virtual bool ReadSceneMeshes(IFile* file, std::vector<sSceneMeshNode*>& nodes);
    virtual bool ReadSceneMeshesFile(const std::string& fileName, std::vector<sSceneMeshNode*>& nodes);

private:
    // Loads the file's text and steps past the block keyword (a word at
    // brace depth 0) and its "{"; false when the file has no such block.
    bool FindBlock(IFile* file, const char* keyword);

    IResourceManager* m_resourceManager;
};

} // namespace quorbel::scene
