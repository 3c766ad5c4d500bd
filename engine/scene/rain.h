#pragma once

#include <string>

#include "scene/entity.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class IBillboardSet;
class IResourceManager;

// Rain drops as billboards within a radius around the camera.
class IRain : public IEntity
{
public:
    virtual u32 GetTotalBillboards() const = 0;
    virtual f32 GetBillboardWidth() const = 0;
    virtual f32 GetBillboardHeight() const = 0;
    virtual f32 GetRadius() const = 0;
    virtual video::ITexture2D* GetTexture() = 0;
    virtual IBillboardSet* GetBillboardSet() = 0;
    // Empty (never null) without texture.
    virtual const char* GetTextureName() = 0;
    // Stores the count and rebuilds the drops. Throws cException for a
    // count that RainCountProblem refuses.
    virtual void SetTotalBillboards(u32 count) = 0;
    // Store the size and rescale the drops.
    virtual void SetBillboardWidth(f32 width) = 0;
    virtual void SetBillboardHeight(f32 height) = 0;
    // Stores the radius and rebuilds the drops. Throws cException for a
    // radius that RainRadiusProblem refuses.
    virtual void SetRadius(f32 radius) = 0;
    virtual void SetTexture(const char* file) = 0;
};

// What keeps a rain from having that many drops (at most 16384, drawn with
// 16-bit indices) or that radius (finite, beyond the drops' inner 2 units);
// empty when nothing does.
std::string RainCountProblem(f64 count);
std::string RainRadiusProblem(f32 radius);

// Defined with the rain class; throws cException on failure.
IRain* NewRain(IResourceManager* owner, u32 totalBillboards, f32 radius, f32 width, f32 height);

} // namespace quorbel::scene
