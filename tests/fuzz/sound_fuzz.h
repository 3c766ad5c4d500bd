#pragma once
// The OpenAL sound engine over a stand-in library that plays nothing, made
// once per process; sources are loaded from the fuzz folder.

#include <memory>

#include "fuzz_support.h"
#include "sound/openal/openal_sound_engine.h"
#include "sound/sound_source.h"

namespace fuzz {

inline sound::cOpenALSoundEngine& SoundEngine()
{
    static std::unique_ptr<sound::cOpenALSoundEngine> engine = [] {
        if (!sound::LoadOpenAL(QUORBEL_FUZZ_OPENAL_STUB))
            std::abort();
        auto made = std::make_unique<sound::cOpenALSoundEngine>(&cFuzzFiles::Get().FileSystem());
        made->Create();
        return made;
    }();
    return *engine;
}

// Loads the file as a source in the given mode, runs a few frames and
// releases it.
inline void PlaySound(const char* name, u32 mode)
{
    sound::ISoundSource* source = nullptr;
    Refusable([&] { source = SoundEngine().CreateSoundSource(name, mode); });
    if (!source)
        return;
    source->SetLooped(true);
    source->Play();
    for (int frame = 0; frame < 3; ++frame)
        SoundEngine().Update();
    source->Release();
}

} // namespace fuzz
