#include "instance_lock.h"

bool cInstanceLock::Acquire(const std::string& path)
{
    Release();
    // A symbolic link at the path is refused, never followed.
    m_file = ::CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return IsHeld();
}

void cInstanceLock::Release()
{
    if (IsHeld())
        ::CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}
