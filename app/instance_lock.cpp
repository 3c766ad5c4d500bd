#include "instance_lock.h"

bool cInstanceLock::Acquire(const std::string& path)
{
    Release();
    m_file = ::CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    return IsHeld();
}

void cInstanceLock::Release()
{
    if (IsHeld())
        ::CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}
