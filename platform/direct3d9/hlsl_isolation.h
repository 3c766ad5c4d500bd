#pragma once
// Runs the HLSL front end (glslang) in a child process, so that a crash or a
// hang of the compiler library on a malformed program becomes a compile
// error instead of ending the program.

#include "shader_blob.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::d3d {

// CompileHlslToSpirv in a forked child. A child that crashes, stops early or
// runs longer than the time limit gives false and an error naming what
// happened. Failed programs are remembered, so a text fails once per process.
bool CompileHlslToSpirvIsolated(std::string_view source, eShaderStage stage, std::vector<uint32_t>& spirv,
                                std::string& error);

} // namespace quorbel::d3d
