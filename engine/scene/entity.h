#pragma once

#include "core/math.h"
#include "core/types.h"

namespace quorbel::scene {

// Kind of a placeable scene object; the serializer and the pipelines switch on it.
enum eEntityType : u32
{
    ENTITY_WATER = 1,
    ENTITY_RAIN = 2,
    ENTITY_LENS_FLARE = 3,
    ENTITY_BUTTERFLIES = 5,
    ENTITY_BILLBOARD = 6,
    ENTITY_SOUND = 7,
    ENTITY_SKY = 8,
    ENTITY_DIRECTIONAL_LIGHT = 9,
};

// Base of every placeable object. Entities have exactly one owner (normally
// the scene's entity list) and no reference count.
class IEntity
{
public:
    virtual ~IEntity() = default;

    // Deletes the entity.
    virtual void Release() = 0;
    virtual u32 GetType() const = 0;
    // The world matrix, translation in elements 12 to 14.
    virtual sMatrix4* GetTransform() = 0;
    // Copies 16 floats.
    virtual void SetTransform(const f32* matrix) = 0;
};

} // namespace quorbel::scene
