#pragma once
// HLSL (Direct3D 9 style) to SPIR-V through glslang's HLSL front end.

#include "shader_blob.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::d3d {

// Compiles `source` with entry point "main". On failure returns false with
// the compiler's messages in error, one per line, as "memory(LINE): error: ...".
bool CompileHlslToSpirv(std::string_view source, eShaderStage stage, std::vector<uint32_t>& spirv,
                        std::string& error);

} // namespace quorbel::d3d
