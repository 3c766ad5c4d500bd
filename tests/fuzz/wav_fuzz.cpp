// WAV sound files: the RIFF chunks, the format record and the samples.
#include "sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzFiles::Get().Write("input.wav", data, size);
    fuzz::PlaySound("input.wav", quorbel::sound::SOUND_LOAD_WHOLE);
    return 0;
}
