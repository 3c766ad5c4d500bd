// Every shader program of the data tree compiles with the profiles the
// renderer uses, declares the uniforms the pipelines set, reads only vertex
// elements its vertex layout has, and its stages agree on their varyings.
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/d3dx9_gl_context.h"
#include "platform/direct3d9/gl_program.h"
#include "platform/direct3d9/shader_blob.h"
#include "scene/scene_tables.h"
#include "support/temp_dir.h"

namespace {

// Deleter for the unique_ptrs in sStage: it drops the COM reference with Release instead of
// deleting the object, so each D3DX buffer and table is freed when its stage goes out of scope.
struct sReleaser {
    void operator()(IUnknown* object) const
    {
        if (object)
            object->Release();
    }
};

// The result of compiling one stage. An empty error means success; code and table own what
// D3DXCompileShader returned, and blob is parsed from the bytecode.
struct sStage {
    std::string error;
    std::unique_ptr<ID3DXBuffer, sReleaser> code;
    std::unique_ptr<ID3DXConstantTable, sReleaser> table;
    quorbel::d3d::sShaderBlob blob;
};

// Splits a shader file at its section markers as the renderer does.
std::string Section(const std::string& text, const std::string& marker, const std::string& other)
{
    // A missing marker gives an empty string. Otherwise the text runs from just after the marker
    // to the next other marker, or to the end. For "<vertex>A<fragment>B", the vertex section is
    // "A" and the fragment section is "B".
    const size_t start = text.find(marker);
    if (start == std::string::npos)
        return {};
    const size_t begin = start + marker.size();
    const size_t end = text.find(other, begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Compiles the function "main" with no defines, includes or flags. Any text in the error buffer,
// even when hr succeeds, is kept as the stage's error.
sStage Compile(const std::string& source, const char* profile)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    const HRESULT hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, "main",
                                         profile, 0, &code, &errors, &table);
    sStage stage;
    // The stage takes ownership here, so the buffers are released even when the checks below fail.
    stage.code.reset(code);
    stage.table.reset(table);
    if (errors) {
        stage.error = static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    // A failure that produced no message still leaves a non-empty error, so the tests notice it.
    if (FAILED(hr) && stage.error.empty())
        stage.error = "compile failed";
    // ParseShaderBlob writes its own message into stage.error, which is then prefixed.
    if (code && !quorbel::d3d::ParseShaderBlob(static_cast<const DWORD*>(code->GetBufferPointer()), stage.blob,
                                               &stage.error))
        stage.error = "bad shader blob: " + stage.error;
    return stage;
}

enum class eLayout { Terrain, Mesh, Billboard, Quad };

struct sProgram {
    const char* file;
    eLayout layout;
    std::vector<const char*> vertexUniforms;
    std::vector<const char*> pixelUniforms;
};

// The semantic names that a vertex input may have for each layout, always with an index such as
// "TEXCOORD1". An out-of-range value gives an empty set, so every input fails the check.
std::set<std::string> LayoutSemantics(eLayout layout)
{
    switch (layout) {
    case eLayout::Terrain: return {"POSITION0", "NORMAL0", "TEXCOORD0", "TEXCOORD1"};
    case eLayout::Mesh: return {"POSITION0", "COLOR0", "NORMAL0", "TEXCOORD0"};
    case eLayout::Billboard: return {"POSITION0", "TEXCOORD0", "COLOR0"};
    case eLayout::Quad: return {"POSITION0", "COLOR0", "TEXCOORD0"};
    }
    return {};
}

const std::vector<sProgram>& Programs()
{
    // Built once on the first call. For each file it lists the layout and the names that each
    // stage's constant table must hold; a name such as u_Fog may be required in both stages.
    static const std::vector<sProgram> programs = {
        {"common/terrain_d3d9.txt", eLayout::Terrain,
         {"d3d_WorldViewProjectionMatrix", "u_Camera", "u_Fog", "u_ScaleBase", "u_Scale0", "u_Scale1", "u_Scale2", "u_Scale3"},
         {"u_Fog", "u_DiffuseMap", "u_AlphaMap", "u_Lightmap", "u_BaseLayer", "u_Detail0", "u_Detail1", "u_Detail2", "u_Detail3"}},
        {"common/water_d3d9.txt", eLayout::Quad, {"d3d_WorldViewProjectionMatrix", "u_Camera"},
         {"u_Fog", "u_WaterDUDV", "u_Reflection", "u_Underwater"}},
        {"common/underwaterTerrain_d3d9.txt", eLayout::Terrain,
         {"d3d_WorldViewProjectionMatrix", "u_Camera", "u_WaterLevel", "u_WaterDensity", "u_ScaleBase", "u_Scale1"},
         {"u_DiffuseMap", "u_AlphaMap", "u_Lightmap", "u_BaseLayer", "u_Detail1"}},
        {"common/underwaterObject_d3d9.txt", eLayout::Mesh,
         {"u_WorldMatrix", "u_ViewMatrix", "u_ProjectionMatrix", "u_WaterLevel", "u_WaterDensity"}, {"u_DiffuseMap"}},
        {"common/impostors_d3d9.txt", eLayout::Billboard,
         {"d3d_WorldViewProjectionMatrix", "u_Camera", "u_ViewDistance", "u_Fog"}, {"u_Fog", "u_DiffuseMap"}},
        {"common/vegetation_d3d9.txt", eLayout::Mesh,
         {"u_WorldMatrix", "u_ViewMatrix", "u_ProjectionMatrix", "u_Camera", "u_Fog"}, {"u_Fog", "u_DiffuseMap"}},
        {"common/rain_d3d9.txt", eLayout::Billboard, {"d3d_WorldViewProjectionMatrix", "u_Camera", "u_Time"},
         {"u_DiffuseMap"}},
        {"common/sunlight_d3d9.txt", eLayout::Terrain,
         {"d3d_WorldViewProjectionMatrix", "u_SunDirection", "u_Camera", "u_Fog"}, {"u_Fog", "u_DiffuseMap", "u_DetailMap"}},
    };
    return programs;
}

// The data tree holds each program once: the files the pipelines load, as the
// renderer names them for Direct3D 9, and no others.
TEST(ShaderPrograms, TheDataTreeHoldsTheLoadedFilesOnly)
{
    std::set<std::string> loaded, stored;
    for (const std::string path : quorbel::scene::g_ShaderPaths) {
        const std::string name = path.substr(std::string("data/shaders/").size());
        // Puts "_d3d9" before the last dot, so "common/water.txt" becomes "common/water_d3d9.txt".
        loaded.insert(name.substr(0, name.rfind('.')) + "_d3d9" + name.substr(name.rfind('.')));
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QUORBEL_SHADER_DIR)) {
        if (entry.is_regular_file())
            stored.insert(std::filesystem::relative(entry.path(), QUORBEL_SHADER_DIR).string());
    }
    // Set equality fails on extra files as well as missing ones.
    EXPECT_EQ(stored, loaded);
}

TEST(ShaderPrograms, EveryProgramCompilesAndMeetsItsPipeline)
{
    for (const sProgram& program : Programs()) {
        SCOPED_TRACE(program.file);
        const std::string text = testsupport::ReadFileBytes(std::string(QUORBEL_SHADER_DIR) + "/" + program.file);
        ASSERT_FALSE(text.empty());
        // Each section ends at the other stage's marker or at the end of the file, so the two
        // sections may come in either order.
        const sStage vertex = Compile(Section(text, "<vertex>", "<fragment>"), "vs_1_1");
        const sStage pixel = Compile(Section(text, "<fragment>", "<vertex>"), "ps_2_0");
        ASSERT_TRUE(vertex.error.empty()) << vertex.error;
        ASSERT_TRUE(pixel.error.empty()) << pixel.error;
        // The constant tables are needed for the uniform lookups; a compile that reports no error
        // but gives no table stops here.
        ASSERT_TRUE(vertex.table && pixel.table);

        // With a null parent handle, GetConstantByName searches the top-level constants and
        // returns null for a name the shader does not declare.
        for (const char* name : program.vertexUniforms)
            EXPECT_NE(vertex.table->GetConstantByName(nullptr, name), nullptr) << "vertex uniform " << name;
        for (const char* name : program.pixelUniforms)
            EXPECT_NE(pixel.table->GetConstantByName(nullptr, name), nullptr) << "pixel uniform " << name;

        const std::set<std::string> layout = LayoutSemantics(program.layout);
        // Every vertex input must exist in the layout, but layout elements the shader does not
        // read are allowed.
        for (const auto& input : vertex.blob.inputs)
            EXPECT_TRUE(layout.count(input.semantic)) << "vertex input " << input.semantic;
        // Each pixel-stage input must be written by the vertex stage, so the two stages agree on
        // their varyings.
        for (const auto& input : pixel.blob.inputs)
            EXPECT_TRUE(vertex.blob.WritesOutput(input.semantic)) << "pixel input " << input.semantic;
    }
}

// The two stages of each program link into one GL program, with the alpha
// test the vegetation passes use.
TEST(ShaderPrograms, EveryProgramLinks)
{
    d3dx9test::cGLTestContext gl;
    // Without a GL context the test is skipped rather than failed.
    if (!gl.Valid())
        GTEST_SKIP() << "no GL context";
    for (const sProgram& program : Programs()) {
        SCOPED_TRACE(program.file);
        const std::string text = testsupport::ReadFileBytes(std::string(QUORBEL_SHADER_DIR) + "/" + program.file);
        const sStage vertex = Compile(Section(text, "<vertex>", "<fragment>"), "vs_1_1");
        const sStage pixel = Compile(Section(text, "<fragment>", "<vertex>"), "ps_2_0");
        ASSERT_TRUE(vertex.error.empty() && pixel.error.empty()) << vertex.error << pixel.error;
        quorbel::d3d::sProgramVariant variant;
        // The same variant is used for every program in the list.
        variant.alphaFunc = 7;
        std::string error;
        // Link reports through error when it returns null.
        EXPECT_NE(quorbel::d3d::cGLProgram::Link(&vertex.blob, &pixel.blob, variant, error), nullptr) << error;
    }
}

} // namespace
