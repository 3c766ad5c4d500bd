#pragma once
// Translation of Direct3D 9 values into OpenGL values.

#include "d3d9.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>

namespace quorbel::d3d {

GLenum CompareFunc(DWORD func);
GLenum BlendFactor(DWORD blend);
GLenum BlendEquation(DWORD op);
GLenum StencilOp(DWORD op);
GLenum AddressMode(DWORD address);
GLenum MinFilter(DWORD minFilter, DWORD mipFilter);
GLenum MagFilter(DWORD magFilter);
// False for an unknown type (GL_POINTS is 0, so no value can mean "none").
bool PrimitiveMode(D3DPRIMITIVETYPE type, GLenum& mode);
// Vertices (or indices) that primitiveCount primitives take.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t primitiveCount);

// D3DCOLOR (A8R8G8B8) to RGBA floats.
void ColorToFloats(D3DCOLOR color, float rgba[4]);

inline float DwordToFloat(DWORD value)
{
    float f;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

inline DWORD FloatToDword(float value)
{
    DWORD d;
    std::memcpy(&d, &value, sizeof d);
    return d;
}

// GL layout of a declaration type: component count (GL_BGRA for D3DCOLOR),
// component type and whether it is normalised.
struct sAttribFormat
{
    GLint size;
    GLenum type;
    GLboolean normalized;
};
bool AttribFormat(BYTE declType, sAttribFormat& format);

} // namespace quorbel::d3d
