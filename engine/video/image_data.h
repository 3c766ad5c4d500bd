#pragma once

#include "core/types.h"

namespace quorbel::video {

enum eTextureCompression : u32
{
    COMPRESSION_NONE = 0,
    COMPRESSION_DXT1 = 1,
    COMPRESSION_DXT3 = 2,
    COMPRESSION_DXT5 = 3,
};

// An image as the loaders deliver it. Uncompressed rows are bottom-up with
// channels R, G, B (, A); DXT data is kept as stored in the file.
struct sImageData
{
    u32 compression = COMPRESSION_NONE;
    u8* pixels = nullptr; // new[]-allocated, owned by the texture until upload
    u32 width = 0;
    u32 height = 0;
    u32 bytesPerPixel = 0;
    u32 mipCount = 0; // levels stored in pixels; 0: one level, chain made by the device
};

// Bytes of one DXT block, 0 for an uncompressed image.
u32 DXTBlockBytes(u32 compression);
// Bytes of one level of w x h pixels: whole 4 x 4 blocks for DXT data.
u64 ImageLevelBytes(u32 compression, u32 width, u32 height, u32 bytesPerPixel);
// Number of levels a full chain of that size has.
u32 FullMipCount(u32 width, u32 height);
// Size of the next smaller level (halved, at least 1).
inline u32 NextLevelSize(u32 size)
{
    return size > 1 ? size / 2 : 1;
}

} // namespace quorbel::video
