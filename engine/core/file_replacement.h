#pragma once

#include <memory>
#include <string>

#include "core/exception.h"
#include "core/file.h"
#include "core/hdd_file.h"

namespace winsub {
class cReplacementFile;
}

namespace quorbel {

// The path the engine's file system opens for a name (the working folder in
// front of a relative one), for the operations that take paths as given.
std::string FileSystemPath(const std::string& name);

// New content for a kept file: written under a unique temporary name beside
// it (created exclusively, never through a link) and put in its place only
// by Commit. The temporary file goes on every other path.
class cFileReplacement
{
public:
    // `target` is a path as IFileSystem::OpenFile takes it (the working folder
    // in front of a relative one). Throws cException "failed to open file
    // '<target>' for writing : <reason>" when no temporary file can be created.
    explicit cFileReplacement(std::string target);
    ~cFileReplacement(); // removes the temporary file unless committed
    cFileReplacement(const cFileReplacement&) = delete;
    cFileReplacement& operator=(const cFileReplacement&) = delete;

    IFile* GetFile();                      // the temporary file, for writing (text or binary)
    const std::string& GetTarget() const;  // as given
    const std::string& GetTemporaryPath() const;

    // Flushes, syncs to the disk and closes the temporary file; throws
    // cException "failed to write file '<target>' : <reason>" when any write,
    // flush, sync or close failed. Idempotent.
    void Finish();
    // Finish, then renames the temporary file over the target and syncs the
    // folder; throws as Finish. After it the destructor leaves the target alone.
    void Commit();
    // True once the rename is done, even when the folder sync after it failed.
    bool IsCommitted() const;

    // The system's reason that ends a message thrown by this class.
    static std::string ReasonOf(const cException& e);

private:
    [[noreturn]] void Failed() const;

    std::string m_target;
    // Declared before the file, so that the stream over it goes first.
    std::unique_ptr<winsub::cReplacementFile> m_replacement;
    cHDDFile m_file;
    bool m_finished = false;
};

} // namespace quorbel
