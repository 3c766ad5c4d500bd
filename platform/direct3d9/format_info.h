#pragma once
// How each Direct3D 9 format is stored in OpenGL.

#include "d3d9.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace quorbel::d3d {

enum class eFormatKind
{
    Color,
    Compressed,
    Depth,
};

struct sFormatInfo
{
    D3DFORMAT format;
    eFormatKind kind;
    GLenum internalFormat;
    GLenum uploadFormat; // pixel transfer format (uncompressed)
    GLenum uploadType;
    uint32_t bytesPerPixel; // uncompressed: per pixel; compressed: per 4x4 block
    bool alphaIsOne;        // X formats: alpha reads as 1
    bool redOnly;           // R32F: green and blue read as 1
    bool renderable;        // can be a render target (colour) or depth buffer
    GLenum srgbFormat;      // the sRGB format of a view of it, 0 when none
    // A8L8: luminance in red, green and blue, alpha from the second channel
    bool luminanceAlpha;
};

// Null for a format the substitute cannot store.
const sFormatInfo* FindFormat(D3DFORMAT format);

// Bytes of one row of pixels (one row of 4x4 blocks for compressed formats).
uint32_t RowPitch(const sFormatInfo& info, uint32_t width);
// Rows of the layout: height, or block rows for compressed formats.
uint32_t RowCount(const sFormatInfo& info, uint32_t height);
// Bytes of a whole level.
inline uint32_t LevelSize(const sFormatInfo& info, uint32_t width, uint32_t height)
{
    return RowPitch(info, width) * RowCount(info, height);
}
// Size of mip level `level` of a dimension (at least 1).
inline uint32_t MipSize(uint32_t size, uint32_t level)
{
    const uint32_t s = level < 32 ? size >> level : 0;
    return s ? s : 1;
}
// Number of levels of a full chain down to 1x1.
uint32_t FullMipCount(uint32_t width, uint32_t height);

} // namespace quorbel::d3d
