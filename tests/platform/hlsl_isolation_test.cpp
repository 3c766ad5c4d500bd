// Programs that crash the shader compiler library inside its HLSL front end
// come back as compile errors; the process goes on compiling.

#include "d3dx9_test_support.h"

#include "platform/direct3d9/hlsl_front_end.h"
#include "platform/direct3d9/hlsl_isolation.h"

using namespace d3dx9test;
using quorbel::d3d::eShaderStage;

namespace {

const char* const kValidVertex = "float4 main(float4 p : POSITION) : POSITION { return p; }\n";

TEST(HlslIsolation, CompilerCrashIsACompileErrorAndTheNextProgramCompiles)
{
    const std::string crashed = "error: the HLSL compiler crashed on this program (signal 11, Segmentation fault)\n";
    for (const char* profile : {"vs_1_1", "ps_2_0"}) {
        const sCompiled compiled = Compile("float4 twice; float2 twice;\n", profile);
        EXPECT_EQ(compiled.result, E_FAIL) << profile;
        EXPECT_EQ(compiled.ErrorText(), crashed) << profile;
        EXPECT_FALSE(compiled.code || compiled.table) << profile;
    }
    const sCompiled valid = Compile(kValidVertex, "vs_1_1");
    EXPECT_EQ(valid.result, D3D_OK) << valid.ErrorText();
}

TEST(HlslIsolation, ResultsAndErrorsAreThoseOfTheFrontEnd)
{
    const struct {
        const char* source;
        eShaderStage stage;
    } cases[] = {
        {kValidVertex, eShaderStage::Vertex},
        {"float4 main() : COLOR { return nothing; }", eShaderStage::Pixel},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> direct, isolated;
        std::string directError, isolatedError;
        const bool compiled = quorbel::d3d::CompileHlslToSpirv(c.source, c.stage, direct, directError);
        // Twice: a failed program is remembered and gives the same text.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(quorbel::d3d::CompileHlslToSpirvIsolated(c.source, c.stage, isolated, isolatedError), compiled);
            EXPECT_EQ(isolated, direct) << c.source;
            EXPECT_EQ(isolatedError, directError) << c.source;
        }
    }
}

} // namespace
