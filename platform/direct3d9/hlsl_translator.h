#pragma once
// HLSL (profiles vs_1_1 / ps_2_0) -> SPIR-V (glslang) -> GLSL (SPIRV-Cross),
// with the reflection a by-name constant table needs. Translations are kept
// in memory by a hash of the source, so a program compiled again costs a
// lookup.

#include "hlsl_globals.h"
#include "shader_blob.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::d3d {

enum class eConstantClass : uint32_t
{
    Scalar,
    Vector,
    Matrix,
    Sampler,
};

// One uniform of the program, by its HLSL name.
struct sConstantInfo
{
    std::string name;
    eConstantClass type = eConstantClass::Scalar;
    uint32_t offset = 0;       // bytes into the register array (register = offset / 16)
    uint32_t size = 0;         // declared bytes (samplers: 4)
    uint32_t rows = 1;         // HLSL rows (float4x3: 4, float3: 1)
    uint32_t columns = 1;      // HLSL columns (float4x3: 3, float3: 3)
    uint32_t elements = 1;     // array length, 1 when not an array
    uint32_t arrayStride = 0;  // bytes between array elements
    uint32_t matrixStride = 0; // bytes between the stored vectors of a matrix
    bool columnMajor = true;   // HLSL packing: each register holds a column
    uint32_t sampler = 0;      // samplers: index into the blob's sampler list
    eHlslBaseType baseType = eHlslBaseType::Float; // declared int and bool are stored as float
    std::vector<float> defaults; // the initialiser in HLSL order; empty when none
};

struct sTranslation
{
    sShaderBlob blob; // programId 0: each compilation stamps its own
    std::vector<sConstantInfo> constants;
};

// Translates one program. Returns null and sets error (compiler messages
// naming the line) on failure. Results are cached by source and stage.
std::shared_ptr<const sTranslation> TranslateHlsl(std::string_view source, eShaderStage stage,
                                                  std::string& error);

// SPIR-V (from the HLSL front end) to GLSL and reflection; used by TranslateHlsl.
bool TranslateSpirv(std::vector<uint32_t> spirv, eShaderStage stage, sTranslation& out, std::string& error);

// Parses a D3DX profile name: "vs_1_1" .. "vs_3_0" -> Vertex, "ps_2_0" .. -> Pixel.
bool ShaderStageForProfile(std::string_view profile, eShaderStage& stage);

} // namespace quorbel::d3d
