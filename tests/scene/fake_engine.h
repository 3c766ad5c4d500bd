#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "support/fake_engine.h"
#include "sound/sound_engine.h"
#include "sound/sound_source.h"

// An engine with a settable clock, window size and random numbers, and a
// sound engine that records what it is told; both install themselves as the
// engine's globals for their lifetime.
namespace scenetest {

using namespace quorbel;

class cRecordingSoundSource : public sound::ISoundSource
{
public:
    explicit cRecordingSoundSource(std::string file) : m_file(std::move(file)) {}
    void Release() override { --references; }
    sound::ISoundSource* AddRef() override
    {
        ++references;
        return this;
    }
    void Play() override { playing = true; ++plays; }
    void Pause() override { playing = false; }
    void Stop() override { playing = false; }
    void SetPitch(f32 value) override { pitch = value; }
    void SetLooped(bool value) override { looped = value; }
    void SetVolume(f32 value) override { volume = value; }
    void SetPosition(const sVector3& value) override { position = value; }
    void SetRelative(bool value) override { relative = value; }
    void SetMaxDistance(f32 value) override { maxDistance = value; }
    void SetRolloffFactor(f32 value) override { rolloff = value; }
    const std::string& GetFileName() const override { return m_file; }
    f32 GetVolume() const override { return volume; }
    f32 GetPitch() const override { return pitch; }
    const sVector3& GetPosition() const override { return position; }
    f32 GetMaxDistance() const override { return maxDistance; }
    f32 GetRolloffFactor() const override { return rolloff; }
    bool IsPlaying() override { return playing; }
    bool IsPaused() override { return false; }
    bool IsLooped() const override { return looped; }
    bool IsStreamed() const override { return true; }
    bool IsStopped() override { return !playing; }
    bool IsRelative() const override { return relative; }
    void Update() override {}

    int references = 1;
    int plays = 0;
    bool playing = false, looped = false, relative = false;
    f32 volume = 1, pitch = 1, rolloff = 1, maxDistance = 1000;
    sVector3 position;

private:
    std::string m_file;
};

class cRecordingSoundEngine : public sound::ISoundEngine
{
public:
    // The source of a file, made on the first request; files listed in
    // missingFiles throw like a file that cannot be loaded.
    sound::ISoundSource* CreateSoundSource(const char* fileName, u32 mode) override;
    void SetVolume(f32 value) override { volume = value; }
    void SetPitch(f32 value) override { pitch = value; }
    void SetListenerPosition(const sVector3& position) override { listenerPosition = position; }
    f32 GetVolume() const override { return volume; }
    f32 GetPitch() const override { return pitch; }
    const sVector3& GetListenerPosition() const override { return listenerPosition; }
    void Update() override {}
    void SetListenerOrientation(const sVector3& at, const sVector3& up) override
    {
        listenerAt = at;
        listenerUp = up;
    }

    f32 volume = 1, pitch = 1;
    sVector3 listenerPosition, listenerAt, listenerUp;
    std::vector<std::string> missingFiles;
    std::vector<std::unique_ptr<cRecordingSoundSource>> sources;
};

class cFakeEngine : public quorbeltest::cFakeEngine
{
public:
    cFakeEngine();
    ~cFakeEngine() override;
    cFakeEngine(const cFakeEngine&) = delete;
    cFakeEngine& operator=(const cFakeEngine&) = delete;

    video::IRenderer* GetRenderer() override { return g_pRenderer; }
    IFileSystem* GetFileSystem() override { return g_pFileSystem; }

private:
    IEngine* m_previous;
};

} // namespace scenetest
