/*
 * Tests the D3DXCompileShader substitute, which translates HLSL into a word blob and an
 * ID3DXConstantTable. The blob carries GLSL text, attribute inputs, written outputs, samplers, a
 * constant register count and a program id. Most tests compile through Compile from the support
 * header and inspect the sCompiled result, its Blob() decoding and ErrorText(). The last tests
 * exercise pieces directly: TranslateHlsl's cached translations, the WriteShaderBlob and
 * ParseShaderBlob round trip, and the semantic-to-location mapping the input locations rest on.
 */
#include "d3dx9_test_support.h"

#include "platform/direct3d9/hlsl_translator.h"


using namespace d3dx9test;
using quorbel::d3d::eSamplerType;
using quorbel::d3d::eShaderStage;
using quorbel::d3d::sShaderBlob;

namespace {

// A lit vertex program that reads position, normal, colour and a coordinate set and writes FOG, so
// the blob's input and output lists can be checked.
const char* kLitVertex = R"(
float4x4 d3d_WorldViewProjectionMatrix;
float4x4 u_WorldMatrix;
float3 u_Camera;
float4 u_Fog;

struct VS_INPUT {
    float4 Position : POSITION;
    float3 Normal   : NORMAL;
    float4 Color    : COLOR0;
    float2 Tex0     : TEXCOORD0;
};

struct VS_OUTPUT {
    float4 Position : POSITION;
    float4 Color    : COLOR0;
    float2 Tex0     : TEXCOORD0;
    float  Fog      : FOG;
};

VS_OUTPUT main(VS_INPUT In)
{
    VS_OUTPUT Out;
    Out.Position = mul(In.Position, d3d_WorldViewProjectionMatrix);
    float3 n = normalize(mul(In.Normal, (float3x3)u_WorldMatrix));
    Out.Color = In.Color * saturate(dot(n, float3(0, 1, 0)));
    Out.Tex0 = In.Tex0;
    float d = distance(mul(In.Position, u_WorldMatrix).xyz, u_Camera);
    Out.Fog = saturate(exp(-d * u_Fog.w));
    return Out;
}
)";

// Three samplers, with only the detail map placed explicitly at s3, to show how the others are
// numbered.
const char* kTwoSamplerPixel = R"(
sampler2D u_DiffuseMap;
sampler2D u_DetailMap : register(s3);
samplerCUBE u_Sky;
float4 u_Tint;

float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    float4 t = tex2D(u_DiffuseMap, uv);
    float4 d = tex2D(u_DetailMap, uv * 4.0);
    float4 s = texCUBE(u_Sky, float3(uv, 1.0));
    return lerp(t * d * color, s, u_Tint.a) * u_Tint;
}
)";

} // namespace

TEST(D3DXCompileShader, VertexProgramInputsOutputsAndConstants)
{
    sCompiled vs = Compile(kLitVertex, "vs_1_1");
    ASSERT_EQ(vs.result, D3D_OK) << vs.ErrorText();
    ASSERT_TRUE(vs.code && vs.table);
    sShaderBlob blob = vs.Blob();
    EXPECT_EQ(blob.stage, eShaderStage::Vertex);
    // A compiled blob must carry a non-zero program id.
    EXPECT_NE(blob.programId, 0u);

    struct sExpected { const char* semantic; uint32_t components; int location; };
    // Locations follow AttribLocationForUsage: POSITION 0, NORMAL 3, COLOR from 4 and TEXCOORD
    // from 8, so TEXCOORD0 is 8.
    const sExpected inputs[] = {{"POSITION0", 4, 0}, {"NORMAL0", 3, 3}, {"COLOR0", 4, 4}, {"TEXCOORD0", 2, 8}};
    ASSERT_EQ(blob.inputs.size(), std::size(inputs));
    // Inputs are matched by semantic, not by position in the list. Each expected one must be
    // present with its width and location.
    for (const auto& expected : inputs) {
        bool found = false;
        for (const auto& input : blob.inputs)
            if (input.semantic == expected.semantic) {
                found = true;
                EXPECT_EQ(input.components, expected.components) << expected.semantic;
                EXPECT_EQ(input.location, expected.location) << expected.semantic;
            }
        EXPECT_TRUE(found) << expected.semantic;
    }
    EXPECT_TRUE(blob.WritesOutput("COLOR0"));
    EXPECT_TRUE(blob.WritesOutput("TEXCOORD0"));
    EXPECT_TRUE(blob.WritesOutput("FOG0"));
    EXPECT_FALSE(blob.WritesOutput("POSITION0")); // it is gl_Position
    EXPECT_NE(blob.glsl.find("gl_Position"), std::string::npos) << blob.glsl;
    EXPECT_NE(blob.glsl.find("uniform vec4 d3d_vsc["), std::string::npos) << blob.glsl;
    EXPECT_NE(blob.glsl.find("void d3d_main()"), std::string::npos);
    // The text carries no #version line, and its entry point is d3d_main rather than main.
    EXPECT_EQ(blob.glsl.find("#version"), std::string::npos);
    // two matrices, a float3 and a float4: 10 registers
    EXPECT_EQ(blob.constantRegisters, 10u);
    // Every uniform stays reachable by name in the table, while an undeclared name gives a null
    // handle.
    for (const char* name : {"d3d_WorldViewProjectionMatrix", "u_WorldMatrix", "u_Camera", "u_Fog"})
        EXPECT_NE(vs.table->GetConstantByName(nullptr, name), nullptr) << name;
    EXPECT_EQ(vs.table->GetConstantByName(nullptr, "u_Missing"), nullptr);
}

TEST(D3DXCompileShader, SamplerStagesFromRegistersOrCompilerOrder)
{
    sCompiled ps = Compile(kTwoSamplerPixel, "ps_2_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.ErrorText();
    sShaderBlob blob = ps.Blob();
    EXPECT_EQ(blob.stage, eShaderStage::Pixel);
    ASSERT_EQ(blob.samplers.size(), 3u);
    // An explicit register wins, so u_DetailMap takes 3. The two unplaced samplers take 0 and 1 in
    // declaration order.
    for (const auto& sampler : blob.samplers) {
        if (sampler.name == "u_DetailMap")
            EXPECT_EQ(sampler.stage, 3u);
        else if (sampler.name == "u_DiffuseMap")
            EXPECT_EQ(sampler.stage, 0u);
        else {
            EXPECT_EQ(sampler.name, "u_Sky");
            EXPECT_EQ(sampler.stage, 1u);
            EXPECT_EQ(sampler.type, eSamplerType::TextureCube);
        }
    }
    EXPECT_EQ(ps.table->GetSamplerIndex("u_DetailMap"), 3u);
    // A name that is not a sampler yields -1, read as an unsigned value.
    EXPECT_EQ(ps.table->GetSamplerIndex("u_Tint"), static_cast<UINT>(-1));
    ASSERT_EQ(blob.outputs.size(), 1u);
    EXPECT_EQ(blob.outputs[0].semantic, "COLOR0");
    // The single COLOR0 output and the COLOR0 input appear in the GLSL under d3d_o_ and d3d_v_
    // prefixed names.
    EXPECT_NE(blob.glsl.find("d3d_o_COLOR0"), std::string::npos);
    EXPECT_NE(blob.glsl.find("in vec4 d3d_v_COLOR0"), std::string::npos) << blob.glsl;
}

TEST(D3DXCompileShader, ErrorsNameTheLine)
{
    // The undeclared name is on the fourth source line, which the message reports as memory(4).
    sCompiled bad = Compile("float4 c;\nfloat4 main() : COLOR\n{\n    return c * undeclared;\n}\n", "ps_2_0");
    EXPECT_EQ(bad.result, E_FAIL);
    EXPECT_FALSE(bad.code);
    EXPECT_FALSE(bad.table);
    EXPECT_NE(bad.ErrorText().find("memory(4): error"), std::string::npos) << bad.ErrorText();
    EXPECT_NE(bad.ErrorText().find("undeclared"), std::string::npos) << bad.ErrorText();

    // Each case pairs a source and profile with the expected result and a fragment of its message.
    // An unknown profile is an invalid call. Source problems give E_FAIL: a missing main, a struct
    // constant, a vertex program with no POSITION output, and FOG used as a vertex input.
    const struct { const char* source; const char* profile; HRESULT result; const char* message; } cases[] = {
        {"float4 main() : COLOR { return 1; }", "xs_9_9", D3DERR_INVALIDCALL, "profile"},
        {"float4 nomain() : COLOR { return 1; }", "ps_2_0", E_FAIL, "main"},
        {"struct S { float a; };\nS s;\nfloat4 main() : COLOR { return s.a; }", "ps_2_0", E_FAIL,
         "'s': only float, int and bool constants"},
        {"float4 main(float4 p : POSITION) : COLOR { return p; }", "vs_1_1", E_FAIL, "writes no POSITION"},
        {"float4 main(float4 p : FOG) : POSITION { return p; }", "vs_1_1", E_FAIL, "vertex input semantic 'FOG'"},
    };
    for (const auto& c : cases) {
        sCompiled out = Compile(c.source, c.profile);
        EXPECT_EQ(out.result, c.result) << c.source;
        // Fragments are matched as substrings, so the wording around them may change.
        EXPECT_NE(out.ErrorText().find(c.message), std::string::npos) << c.source << "\n" << out.ErrorText();
    }
}

TEST(D3DXCompileShader, ShaderModelTwoStyles)
{
    // Covers the preprocessor #define, out parameters, static const arrays, uniform parameters,
    // tex2Dproj, half types with clip, texCUBE and inout helper functions. Each must compile.
    const struct { const char* profile; const char* source; } cases[] = {
        {"vs_1_1", "#define SCALE 2.0\nfloat4x4 m;\n"
                   "void main(float4 p : POSITION, float2 uv : TEXCOORD0, out float4 oPos : POSITION,\n"
                   "          out float2 oUv : TEXCOORD0, out float oFog : FOG)\n"
                   "{ oPos = mul(p, m); oUv = uv * SCALE; oFog = 1.0; }\n"},
        {"vs_1_1", "static const float3 k[2] = { float3(1, 0, 0), float3(0, 1, 0) };\n"
                   "float4 main(float4 p : POSITION, uniform float4 offset) : POSITION\n"
                   "{ return p + float4(k[1], 0) + offset; }\n"},
        {"ps_2_0", "sampler2D r;\nfloat4 main(float4 t : TEXCOORD1) : COLOR0 { return tex2Dproj(r, t); }\n"},
        {"ps_2_0", "sampler2D m;\nhalf4 main(half2 uv : TEXCOORD0) : COLOR\n"
                   "{ half4 c = tex2D(m, uv); clip(c.a - 0.5); return saturate(c * 2); }\n"},
        {"ps_2_0", "samplerCUBE sky;\nfloat4 main(float3 d : TEXCOORD0) : COLOR { return texCUBE(sky, normalize(d)); }\n"},
        {"ps_2_0", "void add(inout float4 c) { c += 0.5; }\n"
                   "float4 main(float4 c : COLOR0) : COLOR { add(c); return lerp(c, 1, 0.5); }\n"},
    };
    for (const auto& c : cases) {
        sCompiled out = Compile(c.source, c.profile);
        ASSERT_EQ(out.result, D3D_OK) << c.source << "\n" << out.ErrorText();
        // A vertex program must assign gl_Position whether its position comes from an out
        // parameter or a return value.
        if (out.Blob().stage == eShaderStage::Vertex) {
            EXPECT_NE(out.Blob().glsl.find("gl_Position ="), std::string::npos) << out.Blob().glsl;
        }
    }
}

TEST(D3DXCompileShader, RejectsMacrosIncludesAndOtherEntryPoints)
{
    // The source is 35 characters, and 36 also counts its terminating zero.
    const char* source = "float4 main() : COLOR { return 1; }";
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // Macros passed to the call are refused as an invalid call, yet an error buffer is still
    // returned and must be released.
    const D3DXMACRO macros[] = {{"A", "1"}, {nullptr, nullptr}};
    EXPECT_EQ(D3DXCompileShader(source, 35, macros, nullptr, "main", "ps_2_0", 0, &code, &errors, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    errors->Release();
    // An entry point other than main is also refused, leaving code null.
    EXPECT_EQ(D3DXCompileShader(source, 35, nullptr, nullptr, "PS", "ps_2_0", 0, &code, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(code, nullptr);
    // A length that counts the terminator compiles the same.
    ASSERT_EQ(D3DXCompileShader(source, 36, nullptr, nullptr, "main", "ps_2_0", 0, &code, nullptr, nullptr), D3D_OK);
    code->Release();
}

TEST(D3DXCompileShader, CachedTranslationGetsNewProgramIds)
{
    sCompiled first = Compile(kTwoSamplerPixel, "ps_2_0");
    sCompiled second = Compile(kTwoSamplerPixel, "ps_2_0");
    ASSERT_EQ(second.result, D3D_OK);
    // The second compile is the cached translation, not a new one.
    std::string error;
    // TranslateHlsl hands back the same shared translation for the same source and stage, so the
    // two pointers compare equal.
    EXPECT_EQ(quorbel::d3d::TranslateHlsl(kTwoSamplerPixel, eShaderStage::Pixel, error),
              quorbel::d3d::TranslateHlsl(kTwoSamplerPixel, eShaderStage::Pixel, error));
    EXPECT_EQ(first.Blob().glsl, second.Blob().glsl);
    // Each compile still gets its own program id, even though the GLSL text is identical.
    EXPECT_NE(first.Blob().programId, second.Blob().programId);
}

TEST(ShaderBlob, RoundTripsAndRejectsDamagedData)
{
    // Fills each field that the round trip checks: id, text, one input and one sampler.
    sShaderBlob blob;
    blob.stage = eShaderStage::Pixel;
    blob.programId = 0x123456789ull;
    blob.constantRegisters = 7;
    blob.glsl = "void d3d_main() {}\n";
    blob.inputs = {{"TEXCOORD1", 3, -1}};
    blob.samplers = {{"u_Map", 2, eSamplerType::Texture2D}};
    std::vector<uint32_t> words = quorbel::d3d::WriteShaderBlob(blob);
    sShaderBlob read;
    ASSERT_TRUE(quorbel::d3d::ParseShaderBlob(words.data(), read));
    EXPECT_EQ(read.programId, blob.programId);
    EXPECT_EQ(read.glsl, blob.glsl);
    EXPECT_EQ(read.inputs[0].semantic, "TEXCOORD1");
    EXPECT_EQ(read.inputs[0].components, 3u);
    EXPECT_EQ(read.samplers[0].stage, 2u);

    struct sDamage { size_t word; uint32_t value; };
    // Each damage overwrites one word of a fresh copy. Words 0, 1, 3 and 7 hold the magic, the
    // word count, the stage and the text length, and every variant must fail with an "invalid
    // shader code" message.
    const sDamage damages[] = {
        {0, 0xdeadbeef},                          // magic
        {1, 2},                                   // word count too small
        {1, static_cast<uint32_t>(words.size() - 1)}, // cut short
        {3, 7},                                   // stage
        {7, 0xffffff},                            // text length
    };
    for (const auto& damage : damages) {
        std::vector<uint32_t> copy = words;
        copy[damage.word] = damage.value;
        std::string error;
        EXPECT_FALSE(quorbel::d3d::ParseShaderBlob(copy.data(), read, &error)) << damage.word;
        EXPECT_NE(error.find("invalid shader code"), std::string::npos);
    }
    // A null pointer is refused without needing an error string.
    EXPECT_FALSE(quorbel::d3d::ParseShaderBlob(nullptr, read));
}

TEST(ShaderBlob, AttributeLocationsBySemantic)
{
    using quorbel::d3d::AttribLocationForSemantic;
    using quorbel::d3d::AttribLocationForUsage;
    using quorbel::d3d::NormaliseSemantic;
    // Usage codes are the D3DDECLUSAGE values: 0 POSITION, 3 NORMAL, 5 TEXCOORD, 10 COLOR. COLOR
    // maps to 4 plus its index and TEXCOORD to 8 plus its index.
    EXPECT_EQ(AttribLocationForUsage(0, 0), 0);   // POSITION
    EXPECT_EQ(AttribLocationForUsage(3, 0), 3);   // NORMAL
    EXPECT_EQ(AttribLocationForUsage(10, 1), 5);  // COLOR1
    EXPECT_EQ(AttribLocationForUsage(5, 7), 15);  // TEXCOORD7
    // Eight coordinate sets end at location 15, so index 8 has no location.
    EXPECT_EQ(AttribLocationForUsage(5, 8), -1);
    EXPECT_EQ(AttribLocationForSemantic("TEXCOORD2"), 10);
    // Names are upper-cased and get index 0 when none is given, and SV_Target is mapped to COLOR0.
    EXPECT_EQ(NormaliseSemantic("texcoord"), "TEXCOORD0");
    EXPECT_EQ(NormaliseSemantic("SV_Target"), "COLOR0");
    EXPECT_EQ(NormaliseSemantic("Color1"), "COLOR1");
}
