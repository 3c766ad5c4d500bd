#pragma once

#include <cstddef>
#include <vector>

#include "core/types.h"

namespace quorbel::tools {

struct sRGBA {
    f32 r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

sRGBA operator+(const sRGBA& x, const sRGBA& y);
sRGBA operator*(const sRGBA& x, f32 s);
sRGBA Mix(const sRGBA& x, const sRGBA& y, f32 t);
f32 Clamp01(f32 value);
f32 SmoothStep(f32 edge0, f32 edge1, f32 x);

// A picture of float pixels; row 0 is the top row as the picture is seen.
class cImage {
public:
    cImage() = default;
    cImage(s32 width, s32 height, const sRGBA& fill = {});

    s32 GetWidth() const { return m_Width; }
    s32 GetHeight() const { return m_Height; }

    sRGBA& At(s32 x, s32 y) { return m_Pixels[static_cast<size_t>(y) * m_Width + x]; }
    const sRGBA& At(s32 x, s32 y) const { return m_Pixels[static_cast<size_t>(y) * m_Width + x]; }
    // Coordinates wrap around.
    const sRGBA& AtWrapped(s32 x, s32 y) const;
    // Bilinear sample at pixel coordinates, wrapping.
    sRGBA Sample(f32 x, f32 y) const;

    // Alpha-blends colour over the pixel with the given coverage.
    void Blend(s32 x, s32 y, const sRGBA& colour, f32 coverage);

    // Half-size box-filtered copy (at least 1 by 1).
    cImage Downsampled() const;

    // Bytes per pixel 3 (RGB) or 4 (RGBA), rows in picture order, clamped to 0..255.
    std::vector<u8> ToBytes(s32 channels) const;

private:
    s32 m_Width = 0;
    s32 m_Height = 0;
    std::vector<sRGBA> m_Pixels;
};

} // namespace quorbel::tools
