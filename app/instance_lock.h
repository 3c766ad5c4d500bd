#pragma once

#include <string>

#include "platform/windows/windows.h"

// One running screensaver per documents folder: a file opened for this
// process alone (share mode 0) beside the extracted archive, deleted when
// released. The system releases it too when the process ends in any way.
class cInstanceLock
{
public:
    cInstanceLock() = default;
    ~cInstanceLock() { Release(); }
    cInstanceLock(const cInstanceLock&) = delete;
    cInstanceLock& operator=(const cInstanceLock&) = delete;

    // False when another process holds it (ERROR_SHARING_VIOLATION), a
    // symbolic link is at the path (ERROR_STOPPED_ON_SYMLINK) or the file
    // cannot be made; the last error tells which.
    bool Acquire(const std::string& path);
    void Release();
    bool IsHeld() const { return m_file != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
};
