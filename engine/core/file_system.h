#pragma once

#include "core/file.h"
#include "core/file_list.h"
#include "core/types.h"

namespace quorbel {

// Flags of IFileSystem::CopyFile and IFileSystem::CreateFolder.
enum eFileSystemFlags : u32
{
    FS_COPY_CREATE_PATH = 2,      // create every folder along the destination
    FS_COPY_FAIL_IF_EXISTS = 4,   // fail when the destination exists
    FS_CREATE_FULL_PATH = 32,     // create every folder along the path
};

// Opens files by name on disk and in registered ZIP archives, relative to a
// working folder (always ending in '/' once set).
class IFileSystem
{
public:
    virtual ~IFileSystem() = default;

    virtual void SetWorkingDirectory(const char* path) = 0;
    virtual const char* GetWorkingDirectory() = 0;

    // A file over a block of memory the caller keeps; null for a null block.
    virtual IFile* OpenFile(void* data, u32 size) = 0;
    // A disk file opened with a standard-library mode ("rb", "wb", "wt"...);
    // a relative path gets the working folder in front. Throws cException
    // when the file cannot be opened.
    virtual IFile* OpenFile(const char* path, const char* mode) = 0;
    // Opens for reading: the working folder on disk first, then each archive.
    // Logs an error and returns null when the file is nowhere.
    virtual IFile* OpenFile(const char* path) = 0;
    // A member of a ZIP archive; throws cException when it cannot be opened.
    virtual IFile* OpenCompressedFile(const char* archive, const char* member, u32 flags) = 0;

    // The paths of the following operations are used as given.
    virtual bool CopyFile(const char* source, const char* destination, u32 flags) = 0;
    virtual bool RenameFile(const char* oldPath, const char* newPath) = 0;
    virtual bool DeleteFile(const char* path) = 0;
    // Deletes everything below the folder, then the folder.
    virtual bool EraseFolder(const char* path) = 0;
    virtual bool CreateFolder(const char* path, u32 flags) = 0;

    // False when the archive is registered already; the value is only stored.
    virtual bool AddArchive(const char* path, u32 value) = 0;
    virtual bool RemoveArchive(const char* path) = 0;

    // New lists the caller releases. An empty extension or "*.*" takes every file.
    virtual IFileList* ListFilesRecursive(const char* folder, const char* extension) = 0;
    virtual IFileList* ListFiles(const char* folder, const char* extension) = 0;

    // On disk below the working folder or in a registered archive; logs nothing.
    virtual bool FileExists(const char* path) = 0;
};

} // namespace quorbel
