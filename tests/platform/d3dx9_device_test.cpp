// Translated programs on the Direct3D 9 substitute's device: a pixel program
// after fixed-function vertices, pixel coverage with a vertex program, and
// constant registers shared by every program.

#include "d3d9_fixture.h"
#include "d3dx9_test_support.h"

namespace {

using d3dx9test::Compile;
using d3dx9test::sCompiled;

// Turns compiled blobs into device shaders and releases every one of them after each test.
class D3DXDeviceTest : public cD3D9Fixture
{
protected:
    // Unbinds both stages before releasing the shaders in m_shaders, then lets the base fixture
    // end the device.
    void TearDown() override
    {
        if (m_device) {
            m_device->SetVertexShader(nullptr);
            m_device->SetPixelShader(nullptr);
        }
        for (IUnknown* shader : m_shaders)
            shader->Release();
        cD3D9Fixture::TearDown();
    }

    // Creates through a device member-function pointer. Failures are EXPECTs, so a null return
    // reaches the caller, which must ASSERT on it. Only created shaders are recorded, so each is
    // released once.
    template <typename tShader, typename tCreate>
    tShader* Create(const sCompiled& compiled, tCreate create)
    {
        tShader* shader = nullptr;
        EXPECT_EQ(compiled.result, D3D_OK) << compiled.ErrorText();
        if (compiled.result == D3D_OK) {
            EXPECT_EQ((m_device->*create)(compiled.Words(), &shader), D3D_OK);
        }
        if (shader)
            m_shaders.push_back(shader);
        return shader;
    }

    IDirect3DPixelShader9* CreatePixel(const sCompiled& compiled)
    {
        return Create<IDirect3DPixelShader9>(compiled, &IDirect3DDevice9::CreatePixelShader);
    }

    IDirect3DVertexShader9* CreateVertex(const sCompiled& compiled)
    {
        return Create<IDirect3DVertexShader9>(compiled, &IDirect3DDevice9::CreateVertexShader);
    }

    std::vector<IUnknown*> m_shaders;
};

TEST_F(D3DXDeviceTest, PixelProgramAfterFixedFunctionVertices)
{
    // Swaps red and blue, scales by u_Scale and adds TEXCOORD6, which the fixed-function vertices
    // never write.
    sCompiled ps = Compile(R"(
float4 u_Scale;
float4 main(float4 color : COLOR0, float4 unwritten : TEXCOORD6) : COLOR
{
    return float4(color.b, color.g, color.r, 1.0) * u_Scale + unwritten;
}
)",
                           "ps_2_0");
    IDirect3DPixelShader9* shader = CreatePixel(ps);
    ASSERT_NE(shader, nullptr);
    const D3DXVECTOR4 scale(1.0f, 0.5f, 0.5f, 1.0f);
    ASSERT_EQ(ps.table->SetVector(m_device, "u_Scale", &scale), D3D_OK);
    Clear(D3DCOLOR_XRGB(0, 0, 0));
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetPixelShader(shader);
    DrawQuad(D3DCOLOR_XRGB(0, 255, 255));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    // Trace: cyan (0, 1, 1) swizzled is (1, 1, 0), and times (1, 0.5, 0.5) it gives (1, 0.5, 0),
    // about (255, 128, 0). This holds only if the unwritten input reads as zero.
    EXPECT_TRUE(Near(At(pixels, 32, 32), D3DCOLOR_XRGB(255, 128, 0)));
}

TEST_F(D3DXDeviceTest, FixedFunctionVerticesGiveThePixelProgramTextureCoordinates)
{
    // Output i carries the set that stage i's TEXCOORDINDEX names, here set 0
    // for outputs 0 and 1, whatever the fixed-function stages did before.
    sCompiled ps = Compile(R"(
float4 main(float2 uv : TEXCOORD0, float2 again : TEXCOORD1) : COLOR
{
    return float4(uv.x, uv.y, again.x, 1.0);
}
)",
                           "ps_2_0");
    IDirect3DPixelShader9* shader = CreatePixel(ps);
    ASSERT_NE(shader, nullptr);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Stage 1 takes coordinate set 0, so TEXCOORD1 duplicates TEXCOORD0.
    m_device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    Clear(D3DCOLOR_XRGB(0, 0, 0));
    DrawQuad(D3DCOLOR_XRGB(0, 0, 0)); // fixed-function pixels first
    m_device->SetPixelShader(shader);
    DrawQuad(D3DCOLOR_XRGB(0, 0, 0));
    // 48.5 / 64 ≈ 0.758 gives 193 and 16.5 / 64 ≈ 0.258 gives 66, so (u, v, u) is expected as
    // (193, 66, 193).
    std::vector<uint32_t> pixels = ReadBackBuffer();
    // Pixel (48, 16) samples at u = 48.5 / 64, v = 16.5 / 64.
    EXPECT_TRUE(Near(At(pixels, 48, 16), D3DCOLOR_XRGB(193, 66, 193)));
    // A texture transform of the fixed-function vertices applies too.
    D3DMATRIX swap{};
    swap._12 = swap._21 = swap._33 = swap._44 = 1.f;
    m_device->SetTransform(D3DTS_TEXTURE0, &swap);
    // Only stage 0 transforms. Its swap exchanges u and v in output 0, giving (66, 193), while
    // output 1 keeps u = 193 as its x.
    m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    DrawQuad(D3DCOLOR_XRGB(0, 0, 0));
    pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 48, 16), D3DCOLOR_XRGB(66, 193, 193)));
}

TEST_F(D3DXDeviceTest, VertexProgramCoversPixelsAsDirect3DDoes)
{
    // Screen pixels to clip space, y down, as a row-vector matrix.
    sCompiled vs = Compile(R"(
float4x4 u_Screen;
float4 main(float4 position : POSITION) : POSITION { return mul(position, u_Screen); }
)",
                           "vs_1_1");
    sCompiled ps = Compile("float4 main() : COLOR { return float4(1, 1, 1, 1); }", "ps_2_0");
    IDirect3DVertexShader9* vertex = CreateVertex(vs);
    IDirect3DPixelShader9* pixel = CreatePixel(ps);
    ASSERT_TRUE(vertex && pixel);
    const float size = static_cast<float>(kSize);
    // Row-vector trace: x' = 2x / size - 1 and y' = 1 - 2y / size, so pixel 0 maps to -1 and pixel
    // size maps to 1 on x, and to 1 and -1 on y.
    const D3DXMATRIX screen(2 / size, 0, 0, 0, 0, -2 / size, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
    ASSERT_EQ(vs.table->SetMatrix(m_device, "u_Screen", &screen), D3D_OK);
    Clear(D3DCOLOR_XRGB(0, 0, 0));
    m_device->SetVertexShader(vertex);
    m_device->SetPixelShader(pixel);
    // Direct3D samples at pixel centres on integer coordinates: x 10.25..20.25
    // covers columns 11..20, y 5.25..15.25 rows 6..15.
    const sColorVertex quad[4] = {{10.25f, 5.25f, 0.5f, 0}, {20.25f, 5.25f, 0.5f, 0},
                                  {10.25f, 15.25f, 0.5f, 0}, {20.25f, 15.25f, 0.5f, 0}};
    // Only the FVF position matters here. The vertex colour 0 is ignored because the pixel program
    // always returns white.
    ASSERT_EQ(m_device->SetFVF(kColorFVF), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sColorVertex)), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // A pixel must be white exactly when it lies inside the 10 by 10 block, 100 pixels in
            // all.
            const bool inside = x >= 11 && x <= 20 && y >= 6 && y <= 15;
            const bool white = (At(pixels, x, y) & 0xFFFFFF) == 0xFFFFFF;
            covered += white;
            EXPECT_EQ(white, inside) << x << ", " << y;
        }
    EXPECT_EQ(covered, 100);
}

TEST_F(D3DXDeviceTest, VertexProgramSetsThePointSize)
{
    // Passes the position through and writes PSIZE from u_Size.
    sCompiled vs = Compile(R"(
float u_Size;
void main(float4 position : POSITION, out float4 oPosition : POSITION, out float oSize : PSIZE)
{
    oPosition = position;
    oSize = u_Size;
}
)",
                           "vs_1_1");
    sCompiled ps = Compile("float4 main() : COLOR { return float4(1, 1, 1, 1); }", "ps_2_0");
    IDirect3DVertexShader9* vertex = CreateVertex(vs);
    IDirect3DPixelShader9* pixel = CreatePixel(ps);
    ASSERT_TRUE(vertex && pixel);
    m_device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    ASSERT_EQ(vs.table->SetFloat(m_device, "u_Size", 8.0f), D3D_OK);
    m_device->SetVertexShader(vertex);
    m_device->SetPixelShader(pixel);
    ASSERT_EQ(m_device->SetFVF(kColorFVF), D3D_OK);
    // At the clip-space origin, the point is centred on the screen.
    const sColorVertex point = {0.f, 0.f, 0.5f, 0};
    Clear(D3DCOLOR_XRGB(0, 0, 0));
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    int covered = 0;
    for (uint32_t pixel : pixels)
        covered += (pixel & 0xFFFFFF) == 0xFFFFFF;
    // Size 8 covers an 8 by 8 square, 64 white pixels.
    EXPECT_EQ(covered, 64);
}

// Constant registers belong to the device: a value set before a program is
// bound is kept, and every program reading the register sees it.
TEST_F(D3DXDeviceTest, ConstantRegistersAreSharedByEveryProgram)
{
    // Both programs read c3, and the second swizzles it to bgra.
    const char* source = "float4 u_Color : register(c3);\nfloat4 main() : COLOR { return u_Color; }\n";
    const char* other = "float4 u_Other : register(c3);\nfloat4 main() : COLOR { return u_Other.bgra; }\n";
    sCompiled first = Compile(source, "ps_2_0");
    sCompiled second = Compile(other, "ps_2_0");
    IDirect3DPixelShader9* a = CreatePixel(first);
    IDirect3DPixelShader9* b = CreatePixel(second);
    ASSERT_TRUE(a && b);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    ASSERT_EQ(m_device->SetPixelShaderConstantF(3, red, 1), D3D_OK); // no program bound yet
    Clear(D3DCOLOR_XRGB(0, 0, 0));
    m_device->SetPixelShader(a);
    DrawQuad(D3DCOLOR_XRGB(255, 255, 255), 0.5f, -1, 1, 0, -1); // left half: red
    m_device->SetPixelShader(b);
    DrawQuad(D3DCOLOR_XRGB(255, 255, 255), 0.5f, 0, 1, 1, 0); // top right: the same register, swizzled
    // A table writes the same device register, whichever program is bound.
    ASSERT_EQ(first.table->SetValue(m_device, "u_Color", green, sizeof(green)), D3D_OK);
    // Bottom right is drawn with b, now reading green.
    DrawQuad(D3DCOLOR_XRGB(255, 255, 255), 0.5f, 0, 0, 1, -1); // bottom right with b
    // Red (1, 0, 0, 1) as bgra is blue, while green as bgra stays green.
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 8, 32), D3DCOLOR_XRGB(255, 0, 0)));
    EXPECT_TRUE(Near(At(pixels, 56, 8), D3DCOLOR_XRGB(0, 0, 255)));
    EXPECT_TRUE(Near(At(pixels, 56, 56), D3DCOLOR_XRGB(0, 255, 0)));
    float read[4] = {};
    ASSERT_EQ(m_device->GetPixelShaderConstantF(3, read, 1), D3D_OK);
    EXPECT_EQ(read[1], 1.0f);
    // Start 223 with count 2 runs past the last pixel register and is refused, while vertex
    // register 255 is still in range.
    EXPECT_EQ(m_device->SetPixelShaderConstantF(223, red, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetVertexShaderConstantF(255, red, 1), D3D_OK);
}

// int and bool constants drawn with: a condition and an index.
TEST_F(D3DXDeviceTest, IntAndBoolConstantsSteerTheProgram)
{
    // The flag picks between the indexed colour and white, and the index picks one of three
    // colours.
    sCompiled ps = Compile(R"(
bool u_Flag = true;
int u_Index = 1;
float4 u_Colors[3] = { {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1} };
float4 main() : COLOR
{
    if (u_Flag)
        return u_Colors[u_Index];
    return float4(1, 1, 1, 1);
}
)",
                           "ps_2_0");
    IDirect3DPixelShader9* shader = CreatePixel(ps);
    ASSERT_NE(shader, nullptr);
    m_device->SetPixelShader(shader);
    // Writes true, 1 and the three colours, so the first case draws with initialisers alone.
    ASSERT_EQ(ps.table->SetDefaults(m_device), D3D_OK);
    struct sCase
    {
        BOOL flag;
        INT index;
        D3DCOLOR expected;
    } cases[] = {{TRUE, 1, D3DCOLOR_XRGB(0, 255, 0)}, {TRUE, 2, D3DCOLOR_XRGB(0, 0, 255)},
                 {FALSE, 2, D3DCOLOR_XRGB(255, 255, 255)}};
    // The first pass skips the setters to check the defaults, and later passes write flag and
    // index first.
    bool defaults = true;
    for (const sCase& c : cases)
    {
        if (!defaults)
        {
            ASSERT_EQ(ps.table->SetBool(m_device, "u_Flag", c.flag), D3D_OK);
            ASSERT_EQ(ps.table->SetInt(m_device, "u_Index", c.index), D3D_OK);
        }
        defaults = false;
        Clear(D3DCOLOR_XRGB(0, 0, 0));
        DrawQuad(D3DCOLOR_XRGB(0, 0, 0));
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), c.expected)) << c.flag << " " << c.index;
    }
}

} // namespace
