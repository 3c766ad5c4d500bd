/*
 * Decodes DXT1 and DXT3 blocks into 4-byte R, G, B, A pixels. Expand565 widens each block's two
 * 5:6:5 colours, and Mix blends them into a four-entry palette. Each pixel's 2-bit index picks a
 * palette entry, DXT3 adds 4-bit explicit alpha, and output rows are written bottom-up.
 */
#include "video/dxt_decoder.h"

#include "core/exception.h"
#include "video/image_data.h"

namespace quorbel::video {

namespace {

struct sRGBA8
{
    u8 r, g, b, a;
};

sRGBA8 Expand565(u32 colour)
{
    const u32 r = (colour >> 11) & 31, g = (colour >> 5) & 63, b = colour & 31;
    // Copies the top bits into the low bits, so 31 becomes 248 | 7 = 255 and 0 stays 0.
    return {static_cast<u8>(r << 3 | r >> 2), static_cast<u8>(g << 2 | g >> 4), static_cast<u8>(b << 3 | b >> 2), 255};
}

// (a x wa + b x wb) / (wa + wb) per colour channel, rounded.
sRGBA8 Mix(sRGBA8 a, sRGBA8 b, u32 wa, u32 wb)
{
    const u32 total = wa + wb;
    // Adding total/2 rounds to nearest: Mix of 255 and 0 with weights 2 and 1 gives (510 + 1) / 3
    // = 170.
    auto channel = [&](u8 x, u8 y) { return static_cast<u8>((x * wa + y * wb + total / 2) / total); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

// The four colours of a colour block. DXT1 blocks whose first colour is not
// above the second have three colours and transparent black.
void Palette(const u8* block, bool alwaysFourColours, sRGBA8 out[4])
{
    const u32 c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
    out[0] = Expand565(c0);
    out[1] = Expand565(c1);
    // DXT3 colour blocks always use four colours, whatever the order of c0 and c1.
    if (alwaysFourColours || c0 > c1) {
        out[2] = Mix(out[0], out[1], 2, 1);
        out[3] = Mix(out[0], out[1], 1, 2);
    } else {
        out[2] = Mix(out[0], out[1], 1, 1);
        out[3] = {0, 0, 0, 0};
    }
}

} // namespace

void DecodeDXTLevel(const u8* blocks, u32 width, u32 height, u32 compression, u8* rgba)
{
    if (compression != COMPRESSION_DXT1 && compression != COMPRESSION_DXT3)
        ThrowException("DecodeDXTLevel : unhandled compression %u", compression);
    const bool dxt3 = compression == COMPRESSION_DXT3;
    const u32 blockBytes = DXTBlockBytes(compression);
    const u32 columns = (width + 3) / 4;
    for (u32 blockRow = 0; blockRow < (height + 3) / 4; ++blockRow) {
        for (u32 column = 0; column < columns; ++column) {
            const u8* block = blocks + (u64(blockRow) * columns + column) * blockBytes;
            const u8* colours = dxt3 ? block + 8 : block;
            sRGBA8 palette[4];
            Palette(colours, dxt3, palette);
            for (u32 row = 0; row < 4 && blockRow * 4 + row < height; ++row) {
                // Block row 0 is the top of the picture, so its first pixel row lands in the last
                // output row.
                const u32 y = height - 1 - (blockRow * 4 + row);
                // Padding pixels past the width or height in edge blocks are not written.
                for (u32 i = 0; i < 4 && column * 4 + i < width; ++i) {
                    // Pixel i of a row takes bits 2i and 2i+1 of that row's index byte; a DXT3
                    // alpha nibble times 17 maps 15 to 255.
                    sRGBA8 pixel = palette[colours[4 + row] >> (2 * i) & 3];
                    // DXT3: four bits of alpha a pixel, 16 bits a row.
                    if (dxt3)
                        pixel.a = static_cast<u8>((block[2 * row + i / 2] >> (4 * (i % 2)) & 15) * 17);
                    u8* out = rgba + (u64(y) * width + column * 4 + i) * 4;
                    out[0] = pixel.r;
                    out[1] = pixel.g;
                    out[2] = pixel.b;
                    out[3] = pixel.a;
                }
            }
        }
    }
}

} // namespace quorbel::video
