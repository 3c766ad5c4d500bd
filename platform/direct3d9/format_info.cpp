/*
 * Maps each supported Direct3D 9 format to its OpenGL storage through a fixed table that is
 * searched in order. The byte layout of locked data is derived from a table entry: row pitch times
 * row count gives the size of a level, and compressed formats are counted in 4x4 blocks.
 * FullMipCount gives the length of a mip chain from the larger of the two dimensions.
 */
#include "format_info.h"

namespace quorbel::d3d {

namespace {

// Every format is stored in a GL format of the same bit layout, so locked
// data is uploaded as it is.
const sFormatInfo g_Formats[] = {
    {D3DFMT_A8R8G8B8, eFormatKind::Color, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false, true,
     GL_SRGB8_ALPHA8, false},
    {D3DFMT_X8R8G8B8, eFormatKind::Color, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4, true, false, true, GL_SRGB8, false},
    {D3DFMT_A8B8G8R8, eFormatKind::Color, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, true,
     GL_SRGB8_ALPHA8, false},
    {D3DFMT_X8B8G8R8, eFormatKind::Color, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, 4, true, false, true, GL_SRGB8, false},
    {D3DFMT_R5G6B5, eFormatKind::Color, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, true, false, true, 0, false},
    {D3DFMT_A1R5G5B5, eFormatKind::Color, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, true,
     0, false},
    {D3DFMT_X1R5G5B5, eFormatKind::Color, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, true, false, true, 0,
     false},
    {D3DFMT_A4R4G4B4, eFormatKind::Color, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false, true, 0,
     false},
    {D3DFMT_A8, eFormatKind::Color, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, 1, false, false, false, 0, false},
    {D3DFMT_L8, eFormatKind::Color, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, false, false, false, 0, false},
    {D3DFMT_A8L8, eFormatKind::Color, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false, false, false, 0, true},
    {D3DFMT_R32F, eFormatKind::Color, GL_R32F, GL_RED, GL_FLOAT, 4, false, true, true, 0, false},
    {D3DFMT_A32B32G32R32F, eFormatKind::Color, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false, true, 0, false},
    {D3DFMT_DXT1, eFormatKind::Compressed, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, false, false, false,
     GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, false},
    {D3DFMT_DXT3, eFormatKind::Compressed, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, false, false, false,
     GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, false},
    {D3DFMT_DXT5, eFormatKind::Compressed, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, false, false, false,
     GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, false},
    {D3DFMT_D24S8, eFormatKind::Depth, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, false,
     true, 0, false},
    {D3DFMT_D24X8, eFormatKind::Depth, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, false,
     true, 0, false},
    {D3DFMT_D16, eFormatKind::Depth, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, false, true,
     0, false},
    {D3DFMT_D16_LOCKABLE, eFormatKind::Depth, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false,
     false, true, 0, false},
    {D3DFMT_D32, eFormatKind::Depth, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, false, true, 0,
     false},
};

} // namespace

// Returns a pointer into the static table, so it stays valid for the whole run; nullptr when the
// format has no entry, which every caller must check before dereferencing.
const sFormatInfo* FindFormat(D3DFORMAT format)
{
    for (const sFormatInfo& info : g_Formats)
        if (info.format == format)
            return &info;
    return nullptr;
}

uint32_t RowPitch(const sFormatInfo& info, uint32_t width)
{
    // Compressed widths round up to whole blocks: width 10 gives (10 + 3) / 4 = 3 blocks, and at 8
    // bytes per DXT1 block the row is 24 bytes.
    if (info.kind == eFormatKind::Compressed)
        return ((width + 3) / 4) * info.bytesPerPixel;
    // Rows are tightly packed with no padding: A8R8G8B8 at width 10 is 40 bytes.
    return width * info.bytesPerPixel;
}

uint32_t RowCount(const sFormatInfo& info, uint32_t height)
{
    // Block rows round up as well: height 5 of a DXT5 level gives 2 block rows, and a 1- or
    // 2-pixel-high level still counts as one block row.
    return info.kind == eFormatKind::Compressed ? (height + 3) / 4 : height;
}

uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    // The chain follows the larger dimension only. For 256x64, the size 256 halves eight times
    // down to 1, giving 9 levels. A 1x1 or 0x0 size gives a single level.
    uint32_t size = width > height ? width : height;
    while (size > 1)
    {
        size >>= 1;
        ++levels;
    }
    return levels;
}

} // namespace quorbel::d3d
