/*
 * Computes storage sizes for image levels: DXT data is counted in whole 4 x 4 blocks, anything
 * else in pixels times bytes per pixel.
 */
#include "video/image_data.h"

namespace quorbel::video {

u32 DXTBlockBytes(u32 compression)
{
    switch (compression) {
    case COMPRESSION_DXT1:
        return 8;
    case COMPRESSION_DXT3:
    case COMPRESSION_DXT5:
        return 16;
    default:
        return 0;
    }
}

u64 ImageLevelBytes(u32 compression, u32 width, u32 height, u32 bytesPerPixel)
{
    const u32 block = DXTBlockBytes(compression);
    if (block == 0)
        return u64(width) * height * bytesPerPixel;
    // E.g. a 5 x 3 DXT1 level rounds up to 2 x 1 blocks, which is 16 bytes.
    return u64((width + 3) / 4) * ((height + 3) / 4) * block;
}

u32 FullMipCount(u32 width, u32 height)
{
    u32 levels = 1;
    // E.g. 256 x 64 halves 256 down to 1, giving 9 levels.
    for (u32 size = width > height ? width : height; size > 1; size /= 2)
        ++levels;
    return levels;
}

} // namespace quorbel::video
