/*
 * Tests how shader files are found, split, compiled, cached and bound by the Direct3D 9 renderer.
 * Each ShaderTest writes HLSL text with vertex and fragment markers into the fixture's folder
 * under the _d3d9 name, then asks for it by the plain name through CreateShaderFromFile. The
 * renderer's cache keys a shader on the resolved file and both definition texts, keeps it while
 * references remain and drops it at the last Release. Failed compiles, including ones that crash
 * the compiler, are logged as one line and never cached. Drawing tests bind a shader, draw a
 * screen rectangle with DrawQuad and read back the pixels.
 */
#include <filesystem>

#include "support/temp_dir.h"
#include "texture_fixture.h"
#include "video/common_shader.h"
#include "video/d3d9/direct3d9_shader.h"
#include "video/shader_cache.h"
#include "video/texture.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

// A screen-space quad: position through the combined transform, colour from a uniform.
const char kColourShader[] = R"(<vertex>
float4x4 d3d_WorldViewProjectionMatrix;
void main(in float3 position : POSITION, out float4 oPosition : POSITION)
{
    oPosition = mul(float4(position, 1.0), d3d_WorldViewProjectionMatrix);
}
<fragment>
float4 u_Colour;
float4 main() : COLOR
{
    return u_Colour;
}
)";

// Samples the sampler on register s1, so the colour comes from the texture bound at stage 1, not
// stage 0.
const char kStageOneShader[] = R"(<vertex>
float4x4 d3d_WorldViewProjectionMatrix;
void main(in float3 position : POSITION, in float2 uv : TEXCOORD0, out float4 oPosition : POSITION,
          out float2 oUV : TEXCOORD0)
{
    oPosition = mul(float4(position, 1.0), d3d_WorldViewProjectionMatrix);
    oUV = uv;
}
<fragment>
sampler2D u_Second : register(s1);
float4 main(in float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(u_Second, uv);
}
)";

// Has no vertex section, so only a pixel program is built.
const char kPixelOnlyShader[] = R"(<fragment>
float4 u_Colour;
float4 main() : COLOR
{
    return u_Colour;
}
)";

// The vertex section uses an undeclared name and fails to compile, while the fragment section is
// valid.
const char kBrokenVertexShader[] = R"(<vertex>
void main(out float4 oPosition : POSITION)
{
    oPosition = undeclared_thing;
}
<fragment>
float4 main() : COLOR { return float4(1.0, 1.0, 1.0, 1.0); }
)";

class ShaderTest : public TextureTest
{
protected:
    void WriteShader(const std::string& name, const std::string& text)
    {
        // Nested names need their directories made before the fixture's Write can create the file.
        std::filesystem::create_directories((m_folder.Path() / name).parent_path());
        Write(name, text);
    }
    cShaderCache& Cache() { return m_renderer->GetShaderCache(); }
    static cDirect3D9Shader* D3D(IShader* shader) { return dynamic_cast<cDirect3D9Shader*>(shader); }

    // Draws a quad of the given screen rectangle with the shader bound and
    // returns the back buffer.
    std::vector<uint32_t> DrawQuad(IShader* shader, ITexture* stageOne = nullptr)
    {
        m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
        // Bound at stage 1, where the stage-one shader samples it; the shader and texture are
        // cleared again before the read-back, so nothing stays bound afterwards.
        m_renderer->SetTexture(stageOne, 1);
        m_renderer->SetShader(shader);
        // From (8, 4) to (24, 20) counted from the bottom, with no texture of its own, so only the
        // shader's output shows.
        const float rect[4] = {8, 4, 24, 20};
        m_renderer->RenderRect2D(nullptr, rect, nullptr, sColor(u8(255), u8(255), u8(255), u8(255)));
        m_renderer->SetShader(nullptr);
        m_renderer->SetTexture(nullptr, 1);
        std::vector<uint32_t> pixels = ReadBackBuffer();
        m_renderer->EndFrame();
        return pixels;
    }
    static uint32_t FromBottom(const std::vector<uint32_t>& pixels, int x, int y)
    {
        return At(pixels, x, kHeight - 1 - y);
    }
};

TEST(ShaderFileTest, Direct3D9NameInsertsBeforeTheLastDot)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"data/shaders/common/water.txt", "data/shaders/common/water_d3d9.txt"},
        {"shader", "shader"},
        {"a.b/c.txt", "a.b/c_d3d9.txt"},
        {"x.y.z", "x.y_d3d9.z"},
        {"", ""},
    };
    // '_d3d9' goes in front of the last dot, as 'x.y.z' shows; a name with no dot, or an empty
    // name, comes back unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(GetDirect3D9ShaderFileName(c.name), c.expected) << c.name;
}

TEST(ShaderFileTest, SectionsSplitAtTheMarkers)
{
    const struct {
        const char* text;
        const char* vertex;
        const char* pixel;
    } cases[] = {
        {"<vertex>V<fragment>P", "V", "P"},
        {"<fragment>P<vertex>V", "V", "P"},
        {"head<vertex>V only", "V only", ""},
        {"<fragment>P only", "", "P only"},
        {"no markers", "", ""},
    };
    // Marker order doesn't matter, text before the first marker is dropped and a missing section
    // comes back empty.
    for (const auto& c : cases) {
        const sShaderSections sections = SplitShaderSections(c.text);
        EXPECT_EQ(sections.vertex, c.vertex) << c.text;
        EXPECT_EQ(sections.pixel, c.pixel) << c.text;
    }
}

TEST_F(ShaderTest, CallerNameOpensTheDirect3D9File)
{
    WriteShader("data/shaders/common/water_d3d9.txt", kColourShader);
    IShader* shader = m_renderer->CreateShaderFromFile("data/shaders/common/water.txt", "", "");
    ASSERT_NE(shader, nullptr);
    // The shader is named after the file actually opened, not the name that was asked for.
    EXPECT_EQ(shader->GetName(), "data/shaders/common/water_d3d9.txt");
    EXPECT_TRUE(D3D(shader)->HasVertexProgram());
    EXPECT_TRUE(D3D(shader)->HasPixelProgram());
    shader->Release();
    // Releasing the only reference takes the shader out of the cache.
    EXPECT_EQ(Cache().GetCount(), 0u);
}

TEST_F(ShaderTest, CacheKeysOnFileAndBothDefinitionTexts)
{
    WriteShader("s_d3d9.txt", kColourShader);
    IShader* a = m_renderer->CreateShaderFromFile("s.txt", "", "");
    // The same file and definitions return the same object with a second reference; changing
    // either definition text gives a new shader.
    IShader* b = m_renderer->CreateShaderFromFile("s.txt", "", "");
    IShader* c = m_renderer->CreateShaderFromFile("s.txt", "#define X\n", "");
    IShader* d = m_renderer->CreateShaderFromFile("s.txt", "", "#define X\n");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<cCommonShader*>(a)->GetReferenceCount(), 2);
    EXPECT_NE(a, c);
    EXPECT_NE(a, d);
    EXPECT_NE(c, d);
    EXPECT_EQ(Cache().GetCount(), 3u);

    a->Release();
    // The cache is searched by the resolved _d3d9 name; after the first Release, b's reference
    // still keeps the entry.
    EXPECT_EQ(Cache().Find("s_d3d9.txt", "", ""), a);
    b->Release();
    // With the last reference gone, the entry is removed.
    EXPECT_EQ(Cache().Find("s_d3d9.txt", "", ""), nullptr);
    c->Release();
    d->Release();
    EXPECT_EQ(Cache().GetCount(), 0u);
}

TEST_F(ShaderTest, DefinitionsAreSortedAndPutInFrontOfTheirSection)
{
    WriteShader("s_d3d9.txt", kColourShader);
    // Both lists are sorted, each entry becomes a #define line, and a blank line separates them
    // from the section; 'ALPHA' sorts before 'ZETA 2'.
    IShader* shader = m_renderer->cCommonRenderer::CreateShader("s.txt", {"ZETA 2", "ALPHA"}, {"B", "A"});
    ASSERT_NE(shader, nullptr);
    auto* common = static_cast<cCommonShader*>(shader);
    const sShaderSections sections = SplitShaderSections(kColourShader);
    EXPECT_EQ(common->GetVertexSource(), "#define ALPHA\n#define ZETA 2\n\n" + sections.vertex);
    EXPECT_EQ(common->GetPixelSource(), "#define A\n#define B\n\n" + sections.pixel);
    // The same lists in another order find the same shader.
    EXPECT_EQ(m_renderer->cCommonRenderer::CreateShader("s.txt", {"ALPHA", "ZETA 2"}, {"A", "B"}), shader);
    // Two releases: one for the first request and one for the reordered request, which returned
    // the same cached shader.
    shader->Release();
    shader->Release();
    // The Direct3D 9 renderer only loads files.
    EXPECT_THROW(m_renderer->CreateShader("s.txt", {}, {}), cException);
}

TEST_F(ShaderTest, CompileErrorIsOneLogLineAndIsTriedAgain)
{
    WriteShader("bad_d3d9.txt", kBrokenVertexShader);
    // Two attempts: a failed compile isn't cached, so the second request compiles and logs again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        IShader* shader = reinterpret_cast<IShader*>(1);
        const std::string log = Logged([&] { shader = m_renderer->CreateShaderFromFile("bad.txt", "", ""); });
        EXPECT_EQ(shader, nullptr);
        // The line starts with the renderer's prefix, the file name, the shader's prefix and the
        // failing section.
        EXPECT_EQ(log.rfind("cCommonRenderer::CreateShader( bad_d3d9.txt ) : cDirect3D9Shader::CompileShader( vertex ) : ",
                            0),
                  0u)
            << log;
        // No second 'cCommonRenderer' after the start, so the error is reported once.
        EXPECT_EQ(log.find("cCommonRenderer", 1), std::string::npos) << log;
        // Exactly one trailing newline.
        EXPECT_TRUE(log.ends_with("\n") && !log.ends_with("\n\n")) << log;
        EXPECT_EQ(Cache().GetCount(), 0u);
    }
    // Mended file, next request succeeds.
    WriteShader("bad_d3d9.txt", kColourShader);
    // Once the file holds a valid shader, the same request succeeds, so the earlier failure left
    // nothing behind.
    IShader* shader = m_renderer->CreateShaderFromFile("bad.txt", "", "");
    ASSERT_NE(shader, nullptr);
    shader->Release();
}

TEST_F(ShaderTest, ProgramsThatCrashTheCompilerLibraryAreCompileErrors)
{
    // Each stops the HLSL front end at a different null pointer.
    const struct {
        const char* what;
        const char* section;
        const char* program;
    } cases[] = {
        {"a global declared again with another type", "vertex", "float4 twice; float2 twice;\n"},
        {"a qualified global without a name", "vertex", "in float;\n"},
        {"a file that ends inside an array parameter", "fragment", "float f(float a["},
        {"a decremented argument to an unknown function", "fragment", "float x = f(y--);\n"},
        {"an entry point parameter without a name", "vertex",
         "float4 main(float4 : POSITION) : POSITION { return 0; }\n"},
    };
    // Each program goes into a file with a single section marker; each crash must come back as a
    // compile error line naming signal 11, with null returned.
    for (const auto& c : cases) {
        const std::string file = std::string("<") + c.section + ">\n" + c.program;
        WriteShader("crash_d3d9.txt", file);
        IShader* shader = reinterpret_cast<IShader*>(1);
        const std::string log = Logged([&] { shader = m_renderer->CreateShaderFromFile("crash.txt", "", ""); });
        EXPECT_EQ(shader, nullptr) << c.what;
        EXPECT_EQ(log, std::string("cCommonRenderer::CreateShader( crash_d3d9.txt ) : cDirect3D9Shader::CompileShader( ") +
                           c.section + " ) : error: the HLSL compiler crashed on this program (signal 11, "
                                       "Segmentation fault)\n")
            << c.what;
    }
    EXPECT_EQ(Cache().GetCount(), 0u);
    // The renderer goes on compiling and drawing.
    WriteShader("colour_d3d9.txt", kColourShader);
    // Compiling still works after the crashes.
    IShader* shader = m_renderer->CreateShaderFromFile("colour.txt", "", "");
    ASSERT_NE(shader, nullptr);
    shader->Release();
}

TEST_F(ShaderTest, MissingFileGivesNullWithoutCaching)
{
    // A missing file gives null and no cache entry.
    EXPECT_EQ(m_renderer->CreateShaderFromFile("none.txt", "", ""), nullptr);
    EXPECT_EQ(Cache().GetCount(), 0u);
}

TEST_F(ShaderTest, QuadTakesTheUniformColour)
{
    WriteShader("colour_d3d9.txt", kColourShader);
    IShader* shader = m_renderer->CreateShaderFromFile("colour.txt", "", "");
    ASSERT_NE(shader, nullptr);
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_TRUE(shader->SetUniform4("u_Colour", colour));
    // Setting a uniform the program doesn't declare still returns true.
    EXPECT_TRUE(shader->SetUniform1f("u_NotDeclared", 3.0f));
    const std::vector<uint32_t> pixels = DrawQuad(shader);
    ASSERT_FALSE(pixels.empty());
    // (16, 12) and (10, 6) lie inside the rectangle (8, 4) to (24, 20); (4, 12) lies to its left
    // and (16, 24) above it.
    EXPECT_TRUE(Near(FromBottom(pixels, 16, 12), 0xFF00FF00));
    EXPECT_TRUE(Near(FromBottom(pixels, 10, 6), 0xFF00FF00));
    EXPECT_TRUE(Near(FromBottom(pixels, 4, 12), 0xFF000000));
    EXPECT_TRUE(Near(FromBottom(pixels, 16, 24), 0xFF000000));
    shader->Release();
}

TEST_F(ShaderTest, SamplerReadsStageOne)
{
    WriteShader("second_d3d9.txt", kStageOneShader);
    IShader* shader = m_renderer->CreateShaderFromFile("second.txt", "", "");
    ASSERT_NE(shader, nullptr);
    // Bytes in red, green, blue, alpha order: 200, 40, 10 read back as 0xFFC8280A, with red 0xC8,
    // green 0x28 and blue 0x0A.
    const u8 texel[4] = {200, 40, 10, 255};
    std::vector<u8> pixels4x4;
    for (int i = 0; i < 16; ++i)
        pixels4x4.insert(pixels4x4.end(), texel, texel + 4);
    // 4 by 4 texels of 4 components each, all the same colour, so every sampled point gives that
    // colour.
    ITexture2D* texture = m_renderer->CreateTexture(pixels4x4.data(), 4, 4, 4);
    ASSERT_NE(texture, nullptr);
    const std::vector<uint32_t> pixels = DrawQuad(shader, texture);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Near(FromBottom(pixels, 16, 12), 0xFFC8280A));
    EXPECT_TRUE(Near(FromBottom(pixels, 4, 12), 0xFF000000));
    texture->Release();
    shader->Release();
}

TEST_F(ShaderTest, PixelOnlyFileCompilesOneProgramAndTakesUniforms)
{
    WriteShader("pixel_d3d9.txt", kPixelOnlyShader);
    IShader* shader = m_renderer->CreateShaderFromFile("pixel.txt", "", "");
    ASSERT_NE(shader, nullptr);
    // A file with only a fragment section gives a pixel program and no vertex program.
    EXPECT_FALSE(D3D(shader)->HasVertexProgram());
    EXPECT_TRUE(D3D(shader)->HasPixelProgram());
    const float colour[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_TRUE(shader->SetUniform4("u_Colour", sVector4(colour[0], colour[1], colour[2], colour[3])));
    m_log.Clear();
    const std::vector<uint32_t> pixels = DrawQuad(shader);
    // Two SetPixelShader calls during DrawQuad, matching its two SetShader calls that bind and
    // then clear the shader.
    EXPECT_EQ(m_log.Count("SetPixelShader"), 2);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Near(FromBottom(pixels, 16, 12), 0xFFFF00FF));
    shader->Release();
}

TEST_F(ShaderTest, ReleasingTheBoundShaderClearsItEverywhere)
{
    WriteShader("colour_d3d9.txt", kColourShader);
    IShader* shader = m_renderer->CreateShaderFromFile("colour.txt", "", "");
    ASSERT_NE(shader, nullptr);
    m_renderer->SetShader(shader);
    IDirect3DVertexShader9* bound = nullptr;
    ASSERT_EQ(Device()->GetVertexShader(&bound), D3D_OK);
    EXPECT_NE(bound, nullptr);
    // GetVertexShader adds a reference to what it returns, so that reference is released here.
    if (bound)
        bound->Release();
    // Releasing the last reference to the bound shader unbinds it from the renderer and from the
    // device.
    shader->Release();
    EXPECT_EQ(m_renderer->GetCurrentShader(), nullptr);
    // A non-null start value, so a null result proves the device's vertex shader was cleared.
    bound = reinterpret_cast<IDirect3DVertexShader9*>(1);
    ASSERT_EQ(Device()->GetVertexShader(&bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(ShaderTest, ShadersStillCachedGoWithTheRenderer)
{
    WriteShader("colour_d3d9.txt", kColourShader);
    IShader* shader = m_renderer->CreateShaderFromFile("colour.txt", "", "");
    ASSERT_NE(shader, nullptr);
    // The shader keeps its cache reference and stays bound while the renderer is destroyed.
    m_renderer->SetShader(shader);
    // Destroyed before the device; the leak checker sees anything left over.
    m_renderer.reset();
}

} // namespace
} // namespace videotest
