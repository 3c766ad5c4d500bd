/*
 * Draws a full-target quad through GL programs that the shader linker builds from
 * D3DXCompileShader output, then reads pixels back from the 32x32 target. The ProgramTest fixture
 * owns the GL context, the vertex and pixel constant registers and the program cache. A test fills
 * registers, then calls Use (link, upload constants and sampler stages, bind) and DrawQuad, or
 * Draw for both. Values are read at Use time, so later changes need another Use or direct uniform
 * calls.
 */
#include "d3dx9_gl_context.h"
#include "d3dx9_test_support.h"

#include "platform/direct3d9/gl_program.h"

using namespace d3dx9test;
using quorbel::d3d::cGLProgram;
using quorbel::d3d::cGLProgramCache;
using quorbel::d3d::sProgramVariant;
using quorbel::d3d::sShaderBlob;

namespace {

// Writes the transformed position, passes uv through and always outputs opaque green as COLOR0.
// The tests put its matrix at vertex register 0.
const char* kTransformVertex = R"(
float4x4 d3d_WorldViewProjectionMatrix;
struct VS_OUTPUT { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 color : COLOR0; };
VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    o.pos = mul(pos, d3d_WorldViewProjectionMatrix);
    o.uv = uv;
    o.color = float4(0.0, 1.0, 0.0, 1.0);
    return o;
}
)";

const char* kColorPixel = R"(
float4 u_Color;
float4 main() : COLOR { return u_Color; }
)";

// A program pair compiled with D3DXCompileShader, and the GL side to draw it.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The context constructor gives up quietly on any SDL or GL failure, so a missing context
        // skips the test instead of failing it.
        if (!m_gl.Valid())
            GTEST_SKIP() << "no GL context: " << SDL_GetError();
        // Opaque black background, so every untouched pixel reads (0, 0, 0, 255).
        m_gl.Clear(0, 0, 0, 1);
        // A quad over the whole target: position (x, y, 0.5, 1) and uv.
        const float vertices[] = {-1, -1, 0.5f, 1, 0, 1, 1, -1, 0.5f, 1, 1, 1,
                                  -1, 1,  0.5f, 1, 0, 0, 1, 1,  0.5f, 1, 1, 0};
        glGenVertexArrays(1, &m_arrays);
        glBindVertexArray(m_arrays);
        glGenBuffers(1, &m_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
        // Each vertex is six floats (24 bytes): position at offset 0 on attribute 0 and uv at
        // offset 16 on attribute 8. These are the locations the tests feed POSITION and TEXCOORD0
        // through.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 24, nullptr);
        glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(8);
    }

    void TearDown() override
    {
        glDeleteBuffers(1, &m_buffer);
        glDeleteVertexArrays(1, &m_arrays);
        glUseProgram(0);
    }

    // A column_major float4x4 at register `start`: register j holds column j.
    static void SetMatrix(quorbel::d3d::cConstantRegisters& registers, uint32_t start, const D3DXMATRIX& m)
    {
        // Register j gets (m(0,j), m(1,j), m(2,j), m(3,j)), so mul(pos, m) dots pos with each
        // register. A translation in m(3,0) therefore ends up in the w of register start.
        float columns[16];
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                columns[j * 4 + i] = m(i, j);
        registers.Set(start, columns, 4);
    }

    void SetIdentity()
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        SetMatrix(m_vertexRegisters, 0, identity);
    }

    // Links, uploads the constants and binds; false (with a failure) when linking fails.
    bool Use(const sCompiled* vs, const sCompiled* ps, const sProgramVariant& variant = {})
    {
        sShaderBlob vertex, pixel;
        if (vs)
            vertex = vs->Blob();
        if (ps)
            pixel = ps->Blob();
        std::string error;
        // A null stage stays null in this call, and the tests use that for a fixed-function stage.
        cGLProgram* program = m_cache.Get(vs ? &vertex : nullptr, ps ? &pixel : nullptr, variant, error);
        EXPECT_NE(program, nullptr) << error;
        if (!program)
            return false;
        auto vsSamplers = vs ? quorbel::d3d::AcquireShaderSamplers(vertex) : nullptr;
        auto psSamplers = ps ? quorbel::d3d::AcquireShaderSamplers(pixel) : nullptr;
        program->UploadConstants(&m_vertexRegisters, &m_pixelRegisters);
        program->UploadSamplers(vsSamplers.get(), psSamplers.get());
        m_program = program;
        // With no vertex program, DrawQuad must feed fixed-function attributes instead of the
        // generic arrays.
        m_fixedFunctionVertices = !vs;
        glUseProgram(program->Id());
        return true;
    }

    void DrawQuad()
    {
        if (!m_fixedFunctionVertices) {
            glBindVertexArray(m_arrays);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            return;
        }
        // Immediate mode in the compatibility context. VAO 0 keeps the generic arrays out, and one
        // colour (1, 0.5, 0.25, 1) and one texcoord (0.25, 0.75) apply to all four corners. The
        // corners go in strip order: bottom-left, bottom-right, top-left, top-right.
        glBindVertexArray(0);
        glBegin(GL_TRIANGLE_STRIP);
        glColor4f(1.0f, 0.5f, 0.25f, 1.0f);
        glTexCoord2f(0.25f, 0.75f);
        for (float y : {-1.0f, 1.0f})
            for (float x : {-1.0f, 1.0f})
                glVertex3f(x, y, 0.5f);
        glEnd();
    }

    bool Draw(const sCompiled* vs, const sCompiled* ps, const sProgramVariant& variant = {})
    {
        if (!Use(vs, ps, variant))
            return false;
        DrawQuad();
        return true;
    }

    static void ExpectPixel(const std::array<int, 4>& actual, const std::array<int, 4>& expected)
    {
        // Allows 2 steps per channel for rounding when float colours are stored as 8 bits.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], 2) << "channel " << i;
    }

    cGLTestContext m_gl;
    quorbel::d3d::cConstantRegisters m_vertexRegisters{256};
    quorbel::d3d::cConstantRegisters m_pixelRegisters{224};
    cGLProgramCache m_cache;
    cGLProgram* m_program = nullptr;
    bool m_fixedFunctionVertices = false;
    GLuint m_arrays = 0;
    GLuint m_buffer = 0;
};

TEST_F(ProgramTest, UniformColourQuadPlacedByTheRowVectorMatrix)
{
    sCompiled vs = Compile(kTransformVertex, "vs_1_1");
    sCompiled ps = Compile(kColorPixel, "ps_2_0");
    ASSERT_EQ(vs.result, D3D_OK) << vs.ErrorText();
    ASSERT_EQ(ps.result, D3D_OK) << ps.ErrorText();
    // Half size, then moved right by 0.5: x covers [0, 1], y [-0.5, 0.5].
    D3DXMATRIX scale, move, world;
    D3DXMatrixScaling(&scale, 0.5f, 0.5f, 1.0f);
    D3DXMatrixTranslation(&move, 0.5f, 0.0f, 0.0f);
    // Row vectors apply left to right, so the scale comes first: x goes from -1..1 to -0.5..0.5
    // and then to 0..1.
    D3DXMatrixMultiply(&world, &scale, &move);
    SetMatrix(m_vertexRegisters, 0, world);
    const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    m_pixelRegisters.Set(0, colour, 1);
    ASSERT_TRUE(Draw(&vs, &ps));
    // x 0..1 covers pixel columns 16 to 31, and y -0.5..0.5 covers rows 8 to 23. 0.5 and 0.25 of
    // 255 round to 128 and 64.
    ExpectPixel(m_gl.Pixel(24, 16), {255, 128, 64, 255});
    ExpectPixel(m_gl.Pixel(8, 16), {0, 0, 0, 255});  // left half untouched
    ExpectPixel(m_gl.Pixel(24, 28), {0, 0, 0, 255}); // above the quad
}

TEST_F(ProgramTest, FogAfterThePixelProgramAndAlphaTest)
{
    sCompiled vs = Compile(kTransformVertex, "vs_1_1");
    sCompiled ps = Compile(kColorPixel, "ps_2_0");
    SetIdentity();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 0.4f};
    m_pixelRegisters.Set(0, blue, 1);

    sProgramVariant fog;
    fog.fogSource = quorbel::d3d::eFogSource::DepthW;
    fog.fogMode = 3; // linear from 0 to 4 at eye depth 1 (w = 1): factor 0.75
    ASSERT_TRUE(Use(&vs, &ps, fog));
    // Fog colour and parameters are set straight on the linked program after Use. fogParams
    // carries start, end and density in x, y and z.
    glProgramUniform4f(m_program->Id(), m_program->FixedUniforms().fogColor, 1.0f, 0.0f, 0.0f, 1.0f);
    glProgramUniform4f(m_program->Id(), m_program->FixedUniforms().fogParams, 0.0f, 4.0f, 0.0f, 0.0f);
    DrawQuad();
    // Linear fog from 0 to 4 at depth 1 keeps (4-1)/4 = 0.75 of the blue and takes 0.25 of the red
    // fog colour, giving (64, 0, 191). Alpha 0.4 stays at 102.
    ExpectPixel(m_gl.Pixel(16, 16), {64, 0, 191, 102});

    sProgramVariant exp2;
    exp2.fogSource = quorbel::d3d::eFogSource::DepthW;
    exp2.fogMode = 2; // density 1 at depth 1: exp(-1)
    ASSERT_TRUE(Use(&vs, &ps, exp2));
    glProgramUniform4f(m_program->Id(), m_program->FixedUniforms().fogColor, 1.0f, 0.0f, 0.0f, 1.0f);
    glProgramUniform4f(m_program->Id(), m_program->FixedUniforms().fogParams, 0.0f, 0.0f, 1.0f, 0.0f);
    DrawQuad();
    // The fog factor exp(-1) ≈ 0.368 keeps that share of the blue (94) and gives the rest, 161, to
    // red.
    ExpectPixel(m_gl.Pixel(16, 16), {161, 0, 94, 102});

    struct sCase { uint32_t function; float reference; bool drawn; };
    // Function numbers follow D3DCMPFUNC (1 never, 2 less, 3 equal, 5 greater), tested against the
    // pixel alpha 0.4. Greater than 0.5 fails; greater than 0.3, less than 0.5 and equal to 0.4
    // pass; never fails.
    const sCase cases[] = {{5, 0.5f, false}, {5, 0.3f, true}, {2, 0.5f, true}, {3, 0.4f, true}, {1, 0.0f, false}};
    for (const auto& c : cases) {
        m_gl.Clear(0, 0, 0, 1);
        sProgramVariant alpha;
        alpha.alphaFunc = c.function;
        ASSERT_TRUE(Use(&vs, &ps, alpha));
        glProgramUniform1f(m_program->Id(), m_program->Uniforms().alphaRef, c.reference);
        DrawQuad();
        // Only blue is checked: 255 when the quad is drawn, 0 from the clear when it is discarded.
        EXPECT_EQ(m_gl.Pixel(16, 16)[2], c.drawn ? 255 : 0) << c.function << " " << c.reference;
    }
}

TEST_F(ProgramTest, MissingAndNarrowerPixelInputsStillLink)
{
    sCompiled vs = Compile(kTransformVertex, "vs_1_1");
    // TEXCOORD0 is written as float2, TEXCOORD3 not at all.
    sCompiled ps = Compile(R"(
float4 main(float4 uv : TEXCOORD0, float4 t3 : TEXCOORD3) : COLOR
{
    return float4(uv.z, uv.w, t3.w, t3.x + 0.5);
}
)",
                           "ps_2_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.ErrorText();
    SetIdentity();
    ASSERT_TRUE(Draw(&vs, &ps));
    // Components the vertex program never wrote read as 0, with w as 1. So uv.z is 0, uv.w is 1,
    // t3.w is 1, and t3.x + 0.5 gives 128.
    ExpectPixel(m_gl.Pixel(16, 16), {0, 255, 255, 128});
}

TEST_F(ProgramTest, SamplersReadTheirStagesAndFollowSetInt)
{
    sCompiled vs = Compile(kTransformVertex, "vs_1_1");
    sCompiled ps = Compile(R"(
sampler2D u_First;
sampler2D u_Second;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(u_First, uv) * 0.5 + tex2D(u_Second, uv) * 0.25;
}
)",
                           "ps_2_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.ErrorText();
    SetIdentity();
    GLuint textures[2];
    glGenTextures(2, textures);
    const uint8_t texels[2][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    for (int i = 0; i < 2; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        // Only the minifying filter needs setting. The default one expects mipmaps, so a
        // single-level texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels[i]);
    }
    ASSERT_TRUE(Draw(&vs, &ps));
    // The first sampler reads stage 0 (red) and the second reads stage 1 (green). red*0.5 +
    // green*0.25 = (128, 64, 0, 191), with alpha 0.75.
    ExpectPixel(m_gl.Pixel(16, 16), {128, 64, 0, 191});

    // The engine sets sampler uniforms to stage numbers: swap them.
    EXPECT_EQ(ps.table->SetInt(nullptr, "u_First", 1), D3D_OK);
    const INT zero = 0;
    EXPECT_EQ(ps.table->SetValue(nullptr, "u_Second", &zero, sizeof(zero)), D3D_OK);
    EXPECT_EQ(ps.table->GetSamplerIndex("u_First"), 1u);
    // Draw calls Use again, which reads the new stages. Now green*0.5 + red*0.25 = (64, 128, 0,
    // 191).
    ASSERT_TRUE(Draw(&vs, &ps));
    ExpectPixel(m_gl.Pixel(16, 16), {64, 128, 0, 191});
    glDeleteTextures(2, textures);
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(ProgramTest, VertexProgramWithFixedFunctionPixels)
{
    sCompiled vs = Compile(kTransformVertex, "vs_1_1");
    SetIdentity();
    ASSERT_TRUE(Draw(&vs, nullptr));
    ExpectPixel(m_gl.Pixel(16, 16), {0, 255, 0, 255}); // the vertex colour output
}

TEST_F(ProgramTest, PixelProgramWithFixedFunctionVertices)
{
    sCompiled ps = Compile(R"(
float4 u_Scale;
float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0, float3 missing : TEXCOORD5) : COLOR
{
    return float4(color.rgb * u_Scale.x, uv.y) + float4(missing, 0);
}
)",
                           "ps_2_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.ErrorText();
    const float scale[4] = {0.5f, 0.0f, 0.0f, 0.0f};
    m_pixelRegisters.Set(0, scale, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ASSERT_TRUE(Draw(nullptr, &ps));
    // Colour (1, 0.5, 0.25) scaled by 0.5 gives (128, 64, 32), and alpha is uv.y = 0.75, or 191.
    // The unwritten TEXCOORD5 adds nothing to rgb.
    ExpectPixel(m_gl.Pixel(16, 16), {128, 64, 32, 191});
}

TEST_F(ProgramTest, PosFixupFlipsAndClipPlanesCut)
{
    sCompiled vs = Compile(kTransformVertex, "vs_1_1");
    sCompiled ps = Compile(kColorPixel, "ps_2_0");
    // Upper half only (y in [0, 1]), drawn upside down by the fix-up.
    D3DXMATRIX scale, move, world;
    D3DXMatrixScaling(&scale, 1.0f, 0.5f, 1.0f);
    D3DXMatrixTranslation(&move, 0.0f, 0.5f, 0.0f);
    D3DXMatrixMultiply(&world, &scale, &move);
    SetMatrix(m_vertexRegisters, 0, world);
    const float white[4] = {1, 1, 1, 1};
    m_pixelRegisters.Set(0, white, 1);
    ASSERT_TRUE(Use(&vs, &ps));
    const GLuint id = m_program->Id();
    // A z of -1 in posFixup mirrors y, so the upper-half quad lands in the lower half.
    glProgramUniform4f(id, m_program->Uniforms().posFixup, 0.0f, 0.0f, -1.0f, 0.0f);
    // Keep x >= 0 (clip space), on plane 0.
    const float planes[6][4] = {{1, 0, 0, 0}};
    glProgramUniform4fv(id, m_program->Uniforms().clipPlanes, 6, &planes[0][0]);
    // The plane only cuts while clip distance 0 is enabled. It is disabled again after the draw so
    // later draws are not clipped.
    glEnable(GL_CLIP_DISTANCE0);
    DrawQuad();
    glDisable(GL_CLIP_DISTANCE0);
    ExpectPixel(m_gl.Pixel(24, 8), {255, 255, 255, 255}); // right, lower half of the target
    ExpectPixel(m_gl.Pixel(8, 8), {0, 0, 0, 255});        // clipped
    ExpectPixel(m_gl.Pixel(24, 24), {0, 0, 0, 255});      // flipped away
}

TEST_F(ProgramTest, CacheLinksOncePerPairAndVariantAndForgets)
{
    sCompiled vs = Compile(kTransformVertex, "vs_1_1");
    sCompiled ps = Compile(kColorPixel, "ps_2_0");
    sShaderBlob vertex = vs.Blob(), pixel = ps.Blob();
    std::string error;
    // Prepare links the pair, and Get with the default variant must return that same program.
    cGLProgram* first = m_cache.Prepare(&vertex, &pixel, error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(m_cache.Get(&vertex, &pixel, {}, error), first);
    sProgramVariant fog;
    fog.fogSource = quorbel::d3d::eFogSource::DepthZ;
    fog.fogMode = 1;
    // A fog variant links a separate program, and the vertex-only program is a third entry.
    EXPECT_NE(m_cache.Get(&vertex, &pixel, fog, error), first);
    EXPECT_NE(m_cache.Get(&vertex, nullptr, {}, error), nullptr);
    EXPECT_EQ(m_cache.Size(), 3u);
    // Forgetting the pixel shader's id drops both entries that use it, leaving only the
    // vertex-only program.
    m_cache.Forget(pixel.programId);
    EXPECT_EQ(m_cache.Size(), 1u);
    EXPECT_EQ(m_cache.Get(nullptr, nullptr, {}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
