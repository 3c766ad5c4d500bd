#pragma once

#include "core/math.h"
#include "scene/entity.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class IResourceManager;

// Ten butterflies drifting in a cube around the entity's position.
class IButterflies : public IEntity
{
public:
    virtual void SetBaseVelocity(const sVector3& velocity) = 0;
    virtual void SetSpeedVariance(f32 variance) = 0;
    virtual void SetChangeChance(s32 chance) = 0;
    virtual void SetWingSpeed(f32 speed) = 0;
    virtual void SetRange(f32 range) = 0;
    virtual void SetTexture(const char* file) = 0;
    virtual const sVector3& GetBaseVelocity() const = 0;
    virtual f32 GetSpeedVariance() const = 0;
    virtual s32 GetChangeChance() const = 0;
    virtual f32 GetWingSpeed() const = 0;
    virtual f32 GetRange() const = 0;
    // Empty (never null) without texture.
    virtual const char* GetTextureName() = 0;
    virtual video::ITexture2D* GetTexture() = 0;
};

// Makes the butterflies and runs their set-up. Defined with the butterflies
// class; throws cException on failure.
IButterflies* NewButterflies(IResourceManager* owner, const sVector3& centre, f32 value);

} // namespace quorbel::scene
