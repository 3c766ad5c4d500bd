#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::tools {

// One glyph cell of the font image: texture coordinates of its top-left
// corner and its size in texture units, the advance and quad height in pixels.
struct sFontGlyph {
    f32 u = 0.0f, v = 0.0f, du = 0.0f, dv = 0.0f;
    f32 advance = 0.0f;
    f32 height = 0.0f;
};

// An 8-bit coverage image, row 0 at texture coordinate v = 0.
struct sFontImage {
    u32 width = 0;
    u32 height = 0;
    std::vector<u8> coverage;
};

// Header (image width, height, font height, run-length marker, padding,
// unpacked and packed sizes), the packed image, then 256 glyph records.
std::vector<u8> EncodeFontFile(const sFontImage& image, u32 fontHeight, const std::array<sFontGlyph, 256>& glyphs);
void WriteFontFile(const std::string& path, const sFontImage& image, u32 fontHeight,
                   const std::array<sFontGlyph, 256>& glyphs);

} // namespace quorbel::tools
