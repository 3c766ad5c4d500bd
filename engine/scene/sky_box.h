#pragma once

#include "scene/entity.h"
#include "scene/video_types.h"

namespace quorbel::scene {

// Faces of the sky box.
enum eSkyFace : u32
{
    SKY_LEFT = 0,
    SKY_RIGHT = 1,
    SKY_TOP = 2,
    SKY_BOTTOM = 3,
    SKY_FRONT = 4,
    SKY_BACK = 5,
    SKY_FACE_COUNT = 6,
};

// Six face textures on a box around the camera, raised by a y offset.
class ISky : public IEntity
{
public:
    virtual void SetYOffset(f32 offset) = 0;
    // An empty name leaves the face without texture.
    virtual void SetTexture(u32 face, const char* file) = 0;
    virtual f32 GetYOffset() const = 0;
    // Empty (never null) for a face without texture.
    virtual const char* GetTextureName(u32 face) = 0;
    virtual video::ITexture2D* GetTexture(u32 face) = 0;
};

// Defined with the sky class; throws cException on failure.
ISky* NewSkyBox();

} // namespace quorbel::scene
