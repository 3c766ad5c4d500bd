#pragma once

#include "sound/common_sound_engine.h"
#include "sound/openal/openal_functions.h"

namespace quorbel::sound {

// The sound engine over the run-time loaded OpenAL library. It owns the
// library: destroying the engine unloads it.
class cOpenALSoundEngine : public cCommonSoundEngine
{
public:
    explicit cOpenALSoundEngine(IFileSystem* fileSystem);
    ~cOpenALSoundEngine() override;

    // Opens the default device and makes a current context; throws cException.
    void Create();

    ISoundSource* CreateSoundSource(const char* fileName, u32 mode) override;
    void SetVolume(f32 volume) override;
    void SetListenerPosition(const sVector3& position) override;
    void SetListenerOrientation(const sVector3& at, const sVector3& up) override;

private:
    void CheckALCError();
    void ResetListener();
    void LogVersion();

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
};

} // namespace quorbel::sound
