/*
 * Holds the colour helpers and cImage, which stores pixels row-major in one vector indexed y *
 * width + x. At does no bounds checks. AtWrapped maps any coordinate into range for Sample's
 * bilinear filter. Blend, Downsampled and ToBytes edit, shrink and export the same pixel vector.
 */
#include "content_common/image.h"

#include <algorithm>
#include <cmath>

namespace quorbel::tools {

sRGBA operator+(const sRGBA& x, const sRGBA& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
sRGBA operator*(const sRGBA& x, f32 s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }

sRGBA Mix(const sRGBA& x, const sRGBA& y, f32 t)
{
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

f32 Clamp01(f32 value) { return std::clamp(value, 0.0f, 1.0f); }

f32 SmoothStep(f32 edge0, f32 edge1, f32 x)
{
    // With edges 0 and 1, x = 0.25 gives t = 0.25 and 0.0625 * 2.5 = 0.15625. Inputs outside the
    // edges clamp to 0 or 1.
    const f32 t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

cImage::cImage(s32 width, s32 height, const sRGBA& fill)
    : m_Width(width), m_Height(height), m_Pixels(static_cast<size_t>(width) * height, fill)
{
}

const sRGBA& cImage::AtWrapped(s32 x, s32 y) const
{
    // The C++ remainder keeps the sign of the dividend, so -1 % 4 is -1, which the next line lifts
    // to 3.
    x %= m_Width;
    y %= m_Height;
    return At(x < 0 ? x + m_Width : x, y < 0 ? y + m_Height : y);
}

sRGBA cImage::Sample(f32 x, f32 y) const
{
    // floor, not truncation, so x = -0.5 gives ix = -1 and tx = 0.5.
    const f32 fx = std::floor(x), fy = std::floor(y);
    const s32 ix = static_cast<s32>(fx), iy = static_cast<s32>(fy);
    const f32 tx = x - fx, ty = y - fy;
    const sRGBA top = Mix(AtWrapped(ix, iy), AtWrapped(ix + 1, iy), tx);
    const sRGBA bottom = Mix(AtWrapped(ix, iy + 1), AtWrapped(ix + 1, iy + 1), tx);
    return Mix(top, bottom, ty);
}

void cImage::Blend(s32 x, s32 y, const sRGBA& colour, f32 coverage)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || coverage <= 0.0f)
        return;
    sRGBA& pixel = At(x, y);
    // Coverage scales the colour's own alpha. Zero or negative coverage and off-image pixels were
    // skipped above.
    const f32 alpha = Clamp01(coverage * colour.a);
    pixel.r += (colour.r - pixel.r) * alpha;
    pixel.g += (colour.g - pixel.g) * alpha;
    pixel.b += (colour.b - pixel.b) * alpha;
    // Standard "over" alpha: alpha 0.5 drawn over pixel alpha 0.5 gives 0.75.
    pixel.a = alpha + pixel.a * (1.0f - alpha);
}

cImage cImage::Downsampled() const
{
    cImage half(std::max(1, m_Width / 2), std::max(1, m_Height / 2));
    for (s32 y = 0; y < half.m_Height; ++y) {
        for (s32 x = 0; x < half.m_Width; ++x) {
            // The clamps cover one-pixel-wide sides: a 1x4 picture halves to 1x2, with x0 = x1 =
            // 0.
            const s32 x0 = std::min(2 * x, m_Width - 1), x1 = std::min(2 * x + 1, m_Width - 1);
            const s32 y0 = std::min(2 * y, m_Height - 1), y1 = std::min(2 * y + 1, m_Height - 1);
            half.At(x, y) = (At(x0, y0) + At(x1, y0) + At(x0, y1) + At(x1, y1)) * 0.25f;
        }
    }
    return half;
}

std::vector<u8> cImage::ToBytes(s32 channels) const
{
    std::vector<u8> bytes;
    bytes.reserve(m_Pixels.size() * channels);
    // Half values round away from zero, so 0.5 gives lround(127.5) = 128.
    const auto byte = [](f32 v) { return static_cast<u8>(std::lround(Clamp01(v) * 255.0f)); };
    for (const sRGBA& p : m_Pixels) {
        bytes.push_back(byte(p.r));
        bytes.push_back(byte(p.g));
        bytes.push_back(byte(p.b));
        // Any channel count other than 4 gives 3 bytes per pixel.
        if (channels == 4)
            bytes.push_back(byte(p.a));
    }
    return bytes;
}

} // namespace quorbel::tools
