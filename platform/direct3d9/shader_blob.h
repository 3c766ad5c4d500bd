#pragma once
// The "compiled shader" that D3DXCompileShader returns in its code buffer and
// that CreateVertexShader / CreatePixelShader receive as `const DWORD*`: the
// translated GLSL plus what the device needs to link and feed it.
//
// Conventions of the translated GLSL (see gl_program.h for the linker):
// - constants are one flattened `uniform vec4` register array per stage
//   (kVertexConstantsName / kPixelConstantsName); register N is element N;
// - vertex inputs are `d3d_a_<SEMANTIC>` at the fixed attribute location of
//   their semantic (table below);
// - varyings are `d3d_v_<SEMANTIC>`; the vertex position is gl_Position;
// - the pixel output is `d3d_o_COLOR0` at location 0;
// - samplers keep their HLSL names; the uniform's value is the texture stage.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::d3d {

enum class eShaderStage : uint32_t
{
    Vertex = 1,
    Pixel = 2,
};

enum class eSamplerType : uint32_t
{
    Texture2D = 1,
    Texture3D = 2,
    TextureCube = 3,
};

inline constexpr const char* kVertexConstantsName = "d3d_vsc";
inline constexpr const char* kPixelConstantsName = "d3d_psc";

// Fixed vertex attribute locations by semantic. `usage` is the D3DDECLUSAGE
// value (POSITION 0, BLENDWEIGHT 1, BLENDINDICES 2, NORMAL 3, TEXCOORD 5,
// TANGENT 6, BINORMAL 7, COLOR 10). The device's vertex declarations and the
// fixed-function path use the same locations.
struct sAttribLocation
{
    const char* semantic; // normalised name, e.g. "TEXCOORD3"
    uint32_t usage;       // D3DDECLUSAGE
    uint32_t usageIndex;
    int location;
};

inline constexpr sAttribLocation kAttribLocations[] = {
    {"POSITION0", 0, 0, 0},   {"BLENDWEIGHT0", 1, 0, 1}, {"BLENDINDICES0", 2, 0, 2},
    {"NORMAL0", 3, 0, 3},     {"COLOR0", 10, 0, 4},      {"COLOR1", 10, 1, 5},
    {"TANGENT0", 6, 0, 6},    {"BINORMAL0", 7, 0, 7},    {"TEXCOORD0", 5, 0, 8},
    {"TEXCOORD1", 5, 1, 9},   {"TEXCOORD2", 5, 2, 10},   {"TEXCOORD3", 5, 3, 11},
    {"TEXCOORD4", 5, 4, 12},  {"TEXCOORD5", 5, 5, 13},   {"TEXCOORD6", 5, 6, 14},
    {"TEXCOORD7", 5, 7, 15},
};

// Attribute location of a D3DDECLUSAGE + usage index, -1 when there is none.
int AttribLocationForUsage(uint32_t usage, uint32_t usageIndex);
// Attribute location of a normalised semantic ("TEXCOORD3"), -1 when none.
int AttribLocationForSemantic(std::string_view semantic);
// "texcoord" -> "TEXCOORD0", "SV_Position" -> "POSITION0", "COLOR1" stays.
std::string NormaliseSemantic(std::string_view semantic);

// One stage input or output, keyed by its semantic.
struct sShaderVarying
{
    std::string semantic;    // normalised, e.g. "TEXCOORD0", "COLOR0", "FOG0"
    uint32_t components = 4; // 1..4
    int location = -1;       // vertex inputs: attribute location; else -1
};

struct sShaderSampler
{
    std::string name;  // uniform name in the GLSL (the HLSL name)
    uint32_t stage = 0; // initial texture stage: register(sN) or compiler order
    eSamplerType type = eSamplerType::Texture2D;
};

struct sShaderBlob
{
    eShaderStage stage = eShaderStage::Vertex;
    // Unique per compilation: names the program's sampler stages
    // (shader_constants.h), shared by its constant table and device shader.
    uint64_t programId = 0;
    uint32_t constantRegisters = 0; // vec4 elements of the constant array
    std::string glsl;               // complete GLSL text, see above
    std::vector<sShaderVarying> inputs;
    std::vector<sShaderVarying> outputs; // vertex: without POSITION
    std::vector<sShaderSampler> samplers;

    bool WritesOutput(std::string_view semantic) const;
};

// Serialises a blob into 32-bit words. The first words are a magic number and
// the total word count, so a reader given only a pointer knows the size.
std::vector<uint32_t> WriteShaderBlob(const sShaderBlob& blob);

// Validates and reads a blob written by WriteShaderBlob. On failure returns
// false and, when error is given, says what is wrong.
bool ParseShaderBlob(const uint32_t* words, sShaderBlob& blob, std::string* error = nullptr);

// Word count of a blob (from its header), 0 when the header is not valid.
uint32_t ShaderBlobWordCount(const uint32_t* words);

} // namespace quorbel::d3d
