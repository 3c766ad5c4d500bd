// The run-length decoder: a 12-byte header (marker, unpacked size, packed
// size) and the packed bytes; the output must hold exactly what it claims.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/run_length_encoder.h"
#include "fuzz_support.h"

using namespace quorbel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12)
        return 0;
    u32 words[3];
    std::memcpy(words, data, sizeof(words));
    sRLEInfo info;
    info.marker = static_cast<u8>(words[0]);
    // Sizes beyond the input would only test the allocator.
    info.unpackedSize = words[1] % (1u << 20);
    info.packedSize = static_cast<u32>(std::min<size_t>(words[2], size - 12));
    std::unique_ptr<u8[]> out;
    bool unpacked = false;
    fuzz::Refusable([&] {
        cRunLengthEncoder::Decompress(out, data + 12, info);
        unpacked = true;
    });
    if (unpacked) {
        volatile u8 sum = 0;
        for (u32 i = 0; i < info.unpackedSize; ++i)
            sum = static_cast<u8>(sum + out[i]);
    }
    return 0;
}
