// The packed screensaver with a shader program on disk that crashes the
// shader compiler library: the compile fails with its error line, and the
// program ends in order (the shader pipeline cannot start without the program).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "packed_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Declaring a global twice with another type makes the library dereference null.
constexpr const char* kCrashingLine = "float4 twice; float2 twice;\n";

TEST(HostileShaderTest, CompilerCrashIsALoggedCompileErrorNotTheEndOfTheProgram)
{
    testsupport::TempDir dir;
    const fs::path root = dir.Path();
    const fs::path shader = root / "run" / "data" / "shaders" / "common" / "terrain_d3d9.txt";
    fs::create_directories(shader.parent_path());
    std::string text = testsupport::ReadFileBytes(fs::path(QUORBEL_DATA_DIR) / "shaders" / "common" / "terrain_d3d9.txt");
    const size_t vertex = text.find("<vertex>");
    ASSERT_NE(vertex, std::string::npos);
    text.insert(text.find('\n', vertex) + 1, kCrashingLine);
    testsupport::WriteFileBytes(shader, text);
    // The working folder is searched before the archive.
    e2e::sChildSpec spec = e2e::PackedScreensaverSpec(root, root / "run");
    spec.environment["QUORBEL_FRAMES"] = "3";
    spec.environment["QUORBEL_SCREEN"] = "256x192";
    spec.environment["QUORBEL_NO_PIXEL_SHADERS"] = "0";
    const e2e::sChildResult result = e2e::RunChild(spec);
    const std::string output = testsupport::ReadFileBytes(root / "output.txt");
    ASSERT_TRUE(result.started) << result.error;
    ASSERT_FALSE(result.timedOut) << output;
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal << "\n" << output;
    EXPECT_NE(output.find("cCommonRenderer::CreateShader( data/shaders/common/terrain_d3d9.txt ) : "
                          "cDirect3D9Shader::CompileShader( vertex ) : error: the HLSL compiler crashed on this "
                          "program (signal 11, Segmentation fault)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("cSceneManager::Render : failed to initialize rendering pipeline"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Destroying window... "), std::string::npos) << output;
}

} // namespace
