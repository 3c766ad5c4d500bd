// Pixel tests of the fixed-function pipeline, read back from the render target.

#include "d3d9_fixture.h"

#include <algorithm>

namespace {

class D3D9DrawTest : public cD3D9Fixture
{
protected:
    void SetUp() override
    {
        cD3D9Fixture::SetUp();
        // Stops before touching m_device when the base set-up has already failed with a fatal
        // assertion.
        if (HasFatalFailure())
            return;
        // Lighting off lets vertex colours reach the target unchanged, and depth testing off keeps
        // later draws from being hidden by earlier ones; the lighting and depth tests turn these
        // back on themselves.
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    }
};

TEST_F(D3D9DrawTest, ClearFillsTheViewportOnly)
{
    Clear(0xFF0000FF);
    D3DVIEWPORT9 viewport{8, 4, 16, 10, 0.f, 1.f};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    // With a count of 0 and no rectangles, Clear touches only the viewport, so 16 x 10 = 160
    // pixels turn green and the rest keep the blue of the first clear.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    int green = 0;
    for (uint32_t p : pixels)
        green += Near(p, 0x00FF00) ? 1 : 0;
    EXPECT_EQ(green, 16 * 10);
    // (8, 4) and (23, 13) are the first and last pixels inside the viewport; (7, 4) lies one left
    // of it and (8, 14) one below.
    EXPECT_TRUE(Near(At(pixels, 8, 4), 0x00FF00));
    EXPECT_TRUE(Near(At(pixels, 23, 13), 0x00FF00));
    EXPECT_TRUE(Near(At(pixels, 7, 4), 0x0000FF));
    EXPECT_TRUE(Near(At(pixels, 8, 14), 0x0000FF));
}

TEST_F(D3D9DrawTest, TriangleFacingFollowsCullMode)
{
    // Clockwise on the screen (y down): top-left, top-right, bottom-left.
    const sColorVertex clockwise[3] = {{-1, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFFFF0000}, {-1, -1, 0.5f, 0xFFFF0000}};
    // Swapping the last two vertices reverses the winding while keeping the same covered area.
    const sColorVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    // D3DCULL_CCW removes counter-clockwise triangles and D3DCULL_CW clockwise ones, so each case
    // lists which of the two windings must appear.
    struct sCase
    {
        DWORD cull;
        bool clockwiseDrawn;
        bool counterDrawn;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    m_device->SetFVF(kColorFVF);
    for (const sCase& c : cases)
    {
        m_device->SetRenderState(D3DRS_CULLMODE, c.cull);
        for (int order = 0; order < 2; ++order)
        {
            // Cleared before every draw, so a triangle left from the other winding cannot satisfy
            // the next check.
            Clear(0xFF000000);
            m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, order == 0 ? clockwise : counter, sizeof(sColorVertex));
            const std::vector<uint32_t> pixels = ReadBackBuffer();
            const bool drawn = order == 0 ? c.clockwiseDrawn : c.counterDrawn;
            SCOPED_TRACE(::testing::Message() << "cull " << c.cull << " order " << order);
            // The triangle covers the top-left half; D3DCOLOR red stays red.
            EXPECT_TRUE(Near(At(pixels, 2, 2), drawn ? 0xFF0000 : 0x000000));
            // (61, 61) lies in the bottom-right half that the triangle never covers, so it stays
            // black in every case.
            EXPECT_TRUE(Near(At(pixels, 61, 61), 0x000000));
        }
    }
}

TEST_F(D3D9DrawTest, TexturedQuadSamplesUpright)
{
    // Texels in row order: red top-left, green top-right, blue bottom-left, white bottom-right;
    // each sampled pixel sits in one screen quarter, so a flipped quad shows up as swapped
    // colours.
    IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Point sprites and point scaling must not change the texture
    // coordinates of triangles.
    for (const DWORD pointStates : {FALSE, TRUE})
    {
        SCOPED_TRACE(pointStates);
        m_device->SetRenderState(D3DRS_POINTSPRITEENABLE, pointStates);
        m_device->SetRenderState(D3DRS_POINTSCALEENABLE, pointStates);
        Clear(0xFF000000);
        // A white vertex colour leaves the texel colour as it is under stage 0's default modulate.
        DrawQuad(0xFFFFFFFF);
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        EXPECT_TRUE(Near(At(pixels, 10, 10), 0xFF0000));
        EXPECT_TRUE(Near(At(pixels, 50, 10), 0x00FF00));
        EXPECT_TRUE(Near(At(pixels, 10, 50), 0x0000FF));
        EXPECT_TRUE(Near(At(pixels, 50, 50), 0xFFFFFF));
    }
    m_device->SetTexture(0, nullptr);
    // The texture is unbound before its reference is released.
    texture->Release();
}

TEST_F(D3D9DrawTest, RectangleCoversExactlyItsPixels)
{
    SetScreenProjection();
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Clear(0xFF000000);
    // Pixel centres are at whole coordinates: x 10..19 and y 20..29.
    const sColorVertex quad[4] = {{9.5f, 19.5f, 0.5f, 0xFFFFFFFF},
                                  {19.5f, 19.5f, 0.5f, 0xFFFFFFFF},
                                  {9.5f, 29.5f, 0.5f, 0xFFFFFFFF},
                                  {19.5f, 29.5f, 0.5f, 0xFFFFFFFF}};
    m_device->SetFVF(kColorFVF);
    // The outer edges at 9.5 and 19.5 pass between pixel centres, so no row or column is gained or
    // lost at the border: 10 columns x 10 rows = 100 pixels.
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sColorVertex));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if ((At(pixels, x, y) & 0xFFFFFF) != 0)
            {
                ++covered;
                EXPECT_TRUE(x >= 10 && x < 20 && y >= 20 && y < 30) << x << "," << y;
            }
    EXPECT_EQ(covered, 100);
}

TEST_F(D3D9DrawTest, AlphaTestAndBlending)
{
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Clear(0xFF0000FF);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Only alpha above 0x80 passes: the left quad's 0x40 is rejected and the right quad's 0xC0
    // kept.
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    m_device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    DrawQuad(0x40FF0000, 0.5f, -1, 1, 0, -1); // left half: fails the test
    DrawQuad(0xC000FF00, 0.5f, 0, 1, 1, -1);  // right half: passes
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawQuad(0x80FF0000, 0.5f, -1, -0.5f, 1, -1); // bottom quarter: half red over what is there
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 10, 10), 0x0000FF));
    EXPECT_TRUE(Near(At(pixels, 50, 10), 0x00FF00));
    // At alpha 0x80 (128/255, about 0.502) red 255 gives 0x80 over the blue's 255 x 0.498 = 0x7F;
    // on the right the green 0xFF becomes 0x7F the same way.
    EXPECT_TRUE(Near(At(pixels, 10, 60), 0x80007F));
    EXPECT_TRUE(Near(At(pixels, 50, 60), 0x807F00));
}

TEST_F(D3D9DrawTest, TableFogFromEyeDepthOrDepthBuffer)
{
    // A quad at eye depth 2: a perspective projection (near 1, far 10) fogs
    // by the eye depth, an orthographic one by the depth buffer's z (0.2).
    D3DMATRIX perspective{};
    // Maps eye z 1 to depth 0 and z 10 to depth 1 (z x 10/9 - 10/9, divided by w = z) and copies
    // eye z into w.
    perspective._11 = perspective._22 = perspective._34 = 1.f;
    perspective._33 = 10.f / 9.f;
    perspective._43 = -10.f / 9.f;
    D3DMATRIX orthographic{};
    orthographic._11 = orthographic._22 = orthographic._44 = 1.f;
    // Depth is z x 0.1 with w 1, so eye depth 2 becomes the 0.2 in the depth buffer.
    orthographic._33 = 0.1f;
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    const float density = 0.25f, start = 0.f, end = 4.f;
    // Fog parameters are floats passed through the DWORD render state by their bit pattern.
    m_device->SetRenderState(D3DRS_FOGDENSITY, *reinterpret_cast<const DWORD*>(&density));
    m_device->SetRenderState(D3DRS_FOGSTART, *reinterpret_cast<const DWORD*>(&start));
    m_device->SetRenderState(D3DRS_FOGEND, *reinterpret_cast<const DWORD*>(&end));
    // At depth d = 2 (perspective) or 0.2 (orthographic): EXP2 exp(-(0.25 d)^2) gives 0.7788 and
    // 0.9975, EXP exp(-0.25 d) gives 0.6065 and 0.9512, LINEAR (4 - d) / 4 gives 0.5 and 0.95.
    struct sCase
    {
        const D3DMATRIX* projection;
        DWORD mode;
        float fog; // share of the object's own colour
    } cases[] = {{&perspective, D3DFOG_EXP2, 0.77880f}, {&perspective, D3DFOG_EXP, 0.60653f},
                 {&perspective, D3DFOG_LINEAR, 0.5f},    {&orthographic, D3DFOG_EXP2, 0.99750f},
                 {&orthographic, D3DFOG_EXP, 0.95123f},  {&orthographic, D3DFOG_LINEAR, 0.95f}};
    for (const sCase& c : cases)
    {
        m_device->SetTransform(D3DTS_PROJECTION, c.projection);
        m_device->SetRenderState(D3DRS_FOGTABLEMODE, c.mode);
        Clear(0xFF000000);
        DrawQuad(0xFFFF0000, 2.f);
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        // Object red is weighted by the share and fog blue by the rest, rounded: 0.7788 gives red
        // 199 and blue 56.
        const uint32_t red = static_cast<uint32_t>(c.fog * 255.f + 0.5f);
        const uint32_t blue = static_cast<uint32_t>((1.f - c.fog) * 255.f + 0.5f);
        EXPECT_TRUE(Near(At(pixels, 32, 32), (red << 16) | blue))
            << "fog mode " << c.mode << (c.projection == &perspective ? " perspective" : " orthographic");
    }
}

TEST_F(D3D9DrawTest, DirectionalLightOnAQuad)
{
    struct sLitVertex
    {
        float x, y, z, nx, ny, nz;
        D3DCOLOR color;
    };
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.5f, 0.5f, 1.f};
    light.Ambient = {0.25f, 0.25f, 0.25f, 1.f};
    // The light shines along +z and the normals point along -z, so the diffuse term is at full
    // strength.
    light.Direction = {0.f, 0.f, 1.f};
    m_device->SetLight(0, &light);
    m_device->LightEnable(0, TRUE);
    D3DMATERIAL9 material{};
    material.Diffuse = {1.f, 1.f, 1.f, 1.f};
    // A magenta material ambient makes the ambient light add only to red and blue.
    material.Ambient = {1.f, 0.f, 1.f, 1.f};
    m_device->SetMaterial(&material);
    Clear(0xFF000000);
    // Left half without vertex colours (material diffuse), right half red vertices.
    const sLitVertex left[4] = {{-1, 1, 0.5f, 0, 0, -1, 0}, {0, 1, 0.5f, 0, 0, -1, 0},
                                {-1, -1, 0.5f, 0, 0, -1, 0}, {0, -1, 0.5f, 0, 0, -1, 0}};
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // The left quad has no vertex colour, so only positions and normals are packed, six floats a
    // vertex, to match the FVF without D3DFVF_DIFFUSE.
    std::vector<float> plain;
    for (const sLitVertex& v : left)
        plain.insert(plain.end(), {v.x, v.y, v.z, v.nx, v.ny, v.nz});
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plain.data(), 6 * sizeof(float));
    const sLitVertex right[4] = {{0, 1, 0.5f, 0, 0, -1, 0xFFFF0000}, {1, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
                                 {0, -1, 0.5f, 0, 0, -1, 0xFFFF0000}, {1, -1, 0.5f, 0, 0, -1, 0xFFFF0000}};
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    // With vertex colours present, diffuse reflection takes the red of the vertices instead of the
    // white material diffuse.
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(sLitVertex));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    // ambient 0.25 x material ambient + 0.5 x diffuse
    EXPECT_TRUE(Near(At(pixels, 16, 32), 0xBF80BF));
    EXPECT_TRUE(Near(At(pixels, 48, 32), 0xBF0040));

    // A point light reaches nothing beyond its range: with range 0 it adds nothing.
    light.Type = D3DLIGHT_POINT;
    // One unit in front of the quad; Range is still 0 from the value-initialised D3DLIGHT9.
    light.Position = {0.f, 0.f, -1.f};
    light.Attenuation0 = 1.f;
    m_device->SetLight(0, &light);
    Clear(0xFF000000);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(sLitVertex));
    // Out of range even the light's ambient part is dropped, so the pixel stays black.
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 48, 32), 0x000000));
    light.Range = 100.f;
    m_device->SetLight(0, &light);
    Clear(0xFF000000);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(sLitVertex));
    // Within a range of 100 the same light reaches the quad again.
    EXPECT_FALSE(Near(At(ReadBackBuffer(), 48, 32), 0x000000));
}

TEST_F(D3D9DrawTest, AddSignedStage)
{
    IDirect3DTexture9* white = MakeTexture(1, 1, {0xFFFFFFFF});
    IDirect3DTexture9* detail = MakeTexture(1, 1, {0xFFC0A040});
    m_device->SetTexture(0, white);
    m_device->SetTexture(1, detail);
    // ADDSIGNED adds both arguments and subtracts a half.
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Stage 1 samples with texture coordinate set 0, the same set as stage 0.
    m_device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Clear(0xFF000000);
    // Stage 0 keeps its default modulate: a white texel times 0x80 grey diffuse gives 0x808080 as
    // the current colour for stage 1.
    DrawQuad(0xFF808080);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    // 0x80 + t - 0x80 (half of 255 rounded) gives about the detail colour.
    EXPECT_TRUE(Near(At(pixels, 32, 32), 0xC0A040));
    // Without a texture stage 1 passes the current colour on.
    m_device->SetTexture(1, nullptr);
    Clear(0xFF000000);
    DrawQuad(0xFF808080);
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), 0x808080));
    m_device->SetTexture(0, nullptr);
    white->Release();
    detail->Release();
}

TEST_F(D3D9DrawTest, CompressedTexturesDecodeUpright)
{
    // Colour block: colour 0 red, colour 1 blue; top row index 0, the other rows index 1.
    const uint8_t colour[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0x55, 0x55};
    const uint8_t opaqueExplicit[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint8_t opaqueInterpolated[8] = {0xFF, 0x00, 0, 0, 0, 0, 0, 0};
    struct sCase
    {
        D3DFORMAT format;
        const uint8_t* alpha; // DXT3 and DXT5 blocks start with an alpha block
    } cases[] = {{D3DFMT_DXT1, nullptr}, {D3DFMT_DXT3, opaqueExplicit}, {D3DFMT_DXT5, opaqueInterpolated}};
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (const sCase& c : cases)
    {
        // DXT3 and DXT5 blocks are 16 bytes with the alpha half first; a DXT1 block is the 8-byte
        // colour block alone.
        std::vector<uint8_t> block;
        if (c.alpha)
            block.assign(c.alpha, c.alpha + 8);
        block.insert(block.end(), colour, colour + 8);
        IDirect3DTexture9* texture = nullptr;
        // A 4 x 4 texture holds exactly one block.
        ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // With a single row of blocks the pitch is one block: 8 bytes for DXT1, 16 for the others.
        EXPECT_EQ(locked.Pitch, static_cast<INT>(block.size()));
        std::memcpy(locked.pBits, block.data(), block.size());
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        m_device->SetTexture(0, texture);
        Clear(0xFF000000);
        DrawQuad(0xFFFFFFFF);
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        // y = 4 falls in the quad's top texel row and y = 40 in a lower one, so a flipped decode
        // swaps red and blue.
        EXPECT_TRUE(Near(At(pixels, 32, 4), 0xFF0000)) << "format " << c.format;
        EXPECT_TRUE(Near(At(pixels, 32, 40), 0x0000FF)) << "format " << c.format;
        // A read lock returns the blocks as written.
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(std::memcmp(locked.pBits, block.data(), block.size()), 0);
        texture->UnlockRect(0);
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(D3D9DrawTest, RenderTargetTextureSamplesUpright)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    // Keeps the back buffer so it can be restored; this reference is released at the end.
    ASSERT_EQ(m_device->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(m_device->SetRenderTarget(0, surface), D3D_OK);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.f, 0), D3D_OK);
    // Green only in the top-left quarter: sampled back over the whole screen it must stay at (8,
    // 8), while (8, 56) and (56, 8) stay black; a flipped copy would move the green.
    DrawQuad(0xFF00FF00, 0.5f, -1, 1, 0, 0); // top-left quarter
    // The back buffer must be the target again before target is bound as a texture for the next
    // draw.
    ASSERT_EQ(m_device->SetRenderTarget(0, backBuffer), D3D_OK);
    Clear(0xFF0000FF);
    m_device->SetTexture(0, target);
    DrawQuad(0xFFFFFFFF);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 8, 8), 0x00FF00));
    EXPECT_TRUE(Near(At(pixels, 8, 56), 0x000000));
    EXPECT_TRUE(Near(At(pixels, 56, 8), 0x000000));
    m_device->SetTexture(0, nullptr);
    surface->Release();
    backBuffer->Release();
    target->Release();
}

TEST_F(D3D9DrawTest, OcclusionQueryCountsPixels)
{
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
    SetScreenProjection();
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Clear(0xFF000000);
    const sColorVertex quad[4] = {{29.5f, 29.5f, 0.5f, 0xFFFFFFFF},
                                  {39.5f, 29.5f, 0.5f, 0xFFFFFFFF},
                                  {29.5f, 39.5f, 0.5f, 0xFFFFFFFF},
                                  {39.5f, 39.5f, 0.5f, 0xFFFFFFFF}};
    m_device->SetFVF(kColorFVF);
    // Only the draw between BEGIN and END is counted: the quad spans pixel centres 30..39 both
    // ways, 10 x 10 = 100 pixels.
    ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sColorVertex));
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    DWORD visible = 0;
    // Asked to flush, the query waits for its count: one call answers.
    EXPECT_EQ(query->GetData(&visible, sizeof visible, D3DGETDATA_FLUSH), D3D_OK);
    EXPECT_EQ(visible, 100u);
    query->Release();
}

TEST_F(D3D9DrawTest, StencilAndScissorLimitDrawing)
{
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Clear(0xFF000000);
    // Mark the left half in the stencil buffer without touching the colours.
    m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    m_device->SetRenderState(D3DRS_STENCILREF, 1);
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    // A write mask of 0 leaves the colours alone so only the stencil changes; 0xF afterwards
    // enables all four channels again.
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawQuad(0xFFFFFFFF, 0.5f, -1, 1, 0, -1);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // Second pass: only pixels whose stencil equals 1 pass, and KEEP leaves the marks unchanged.
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    // And only the top half passes the scissor test.
    const RECT scissor{0, 0, kSize, kSize / 2};
    m_device->SetScissorRect(&scissor);
    m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    DrawQuad(0xFF00FF00);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 16, 16), 0x00FF00));
    EXPECT_TRUE(Near(At(pixels, 48, 16), 0x000000));
    // (48, 16) fails the stencil test and (16, 48) the scissor test; only (16, 16) passes both.
    EXPECT_TRUE(Near(At(pixels, 16, 48), 0x000000));
}

TEST_F(D3D9DrawTest, ClipPlaneInWorldSpace)
{
    // The world moves the quad up by half a unit onto the screen; the plane
    // y >= 0.5 (world space) keeps its top quarter.
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1.f;
    world._42 = 0.5f;
    m_device->SetTransform(D3DTS_WORLD, &world);
    // The plane (a, b, c, d) keeps points with a x + b y + c z + d >= 0, here y - 0.5 >= 0.
    const float plane[4] = {0.f, 1.f, 0.f, -0.5f};
    ASSERT_EQ(m_device->SetClipPlane(0, plane), D3D_OK);
    m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Clear(0xFF000000);
    // Model y from 0.5 to -1.5 moves to 1..-1 in world space, the whole screen height; the plane
    // keeps world y 0.5..1, the top quarter.
    DrawQuad(0xFFFF0000, 0.5f, -1, 0.5f, 1, -1.5f);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 32, 4), 0xFF0000));
    // (32, 30) lies just above the centre, at world y between 0 and 0.5, so it is clipped away.
    EXPECT_TRUE(Near(At(pixels, 32, 30), 0x000000));
    EXPECT_TRUE(Near(At(pixels, 32, 60), 0x000000));
}

TEST_F(D3D9DrawTest, TextureStageOperations)
{
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0x80FF8040});
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Texture 0x80FF8040 with diffuse 0x80 grey (about 0.5): MODULATE halves each channel to
    // 7F/40/20, MODULATE2X doubles that back to FF/80/40, ADD saturates FF+80 and 80+80 to FF and
    // gives 40+80 = C0.
    struct sCase
    {
        DWORD colorOp, colorArg1, colorArg2;
        DWORD alphaOp;
        uint32_t expected;
    } cases[] = {
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, 0x7F4020},
        {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, 0xFF8040},
        {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, 0x808080},
        {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, 0xFF8040},
        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, 0xFFFFC0},
        // Alpha from the texture (0x80) blended over the black target.
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, 0x804020},
    };
    for (const sCase& c : cases)
    {
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        // Blending is on only for the MODULATE alpha case; the other cases write their alpha
        // without blending.
        const bool blend = c.alphaOp == D3DTOP_MODULATE;
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        Clear(0xFF000000);
        DrawQuad(0xFF808080);
        // A tolerance of 3 absorbs the rounding of the halved channels.
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), c.expected, 3)) << "colour op " << c.colorOp;
    }
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(D3D9DrawTest, SamplerAddressingAndTextureTransform)
{
    // Two texels, red and green; texture coordinates 0..2 across the screen.
    IDirect3DTexture9* texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // u runs 0..2 across the quad, so the quarter centres sampled below (x = 8, 24, 40, 56) read u
    // 0.25, 0.75, 1.25 and 1.75.
    const sTexturedVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                     {1, 1, 0.5f, 0xFFFFFFFF, 2, 0},
                                     {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
                                     {1, -1, 0.5f, 0xFFFFFFFF, 2, 1}};
    m_device->SetFVF(kTexturedFVF);
    // WRAP repeats, so 1.25 reads red and 1.75 green; CLAMP holds everything past 1 at the green
    // edge; the shift adds 0.5 to u, making 0.75 green and 1.25 wrap to red.
    struct sCase
    {
        DWORD address;
        bool shift; // texture matrix moving u by a half
        uint32_t quarters[4];
    } cases[] = {{D3DTADDRESS_WRAP, false, {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}},
                 {D3DTADDRESS_CLAMP, false, {0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00}},
                 {D3DTADDRESS_WRAP, true, {0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000}}};
    for (const sCase& c : cases)
    {
        m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        D3DMATRIX shift{};
        shift._11 = shift._22 = shift._33 = shift._44 = 1.f;
        shift._31 = 0.5f; // two-component coordinates take the translation from the third row
        // The matrix is set in every case but applies only when the flags are D3DTTFF_COUNT2.
        m_device->SetTransform(D3DTS_TEXTURE0, &shift);
        m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.shift ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
        Clear(0xFF000000);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sTexturedVertex));
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(Near(At(pixels, 8 + q * 16, 32), c.quarters[q]))
                << "address " << c.address << " shift " << c.shift << " quarter " << q;
    }
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(D3D9DrawTest, ExplicitMipLevelsAndPointSize)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Two explicit levels: 2 x 2 red and 1 x 1 blue.
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    const uint32_t colors[2] = {0xFFFF0000, 0xFF0000FF};
    for (UINT level = 0; level < 2; ++level)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // Uncompressed 32-bit levels have a pitch of width x 4 bytes: 8 for level 0, 4 for level
        // 1.
        EXPECT_EQ(locked.Pitch, static_cast<INT>(desc.Width * 4));
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colors[level];
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
    m_device->SetTexture(0, texture);
    // Without a mip filter the sampler would stay on level 0 and return red.
    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Texture coordinates 0..64: many texels a pixel, the smallest level.
    const sTexturedVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                     {1, 1, 0.5f, 0xFFFFFFFF, 64, 0},
                                     {-1, -1, 0.5f, 0xFFFFFFFF, 0, 64},
                                     {1, -1, 0.5f, 0xFFFFFFFF, 64, 64}};
    m_device->SetFVF(kTexturedFVF);
    Clear(0xFF000000);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sTexturedVertex));
    // Blue can come only from level 1.
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), 0x0000FF));
    m_device->SetTexture(0, nullptr);
    texture->Release();

    // A point of size 4 at a pixel corner covers 4 x 4 pixels.
    SetScreenProjection();
    const float size = 4.f;
    m_device->SetRenderState(D3DRS_POINTSIZE, *reinterpret_cast<const DWORD*>(&size));
    // Size 4 centred at 19.5 spans 17.5..21.5, covering centres 18..21 each way: 4 x 4 = 16
    // pixels.
    const sColorVertex point = {19.5f, 19.5f, 0.5f, 0xFFFFFFFF};
    m_device->SetFVF(kColorFVF);
    Clear(0xFF000000);
    m_device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    int covered = 0;
    for (uint32_t p : pixels)
        covered += (p & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(covered, 16);
    EXPECT_TRUE(Near(At(pixels, 18, 18), 0xFFFFFF));
    EXPECT_TRUE(Near(At(pixels, 21, 21), 0xFFFFFF));
}

TEST_F(D3D9DrawTest, BlendFactors)
{
    // Source (0.5, 0.25, 1, alpha 0.25) over destination (0.2, 0.4, 0.6, alpha 0.8)
    // in an A8R8G8B8 target, with the source factor under test and ONE for the destination.
    const float src[4] = {128 / 255.f, 64 / 255.f, 1.f, 64 / 255.f};
    const float dst[4] = {51 / 255.f, 102 / 255.f, 153 / 255.f, 204 / 255.f};
    const float constant[4] = {0.f, 0.5f, 1.f, 0.5f};
    // Reference factor for channel c (0 red, 1 green, 2 blue, 3 alpha); in the loop below the
    // default branch is reached only by D3DBLEND_INVBLENDFACTOR.
    auto factor = [&](DWORD blend, int c) -> float {
        switch (blend)
        {
        case D3DBLEND_ZERO: return 0.f;
        case D3DBLEND_ONE: return 1.f;
        case D3DBLEND_SRCCOLOR: return src[c];
        case D3DBLEND_INVSRCCOLOR: return 1.f - src[c];
        case D3DBLEND_SRCALPHA: return src[3];
        case D3DBLEND_INVSRCALPHA: return 1.f - src[3];
        case D3DBLEND_DESTALPHA: return dst[3];
        case D3DBLEND_INVDESTALPHA: return 1.f - dst[3];
        case D3DBLEND_DESTCOLOR: return dst[c];
        case D3DBLEND_INVDESTCOLOR: return 1.f - dst[c];
        case D3DBLEND_SRCALPHASAT: return std::min(src[3], 1.f - dst[3]);
        case D3DBLEND_BLENDFACTOR: return constant[c];
        default: return 1.f - constant[c];
        }
    };
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    ASSERT_EQ(m_device->SetRenderTarget(0, surface), D3D_OK);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // 0x80007FFF is alpha 0x80, red 0, green 0x7F and blue 0xFF, which matches constant to within
    // rounding.
    m_device->SetRenderState(D3DRS_BLENDFACTOR, 0x80007FFF);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Walks the enum from ZERO to INVBLENDFACTOR; the two BOTH values are skipped, as they set the
    // destination factor too.
    for (DWORD blend = D3DBLEND_ZERO; blend <= D3DBLEND_INVBLENDFACTOR; ++blend)
    {
        if (blend == D3DBLEND_BOTHSRCALPHA || blend == D3DBLEND_BOTHINVSRCALPHA)
            continue;
        m_device->SetRenderState(D3DRS_SRCBLEND, blend);
        // 0xCC336699 is dst: alpha 204, red 51, green 102, blue 153, each over 255.
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xCC336699, 1.f, 0), D3D_OK);
        // 0x408040FF is src: alpha 0x40, red 0x80, green 0x40, blue 0xFF.
        DrawQuad(0x408040FF);
        uint32_t expected = 0;
        for (int c = 0; c < 3; ++c)
        {
            // Each channel saturates at 1. For SRCALPHA: red 128 x 64/255 + 51 gives 83, green 64
            // x 64/255 + 102 gives 118, blue 64 + 153 = 217, so expected is 0x5376D9.
            const float value = std::min(src[c] * factor(blend, c) + dst[c], 1.f);
            // The shift puts red at bit 16, green at bit 8 and blue at bit 0.
            expected |= static_cast<uint32_t>(value * 255.f + 0.5f) << (16 - 8 * c);
        }
        // Read from the texture's surface, since that surface, not the back buffer, is the current
        // target.
        EXPECT_TRUE(Near(At(ReadSurface(surface), 32, 32), expected)) << "source factor " << blend;
    }
    // An X8R8G8B8 target has no alpha: its destination alpha reads 1.
    IDirect3DSurface9* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    m_device->SetRenderTarget(0, back);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    // The clear writes alpha 0, yet the expected full source colour shows DESTALPHA reading 1 on
    // this target.
    Clear(0x00000000);
    DrawQuad(0x408040FF);
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), 0x8040FF));
    // Releases the references taken by GetBackBuffer and GetSurfaceLevel.
    back->Release();
    surface->Release();
    target->Release();
}

TEST_F(D3D9DrawTest, DrawingFillsTheViewportFromTheTop)
{
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Clear(0xFF000000);
    const D3DVIEWPORT9 viewport{8, 4, 16, 10, 0.f, 1.f};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    // The full-screen quad is mapped into the viewport, so exactly its 16 x 10 pixels from (8, 4)
    // turn white.
    DrawQuad(0xFFFFFFFF);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (At(pixels, x, y) & 0xFFFFFF)
            {
                ++covered;
                EXPECT_TRUE(x >= 8 && x < 24 && y >= 4 && y < 14) << x << "," << y;
            }
    EXPECT_EQ(covered, 16 * 10);
}

TEST_F(D3D9DrawTest, DepthTestAndDepthWrite)
{
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // With the depth buffer at the far end after Clear: LESSEQUAL keeps the near red and rejects
    // the green; GREATER and NEVER reject both; without a depth write the green still passes;
    // ALWAYS lets the later green win.
    struct sCase
    {
        DWORD func;
        BOOL nearWritesDepth;
        uint32_t expected; // after a near red quad and then a far green one
    } cases[] = {{D3DCMP_LESSEQUAL, TRUE, 0xFF0000},
                 {D3DCMP_GREATER, TRUE, 0x000000},
                 {D3DCMP_LESSEQUAL, FALSE, 0x00FF00},
                 {D3DCMP_ALWAYS, TRUE, 0x00FF00},
                 {D3DCMP_NEVER, TRUE, 0x000000}};
    for (const sCase& c : cases)
    {
        // The comparison is reset before clearing, so each case clears under the same depth state.
        m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        Clear(0xFF000000);
        m_device->SetRenderState(D3DRS_ZFUNC, c.func);
        m_device->SetRenderState(D3DRS_ZWRITEENABLE, c.nearWritesDepth);
        DrawQuad(0xFFFF0000, 0.3f);
        // The far quad always writes depth, so only the function and the near quad's write decide
        // the result.
        m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        DrawQuad(0xFF00FF00, 0.6f);
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), c.expected)) << "func " << c.func;
    }
}

} // namespace
