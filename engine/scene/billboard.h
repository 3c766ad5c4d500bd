#pragma once

#include "scene/entity.h"
#include "scene/video_types.h"

namespace quorbel::scene {

// One camera-facing textured quad placed in the scene.
class IBillboard : public IEntity
{
public:
    virtual void SetTexture(const char* file) = 0;
    virtual void SetWidth(f32 width) = 0;
    virtual void SetHeight(f32 height) = 0;
    virtual f32 GetWidth() const = 0;
    virtual f32 GetHeight() const = 0;
    // Empty (never null) without texture.
    virtual const char* GetTextureName() = 0;
    virtual video::ITexture2D* GetTexture() = 0;
};

// Identity transform, no texture, 0 by 0. Defined with the billboard class;
// throws cException on failure.
IBillboard* NewBillboard();

} // namespace quorbel::scene
