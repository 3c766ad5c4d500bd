#pragma once

#include "core/types.h"

namespace quorbel::scene {

// Camera-facing quads expanded by a vertex program: four vertices per quad.
class IBillboardSet
{
public:
    virtual ~IBillboardSet() = default;

    // Deletes the set.
    virtual void Release() = 0;
    // The vertices for writing; null when the buffer cannot be locked.
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;
    virtual void Render() = 0;
    virtual bool CreateBillboards(u32 count) = 0;
    virtual void DestroyBillboards() = 0;
    virtual u32 GetBillboardCount() const = 0;
};

// An empty set. Defined with the set class; throws cException on failure.
IBillboardSet* NewBillboardSet();

} // namespace quorbel::scene
