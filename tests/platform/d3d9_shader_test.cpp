// Drawing with translated HLSL programs: constants from a constant table and
// from the device, textures, program fog, and a vertex program feeding the
// fixed-function texture stages.

#include "d3d9_fixture.h"

#include <d3dx9.h>

#include <string>

namespace {

// The vertex program passes colour and texture coordinates through and moves the position only by
// u_WorldViewProjection. The fixed-function world and view transforms therefore take no part in
// where its vertices land.
const char* kVertexSource = R"(
float4x4 u_WorldViewProjection;
struct VS_INPUT { float4 Position : POSITION; float4 Color : COLOR0; float2 Tex : TEXCOORD0; };
struct VS_OUTPUT { float4 Position : POSITION; float4 Color : COLOR0; float2 Tex : TEXCOORD0; };
VS_OUTPUT main(VS_INPUT In)
{
    VS_OUTPUT Out;
    Out.Position = mul(In.Position, u_WorldViewProjection);
    Out.Color = In.Color;
    Out.Tex = In.Tex;
    return Out;
}
)";

// The pixel program multiplies the sampled texel, the interpolated colour and u_Tint. u_Tint is
// pinned to c0, so the tests write it with SetPixelShaderConstantF(0, ...) rather than through a
// constant table.
const char* kPixelSource = R"(
sampler2D u_Map;
float4 u_Tint : register(c0);
float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(u_Map, uv) * color * u_Tint;
}
)";

// Compiles both programs into device shaders for each test and releases them, with the vertex
// constant table, afterwards.
class D3D9ShaderTest : public cD3D9Fixture
{
protected:
    // Unbinds the shaders and the stage-0 texture before releasing them, so nothing released is
    // still bound. The base fixture ends the device last. The null check covers a setup that never
    // made a device.
    void TearDown() override
    {
        if (m_device)
        {
            m_device->SetVertexShader(nullptr);
            m_device->SetPixelShader(nullptr);
            m_device->SetTexture(0, nullptr);
        }
        if (m_vertexTable)
            m_vertexTable->Release();
        if (m_vertexShader)
            m_vertexShader->Release();
        if (m_pixelShader)
            m_pixelShader->Release();
        cD3D9Fixture::TearDown();
    }

    // Compiles kVertexSource for vs_1_1 and keeps its constant table in m_vertexTable, which
    // SetLeftHalfTransform needs. ASSERT only returns from this helper, so callers must check
    // HasFatalFailure before using the shader. Any compiler message is streamed into the failure.
    void CompileVertex()
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        // The length passed is the source length without its terminator.
        const HRESULT hr = D3DXCompileShader(kVertexSource, static_cast<UINT>(std::strlen(kVertexSource)), nullptr,
                                             nullptr, "main", "vs_1_1", 0, &code, &errors, &m_vertexTable);
        ASSERT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        ASSERT_EQ(m_device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &m_vertexShader),
                  D3D_OK);
        code->Release();
        if (errors)
            errors->Release();
    }

    // Compiles kPixelSource for ps_2_0. Its constant table is released at once because u_Tint sits
    // at a fixed register and is written directly.
    void CompilePixel()
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        ID3DXConstantTable* table = nullptr;
        const HRESULT hr = D3DXCompileShader(kPixelSource, static_cast<UINT>(std::strlen(kPixelSource)), nullptr,
                                             nullptr, "main", "ps_2_0", 0, &code, &errors, &table);
        ASSERT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        ASSERT_EQ(m_device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &m_pixelShader),
                  D3D_OK);
        code->Release();
        table->Release();
        if (errors)
            errors->Release();
    }

    // World-view-projection that puts the unit quad (0..1) over the left half.
    void SetLeftHalfTransform()
    {
        // x 0..1 -> -1..0, y 0..1 -> 1..-1 (v grows downwards)
        const D3DXMATRIX m(1.f, 0.f, 0.f, 0.f, 0.f, -2.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, -1.f, 1.f, 0.f, 1.f);
        // Written through the vertex program's table, so the matrix lands in whichever registers
        // the translation gave u_WorldViewProjection. Row-vector trace: (x, y) becomes (x - 1, 1 -
        // 2y), so corner (1, 1) goes to (0, -1).
        ASSERT_EQ(m_vertexTable->SetMatrix(m_device, "u_WorldViewProjection", &m), D3D_OK);
    }

    // Draws the unit square with texture coordinates equal to its positions, so the top row
    // samples v = 0 and the bottom row v = 1.
    void DrawUnitQuad(D3DCOLOR color)
    {
        const sTexturedVertex quad[4] = {{0, 0, 0.5f, color, 0, 0},
                                         {1, 0, 0.5f, color, 1, 0},
                                         {0, 1, 0.5f, color, 0, 1},
                                         {1, 1, 0.5f, color, 1, 1}};
        // Offsets follow sTexturedVertex: the float3 position fills bytes 0..11, the packed
        // D3DCOLOR fills 12..15, and the float2 coordinates start at 16.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                              {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        m_device->SetVertexDeclaration(declaration);
        // Four strip vertices give the two triangles of the square.
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sTexturedVertex)), D3D_OK);
        // Unbound before release, so no released declaration stays set on the device.
        m_device->SetVertexDeclaration(nullptr);
        declaration->Release();
    }

    // Filled by CompileVertex and null until then, which TearDown checks.
    ID3DXConstantTable* m_vertexTable = nullptr;
    IDirect3DVertexShader9* m_vertexShader = nullptr;
    IDirect3DPixelShader9* m_pixelShader = nullptr;
};

TEST_F(D3D9ShaderTest, ProgramsDrawWithTheirConstantsAndTextures)
{
    CompileVertex();
    CompilePixel();
    // ASSERTs inside the compile helpers only end those helpers, so this stops the test if either
    // one failed.
    ASSERT_FALSE(HasFatalFailure());
    // A 1x2 texture: the top texel is white and the bottom is cyan, so the quad's upper and lower
    // halves differ.
    IDirect3DTexture9* texture = MakeTexture(1, 2, {0xFFFFFFFF, 0xFF00FFFF});
    m_device->SetTexture(0, texture);
    // Culling is off so that the winding produced by the y flip does not discard the quad.
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetVertexShader(m_vertexShader);
    m_device->SetPixelShader(m_pixelShader);
    SetLeftHalfTransform();
    const float tint[4] = {1.f, 0.5f, 1.f, 1.f};
    ASSERT_EQ(m_device->SetPixelShaderConstantF(0, tint, 1), D3D_OK);
    float readTint[4] = {};
    m_device->GetPixelShaderConstantF(0, readTint, 1);
    EXPECT_EQ(readTint[1], 0.5f);
    Clear(0xFF000000);
    DrawUnitQuad(0xFFFFFF00);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    // top texel white x yellow x tint, bottom texel cyan x yellow x tint
    EXPECT_TRUE(Near(At(pixels, 16, 8), 0xFF8000));
    EXPECT_TRUE(Near(At(pixels, 16, 56), 0x008000));
    // Column 48 lies in the right half, outside the transformed quad, so it keeps the clear
    // colour.
    EXPECT_TRUE(Near(At(pixels, 48, 32), 0x000000));
    // The fixed-function transforms do not move a program's vertices: only
    // its constants do.
    D3DMATRIX shift{};
    // Identity with a translation of one along x in the fourth row. If world and view applied, the
    // quad would shift into the right half.
    shift._11 = shift._22 = shift._33 = shift._44 = 1.f;
    shift._41 = 1.f;
    m_device->SetTransform(D3DTS_WORLD, &shift);
    m_device->SetTransform(D3DTS_VIEW, &shift);
    Clear(0xFF000000);
    DrawUnitQuad(0xFFFFFF00);
    const std::vector<uint32_t> unmoved = ReadBackBuffer();
    EXPECT_TRUE(Near(At(unmoved, 16, 8), 0xFF8000));
    // The right half staying black shows the quad did not move.
    EXPECT_TRUE(Near(At(unmoved, 48, 8), 0x000000));
    texture->Release();
}

TEST_F(D3D9ShaderTest, FogAppliesAfterThePixelProgram)
{
    CompileVertex();
    CompilePixel();
    ASSERT_FALSE(HasFatalFailure());
    // A white 1x1 texture and a white tint leave the program's output equal to the vertex colour,
    // pure red.
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFFFFFF});
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetVertexShader(m_vertexShader);
    m_device->SetPixelShader(m_pixelShader);
    SetLeftHalfTransform();
    const float tint[4] = {1.f, 1.f, 1.f, 1.f};
    m_device->SetPixelShaderConstantF(0, tint, 1);
    // With a vertex program table fog goes by the depth buffer's z (0.5
    // here): linear fog 0..2 leaves three quarters.
    const float start = 0.f, end = 2.f;
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    // Render states are DWORDs, so the float bounds are passed as their bit patterns, not
    // converted values.
    m_device->SetRenderState(D3DRS_FOGSTART, *reinterpret_cast<const DWORD*>(&start));
    m_device->SetRenderState(D3DRS_FOGEND, *reinterpret_cast<const DWORD*>(&end));
    Clear(0xFF000000);
    DrawUnitQuad(0xFFFF0000);
    // Blend trace: the factor (2 - 0.5) / (2 - 0) = 0.75 takes red to 0.75 * 255 ≈ 0xBF, and fog
    // blue contributes 0.25 * 255 ≈ 0x40. That gives 0xBF0040, with a tolerance of 3 for rounding.
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 16, 32), 0xBF0040, 3));
    texture->Release();
}

// With only a vertex program bound, the fixed-function texture stages colour the pixels from its
// COLOR0 and TEXCOORD0 outputs.
TEST_F(D3D9ShaderTest, VertexProgramFeedsTheTextureStages)
{
    CompileVertex();
    ASSERT_FALSE(HasFatalFailure());
    // The top texel is red and the bottom texel is blue.
    IDirect3DTexture9* texture = MakeTexture(1, 2, {0xFFFF0000, 0xFF0000FF});
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetVertexShader(m_vertexShader);
    SetLeftHalfTransform();
    Clear(0xFF000000);
    DrawUnitQuad(0xFF808080);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    // Stage 0 by default modulates texture by diffuse: red times grey 0x80 gives 0x800000 at the
    // top, and blue gives 0x000080 at the bottom.
    EXPECT_TRUE(Near(At(pixels, 16, 8), 0x800000));
    EXPECT_TRUE(Near(At(pixels, 16, 56), 0x000080));
    texture->Release();
}

// Code that did not come from the compiler is refused and leaves the out pointer null. Compiled
// vertex code is likewise refused by CreatePixelShader.
TEST_F(D3D9ShaderTest, ShaderCreationRejectsForeignCode)
{
    const DWORD garbage[8] = {0xFFFE0101, 1, 2, 3, 4, 5, 6, 7};
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(m_device->CreateVertexShader(garbage, &shader), D3DERR_INVALIDCALL);
    EXPECT_EQ(shader, nullptr);
    CompileVertex();
    ASSERT_FALSE(HasFatalFailure());
    // A vertex program is not a pixel program.
    ID3DXBuffer* code = nullptr;
    // Null error and table pointers are accepted here; only the code buffer is wanted.
    ASSERT_EQ(D3DXCompileShader(kVertexSource, static_cast<UINT>(std::strlen(kVertexSource)), nullptr, nullptr,
                                "main", "vs_1_1", 0, &code, nullptr, nullptr),
              D3D_OK);
    IDirect3DPixelShader9* pixel = nullptr;
    EXPECT_EQ(m_device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &pixel),
              D3DERR_INVALIDCALL);
    code->Release();
}

// With a vertex program bound, a user clip plane is tested against the program's clip-space
// positions.
TEST_F(D3D9ShaderTest, ClipPlaneInClipSpaceWithAProgram)
{
    CompileVertex();
    ASSERT_FALSE(HasFatalFailure());
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetVertexShader(m_vertexShader);
    SetLeftHalfTransform();
    const float plane[4] = {0.f, 1.f, 0.f, -0.5f}; // clip-space y >= 0.5: the top quarter
    m_device->SetClipPlane(0, plane);
    m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    Clear(0xFF000000);
    DrawUnitQuad(0xFF00FF00);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    // Clip y runs from 1 at the top row to -1 at the bottom, so y >= 0.5 keeps only the upper
    // quarter. Row 4 is green and row 40 stays black.
    EXPECT_TRUE(Near(At(pixels, 16, 4), 0x00FF00));
    EXPECT_TRUE(Near(At(pixels, 16, 40), 0x000000));
}

} // namespace
