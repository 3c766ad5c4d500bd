/*
 * Builds a TGA in memory: an 18-byte header, then pixels written bottom row first in blue, green,
 * red (and alpha) order, matching the uncompressed true-colour type and bottom-left origin set in
 * the header.
 */
#include "content_common/tga_file.h"

#include <stdexcept>

#include "content_common/byte_writer.h"

namespace quorbel::tools {

std::vector<u8> EncodeTga(const cImage& image, s32 channels)
{
    if (channels != 3 && channels != 4)
        throw std::invalid_argument("TGA images have 3 or 4 channels");
    // Width and height go into 16-bit header fields, so 65535 is the largest size that fits.
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || image.GetWidth() > 65535 || image.GetHeight() > 65535)
        throw std::invalid_argument("TGA image size out of range");
    cByteWriter out;
    out.U8(0);    // id length
    out.U8(0);    // no colour map
    out.U8(2);    // uncompressed true colour
    for (s32 i = 0; i < 5; ++i)
        out.U8(0); // colour map fields (unused)
    out.U16(0);   // x origin
    out.U16(0);   // y origin
    out.U16(static_cast<u16>(image.GetWidth()));
    out.U16(static_cast<u16>(image.GetHeight()));
    out.U8(static_cast<u8>(channels * 8));
    // The low bits give the alpha depth; the origin bits stay zero, which means bottom-left.
    out.U8(channels == 4 ? 8 : 0); // alpha bits, bottom-left origin
    const std::vector<u8> pixels = image.ToBytes(channels);
    const size_t rowBytes = static_cast<size_t>(image.GetWidth()) * channels;
    // The last row of ToBytes' output is written first; a 4-row image writes rows 3, 2, 1, 0.
    for (s32 y = image.GetHeight() - 1; y >= 0; --y) {
        const u8* row = pixels.data() + rowBytes * y;
        for (s32 x = 0; x < image.GetWidth(); ++x) {
            const u8* p = row + static_cast<size_t>(x) * channels;
            out.U8(p[2]);
            out.U8(p[1]);
            out.U8(p[0]);
            if (channels == 4)
                out.U8(p[3]);
        }
    }
    return out.GetBytes();
}

void WriteTga(const std::string& path, const cImage& image, s32 channels)
{
    WriteFileBytes(path, EncodeTga(image, channels));
}

} // namespace quorbel::tools
