#pragma once

#include "core/types.h"

namespace quorbel::video {

// Comparison functions; CMP_OFF only means something to the alpha test.
enum eCompareFunc : s32
{
    CMP_OFF = 0,
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LEQUAL = 4,
    CMP_GREATER = 5,
    CMP_GEQUAL = 6,
    CMP_NOTEQUAL = 7,
    CMP_ALWAYS = 8,
};
constexpr int kCompareFuncCount = 9;

// Blend factors; BLEND_NONE in either factor turns blending off.
enum eBlendFactor : s32
{
    BLEND_NONE = 0,
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRC_COLOR = 3,
    BLEND_ONE_MINUS_SRC_COLOR = 4,
    BLEND_DST_COLOR = 5,
    BLEND_ONE_MINUS_DST_COLOR = 6,
    BLEND_SRC_ALPHA = 7,
    BLEND_ONE_MINUS_SRC_ALPHA = 8,
    BLEND_DST_ALPHA = 9,
    BLEND_ONE_MINUS_DST_ALPHA = 10,
    BLEND_SRC_ALPHA_SATURATE = 11,
    BLEND_CONSTANT = 12,
    BLEND_ONE_MINUS_CONSTANT = 13,
};
constexpr int kBlendFactorCount = 14;

enum eStencilOp : s32
{
    STENCIL_KEEP = 0,
    STENCIL_ZERO = 1,
    STENCIL_REPLACE = 2,
    STENCIL_INCR = 3, // wrapping
    STENCIL_DECR = 4, // wrapping
    STENCIL_INVERT = 5,
};
constexpr int kStencilOpCount = 6;

enum ePrimitiveType : s32
{
    PRIM_POINTS = 0,
    PRIM_LINES = 1,
    PRIM_LINE_STRIP = 2,
    PRIM_TRIANGLES = 3,
    PRIM_TRIANGLE_STRIP = 4,
    PRIM_TRIANGLE_FAN = 5,
    PRIM_QUADS = 6,
};
constexpr int kPrimitiveTypeCount = 7;

enum eCullMode : s32
{
    CULL_NONE = 0,
    CULL_CCW = 1,
    CULL_CW = 2,
};
constexpr int kCullModeCount = 3;

enum eFogMode : s32
{
    FOG_OFF = 0,
    FOG_LINEAR = 1,
    FOG_EXP = 2,
    FOG_EXP2 = 3,
};
constexpr int kFogModeCount = 4;

// Modes 0 and 1 address the same transform but keep separate stacks.
enum eMatrixMode : s32
{
    MATRIX_WORLD = 0,
    MATRIX_MODEL = 1,
    MATRIX_VIEW = 2,
    MATRIX_PROJECTION = 3,
    MATRIX_TEXTURE0 = 4,
};
constexpr int kMatrixModeCount = 5;

enum eFillMode : s32
{
    FILL_WIREFRAME = 0,
    FILL_SOLID = 1,
};

enum eRendererFeature : s32
{
    FEATURE_RENDER_TO_TARGET = 0,
    FEATURE_ANISOTROPIC_FILTERING = 1,
    FEATURE_CUBE_TEXTURES = 2,
    FEATURE_NP2_CUBE_TEXTURES = 3,
    FEATURE_MIPMAPPED_CUBE_TEXTURES = 4,
    FEATURE_NP2_TEXTURES = 5,
    FEATURE_VERTEX_SHADERS_1_1 = 6,
    FEATURE_VERTEX_SHADERS_2_0 = 7,
    FEATURE_VERTEX_SHADERS_3_0 = 8,
    FEATURE_FRAGMENT_SHADERS_1_1 = 9,
    FEATURE_FRAGMENT_SHADERS_1_2 = 10,
    FEATURE_FRAGMENT_SHADERS_1_3 = 11,
    FEATURE_FRAGMENT_SHADERS_1_4 = 12,
    FEATURE_FRAGMENT_SHADERS_2_0 = 13,
    FEATURE_FRAGMENT_SHADERS_3_0 = 14,
};
constexpr int kRendererFeatureCount = 15;

// Names of the features, by id.
extern const char* const g_RendererFeatureNames[kRendererFeatureCount];

// Component types of buffers and vertex layouts.
enum eDataType : u32
{
    T_UBYTE = 1,
    T_USHORT = 3,
    T_UINT = 5,
    T_FLOAT = 8,
};

// BUFFER_DYNAMIC, anything else is static.
enum eBufferUsage : u32
{
    BUFFER_STATIC = 1,
    BUFFER_DYNAMIC = 2,
};

enum eRenderTargetFormat : s32
{
    RT_FORMAT_DEFAULT = 0,
    RT_FORMAT_RGB = 1,
    RT_FORMAT_RGBA = 2,
    RT_FORMAT_R32F = 3,
};

// Stages of the texture sampling state.
constexpr int kTextureStages = 8;

} // namespace quorbel::video
