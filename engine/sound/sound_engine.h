#pragma once

#include "core/math.h"
#include "core/types.h"
#include "sound/sound_source.h"

namespace quorbel {
class IFileSystem;
}

namespace quorbel::sound {

// Mode of ISoundEngine::CreateSoundSource. Ogg Vorbis files are streamed in
// modes 0 and 1 and decoded whole otherwise; WAV files are always loaded whole.
enum eSoundLoadMode : u32
{
    SOUND_LOAD_STREAM = 0,
    SOUND_LOAD_STREAM_ALT = 1,
    SOUND_LOAD_WHOLE = 2,
};

// Plays sounds through a listener; sources are kept by file name.
class ISoundEngine
{
public:
    virtual ~ISoundEngine() = default;

    // The source of that file with one more reference, or a new one loaded
    // from the file system. Throws cException when the file cannot be loaded.
    virtual ISoundSource* CreateSoundSource(const char* fileName, u32 mode) = 0;
    virtual void SetVolume(f32 volume) = 0;
    // Stored and handed to every source.
    virtual void SetPitch(f32 pitch) = 0;
    virtual void SetListenerPosition(const sVector3& position) = 0;
    virtual f32 GetVolume() const = 0;
    virtual f32 GetPitch() const = 0;
    virtual const sVector3& GetListenerPosition() const = 0;
    // Refills streamed sources; called once per frame.
    virtual void Update() = 0;
    virtual void SetListenerOrientation(const sVector3& at, const sVector3& up) = 0;
};

// Loads "wrap_oal.dll" from the file system's working folder and makes the
// OpenAL sound engine. Returns null (and logs why) when the library or one
// of its entry points is missing or the device or context cannot be made.
ISoundEngine* CreateOpenALSoundEngine(IFileSystem* fileSystem);

// What the engine object calls: the factory over the engine's file system
// (g_pFileSystem), destruction and the frame update.
ISoundEngine* CreateOpenALSoundEngine();
void DestroySoundEngine(ISoundEngine* engine);
void UpdateSoundEngine(ISoundEngine* engine);

} // namespace quorbel::sound
