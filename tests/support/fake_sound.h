/*
 * Recording doubles for the sound interfaces. cFakeSoundEngine creates cFakeSoundSource objects
 * and keeps them in an owning list. When a file already has a source with references above zero,
 * it hands that source back with one more reference. Sources only store what their setters
 * receive, in public fields the test reads, and they count plays and references. Release never
 * deletes, so the engine's vector owns every source until the engine itself is destroyed.
 */
#pragma once
// A sound engine and sources that record what they are told. Header-only:
// the test support library does not link the sound library.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/exception.h"
#include "sound/sound_engine.h"
#include "sound/sound_source.h"

namespace quorbeltest {

// Release only counts down: the source belongs to whoever made it.
class cFakeSoundSource : public quorbel::sound::ISoundSource
{
public:
    using f32 = quorbel::f32;
    using sVector3 = quorbel::sVector3;

    explicit cFakeSoundSource(std::string file) : m_file(std::move(file)) {}
    // The count may reach zero or go below it; a source at zero or below is no longer handed out
    // again by CreateSoundSource.
    void Release() override { --references; }
    quorbel::sound::ISoundSource* AddRef() override
    {
        ++references;
        return this;
    }
    // plays counts every call, including a repeat while the source is already playing.
    void Play() override
    {
        playing = true;
        ++plays;
    }
    // Pause and Stop both only clear playing, so a paused source reports stopped rather than
    // paused.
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
    // Reports streamed whatever flags were passed to CreateSoundSource.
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

// Keeps every source it makes; a file's source is shared while referenced.
class cFakeSoundEngine : public quorbel::sound::ISoundEngine
{
public:
    using f32 = quorbel::f32;
    using u32 = quorbel::u32;
    using sVector3 = quorbel::sVector3;

    // Files listed in missingFiles throw like a file that cannot be loaded.
    quorbel::sound::ISoundSource* CreateSoundSource(const char* fileName, u32) override
    {
        // A null name becomes the empty file name, which can still match an entry in missingFiles
        // or a shared source.
        const std::string file = fileName ? fileName : "";
        // This check comes before reuse, so listing a file makes the call throw even when a live
        // source for that file exists.
        if (std::find(missingFiles.begin(), missingFiles.end(), file) != missingFiles.end())
            quorbel::ThrowException("cFakeSoundEngine::CreateSoundSource : file '%s' not found", file.c_str());
        // The first live source for the file wins. Creating "a" twice returns the same pointer
        // with references 2; after two Releases the count is 0, and a third call makes a new
        // source.
        for (const auto& source : sources) {
            if (source->GetFileName() == file && source->references > 0)
                return source->AddRef();
        }
        // The returned pointer stays valid after later push_backs, because each unique_ptr owns
        // its source separately from the vector's storage.
        sources.push_back(std::make_unique<cFakeSoundSource>(file));
        return sources.back().get();
    }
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
    std::vector<std::unique_ptr<cFakeSoundSource>> sources;
};

} // namespace quorbeltest
