/*
 * Holds a source's file name, reference count and last-set playback values. Derived sources write
 * the protected fields and apply them to their backend, while the getters only read the stored
 * copies.
 */
#pragma once

#include <string>

#include "sound/sound_source.h"

namespace quorbel::sound {

class cCommonSoundEngine;

// Platform-independent part of a sound source: reference count and the
// stored settings.
class cCommonSoundSource : public ISoundSource
{
public:
    cCommonSoundSource(const char* fileName, cCommonSoundEngine* engine);
    cCommonSoundSource(const cCommonSoundSource&) = delete;
    cCommonSoundSource& operator=(const cCommonSoundSource&) = delete;

    void Release() override;
    ISoundSource* AddRef() override;

    const std::string& GetFileName() const override { return m_fileName; }
    f32 GetVolume() const override { return m_volume; }
    f32 GetPitch() const override { return m_pitch; }
    const sVector3& GetPosition() const override { return m_position; }
    f32 GetMaxDistance() const override { return m_maxDistance; }
    f32 GetRolloffFactor() const override { return m_rolloffFactor; }
    bool IsLooped() const override { return m_looped; }
    bool IsStreamed() const override { return m_streamed; }
    bool IsRelative() const override { return m_relative; }

    u32 GetReferenceCount() const { return m_referenceCount; }

protected:
    cCommonSoundEngine* GetEngine() const { return m_engine; }

    // Also the key of the engine's map, which is how Release finds the entry to remove.
    std::string m_fileName;
    f32 m_pitch = 1.0f;
    f32 m_volume = 1.0f;
    f32 m_rolloffFactor = 1.0f;
    f32 m_maxDistance = 10000.0f;
    bool m_looped = false;
    bool m_streamed = false;
    bool m_relative = false;
    sVector3 m_position;

private:
    cCommonSoundEngine* m_engine;
    // Starts at one for the caller that created the source; each AddRef adds one, and Release at
    // one destroys the source.
    u32 m_referenceCount = 1;
};

} // namespace quorbel::sound
