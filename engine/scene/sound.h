#pragma once

#include "scene/entity.h"

namespace quorbel::sound {
class ISoundSource;
}

namespace quorbel::scene {

// One positional sound source placed in the scene.
class ISound : public IEntity
{
public:
    // Replaces the source; an empty name leaves the entity silent.
    virtual void SetSource(const char* file) = 0;
    // Empty (never null) without a source.
    virtual const char* GetSourceFile() = 0;
    // Null without a source.
    virtual sound::ISoundSource* GetSource() = 0;
};

// Identity transform, no source. Defined with the sound entity class; throws
// cException on failure.
ISound* NewSoundEntity();

} // namespace quorbel::scene
