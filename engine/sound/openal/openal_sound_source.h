#pragma once

#include <memory>
#include <vector>

#include "sound/common_sound_source.h"
#include "sound/openal/ogg_decoder.h"
#include "sound/openal/openal_functions.h"

namespace quorbel::sound {

// One OpenAL source: a WAV file in one buffer, or an Ogg Vorbis file decoded
// whole into one buffer or streamed through three buffers refilled by Update.
class cOpenALSoundSource : public cCommonSoundSource
{
public:
    static constexpr int kStreamBufferCount = 3;
    static constexpr u32 kStreamBufferSize = 0x2728;

    cOpenALSoundSource(const char* fileName, cCommonSoundEngine* engine);
    ~cOpenALSoundSource() override;

    // Makes the OpenAL source and loads the file by its extension (".wav",
    // ".ogg"); throws cException when the file cannot be loaded.
    void Load(const char* fileName, u32 mode);

    void Play() override;
    void Pause() override;
    void Stop() override;
    void SetPitch(f32 pitch) override;
    void SetLooped(bool looped) override;
    void SetVolume(f32 volume) override;
    void SetPosition(const sVector3& position) override;
    void SetRelative(bool relative) override;
    void SetMaxDistance(f32 distance) override;
    void SetRolloffFactor(f32 factor) override;
    bool IsPlaying() override;
    bool IsPaused() override;
    bool IsStopped() override;
    void Update() override;

    ALuint GetALSource() const { return m_source; }
    ALenum GetFormat() const { return m_format; }
    ALsizei GetSampleRate() const { return m_sampleRate; }
    // The WAV buffer or the Ogg buffers.
    std::vector<ALuint> GetALBuffers() const;

private:
    void LoadWaveFile(const char* fileName);
    void LoadOggFile(const char* fileName, bool streamed);
    void LoadOggWhole();
    void LoadOggStreamed();
    ALuint AttachNewBuffer(const void* data, ALsizei size);

    // Decodes the next block of the stream into the buffer; false when no
    // data went in. Looped streams continue from the start at their end.
    bool StreamInto(ALuint buffer);
    // Queues the buffer filled with the next block, or keeps it idle when the
    // stream has nothing more.
    void QueueNext(ALuint buffer);
    void RefillProcessed();
    void QueueIdle();
    // Empties the queue of a stopped stream and fills it from the start.
    void RestartStream();
    // Stopped by the caller or played to its end (not run dry in a long
    // frame): the next Play starts it over.
    bool IsFinished(ALint state) const;
    ALint GetState() const;

    enum class eRequest
    {
        Stop,
        Play,
        Pause,
    };

    ALuint m_source = 0;
    ALuint m_waveBuffer = 0;
    std::vector<ALuint> m_oggBuffers;
    std::vector<u8> m_decodeBuffer;
    std::unique_ptr<cOggDecoder> m_ogg;
    ALenum m_format = 0;
    ALsizei m_sampleRate = 0;
    // Stream buffers that are not queued.
    std::vector<ALuint> m_idleBuffers;
    // The decoder of a stream that is not looped reached the end.
    bool m_streamEnded = false;
    // What the caller last asked for.
    eRequest m_request = eRequest::Stop;
};

} // namespace quorbel::sound
