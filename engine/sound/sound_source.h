#pragma once

#include <string>

#include "core/math.h"
#include "core/types.h"

namespace quorbel::sound {

// One playing sound: an OpenAL source with the audio of one file. Sources are
// reference-counted and owned by the sound engine's name map.
class ISoundSource
{
public:
    virtual ~ISoundSource() = default;

    // One reference less; the last one destroys the source through its engine.
    virtual void Release() = 0;
    virtual ISoundSource* AddRef() = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;

    // Pitch is clamped to at most 2.0.
    virtual void SetPitch(f32 pitch) = 0;
    virtual void SetLooped(bool looped) = 0;
    virtual void SetVolume(f32 volume) = 0;
    virtual void SetPosition(const sVector3& position) = 0;
    // A relative source sits at the listener.
    virtual void SetRelative(bool relative) = 0;
    virtual void SetMaxDistance(f32 distance) = 0;
    virtual void SetRolloffFactor(f32 factor) = 0;

    virtual const std::string& GetFileName() const = 0;
    virtual f32 GetVolume() const = 0;
    virtual f32 GetPitch() const = 0;
    virtual const sVector3& GetPosition() const = 0;
    virtual f32 GetMaxDistance() const = 0;
    virtual f32 GetRolloffFactor() const = 0;

    virtual bool IsPlaying() = 0;
    virtual bool IsPaused() = 0;
    virtual bool IsLooped() const = 0;
    virtual bool IsStreamed() const = 0;
    virtual bool IsStopped() = 0;
    virtual bool IsRelative() const = 0;

    // Refills the buffers of a streamed source; called once per frame by the engine.
    virtual void Update() = 0;
};

} // namespace quorbel::sound
