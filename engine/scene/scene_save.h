#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quorbel {
class IFile;
class cFileReplacement;
} // namespace quorbel

namespace quorbel::scene {

// Replaces the two files of a saved scene, "<folder>.terrain" and
// "<folder>.scene", as one: each is written whole under a temporary name of
// its own, both targets are checked and both new files are on the disk
// before either target is replaced. A scene without a terrain removes the
// old terrain file. When the scene file cannot take its place (or the
// folder cannot be synced after the terrain's rename), the terrain file gets
// its old content back (or goes, when there was none). Only a
// process ended between the two replacements leaves a new terrain beside
// the old scene text. Failures throw cException from
// "cSceneManager::SaveScene", naming the file and the system's reason.
class cSceneSave
{
public:
    explicit cSceneSave(const std::string& folder);
    ~cSceneSave();
    cSceneSave(const cSceneSave&) = delete;
    cSceneSave& operator=(const cSceneSave&) = delete;

    using tWriter = std::function<bool(IFile*)>;
    // Writes the new terrain file; a writer that gives false fails the save.
    void WriteTerrain(const tWriter& writer);
    // Writes the new scene text.
    void WriteScene(const tWriter& writer);
    // Puts the written files in place of the old ones.
    void Commit();

private:
    // A file written through a temporary file; what names it in messages.
    std::unique_ptr<cFileReplacement> Write(const std::string& target, const char* what, const tWriter& writer);
    void KeepOldTerrain();
    void ReplaceTerrain();
    void RestoreTerrain();

    std::string m_terrainName;
    std::string m_sceneName;
    std::unique_ptr<cFileReplacement> m_terrain;
    std::unique_ptr<cFileReplacement> m_scene;
    // The old terrain file's content, kept until the scene file is in place.
    std::unique_ptr<cFileReplacement> m_oldTerrain;
    bool m_hadTerrain = false;
};

} // namespace quorbel::scene
