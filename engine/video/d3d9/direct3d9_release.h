#pragma once

namespace quorbel::video {

// Releases a device object if there is one and clears the pointer.
template <class tObject>
void ReleaseObject(tObject*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace quorbel::video
