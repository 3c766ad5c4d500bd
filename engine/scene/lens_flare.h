#pragma once

#include "core/math.h"
#include "scene/entity.h"
#include "scene/video_types.h"

namespace quorbel::scene {

constexpr u32 kLensFlareElements = 10;

// Up to ten screen-space quads on the line from the light to the screen centre.
class ILensFlare : public IEntity
{
public:
    // An empty name leaves the element without texture.
    virtual void SetFlareTexture(u32 index, const char* file) = 0;
    virtual void SetFlareSize(u32 index, const sVector2& size) = 0;
    virtual void SetBoundToCamera(bool bound) = 0;
    // Empty (never null) without texture.
    virtual const char* GetFlareTextureName(u32 index) = 0;
    virtual const sVector2& GetFlareSize(u32 index) = 0;
    virtual video::ITexture2D* GetFlareTexture(u32 index) = 0;
    virtual bool IsBoundToCamera() const = 0;
    // The camera may be null.
    virtual void Render(ICamera* camera) = 0;
};

// Defined with the lens flare class; throws cException on failure.
ILensFlare* NewLensFlare();

} // namespace quorbel::scene
