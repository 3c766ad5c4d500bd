#pragma once

// Replacing a kept file whole or not at all, for the substitute itself (the
// registry), the engine's files and the application. Not part of windows.h.

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace winsub {

// New content for a file, written under a unique temporary name beside it
// and put in its place only by Commit; the temporary file goes on every
// other path, and at an abrupt end of the process. Each failing step records
// its errno (the first one wins) and sets the last error to the Windows code
// of a failed write.
class cReplacementFile
{
public:
    // Creates the temporary file: created exclusively, never through a link;
    // a name that is taken is tried again with another.
    explicit cReplacementFile(std::string target);
    ~cReplacementFile();
    cReplacementFile(const cReplacementFile&) = delete;
    cReplacementFile& operator=(const cReplacementFile&) = delete;

    // False when the temporary file could not be made or is finished.
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Target() const { return m_target; }
    const std::string& TemporaryPath() const { return m_temporary; }
    // The errno of the first failure; 0 while everything went well.
    int Error() const { return m_error; }

    // Writes all the bytes.
    bool Write(const void* data, std::size_t size);
    // A buffered stream over the temporary file (writes, seeks; no reads),
    // whose failures are recorded here too; the caller closes it before
    // Finish. Null when the temporary file is not open.
    std::FILE* OpenStream();
    // Records a failure a caller found on the stream.
    void Fail(int error);
    // Gives the file these permission bits (the target's, when it exists,
    // from the start).
    bool SetPermissions(mode_t mode);

    // Syncs the temporary file to the disk and closes it; false when that or
    // anything before failed. Idempotent.
    bool Finish();
    // Finish, then renames the temporary file over the target (with
    // replace false: only where no file is yet, else EEXIST) and syncs the
    // folder. After it the destructor leaves the target alone.
    bool Commit(bool replace = true);
    bool IsCommitted() const { return m_committed; }

private:
    bool Create();
    void Discard();
    static ssize_t StreamWrite(void* cookie, const char* data, std::size_t size);
    static int StreamSeek(void* cookie, off64_t* offset, int origin);
    static int StreamClose(void* cookie);

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    int m_error = 0;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    int m_abruptEndId = -1;
    bool m_committed = false;
};

} // namespace winsub
