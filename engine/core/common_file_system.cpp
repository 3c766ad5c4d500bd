/*
 * Resolves paths against a working directory and opens disk, memory or zip files. A name is looked
 * up on disk first and then in each registered archive, whose cached directory gives the member's
 * position and shares open handles. Failures are logged and returned as null, except that errors
 * from opening disk files by mode or archive members propagate to the caller.
 */
#include "core/common_file_system.h"

#include <memory>
#include <new>

#include "core/disk_path.h"
#include "core/exception.h"
#include "core/hdd_file.h"
#include "core/log.h"
#include "core/memory_file.h"
#include "core/zip_file.h"

namespace quorbel {

void cCommonFileSystem::SetWorkingDirectory(const char* path)
{
    m_workingDirectory = path ? path : "";
    // Joining depends on the trailing slash, so "data" is stored as "data/"; a null or empty path
    // leaves the directory empty.
    if (!m_workingDirectory.empty() && m_workingDirectory.back() != '/')
        m_workingDirectory += '/';
}

std::string cCommonFileSystem::GetFullPath(const char* path) const
{
    return InWorkingFolder(m_workingDirectory, path ? path : "");
}

IFile* cCommonFileSystem::OpenFile(void* data, u32 size)
{
    std::unique_ptr<cMemoryFile> file(new (std::nothrow) cMemoryFile());
    if (!file) {
        LogError("cCommonFileSystem::OpenFile : failed to allocate memory\n");
        return nullptr;
    }
    try {
        file->Open(data, size);
    } catch (const cException& e) {
        LogError("%s\n", e.GetMessage());
        return nullptr;
    }
    return file.release();
}

IFile* cCommonFileSystem::OpenFile(const char* path, const char* mode)
{
    std::unique_ptr<cHDDFile> file(new (std::nothrow) cHDDFile());
    if (!file) {
        LogError("cCommonFileSystem::OpenFile : failed to allocate memory\n");
        return nullptr;
    }
    if (!path)
        file->Open(nullptr, mode);
    // Exceptions from Open are not caught here and reach the caller.
    const std::string fullPath = GetFullPath(path);
    file->Open(fullPath.c_str(), mode);
    return file.release();
}

IFile* cCommonFileSystem::OpenFile(const char* path)
{
    if (!path) {
        LogError("cCommonFileSystem::OpenFile : file '%s' not found\n", "(null)");
        return nullptr;
    }
    const std::string fullPath = GetFullPath(path);
    try {
        // The disk copy wins over any archive member of the same name. Archives are then searched
        // in the container's iteration order, using the path as given rather than the resolved
        // one.
        if (IsReadableDiskFile(fullPath))
            return OpenFile(fullPath.c_str(), "rb");
        for (auto& [archive, entry] : m_archives) {
            Log("Searching for '%s' in archive '%s'...\n", path, archive.c_str());
            if (const std::optional<unz64_file_pos> place = entry.members.Find(path))
                return OpenMember(archive.c_str(), path, place, entry.members.Handles());
        }
    } catch (const cException& e) {
        // Found but unreadable (a damaged member): reported like a missing file.
        LogError("%s\n", e.GetMessage());
        return nullptr;
    }
    LogError("cCommonFileSystem::OpenFile : file '%s' not found\n", fullPath.c_str());
    return nullptr;
}

IFile* cCommonFileSystem::OpenCompressedFile(const char* archive, const char* member, u32)
{
    const auto registered = archive ? m_archives.find(archive) : m_archives.end();
    // A null or unregistered archive is opened by name without a cached directory; the third
    // argument is ignored.
    if (registered == m_archives.end())
        return OpenMember(archive, member, std::nullopt, nullptr);
    cZipDirectory& members = registered->second.members;
    const std::optional<unz64_file_pos> place = members.Find(member);
    return OpenMember(archive, member, place, members.Handles());
}

IFile* cCommonFileSystem::OpenMember(const char* archive, const char* member,
                                     const std::optional<unz64_file_pos>& place,
                                     const std::shared_ptr<cZipHandles>& handles)
{
    std::unique_ptr<cZipFile> file(new (std::nothrow) cZipFile());
    if (!file) {
        LogError("cCommonFileSystem::OpenCompressedFile : failed to allocate memory\n");
        return nullptr;
    }
    // A known position opens the member directly and shares the directory's handles; without one
    // the member is looked up by name.
    if (place)
        file->Open(archive, member, *place, handles);
    else
        file->Open(archive, member);
    return file.release();
}

bool cCommonFileSystem::AddArchive(const char* path, u32 value)
{
    if (!path)
        return false;
    // A path that is already registered returns false and keeps its first entry and value.
    return m_archives.try_emplace(path, sArchive{value, cZipDirectory(path)}).second;
}

bool cCommonFileSystem::RemoveArchive(const char* path)
{
    // False for null or an archive that was never added.
    return path && m_archives.erase(path) > 0;
}

bool cCommonFileSystem::FileExists(const char* path)
{
    if (!path)
        return false;
    // Checks existence without opening anything: the disk first, then each archive's directory.
    if (IsReadableDiskFile(GetFullPath(path)))
        return true;
    for (auto& entry : m_archives)
        if (entry.second.members.Find(path))
            return true;
    return false;
}

} // namespace quorbel
