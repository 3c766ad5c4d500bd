#pragma once

#include <array>
#include <string>
#include <vector>

#include "content_common/image.h"

namespace quorbel::tools {

// One 4x4 block of RGB pixels (row by row, top row first) compressed to the
// 8 bytes of a DXT1 block: two 5:6:5 colours (first above second, so the block
// is in four-colour mode) and 2-bit indices, one byte per pixel row.
std::array<u8, 8> EncodeDxt1Block(const std::array<sRGBA, 16>& pixels);

// DXT1 data of a picture whose sides are multiples of 4; blocks row by row,
// top row first as DDS files store them.
std::vector<u8> EncodeDxt1(const cImage& image);

// A DDS file with the full DXT1 mip chain of the picture (sides powers of two).
std::vector<u8> EncodeDxt1Dds(const cImage& image);
void WriteDxt1Dds(const std::string& path, const cImage& image);

} // namespace quorbel::tools
