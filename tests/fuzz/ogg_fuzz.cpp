// Ogg Vorbis sound files: loaded whole and streamed as sources, then decoded
// to the end, rewound and decoded again by the decoder itself.
#include <vector>

#include "sound/openal/ogg_decoder.h"
#include "sound_fuzz.h"

using namespace quorbel;

namespace {

void DecodeAll(const char* name)
{
    sound::cOggDecoder decoder;
    bool opened = false;
    fuzz::Refusable([&] {
        decoder.Open(&fuzz::cFuzzFiles::Get().FileSystem(), name);
        opened = true;
    });
    if (!opened)
        return;
    decoder.GetTotalBytes();
    std::vector<u8> buffer(10024);
    for (int pass = 0; pass < 2; ++pass) {
        // A bound on the chunks read keeps a long (valid) stream cheap.
        for (int chunk = 0; chunk < 256; ++chunk) {
            const sound::sOggReadResult result = decoder.Read(buffer.data(), static_cast<u32>(buffer.size()));
            if (result.bytes > buffer.size())
                std::abort();
            if (result.endOfStream || result.failed)
                break;
        }
        if (!decoder.Rewind())
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzFiles::Get().Write("input.ogg", data, size);
    fuzz::PlaySound("input.ogg", sound::SOUND_LOAD_WHOLE);
    fuzz::PlaySound("input.ogg", sound::SOUND_LOAD_STREAM);
    DecodeAll("input.ogg");
    return 0;
}
