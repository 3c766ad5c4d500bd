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
// happened. The child holds no descriptor of the program's but its reply
// pipe and ends when the program ends. The compiler's own verdicts on a
// text (its errors, a crash inside it) are remembered, so such a text fails
// once per process; a failure of the child itself (not started, ended from
// outside, out of time) is tried again on the next call.
bool CompileHlslToSpirvIsolated(std::string_view source, eShaderStage stage, std::vector<uint32_t>& spirv,
                                std::string& error);

} // namespace quorbel::d3d
