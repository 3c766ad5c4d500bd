/*
 * Folder listings as an interface, one form backed by vectors, and a unique_ptr deleter that frees
 * a list through Release. cCommonFileList deletes itself in Release, so it must be created with
 * new. tFileListPtr holds such a list and releases it once, when the pointer goes.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorbel {

// A folder listing: file names and folder names. The caller releases it.
class IFileList
{
public:
    virtual ~IFileList() = default;
    virtual void Release() = 0;
    virtual const std::vector<std::string>& GetFiles() = 0;
    virtual const std::vector<std::string>& GetFolders() = 0;
};

class cCommonFileList : public IFileList
{
public:
    void Release() override { delete this; }
    const std::vector<std::string>& GetFiles() override { return m_files; }
    const std::vector<std::string>& GetFolders() override { return m_folders; }

    // Names are appended in call order, and duplicates are kept.
    void AddFile(std::string name) { m_files.push_back(std::move(name)); }
    void AddFolder(std::string name) { m_folders.push_back(std::move(name)); }

private:
    std::vector<std::string> m_files;
    std::vector<std::string> m_folders;
};

// Owning pointer that calls Release.
struct sFileListReleaser
{
    void operator()(IFileList* list) const
    {
        if (list)
            list->Release();
    }
};
using tFileListPtr = std::unique_ptr<IFileList, sFileListReleaser>;

} // namespace quorbel
