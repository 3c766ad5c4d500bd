#pragma once

// The table of kernel objects behind HANDLE values (files, folder searches).

#include "windows.h"

#include <memory>

namespace winsub {

class cKernelObject
{
public:
    virtual ~cKernelObject() = default;
    // Lets go of what the object holds; false, with the last error set, when
    // that failed (a file whose written data did not reach the disk).
    virtual bool Close() { return true; }
};

// Takes ownership; the handle is valid until CloseKernelObject.
HANDLE AddKernelObject(std::unique_ptr<cKernelObject> object);
// The object behind a handle, or null (last error ERROR_INVALID_HANDLE) when
// the handle is unknown or of another kind.
cKernelObject* FindKernelObject(HANDLE handle);
// Closes and destroys the object; false for an unknown handle
// (ERROR_INVALID_HANDLE) or when its close failed.
bool CloseKernelObject(HANDLE handle);

template <class T>
T* FindKernelObjectAs(HANDLE handle)
{
    T* object = dynamic_cast<T*>(FindKernelObject(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace winsub
