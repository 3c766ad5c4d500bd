/*
 * Compresses float pictures to DXT1 and packs the whole mip chain into a DDS file. For each 4x4
 * block, EncodeDxt1Block finds the main direction of the colours with PrincipalAxis and takes the
 * two colours lying furthest along it as the 5:6:5 endpoints. It then gives each pixel the index
 * of the nearest of the four palette colours. EncodeDxt1 walks the blocks of one level, and
 * EncodeDxt1Dds halves the picture down to 1x1. It then writes the standard 128-byte DDS header
 * followed by every level, largest first, through cByteWriter.
 */
#include "content_common/dds_file.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content_common/byte_writer.h"

namespace quorbel::tools {

namespace {

// Colour components on a 0..255 scale.
struct sVec3 {
    f32 x, y, z;
};

sVec3 ToVec(const sRGBA& c) { return {Clamp01(c.r) * 255.0f, Clamp01(c.g) * 255.0f, Clamp01(c.b) * 255.0f}; }
f32 Dot(const sVec3& a, const sVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

u16 Pack565(const sVec3& c)
{
    // Rounds to the nearest step, so 255 maps to 31 and 128 to lround(15.56) = 16.
    const u16 r = static_cast<u16>(std::lround(c.x * 31.0f / 255.0f));
    const u16 g = static_cast<u16>(std::lround(c.y * 63.0f / 255.0f));
    const u16 b = static_cast<u16>(std::lround(c.z * 31.0f / 255.0f));
    return static_cast<u16>((r << 11) | (g << 5) | b);
}

sVec3 Unpack565(u16 c)
{
    // Widens each field back to 0..255, so 31 maps to 255.0 and 63 maps to 255.0.
    const f32 r = static_cast<f32>((c >> 11) & 31), g = static_cast<f32>((c >> 5) & 63), b = static_cast<f32>(c & 31);
    return {r * 255.0f / 31.0f, g * 255.0f / 63.0f, b * 255.0f / 31.0f};
}

// Main axis of the colours by a few power iterations on their covariance.
sVec3 PrincipalAxis(const std::array<sVec3, 16>& colours, const sVec3& mean)
{
    // The six distinct entries of the symmetric 3x3 covariance: xx, xy, xz, yy, yz, zz.
    f32 cov[6] = {};
    for (const sVec3& c : colours) {
        const sVec3 d{c.x - mean.x, c.y - mean.y, c.z - mean.z};
        cov[0] += d.x * d.x; cov[1] += d.x * d.y; cov[2] += d.x * d.z;
        cov[3] += d.y * d.y; cov[4] += d.y * d.z; cov[5] += d.z * d.z;
    }
    // Power iteration starts from the grey diagonal.
    sVec3 axis{1.0f, 1.0f, 1.0f};
    for (s32 i = 0; i < 8; ++i) {
        const sVec3 next{cov[0] * axis.x + cov[1] * axis.y + cov[2] * axis.z,
                         cov[1] * axis.x + cov[3] * axis.y + cov[4] * axis.z,
                         cov[2] * axis.x + cov[4] * axis.y + cov[5] * axis.z};
        const f32 length = std::sqrt(Dot(next, next));
        // A block of one flat colour has zero covariance, so next is zero. The loop then stops and
        // keeps the last axis, which may be the unnormalised (1, 1, 1). Only its direction matters
        // to the projections.
        if (length < 1e-6f)
            break;
        axis = {next.x / length, next.y / length, next.z / length};
    }
    return axis;
}

} // namespace

std::array<u8, 8> EncodeDxt1Block(const std::array<sRGBA, 16>& pixels)
{
    std::array<sVec3, 16> colours;
    sVec3 mean{0, 0, 0};
    for (size_t i = 0; i < 16; ++i) {
        colours[i] = ToVec(pixels[i]);
        // Each colour adds a sixteenth of itself, so the sum ends as the mean.
        mean = {mean.x + colours[i].x / 16.0f, mean.y + colours[i].y / 16.0f, mean.z + colours[i].z / 16.0f};
    }
    const sVec3 axis = PrincipalAxis(colours, mean);
    f32 lo = 1e9f, hi = -1e9f;
    sVec3 minColour = colours[0], maxColour = colours[0];
    for (const sVec3& c : colours) {
        // Position along the axis. The pixels with the lowest and highest positions become the
        // endpoints.
        const f32 t = Dot({c.x - mean.x, c.y - mean.y, c.z - mean.z}, axis);
        if (t < lo) { lo = t; minColour = c; }
        if (t > hi) { hi = t; maxColour = c; }
    }
    u16 c0 = Pack565(maxColour), c1 = Pack565(minColour);
    // c0 > c1 selects DXT1's four-colour mode when the block is decoded.
    if (c0 < c1)
        std::swap(c0, c1);

    std::array<u8, 8> block{};
    block[0] = static_cast<u8>(c0); block[1] = static_cast<u8>(c0 >> 8);
    block[2] = static_cast<u8>(c1); block[3] = static_cast<u8>(c1 >> 8);
    // Equal endpoints mean every palette entry decodes to c0, so indices are not needed.
    if (c0 == c1)
        return block; // every index 0

    const sVec3 e0 = Unpack565(c0), e1 = Unpack565(c1);
    // Entries 2 and 3 lie a third and two thirds of the way from e0 to e1, as DXT1 decoders build
    // them.
    const sVec3 palette[4] = {e0, e1,
        {(2 * e0.x + e1.x) / 3, (2 * e0.y + e1.y) / 3, (2 * e0.z + e1.z) / 3},
        {(e0.x + 2 * e1.x) / 3, (e0.y + 2 * e1.y) / 3, (e0.z + 2 * e1.z) / 3}};
    for (size_t i = 0; i < 16; ++i) {
        u32 best = 0;
        f32 bestDistance = 1e30f;
        for (u32 p = 0; p < 4; ++p) {
            const sVec3 d{colours[i].x - palette[p].x, colours[i].y - palette[p].y, colours[i].z - palette[p].z};
            const f32 distance = Dot(d, d);
            if (distance < bestDistance) { bestDistance = distance; best = p; }
        }
        // Bytes 4..7 hold one row each, with column i % 4 in bits 2 * (i % 4). For example, pixel
        // 6 (row 1, column 2) sets bits 4-5 of byte 5.
        block[4 + i / 4] |= static_cast<u8>(best << (2 * (i % 4)));
    }
    return block;
}

std::vector<u8> EncodeDxt1(const cImage& image)
{
    const s32 width = image.GetWidth(), height = image.GetHeight();
    std::vector<u8> data;
    // Block counts round up and are at least 1. Coordinates clamp to the last column and row, so a
    // 2x1 mip level repeats its edge pixels across the 4x4 block.
    for (s32 by = 0; by < std::max(1, (height + 3) / 4); ++by) {
        for (s32 bx = 0; bx < std::max(1, (width + 3) / 4); ++bx) {
            std::array<sRGBA, 16> pixels;
            for (s32 i = 0; i < 16; ++i) {
                const s32 x = std::min(bx * 4 + i % 4, width - 1), y = std::min(by * 4 + i / 4, height - 1);
                pixels[i] = image.At(x, y);
            }
            const std::array<u8, 8> block = EncodeDxt1Block(pixels);
            data.insert(data.end(), block.begin(), block.end());
        }
    }
    return data;
}

std::vector<u8> EncodeDxt1Dds(const cImage& image)
{
    const s32 width = image.GetWidth(), height = image.GetHeight();
    // w & (w - 1) is zero only for powers of two: 8 & 7 = 0, but 12 & 11 = 8.
    if (width < 4 || height < 4 || (width & (width - 1)) || (height & (height - 1)))
        throw std::invalid_argument("DXT1 textures need power-of-two sides of at least 4");
    std::vector<std::vector<u8>> levels;
    cImage level = image;
    // Downsampled never goes below 1, so for example 16x4 gives 16x4, 8x2, 4x1, 2x1, 1x1: five
    // levels.
    for (;;) {
        levels.push_back(EncodeDxt1(level));
        if (level.GetWidth() == 1 && level.GetHeight() == 1)
            break;
        level = level.Downsampled();
    }

    cByteWriter out;
    // The magic, then the header size of 124 bytes.
    out.Text("DDS ");
    out.U32(124);
    out.U32(0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000); // caps, height, width, pixel format, mips, linear size
    out.U32(static_cast<u32>(height));
    out.U32(static_cast<u32>(width));
    // The linear size is the byte size of the top level only.
    out.U32(static_cast<u32>(levels[0].size()));
    out.U32(0);                                      // depth
    out.U32(static_cast<u32>(levels.size()));
    // The eleven reserved header words.
    for (s32 i = 0; i < 11; ++i)
        out.U32(0);
    out.U32(32);                                     // pixel format size
    out.U32(0x4);                                    // four-character code present
    out.Text("DXT1");
    for (s32 i = 0; i < 5; ++i)
        out.U32(0);                                  // bit count and masks
    // Flag words written here and below follow the published DDS layout. The 4-byte magic plus 124
    // header bytes place the top level at offset 128.
    out.U32(0x1000 | 0x8 | 0x400000);                // texture, complex, mip map
    for (s32 i = 0; i < 4; ++i)
        out.U32(0);                                  // caps 2 to 4, reserved
    for (const std::vector<u8>& data : levels)
        out.Bytes(data.data(), data.size());
    return out.GetBytes();
}

void WriteDxt1Dds(const std::string& path, const cImage& image)
{
    WriteFileBytes(path, EncodeDxt1Dds(image));
}

} // namespace quorbel::tools
