#pragma once

#include <map>
#include <string>

#include "core/file_system.h"

namespace quorbel {

// Working folder, registered archives and the lookup for reading: disk
// first, then each archive in the order of their paths.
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
    std::map<std::string, u32> m_archives;
    std::string m_workingDirectory;
};

} // namespace quorbel
