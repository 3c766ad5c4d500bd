#pragma once

// The table of kernel objects behind HANDLE values (files, folder searches).

#include "windows.h"

#include <memory>

namespace winsub {

class cKernelObject
{
public:
    virtual ~cKernelObject() = default;
};

// Takes ownership; the handle is valid until CloseKernelObject.
HANDLE AddKernelObject(std::unique_ptr<cKernelObject> object);
// The object behind a handle, or null (last error ERROR_INVALID_HANDLE) when
// the handle is unknown or of another kind.
cKernelObject* FindKernelObject(HANDLE handle);
// Destroys the object; false (ERROR_INVALID_HANDLE) for an unknown handle.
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
