/*
 * Keeps every open HANDLE in one process-wide map from the object's own address to the object that
 * owns it. AddKernelObject inserts, FindKernelObject looks up without taking ownership, and
 * CloseKernelObject removes the entry before calling Close, so the handle is gone even when Close
 * fails.
 */
#include "win_handles.h"

#include <unordered_map>

namespace winsub {
namespace {

std::unordered_map<HANDLE, std::unique_ptr<cKernelObject>>& Objects()
{
    static std::unordered_map<HANDLE, std::unique_ptr<cKernelObject>> objects;
    return objects;
}

} // namespace

HANDLE AddKernelObject(std::unique_ptr<cKernelObject> object)
{
    HANDLE handle = object.get();
    Objects()[handle] = std::move(object);
    return handle;
}

cKernelObject* FindKernelObject(HANDLE handle)
{
    auto it = Objects().find(handle);
    if (it == Objects().end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

bool CloseKernelObject(HANDLE handle)
{
    auto it = Objects().find(handle);
    if (it == Objects().end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::unique_ptr<cKernelObject> object = std::move(it->second);
    Objects().erase(it);
    return object->Close();
}

} // namespace winsub
