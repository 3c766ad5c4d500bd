/*
 * Unpacks run-length data into a new buffer in one pass over the packed bytes, checking each
 * literal and run against the room left in both buffers before writing. The result is moved into
 * destination only after the input unpacks to exactly the expected size, so if anything throws,
 * destination keeps what it held.
 */
#include "core/run_length_encoder.h"

#include <cstring>
#include <new>

#include "core/exception.h"

namespace quorbel {

namespace {

constexpr size_t kRunBytes = 6;

[[noreturn]] void ThrowCorrupt()
{
    ThrowException("cRunLengthEncoder::Decompress : corrupt data");
}

u32 ReadCount(const u8* p)
{
    // The count is little-endian, so bytes 3, 0, 0, 0 give 3.
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

} // namespace

void cRunLengthEncoder::Decompress(std::unique_ptr<u8[]>& destination, const u8* source, const sRLEInfo& info)
{
    if (!source)
        ThrowException("cRunLengthEncoder::Decompress : NULL-pointer to source or destination buffer");
    if (info.packedSize == 0 || info.unpackedSize == 0)
        ThrowException("cRunLengthEncoder::Compress : invalid compression info");

    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[info.unpackedSize]);
    if (!buffer)
        ThrowException("cRunLengthEncoder::Decompress : failed to allocate %d bytes for decompressed buffer",
                       static_cast<int>(info.unpackedSize));

    size_t in = 0, out = 0;
    const size_t packed = info.packedSize, unpacked = info.unpackedSize;
    while (in < packed) {
        const u8 byte = source[in];
        if (byte != info.marker) {
            if (out >= unpacked)
                ThrowCorrupt();
            buffer[out++] = byte;
            ++in;
            continue;
        }
        // A run takes six bytes: the marker, four count bytes and the value. Marker, 3, 0, 0, 0, 7
        // writes three 7s, and a count of 0 writes nothing.
        if (packed - in < kRunBytes)
            ThrowCorrupt();
        const size_t count = ReadCount(source + in + 1);
        if (count > unpacked - out)
            ThrowCorrupt();
        std::memset(buffer.get() + out, source[in + 5], count);
        out += count;
        in += kRunBytes;
    }
    if (out != unpacked)
        ThrowException("cRunLengthEncoder::Decompress : corrupt data, %zu of %zu bytes unpacked", out, unpacked);
    destination = std::move(buffer);
}

} // namespace quorbel
