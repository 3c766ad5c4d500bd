#pragma once

#include <memory>

#include "core/types.h"

namespace quorbel {

// Header of a run-length packed block.
struct sRLEInfo
{
    u8 marker = 0;        // the byte that introduces a run
    u32 unpackedSize = 0;
    u32 packedSize = 0;
};

// Packed bytes: the marker is followed by a little-endian u32 count and one
// value byte (count copies of the value); any other byte stands for itself.
class cRunLengthEncoder
{
public:
    // Unpacks info.packedSize bytes of `source` into a new buffer of
    // info.unpackedSize bytes. Throws cException on null source, zero sizes,
    // runs that overflow either side, or data that unpacks to fewer bytes.
    static void Decompress(std::unique_ptr<u8[]>& destination, const u8* source, const sRLEInfo& info);
};

} // namespace quorbel
