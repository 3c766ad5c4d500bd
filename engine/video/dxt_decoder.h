#pragma once

#include "core/types.h"

namespace quorbel::video {

// Decodes one DXT1 or DXT3 level of width x height pixels, its blocks as a
// DDS file stores them (top block row first), into R, G, B, A pixels with the
// rows bottom-up like every uncompressed image. Other compressions throw.
void DecodeDXTLevel(const u8* blocks, u32 width, u32 height, u32 compression, u8* rgba);

} // namespace quorbel::video
