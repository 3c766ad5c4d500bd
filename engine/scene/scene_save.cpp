#include "scene/scene_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/disk_path.h"
#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_replacement.h"
#include "core/file_system.h"
#include "core/log.h"

namespace quorbel::scene {

namespace {

const char* const kOrigin = "cSceneManager::SaveScene";

// A folder of its own at the name, not a link to one.
bool IsFolder(const std::string& name)
{
    const DWORD attributes = GetFileAttributes(FileSystemPath(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

[[noreturn]] void Failed(const char* what, const std::string& target, const std::string& reason)
{
    ThrowException("%s : failed to write %s '%s'%s%s", kOrigin, what, target.c_str(), reason.empty() ? "" : " : ",
                   reason.c_str());
}

// The whole content of a disk file; false with errno set when it cannot be
// read.
bool ReadDiskFile(const std::string& name, std::vector<char>& bytes)
{
    std::FILE* file = std::fopen(ResolveDiskPath(FileSystemPath(name)).c_str(), "rb");
    if (!file)
        return false;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool read = !std::ferror(file);
    const int error = errno;
    std::fclose(file);
    errno = read ? 0 : (error != 0 ? error : EIO);
    return read;
}

} // namespace

cSceneSave::cSceneSave(const std::string& folder) : m_terrainName(folder + ".terrain"), m_sceneName(folder + ".scene")
{
}

cSceneSave::~cSceneSave() = default;

std::unique_ptr<cFileReplacement> cSceneSave::Write(const std::string& target, const char* what, const tWriter& writer)
{
    std::unique_ptr<cFileReplacement> file;
    try {
        file = std::make_unique<cFileReplacement>(target);
    } catch (const cException& e) {
        ThrowException("%s : %s", kOrigin, e.GetMessage());
    }
    const bool written = writer(file->GetFile());
    try {
        file->Finish();
    } catch (const cException& e) {
        Failed(what, target, cFileReplacement::ReasonOf(e));
    }
    if (!written)
        Failed(what, target, "");
    return file;
}

void cSceneSave::WriteTerrain(const tWriter& writer)
{
    m_terrain = Write(m_terrainName, "terrain", writer);
}

void cSceneSave::WriteScene(const tWriter& writer)
{
    m_scene = Write(m_sceneName, "file", writer);
}

void cSceneSave::Commit()
{
    // Both targets are checked before either is replaced.
    if (IsFolder(m_sceneName))
        Failed("file", m_sceneName, std::strerror(EISDIR));
    KeepOldTerrain();

    ReplaceTerrain();
    try {
        m_scene->Commit();
    } catch (const cException& e) {
        // Once the scene text is in place, the new pair stands.
        if (!m_scene->IsCommitted())
            RestoreTerrain();
        Failed("file", m_sceneName, cFileReplacement::ReasonOf(e));
    }
}

// A copy of the old terrain file, on the disk under a temporary name, so
// that it can be put back with one rename. A folder at the name is no
// terrain file: a scene without a terrain leaves it alone.
void cSceneSave::KeepOldTerrain()
{
    if (IsFolder(m_terrainName)) {
        if (m_terrain)
            Failed("terrain", m_terrainName, std::strerror(EISDIR));
        return;
    }
    // A pipe or a device would be read without end.
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(ResolveDiskPath(FileSystemPath(m_terrainName)), error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        ThrowException("%s : failed to read terrain '%s' : not a regular file", kOrigin, m_terrainName.c_str());
    std::vector<char> bytes;
    if (!ReadDiskFile(m_terrainName, bytes)) {
        if (errno == ENOENT)
            return;
        ThrowException("%s : failed to read terrain '%s' : %s", kOrigin, m_terrainName.c_str(), std::strerror(errno));
    }
    m_hadTerrain = true;
    m_oldTerrain = Write(m_terrainName, "terrain", [&](IFile* file) {
        const u32 size = static_cast<u32>(bytes.size());
        return file->Write(bytes.data(), 1, size) == size;
    });
}

void cSceneSave::ReplaceTerrain()
{
    if (m_terrain) {
        try {
            m_terrain->Commit();
        } catch (const cException& e) {
            if (m_terrain->IsCommitted())
                RestoreTerrain();
            Failed("terrain", m_terrainName, cFileReplacement::ReasonOf(e));
        }
    } else if (m_hadTerrain && !g_pFileSystem->DeleteFile(FileSystemPath(m_terrainName).c_str())) {
        ThrowException("%s : failed to remove terrain '%s' : %s", kOrigin, m_terrainName.c_str(),
                       std::strerror(errno));
    }
}

// After the terrain was replaced and the scene text could not follow.
void cSceneSave::RestoreTerrain()
{
    try {
        if (m_oldTerrain)
            m_oldTerrain->Commit();
        else if (m_terrain && !g_pFileSystem->DeleteFile(FileSystemPath(m_terrainName).c_str()))
            ThrowException("failed to remove file '%s' : %s", m_terrainName.c_str(), std::strerror(errno));
    } catch (const cException& e) {
        LogError("%s : the old terrain '%s' could not be put back : %s\n", kOrigin, m_terrainName.c_str(),
                 e.GetMessage());
    }
}

} // namespace quorbel::scene
