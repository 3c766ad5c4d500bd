/*
 * Maps Direct3D 9 render-state, sampler-state, primitive and vertex-declaration values to their
 * OpenGL equivalents, one free function per kind. The GLenum switches fall back to a neutral GL
 * value for an unrecognised input (GL_ALWAYS, GL_ONE, GL_FUNC_ADD, GL_KEEP, GL_REPEAT), while
 * PrimitiveMode and AttribFormat report failure and leave their output untouched. ColorToFloats
 * and VertexCount are plain arithmetic that touch no GL state.
 */
#include "gl_translate.h"

namespace quorbel::d3d {

GLenum CompareFunc(DWORD func)
{
    switch (func)
    {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    // D3DCMP_ALWAYS lands here along with any unknown value, so an unrecognised comparison passes
    // everything.
    default: return GL_ALWAYS;
    }
}

GLenum BlendFactor(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    // This selects the constant colour, whose value GL takes from glBlendColor rather than from
    // this enum.
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op)
{
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum StencilOp(DWORD op)
{
    switch (op)
    {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    // Direct3D's saturating increment and decrement clamp like GL_INCR and GL_DECR, while its
    // plain INCR and DECR wrap, so the names cross over: INCRSAT maps to GL_INCR and INCR maps to
    // GL_INCR_WRAP.
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum AddressMode(DWORD address)
{
    switch (address)
    {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    // D3DTADDRESS_WRAP and unknown modes repeat.
    default: return GL_REPEAT;
    }
}

GLenum MinFilter(DWORD minFilter, DWORD mipFilter)
{
    // Anisotropic counts as linear because the GL filter enum only distinguishes linear from
    // nearest.
    const bool linear = minFilter == D3DTEXF_LINEAR || minFilter == D3DTEXF_ANISOTROPIC;
    switch (mipFilter)
    {
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    // With no mip filter (D3DTEXF_NONE or unknown), only the base level is sampled; for example, a
    // LINEAR min filter with a NONE mip filter gives GL_LINEAR.
    default: return linear ? GL_LINEAR : GL_NEAREST;
    }
}

GLenum MagFilter(DWORD magFilter)
{
    return (magFilter == D3DTEXF_LINEAR || magFilter == D3DTEXF_ANISOTROPIC) ? GL_LINEAR : GL_NEAREST;
}

bool PrimitiveMode(D3DPRIMITIVETYPE type, GLenum& mode)
{
    switch (type)
    {
    case D3DPT_POINTLIST: mode = GL_POINTS; return true;
    case D3DPT_LINELIST: mode = GL_LINES; return true;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; return true;
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; return true;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; return true;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; return true;
    default: return false;
    }
}

uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t primitiveCount)
{
    // Zero primitives must give zero vertices; without this early return, a line strip would
    // report 1 and a triangle strip or fan would report 2.
    if (primitiveCount == 0)
        return 0;
    switch (type)
    {
    case D3DPT_POINTLIST: return primitiveCount;
    case D3DPT_LINELIST: return primitiveCount * 2;
    // Strips share vertices: 3 line-strip segments take 4 vertices, and 3 triangle-strip or fan
    // triangles take 5.
    case D3DPT_LINESTRIP: return primitiveCount + 1;
    case D3DPT_TRIANGLELIST: return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount + 2;
    default: return 0;
    }
}

void ColorToFloats(D3DCOLOR color, float rgba[4])
{
    // The bytes are A, R, G, B from high to low, so 0x80FF0000 gives rgba = {1, 0, 0, 128/255 ≈
    // 0.502}.
    rgba[0] = static_cast<float>((color >> 16) & 0xff) / 255.f;
    rgba[1] = static_cast<float>((color >> 8) & 0xff) / 255.f;
    rgba[2] = static_cast<float>(color & 0xff) / 255.f;
    rgba[3] = static_cast<float>((color >> 24) & 0xff) / 255.f;
}

bool AttribFormat(BYTE declType, sAttribFormat& format)
{
    switch (declType)
    {
    case D3DDECLTYPE_FLOAT1: format = {1, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT2: format = {2, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT3: format = {3, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT4: format = {4, GL_FLOAT, GL_FALSE}; return true;
    // Passing GL_BGRA as the size makes GL read the bytes as B, G, R, A in memory and deliver R,
    // G, B, A to the shader, which matches D3DCOLOR's layout. GL accepts this size only with
    // normalised unsigned bytes.
    case D3DDECLTYPE_D3DCOLOR: format = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
    // This type is not normalised, so a byte of 255 reaches the shader as 255.0, whereas UBYTE4N
    // delivers 1.0.
    case D3DDECLTYPE_UBYTE4: format = {4, GL_UNSIGNED_BYTE, GL_FALSE}; return true;
    case D3DDECLTYPE_UBYTE4N: format = {4, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
    case D3DDECLTYPE_SHORT2: format = {2, GL_SHORT, GL_FALSE}; return true;
    case D3DDECLTYPE_SHORT4: format = {4, GL_SHORT, GL_FALSE}; return true;
    case D3DDECLTYPE_SHORT2N: format = {2, GL_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_SHORT4N: format = {4, GL_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_USHORT2N: format = {2, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_USHORT4N: format = {4, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_FLOAT16_2: format = {2, GL_HALF_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT16_4: format = {4, GL_HALF_FLOAT, GL_FALSE}; return true;
    // Unlisted types leave format unchanged.
    default: return false;
    }
}

} // namespace quorbel::d3d
