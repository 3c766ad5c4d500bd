#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/file_system.h"
#include "core/zip_directory.h"

namespace quorbel {

// Working folder, registered archives and the lookup for reading: disk
// first, then each archive in the order of their paths. Each archive's
// directory is read on its first look-up and again when the archive changes.
class cCommonFileSystem : public IFileSystem
{
public:
    void SetWorkingDirectory(const char* path) override;
    const char* GetWorkingDirectory() override { return m_workingDirectory.c_str(); }

    IFile* OpenFile(void* data, u32 size) override;
    IFile* OpenFile(const char* path, const char* mode) override;
    IFile* OpenFile(const char* path) override;
    IFile* OpenCompressedFile(const char* archive, const char* member, u32 flags) override;

    bool AddArchive(const char* path, u32 value) override;
    bool RemoveArchive(const char* path) override;
    bool FileExists(const char* path) override;

    // The disk path of a name: the working folder in front of a relative
    // path that does not start with it; absolute paths as given.
    std::string GetFullPath(const char* path) const;

private:
    struct sArchive
    {
        u32 value;
        cZipDirectory members;
    };

    // The member at its place, or searched for when there is none.
    IFile* OpenMember(const char* archive, const char* member, const std::optional<unz64_file_pos>& place,
                      const std::shared_ptr<cZipHandles>& handles);

    std::map<std::string, sArchive> m_archives;
    std::string m_workingDirectory;
};

} // namespace quorbel
