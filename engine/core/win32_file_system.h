/*
 * Declares the Windows file system, which overrides the copy, rename, delete, folder and listing
 * operations of cCommonFileSystem and keeps its recursion in private helpers.
 */
#pragma once

#include <string>

#include "core/common_file_system.h"

namespace quorbel {

class cCommonFileList;

// Copies, renames, deletions, folders and listings through the Windows
// file functions. Paths are used as given.
class cWin32FileSystem : public cCommonFileSystem
{
public:
    bool CopyFile(const char* source, const char* destination, u32 flags) override;
    bool RenameFile(const char* oldPath, const char* newPath) override;
    bool DeleteFile(const char* path) override;
    bool EraseFolder(const char* path) override;
    bool CreateFolder(const char* path, u32 flags) override;

    IFileList* ListFilesRecursive(const char* folder, const char* extension) override;
    IFileList* ListFiles(const char* folder, const char* extension) override;

private:
    // Expects a native folder path ending in '/'; goes on past failures and reports whether every
    // entry was removed.
    bool EraseFolderContent(const std::string& folder);
    bool CreateFullPath(const std::string& path);
    // The folder must be native and end in '/'; prefix is the relative path put in front of each
    // name added.
    void ListInto(cCommonFileList& list, const std::string& folder, const std::string& prefix,
                  const std::string& extension, bool recursive);
};

} // namespace quorbel
