// Fixed-function semantics as Direct3D 9 defines them: specular lighting in
// its eye space, light range, transformed vertices, the texture stage
// cascade, fog with and without programs, and sRGB reads and writes.

#include "d3d9_fixture.h"
#include "d3dx9_test_support.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using d3dx9test::Compile;
using d3dx9test::sCompiled;

// Checks the Direct3D 9 fixed-function pipeline on the device that cD3D9Fixture provides: lighting
// and specular, transforms and viewport, light range, pretransformed vertices, the texture stage
// cascade, point sprites, flat shading, caps, fog sources and sRGB conversion. Each test sets
// state, draws from user memory with DrawPrimitiveUP, reads the back buffer back and compares
// chosen pixels with Near within a tolerance. The fixture's SetUp turns off lighting, depth
// testing and culling so that unlit vertex colours reach the target whatever the draw order or
// winding. Objects a test creates go into m_objects and are released once in TearDown, after
// shaders and the textures of stages 0 to 3 are unbound. Grey clamps a value to 0..1, rounds it to
// 0..255 and repeats it in red, green and blue with alpha zero (0.8125 gives 207, 0xCFCFCF).
uint32_t Grey(float value)
{
    const uint32_t v = static_cast<uint32_t>(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
    return (v << 16) | (v << 8) | v;
}

// Field order matches D3DFVF_XYZ | D3DFVF_NORMAL: position, then normal.
struct sLitVertex
{
    float x, y, z, nx, ny, nz;
};

// Field order matches kTransformedFVF; x and y are pixel coordinates and rhw is 1/w, which sets
// both the perspective of interpolation and nothing else.
struct sTransformedVertex
{
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
};

// With XYZRHW, vertices skip the world, view and projection matrices and the viewport.
constexpr DWORD kTransformedFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// Untransformed position with both vertex colours, so stage arguments can read DIFFUSE and
// SPECULAR and fog can read specular alpha.
struct sSpecularVertex
{
    float x, y, z;
    D3DCOLOR diffuse, specular;
};

constexpr DWORD kSpecularFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// Adds stage helpers and ownership of created COM objects to cD3D9Fixture.
class D3D9FixedFunctionTest : public cD3D9Fixture
{
protected:
    // If the base setup failed fatally, the device may not exist, so no state is set.
    void SetUp() override
    {
        cD3D9Fixture::SetUp();
        if (HasFatalFailure())
            return;
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    void TearDown() override
    {
        // m_device can be null when SetUp failed; unbinding first means no released shader or
        // texture is still bound.
        if (m_device)
        {
            m_device->SetVertexShader(nullptr);
            m_device->SetPixelShader(nullptr);
            for (DWORD s = 0; s < 4; ++s)
                m_device->SetTexture(s, nullptr);
        }
        // Each object is released exactly once, before the base teardown runs.
        for (IUnknown* object : m_objects)
            object->Release();
        cD3D9Fixture::TearDown();
    }

    // A 1x1 texture holding one texel; m_objects owns it, so callers must not release it.
    IDirect3DTexture9* Texture(uint32_t texel, D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        IDirect3DTexture9* texture = MakeTexture(1, 1, {texel}, format);
        m_objects.push_back(texture);
        return texture;
    }

    // A quad over the screen with diffuse and specular colours.
    void DrawSpecularQuad(D3DCOLOR diffuse, D3DCOLOR specular, float z = 0.5f)
    {
        // Strip order top-left, top-right, bottom-left, bottom-right covers clip space -1..1; with
        // the default identity transforms it fills the viewport at depth z.
        const sSpecularVertex quad[4] = {{-1, 1, z, diffuse, specular},
                                         {1, 1, z, diffuse, specular},
                                         {-1, -1, z, diffuse, specular},
                                         {1, -1, z, diffuse, specular}};
        // A fatal assertion here only leaves this helper; the calling test goes on and later
        // checks then fail on the pixels.
        ASSERT_EQ(m_device->SetFVF(kSpecularFVF), D3D_OK);
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sSpecularVertex)), D3D_OK);
    }

    // Sets the colour operation and both colour arguments, plus alpha operation and first alpha
    // argument; ALPHAARG2 is left as it was. By default alpha selects the diffuse alpha.
    void SetStage(DWORD stage, DWORD colorOp, DWORD arg1, DWORD arg2, DWORD alphaOp = D3DTOP_SELECTARG1,
                  DWORD alphaArg1 = D3DTA_DIFFUSE)
    {
        m_device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
        m_device->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
        m_device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
        m_device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
        m_device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
    }

    // Stage 0 returns to modulating texture by current with texture alpha, and stages 1 to 3 are
    // disabled, which ends the cascade after stage 0. COLORARG0 and RESULTARG go back to CURRENT
    // so a case that wrote to TEMP or used a third argument does not leak into the next.
    void ResetStages()
    {
        for (DWORD s = 0; s < 4; ++s)
        {
            SetStage(s, s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT,
                     s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE, D3DTA_TEXTURE);
            m_device->SetTextureStageState(s, D3DTSS_COLORARG0, D3DTA_CURRENT);
            m_device->SetTextureStageState(s, D3DTSS_RESULTARG, D3DTA_CURRENT);
            m_device->SetTexture(s, nullptr);
        }
    }

    // COM objects the test owns; pushing one object twice would release it twice.
    std::vector<IUnknown*> m_objects;
};

// A directional light straight from the viewer onto a quad facing it: the
// highlight is white where the half vector meets the normal. Without a local
// viewer the way to the eye is Direct3D's -z everywhere; with one it is the
// way from each vertex to the eye.
TEST_F(D3D9FixedFunctionTest, SpecularHighlightInDirect3DEyeSpace)
{
    // The material has only specular, so the pixel shows the specular term alone.
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Specular = {1.f, 1.f, 1.f, 1.f};
    // The light travels along +z, away from the eye at the origin, so the direction to it is (0,
    // 0, -1), the same as the quad's normal.
    light.Direction = {0.f, 0.f, 1.f};
    m_device->SetLight(0, &light);
    m_device->LightEnable(0, TRUE);
    D3DMATERIAL9 material{};
    material.Specular = {1.f, 1.f, 1.f, 1.f};
    material.Power = 10.f;
    m_device->SetMaterial(&material);
    const sLitVertex quad[4] = {
        {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // Specular is computed per vertex; every corner (+-1, +-1, 0.5) gets the
    // same: with a local viewer the half vector of the way to the eye and the
    // light's (0, 0, -1).
    const float v[3] = {-1.f / 1.5f, -1.f / 1.5f, -0.5f / 1.5f};
    const float h[3] = {v[0], v[1], v[2] - 1.f};
    // N.H with N = (0, 0, -1) is -h.z / |h| = 1.333 / 1.633 = 0.8165, and 0.8165^10 is about 0.13.
    // Without a local viewer H is (0, 0, -1) and N.H^10 is 1, which is why that case expects
    // white.
    const float local = std::pow(-h[2] / std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]), 10.f);
    for (const auto& [localViewer, expected] : {std::pair{FALSE, 1.f}, std::pair{TRUE, local}})
    {
        SCOPED_TRACE(localViewer);
        m_device->SetRenderState(D3DRS_LOCALVIEWER, localViewer);
        Clear(0xFF000000);
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sLitVertex)), D3D_OK);
        // Tolerance 3 on each channel absorbs rounding of the per-vertex result.
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), Grey(expected), 3));
    }
    // No specular without SPECULARENABLE.
    m_device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // Material diffuse and ambient are zero, so nothing but specular could light the quad.
    Clear(0xFF000000);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sLitVertex));
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), 0x000000));
}

// Each matrix and the viewport reach the generated program when they alone
// change between two draws.
TEST_F(D3D9FixedFunctionTest, EachTransformAloneReachesTheNextDraw)
{
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.f;
    D3DMATRIX scaled = identity, moved = identity;
    // Scaling x and y by 3 in the projection alone puts pixels at 3/4 width inside the quad.
    scaled._11 = scaled._22 = 3.f; // the quad of half-size 0.25 then reaches 0.75
    // Row 4 is the translation for Direct3D's row vectors: x moves by 0.5 in clip space, a quarter
    // of the target, so the quad spans 5/8 to 7/8 of the width.
    moved._41 = 0.5f;
    for (D3DTRANSFORMSTATETYPE type : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
        m_device->SetTransform(type, &identity);
    // inner lies just right of centre, inside the unscaled quad (3/8..5/8 of the width); outer at
    // 3/4 is outside it but inside the scaled one (1/8..7/8); shifted at 0.7 lies inside the moved
    // quad.
    const int inner = kSize / 2 + 2, outer = kSize / 2 + kSize / 4, shifted = kSize / 2 + kSize / 5;
    // Each draw clears first and later draws use a new colour, so a stale pixel from an earlier
    // draw cannot pass a check.
    const auto draw = [&](D3DCOLOR color) {
        Clear(0xFF000000);
        DrawQuad(color, 0.5f, -0.25f, 0.25f, 0.25f, -0.25f);
        return ReadBackBuffer();
    };
    std::vector<uint32_t> pixels = draw(0xFFFF0000);
    EXPECT_TRUE(Near(At(pixels, inner, kSize / 2), 0xFF0000));
    EXPECT_TRUE(Near(At(pixels, outer, kSize / 2), 0x000000));

    m_device->SetTransform(D3DTS_PROJECTION, &scaled);
    pixels = draw(0xFF00FF00);
    EXPECT_TRUE(Near(At(pixels, outer, kSize / 2), 0x00FF00)) << "projection";
    // Each matrix is put back before the next, so each draw differs from the baseline in one state
    // only.
    m_device->SetTransform(D3DTS_PROJECTION, &identity);

    m_device->SetTransform(D3DTS_WORLD, &moved);
    pixels = draw(0xFF0000FF);
    EXPECT_TRUE(Near(At(pixels, kSize / 2 - 2, kSize / 2), 0x000000)) << "world";
    EXPECT_TRUE(Near(At(pixels, shifted, kSize / 2), 0x0000FF)) << "world";
    m_device->SetTransform(D3DTS_WORLD, &identity);

    // The left half of the target as viewport: the quad lands in its middle.
    const D3DVIEWPORT9 left = {0, 0, kSize / 2, kSize, 0.f, 1.f};
    m_device->SetViewport(&left);
    pixels = draw(0xFFFFFF00);
    EXPECT_TRUE(Near(At(pixels, kSize / 4, kSize / 2), 0xFFFF00)) << "viewport";
    // inner lies right of kSize / 2, outside the half-width viewport, so nothing may be drawn
    // there.
    EXPECT_TRUE(Near(At(pixels, inner, kSize / 2), 0x000000)) << "viewport";
}

TEST_F(D3D9FixedFunctionTest, PointLightsReachOnlyTheirRange)
{
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DMATERIAL9 material{};
    material.Diffuse = material.Ambient = {1.f, 1.f, 1.f, 1.f};
    m_device->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    // With Attenuation0 = 1 and the others zero there is no falloff; only Range limits the light.
    // The render-state ambient stays at its default, so unlit parts are black.
    light.Diffuse = {0.5f, 0.5f, 0.5f, 1.f};
    light.Ambient = {0.25f, 0.25f, 0.25f, 1.f};
    light.Position = {0.f, 0.f, 0.f};
    light.Attenuation0 = 1.f;
    // SetLight is called in the loop, after each new Range, before every draw.
    m_device->LightEnable(0, TRUE);
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // The quad's centre is 0.5 from the light, its corners 1.5.
    const sLitVertex quad[4] = {
        {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    // As four triangles meeting in the middle, so the centre is a vertex.
    std::vector<sLitVertex> fan;
    const sLitVertex centre = {0, 0, 0.5f, 0, 0, -1};
    // Walks the corners around the edge (top-left, top-right, bottom-right, bottom-left, back to
    // top-left); each of the four triangles pairs the centre with two neighbours, twelve vertices
    // in all.
    const int order[5] = {0, 1, 3, 2, 0};
    for (int i = 0; i < 4; ++i)
        fan.insert(fan.end(), {centre, quad[order[i]], quad[order[i + 1]]});
    struct sCase
    {
        float range;
        float centre; // ambient 0.25 + diffuse 0.5 inside the range
        float corner;
    } cases[] = {{0.f, 0.f, 0.f}, {1.f, 0.75f, 0.f}, {2.f, 0.75f, 0.25f + 0.5f * (0.5f / 1.5f)}};
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.range);
        light.Range = c.range;
        m_device->SetLight(0, &light);
        Clear(0xFF000000);
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, fan.data(), sizeof(sLitVertex)), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        EXPECT_TRUE(Near(At(pixels, 32, 32), Grey(c.centre), 4));
        // Pixel (0, 0) sits near a corner vertex but partly toward the centre's brighter value,
        // hence the looser tolerance.
        EXPECT_TRUE(Near(At(pixels, 0, 0), Grey(c.corner), 8));
    }
}

TEST_F(D3D9FixedFunctionTest, TransformedVerticesAreScreenPixels)
{
    // Pixel centres are at whole coordinates: x 10..19, y 20..29, whatever
    // the transforms say.
    D3DMATRIX scale{};
    // These matrices would shrink an untransformed quad; transformed vertices must ignore them.
    scale._11 = scale._22 = scale._33 = 0.25f;
    scale._44 = 1.f;
    m_device->SetTransform(D3DTS_WORLD, &scale);
    m_device->SetTransform(D3DTS_PROJECTION, &scale);
    // Edges at 9.5 and 19.5 leave pixel centres 10..19 inside horizontally and 20..29 vertically,
    // a 10 by 10 block.
    const sTransformedVertex quad[4] = {{9.5f, 19.5f, 0.5f, 1.f, 0xFFFFFFFF, 0},
                                        {19.5f, 19.5f, 0.5f, 1.f, 0xFFFFFFFF, 0},
                                        {9.5f, 29.5f, 0.5f, 1.f, 0xFFFFFFFF, 0},
                                        {19.5f, 29.5f, 0.5f, 1.f, 0xFFFFFFFF, 0}};
    ASSERT_EQ(m_device->SetFVF(kTransformedFVF), D3D_OK);
    Clear(0xFF000000);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sTransformedVertex)), D3D_OK);
    std::vector<uint32_t> pixels = ReadBackBuffer();
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (At(pixels, x, y) & 0xFFFFFF)
            {
                ++covered;
                EXPECT_TRUE(x >= 10 && x < 20 && y >= 20 && y < 30) << x << "," << y;
            }
    EXPECT_EQ(covered, 100);

    // Colours follow 1 / rhw: black at w 1 on the left, white at w 4 on the
    // right; halfway across the screen they are 1/5 of the way, not half.
    const float s = static_cast<float>(kSize);
    // Edges at -0.5 and s - 0.5 map pixel x to t = (x + 0.5) / s across the quad.
    const sTransformedVertex wide[4] = {{-0.5f, -0.5f, 0.5f, 1.f, 0xFF000000, 0},
                                        {s - 0.5f, -0.5f, 0.5f, 0.25f, 0xFFFFFFFF, 0},
                                        {-0.5f, s - 0.5f, 0.5f, 1.f, 0xFF000000, 0},
                                        {s - 0.5f, s - 0.5f, 0.5f, 0.25f, 0xFFFFFFFF, 0}};
    Clear(0xFF000000);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, wide, sizeof(sTransformedVertex));
    pixels = ReadBackBuffer();
    const float t = 32.5f / s; // pixel 32's centre, from the left edge
    // Colour divided by w is interpolated and divided by interpolated 1/w: at t = 0.5 this is
    // 0.125 / 0.625 = 0.2, the 1/5 the comment above states.
    const float perspective = (t * 0.25f) / ((1.f - t) * 1.f + t * 0.25f);
    EXPECT_TRUE(Near(At(pixels, 32, 10), Grey(perspective), 3));

    // The depth is the vertex z: a nearer quad drawn first hides a farther one.
    m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
    Clear(0xFF000000);
    sTransformedVertex nearQuad[4], farQuad[4];
    for (int i = 0; i < 4; ++i)
    {
        nearQuad[i] = wide[i];
        nearQuad[i].z = 0.25f;
        nearQuad[i].diffuse = 0xFFFF0000;
        farQuad[i] = wide[i];
        farQuad[i].z = 0.75f;
        farQuad[i].diffuse = 0xFF00FF00;
    }
    // The near quad is drawn first; the far one at z 0.75 then fails the default LESSEQUAL depth
    // test and red stays.
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nearQuad, sizeof(sTransformedVertex));
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, farQuad, sizeof(sTransformedVertex));
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), 0xFF0000));
}

// The texture stage cascade: stages without a texture pass the current value
// on (or do what needs no texture), later stages still apply, and every
// operation and argument does what Direct3D 9 says.
TEST_F(D3D9FixedFunctionTest, TextureStageCascade)
{
    IDirect3DTexture9* texture = Texture(0x80FF8040);
    // Factor channels are a 0x40, r 0x20, g 0x40, b 0x80; the texture has alpha 0x80 and colour
    // FF, 80, 40.
    m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40204080);
    const D3DCOLOR diffuse = 0xC0808080, specular = 0x20102030;
    struct sStage
    {
        DWORD colorOp, arg1, arg2, arg0;
        bool texture;
        // Defaults to CURRENT so most cases need not name it; aggregate initialisation fills it
        // only when a sixth value is given.
        DWORD result = D3DTA_CURRENT;
    };
    struct sCase
    {
        const char* name;
        std::vector<sStage> stages;
        uint32_t expected;
    } cases[] = {
        {"no texture: passes", {{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 0, false}}, 0x808080},
        {"later stages apply",
         {{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, true},
          {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 0, false},
          {D3DTOP_ADD, D3DTA_TFACTOR, D3DTA_CURRENT, 0, false}},
         0xA080A0},
        {"texture factor without a texture", {{D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0, false}}, 0x204080},
        {"specular argument", {{D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_SPECULAR, 0, false}}, 0x102030},
        {"add smooth", {{D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, true}}, 0xFFBF9F},
        {"multiply add", {{D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, true}}, 0xA080A0},
        {"lerp by the factor", {{D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, true}}, 0x908060},
        {"complement and alpha replicate",
         {{D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE, 0, 0, true}},
         0x7F7F7F},
        {"temporary register",
         {{D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, 0, false, D3DTA_TEMP},
          {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, 0, false},
          {D3DTOP_MODULATE, D3DTA_TEMP, D3DTA_CURRENT, 0, false}},
         0x102040},
        {"stage constant", {{D3DTOP_SELECTARG1, D3DTA_CONSTANT, 0, 0, false}}, 0x123456},
    };
    // Set once for stage 0; ResetStages does not touch D3DTSS_CONSTANT, so it holds for every
    // case.
    m_device->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFF123456);
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetStages();
        for (DWORD s = 0; s < c.stages.size(); ++s)
        {
            const sStage& st = c.stages[s];
            SetStage(s, st.colorOp, st.arg1, st.arg2);
            m_device->SetTextureStageState(s, D3DTSS_COLORARG0, st.arg0);
            m_device->SetTextureStageState(s, D3DTSS_RESULTARG, st.result);
            // Every active stage samples with texture coordinate set 0.
            m_device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, 0);
            m_device->SetTexture(s, st.texture ? texture : nullptr);
        }
        Clear(0xFF000000);
        DrawSpecularQuad(diffuse, specular);
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), c.expected, 3));
    }

    // DOTPRODUCT3 puts its result in alpha too: blended over white by it.
    ResetStages();
    // DOTPRODUCT3 replicates its result into alpha too, overriding the alpha operation given here.
    SetStage(0, D3DTOP_DOTPRODUCT3, D3DTA_TFACTOR, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFC08080); // (0.25, 0, 0) . itself: 0.25
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // A white clear makes the destination 1, so the blended grey shows the source alpha directly.
    Clear(0xFFFFFFFF);
    DrawSpecularQuad(diffuse, specular);
    // 0.25 x 0.25 + 0.75 x 1
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), Grey(0.8125f), 3));
}

TEST_F(D3D9FixedFunctionTest, PointSpritesAndFlatShading)
{
    // A sprite shows its texture upright: texel (0, 0) at the top left.
    IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    m_objects.push_back(texture);
    m_device->SetTexture(0, texture);
    SetScreenProjection();
    m_device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    // Render states hold floats as their bit pattern in a DWORD, hence FloatBits.
    m_device->SetRenderState(D3DRS_POINTSIZE, FloatBits(16.f));
    // A 16-pixel sprite centred on 31.5 spans about 23.5 to 39.5, so 26 and 37 fall in its four
    // quadrants and 22 lies outside.
    const sTexturedVertex point = {31.5f, 31.5f, 0.5f, 0xFFFFFFFF, 0.f, 0.f};
    m_device->SetFVF(kTexturedFVF);
    Clear(0xFF000000);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
    std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 26, 26), 0xFF0000));
    EXPECT_TRUE(Near(At(pixels, 37, 26), 0x00FF00));
    EXPECT_TRUE(Near(At(pixels, 26, 37), 0x0000FF));
    EXPECT_TRUE(Near(At(pixels, 37, 37), 0xFFFFFF));
    EXPECT_TRUE(Near(At(pixels, 22, 22), 0x000000));
    m_device->SetTexture(0, nullptr);

    // Flat shading takes the first vertex's colour.
    m_device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // The three vertices differ in colour; under Gouraud shading the sampled pixels would blend
    // toward green and blue.
    const sColorVertex triangle[3] = {{0, 0, 0.5f, 0xFFFF0000}, {64, 0, 0.5f, 0xFF00FF00}, {0, 64, 0.5f, 0xFF0000FF}};
    m_device->SetFVF(kColorFVF);
    Clear(0xFF000000);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(sColorVertex));
    pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 4, 4), 0xFF0000));
    EXPECT_TRUE(Near(At(pixels, 40, 4), 0xFF0000));
    EXPECT_TRUE(Near(At(pixels, 4, 40), 0xFF0000));
}

TEST_F(D3D9FixedFunctionTest, CapsClaimWhatIsThere)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    // These two operations must not be claimed; the other flags below must be.
    EXPECT_EQ(caps.TextureOpCaps & (D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_PREMODULATE), 0u);
    EXPECT_NE(caps.TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD, 0u);
    EXPECT_NE(caps.TextureOpCaps & D3DTEXOPCAPS_ADDSMOOTH, 0u);
    EXPECT_NE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP, 0u);
    EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_FOGRANGE, 0u);
    EXPECT_NE(caps.VertexProcessingCaps & D3DVTXPCAPS_LOCALVIEWER, 0u);
    EXPECT_EQ(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                       D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE,
                                       D3DFMT_A8R8G8B8),
              D3D_OK);
    EXPECT_EQ(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_SRGBREAD,
                                       D3DRTYPE_TEXTURE, D3DFMT_DXT1),
              D3D_OK);
    // A float format must be refused for sRGB reads with D3DERR_NOTAVAILABLE.
    EXPECT_EQ(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_SRGBREAD,
                                       D3DRTYPE_TEXTURE, D3DFMT_R32F),
              D3DERR_NOTAVAILABLE);
}

// Where the fog factor comes from: the table formula over the eye depth or
// the depth z, the vertex formula over the eye depth or the distance, the
// specular alpha, or a vertex program's FOG output.
TEST_F(D3D9FixedFunctionTest, FogSources)
{
    sCompiled foggy = Compile(R"(
float4 main(float4 position : POSITION, out float4 color : COLOR0, out float fog : FOG) : POSITION
{
    color = float4(1, 0, 0, 1);
    fog = 0.25;
    return position;
}
)",
                              "vs_1_1");
    // The same program without a FOG output, to check what fog then takes.
    sCompiled clear = Compile(R"(
float4 main(float4 position : POSITION, out float4 color : COLOR0) : POSITION
{
    color = float4(1, 0, 0, 1);
    return position;
}
)",
                              "vs_1_1");
    ASSERT_EQ(foggy.result, D3D_OK) << foggy.ErrorText();
    ASSERT_EQ(clear.result, D3D_OK) << clear.ErrorText();
    IDirect3DVertexShader9* foggyShader = nullptr;
    IDirect3DVertexShader9* clearShader = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(foggy.Words(), &foggyShader), D3D_OK);
    ASSERT_EQ(m_device->CreateVertexShader(clear.Words(), &clearShader), D3D_OK);
    m_objects.push_back(foggyShader);
    m_objects.push_back(clearShader);

    // Identity transforms: the quad at z 0.8 is 0.8 deep; its corners are
    // 1.625 away. Linear fog from 0 to 2.
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.f));
    m_device->SetRenderState(D3DRS_FOGEND, FloatBits(2.f));
    // Fog colour is blue and vertex colour red, so the pixel's red share is the fog factor f and
    // its blue share 1 - f.
    struct sCase
    {
        const char* name;
        IDirect3DVertexShader9* shader;
        DWORD table, vertex;
        BOOL range;
        bool transformed;
        D3DCOLOR specular;
        float fog; // share of the red colour left
    } cases[] = {
        {"table fog by the depth z", nullptr, D3DFOG_LINEAR, D3DFOG_NONE, FALSE, false, 0, 0.75f},
        {"vertex fog by the eye depth", nullptr, D3DFOG_NONE, D3DFOG_LINEAR, FALSE, false, 0, 0.6f},
        {"vertex fog by the distance", nullptr, D3DFOG_NONE, D3DFOG_LINEAR, TRUE, false, 0, 0.1875f},
        {"no formula: specular alpha", nullptr, D3DFOG_NONE, D3DFOG_NONE, FALSE, false, 0x40000000, 0.25f},
        {"transformed, vertex fog: specular alpha", nullptr, D3DFOG_NONE, D3DFOG_LINEAR, FALSE, true, 0xC0000000,
         0.75f},
        {"transformed, table fog by z", nullptr, D3DFOG_LINEAR, D3DFOG_NONE, FALSE, true, 0, 0.75f},
        {"program FOG output", foggyShader, D3DFOG_NONE, D3DFOG_LINEAR, FALSE, false, 0, 0.25f},
        {"program without FOG output", clearShader, D3DFOG_NONE, D3DFOG_LINEAR, FALSE, false, 0, 0.f},
        {"program, table fog by z", foggyShader, D3DFOG_LINEAR, D3DFOG_NONE, FALSE, false, 0, 0.75f},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A null shader returns drawing to the fixed-function vertex path.
        m_device->SetVertexShader(c.shader);
        m_device->SetRenderState(D3DRS_FOGTABLEMODE, c.table);
        m_device->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertex);
        m_device->SetRenderState(D3DRS_RANGEFOGENABLE, c.range);
        Clear(0xFF000000);
        if (c.transformed)
        {
            const float s = static_cast<float>(kSize);
            // Edges at -0.5 and s cover the whole target, so pixel (32, 32) is inside.
            const sTransformedVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.f, 0xFFFF0000, c.specular},
                                                {s, -0.5f, 0.5f, 1.f, 0xFFFF0000, c.specular},
                                                {-0.5f, s, 0.5f, 1.f, 0xFFFF0000, c.specular},
                                                {s, s, 0.5f, 1.f, 0xFFFF0000, c.specular}};
            m_device->SetFVF(kTransformedFVF);
            ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sTransformedVertex)), D3D_OK);
        }
        else
        {
            // Depth z 0.5 for the table formula: 0.75 left.
            const float z = c.table != D3DFOG_NONE ? 0.5f : 0.8f;
            DrawSpecularQuad(0xFFFF0000, c.specular, z);
        }
        // Expected colour is red x f plus blue x (1 - f), each rounded to 0..255.
        const uint32_t red = static_cast<uint32_t>(c.fog * 255.f + 0.5f);
        const uint32_t blue = static_cast<uint32_t>((1.f - c.fog) * 255.f + 0.5f);
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), (red << 16) | blue, 3));
    }
}

// SRGBTEXTURE decodes what a texture holds, SRGBWRITEENABLE encodes what is
// written, for fixed-function pixels and pixel programs alike.
TEST_F(D3D9FixedFunctionTest, SrgbReadsAndWrites)
{
    sCompiled ps = Compile("float4 main(float4 c : COLOR0) : COLOR { return c; }", "ps_2_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.ErrorText();
    IDirect3DPixelShader9* program = nullptr;
    ASSERT_EQ(m_device->CreatePixelShader(ps.Words(), &program), D3D_OK);
    m_objects.push_back(program);
    // Alpha 0xFF here and 0x00 in the X8R8G8B8 texture; the X format ignores alpha, so both must
    // decode the same.
    IDirect3DTexture9* grey = Texture(0xFF808080);
    IDirect3DTexture9* opaque = Texture(0x00808080, D3DFMT_X8R8G8B8);
    // sRGB 0x80 is linear 0.2158; linear 0.502 is sRGB 0.7354.
    struct sCase
    {
        IDirect3DTexture9* texture; // null: the vertex colour 0x80
        BOOL read, write;
        IDirect3DPixelShader9* shader;
        // Decoding 0x80 gives 0x37 (0.2158 x 255); encoding 0x80 gives 0xBC; decoding then
        // encoding returns 0x80.
        uint32_t expected;
    } cases[] = {{grey, FALSE, FALSE, nullptr, 0x808080}, {grey, TRUE, FALSE, nullptr, 0x373737},
                 {opaque, TRUE, FALSE, nullptr, 0x373737}, {nullptr, FALSE, TRUE, nullptr, 0xBCBCBC},
                 {grey, TRUE, TRUE, nullptr, 0x808080},    {nullptr, FALSE, TRUE, program, 0xBCBCBC}};
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "read " << c.read << " write " << c.write << " program " << !!c.shader);
        m_device->SetTexture(0, c.texture);
        // SELECTARG1 takes the texture when one is bound and the diffuse colour otherwise; with a
        // pixel program the stages do not apply.
        SetStage(0, D3DTOP_SELECTARG1, c.texture ? D3DTA_TEXTURE : D3DTA_DIFFUSE, D3DTA_DIFFUSE);
        m_device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, c.read);
        m_device->SetRenderState(D3DRS_SRGBWRITEENABLE, c.write);
        m_device->SetPixelShader(c.shader);
        Clear(0xFF000000);
        DrawQuad(0xFF808080);
        // Tolerance 2 on each channel allows for conversion rounding.
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), c.expected, 2));
    }
}

} // namespace
