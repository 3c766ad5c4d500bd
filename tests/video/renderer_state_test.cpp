/*
 * Checks how the Direct3D 9 renderer turns its settings into device render states, lights,
 * transforms, viewports, scissor rectangles and clip planes. The fixture creates the renderer and
 * then clears the call log, so every count starts from the state right after creation. Two kinds
 * of check are used. Counts of SetRenderState calls in the recording log show that repeated
 * settings are filtered. Values read back from the device, through RenderState and the device's
 * own getters, show how each setting is translated. Out-of-range enums and indices are expected to
 * send nothing and leave the getters at their defaults, while the transform stack calls throw
 * cException for them.
 */
#include "renderer_fixture.h"

#include <array>
#include <cmath>
#include <cstring>

#include "fake_resources.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

class RendererStateTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        CreateOrFail();
        m_log.Clear();
    }

    // Counts SetRenderState calls whose first argument is the given state, whatever value they
    // set.
    int States(D3DRENDERSTATETYPE state) const { return m_log.Count("SetRenderState", {double(state)}); }
    // Float render states such as fog start and point size hold the float's bit pattern in a
    // DWORD, so expected values are built the same way.
    DWORD FloatBits(float f)
    {
        DWORD bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
};

TEST_F(RendererStateTest, RepeatedStatesReachTheDeviceOnce)
{
    m_renderer->SetBlendMode(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    // The second, identical call is filtered: SRCBLEND reaches the device once.
    m_renderer->SetBlendMode(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(States(D3DRS_SRCBLEND), 1);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));

    // BLEND_NONE as the source factor turns alpha blending off, and the getters report the pair
    // exactly as it was passed.
    m_renderer->SetBlendMode(BLEND_NONE, BLEND_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(m_renderer->GetSrcBlend(), BLEND_NONE);
    EXPECT_EQ(m_renderer->GetDstBlend(), BLEND_ONE_MINUS_SRC_ALPHA);

    // Three identical rounds; each state must reach the device only once, in the first round.
    for (int i = 0; i < 3; ++i) {
        m_renderer->SetCullMode(CULL_NONE);
        m_renderer->SetDepthWrite(false);
        m_renderer->SetFillMode(FILL_WIREFRAME);
        m_renderer->SetFogMode(FOG_LINEAR);
        m_renderer->SetAlphaTest(CMP_GREATER, 0.5f);
    }
    EXPECT_EQ(States(D3DRS_CULLMODE), 1);
    EXPECT_EQ(States(D3DRS_ZWRITEENABLE), 1);
    EXPECT_EQ(States(D3DRS_FILLMODE), 1);
    EXPECT_EQ(States(D3DRS_FOGENABLE), 1);
    EXPECT_EQ(States(D3DRS_ALPHAREF), 1);
    // The initial cache equals the device, so restoring the defaults sends nothing more than the changes.
    m_log.Clear();
    // CULL_CW is the value the renderer starts with (the refusal test reads it back), so switching
    // back from CULL_NONE sends one call and the repeat sends none.
    m_renderer->SetCullMode(CULL_CW);
    m_renderer->SetCullMode(CULL_CW);
    EXPECT_EQ(States(D3DRS_CULLMODE), 1);
    EXPECT_EQ(m_renderer->GetCullMode(), CULL_CW);
}

TEST_F(RendererStateTest, ColorWriteGoesThroughTheBlendCache)
{
    // Turning colour writes off becomes the blend pair ZERO, ONE, which leaves the destination
    // colour as it was; the getters show that pair.
    m_renderer->SetColorWrite(false);
    EXPECT_EQ(m_renderer->GetSrcBlend(), BLEND_ZERO);
    EXPECT_EQ(m_renderer->GetDstBlend(), BLEND_ONE);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ZERO));
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));
    // Turning colour writes back on leaves alpha blending disabled.
    m_renderer->SetColorWrite(true);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
}

TEST_F(RendererStateTest, ValuesOutsideTheTablesAreRefused)
{
    // 14 lies outside the blend factor table; each call in this block passes an out-of-range enum,
    // mode, stage or index.
    m_renderer->SetBlendMode(static_cast<eBlendFactor>(14), BLEND_ONE);
    m_renderer->SetBlendMode(BLEND_ONE, static_cast<eBlendFactor>(-1));
    m_renderer->SetAlphaTest(static_cast<eCompareFunc>(9), 0.5f);
    m_renderer->SetCullMode(static_cast<eCullMode>(3));
    m_renderer->SetFogMode(static_cast<eFogMode>(4));
    m_renderer->SetFillMode(2);
    m_renderer->SetDepthFunc(static_cast<eCompareFunc>(100));
    m_renderer->SetStencilOp(STENCIL_KEEP, static_cast<eStencilOp>(6), STENCIL_KEEP);
    m_renderer->SetStencilFunc(static_cast<eCompareFunc>(-5), 0, 0xFF);
    // Transform modes 5 and -1 are refused silently here, but make PushTransform and PopTransform
    // throw, as checked at the end.
    m_renderer->SetTransform(5, nullptr, false);
    m_renderer->SetTransform(-1, nullptr, true);
    m_renderer->SetClipPlane(6, 1, std::array<float, 4>{1, 0, 0, 0}.data());
    m_renderer->EnableLight(-1, true);
    // A real texture, so a binding that got through would show in its bind count.
    cDeviceTexture texture(m_renderer.get(), Device(), 1, 1, std::array<u32, 1>{0xFFFFFFFF}.data());
    // Stages 8 and -1 are both refused.
    m_renderer->SetTexture(&texture, 8);
    m_renderer->SetTexture(&texture, -1);
    EXPECT_EQ(m_log.Count("SetRenderState"), 0);
    EXPECT_EQ(m_log.Count("SetTransform") + m_log.Count("MultiplyTransform"), 0);
    EXPECT_EQ(m_log.Count("LightEnable"), 0);
    EXPECT_EQ(texture.counts.binds, 0);
    // The getters keep the values the renderer starts with.
    EXPECT_EQ(m_renderer->GetSrcBlend(), BLEND_NONE);
    EXPECT_EQ(m_renderer->GetAlphaTestFunc(), CMP_OFF);
    EXPECT_EQ(m_renderer->GetCullMode(), CULL_CW);
    EXPECT_EQ(m_renderer->GetFogMode(), FOG_OFF);
    EXPECT_EQ(m_renderer->GetFillMode(), FILL_SOLID);
    for (int mode : {5, -1}) {
        EXPECT_THROW(m_renderer->PushTransform(mode), cException);
        EXPECT_THROW(m_renderer->PopTransform(mode), cException);
    }
}

TEST_F(RendererStateTest, AlphaTestTranslation)
{
    // 0.5 times 255 is 127.5, stored truncated as an alpha reference of 127.
    m_renderer->SetAlphaTest(CMP_GEQUAL, 0.5f);
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 127u);
    EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), DWORD(D3DCMP_GREATEREQUAL));
    // Values above 1 clamp to 255.
    m_renderer->SetAlphaTest(CMP_NOTEQUAL, 2.0f); // clamped
    EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 255u);
    EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), DWORD(D3DCMP_NOTEQUAL));
    m_log.Clear();
    // Turning the test off sends one state, ALPHATESTENABLE 0, and nothing for the reference or
    // the function.
    m_renderer->SetAlphaTest(CMP_OFF, 0.0f);
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(m_log.Count("SetRenderState"), 1);
}

TEST_F(RendererStateTest, FogTranslation)
{
    const struct
    {
        eFogMode mode;
        DWORD enable;
        DWORD table;
    } cases[] = {{FOG_LINEAR, 1, D3DFOG_LINEAR}, {FOG_EXP, 1, D3DFOG_EXP}, {FOG_EXP2, 1, D3DFOG_EXP2}};
    // Each fog mode turns fog on and selects the matching table mode.
    for (const auto& c : cases) {
        m_renderer->SetFogMode(c.mode);
        EXPECT_EQ(RenderState(D3DRS_FOGENABLE), c.enable);
        EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), c.table);
    }
    m_renderer->SetFogMode(FOG_OFF);
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), 0u);

    // Parameters 0, 1 and 2 are fog start, end and density; parameter 3 is refused without any
    // state call.
    m_renderer->SetFogParameter(0, 10.0f);
    m_renderer->SetFogParameter(1, 250.0f);
    m_renderer->SetFogParameter(2, 0.25f);
    m_log.Clear();
    m_renderer->SetFogParameter(3, 99.0f);
    EXPECT_EQ(m_log.Count("SetRenderState"), 0);
    EXPECT_EQ(RenderState(D3DRS_FOGSTART), FloatBits(10.0f));
    EXPECT_EQ(RenderState(D3DRS_FOGEND), FloatBits(250.0f));
    EXPECT_EQ(RenderState(D3DRS_FOGDENSITY), FloatBits(0.25f));

    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    m_renderer->SetFogColor(0, colour);
    // Green 0.5 becomes 128 here, rounded, while the blend colour in the stencil test turns 0.5
    // into 127.
    EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), DWORD(D3DCOLOR_ARGB(255, 255, 128, 0)));
    const float other[4] = {0, 0, 0, 0};
    // Only colour index 0 is used; index 1 leaves FOGCOLOR as it was.
    m_renderer->SetFogColor(1, other);
    EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), DWORD(D3DCOLOR_ARGB(255, 255, 128, 0)));
}

TEST_F(RendererStateTest, LightTranslation)
{
    sLightDesc desc;
    desc.type = LIGHT_DIRECTIONAL;
    desc.position = {1, 2, 3};
    desc.direction = {0, -1, 0.5f};
    m_renderer->SetLight(2, &desc);
    m_renderer->EnableLight(2, true);
    m_renderer->SetLighting(true);
    D3DLIGHT9 light{};
    ASSERT_EQ(Device()->GetLight(2, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 0.6f);
    EXPECT_FLOAT_EQ(light.Ambient.g, 0.4f);
    EXPECT_FLOAT_EQ(light.Specular.b, 0.0f);
    // The direction is negated on its way to the device, (0, -1, 0.5) becoming (0, 1, -0.5), while
    // the position passes through unchanged.
    EXPECT_FLOAT_EQ(light.Direction.y, 1.0f);
    EXPECT_FLOAT_EQ(light.Direction.z, -0.5f);
    EXPECT_FLOAT_EQ(light.Position.z, 3.0f);
    BOOL enabled = FALSE;
    Device()->GetLightEnable(2, &enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 1u);
    // A material with diffuse red 1, ambient blue 0.6 and no emission is on the device after these
    // calls, though the test sets none itself.
    D3DMATERIAL9 material{};
    Device()->GetMaterial(&material);
    EXPECT_FLOAT_EQ(material.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(material.Ambient.b, 0.6f);
    EXPECT_FLOAT_EQ(material.Emissive.r, 0.0f);

    desc.type = LIGHT_POINT;
    m_renderer->SetLight(3, &desc);
    ASSERT_EQ(Device()->GetLight(3, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
}

TEST_F(RendererStateTest, StencilPointAndBlendColour)
{
    m_renderer->SetStencilTest(true);
    m_renderer->SetStencilFunc(CMP_EQUAL, 3, 0x0F);
    m_renderer->SetStencilOp(STENCIL_INCR, STENCIL_DECR, STENCIL_INVERT);
    m_renderer->SetDepthFunc(CMP_LEQUAL);
    // One point size sets both POINTSIZE and POINTSIZE_MIN.
    m_renderer->SetPointSize(4.0f);
    // The blend colour converts 0.5 by truncation, so 127.5 becomes 127 in the blue byte, beside
    // red 255 and green 0.
    m_renderer->SetBlendColor(1.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(RenderState(D3DRS_STENCILENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_STENCILFUNC), DWORD(D3DCMP_EQUAL));
    EXPECT_EQ(RenderState(D3DRS_STENCILREF), 3u);
    EXPECT_EQ(RenderState(D3DRS_STENCILMASK), 0x0Fu);
    EXPECT_EQ(RenderState(D3DRS_STENCILFAIL), DWORD(D3DSTENCILOP_INCR));
    EXPECT_EQ(RenderState(D3DRS_STENCILZFAIL), DWORD(D3DSTENCILOP_DECR));
    EXPECT_EQ(RenderState(D3DRS_STENCILPASS), DWORD(D3DSTENCILOP_INVERT));
    EXPECT_EQ(RenderState(D3DRS_ZFUNC), DWORD(D3DCMP_LESSEQUAL));
    EXPECT_EQ(RenderState(D3DRS_POINTSIZE), FloatBits(4.0f));
    EXPECT_EQ(RenderState(D3DRS_POINTSIZE_MIN), FloatBits(4.0f));
    EXPECT_EQ(RenderState(D3DRS_BLENDFACTOR), DWORD(D3DCOLOR_ARGB(255, 255, 0, 127)));
}

TEST_F(RendererStateTest, TransformStacksAreSeparatePerMode)
{
    // The world transform starts as a translation by (1, 2, 3); its y part, 2, is what later shows
    // it was restored.
    sMatrix4 m = sMatrix4::Translation({1, 2, 3});
    m_renderer->SetTransform(MATRIX_WORLD, m, false);
    // This fills the world stack to kStackDepth entries, so one more push must throw the overflow
    // message.
    for (int i = 0; i < cDirect3D9Renderer::kStackDepth; ++i)
        m_renderer->PushTransform(MATRIX_WORLD);
    try {
        m_renderer->PushTransform(MATRIX_WORLD);
        ADD_FAILURE();
    } catch (const cException& e) {
        EXPECT_STREQ(e.GetMessage(), "cDirect3D9Renderer::PushTransform : stack overflow");
    }
    // Mode 1 addresses the same transform with a stack of its own.
    m_renderer->PushTransform(MATRIX_MODEL);
    // Overwriting the world transform with null (identity) and popping the model stack must bring
    // back the saved translation, even though the world stack itself is full.
    m_renderer->SetTransform(MATRIX_WORLD, nullptr, false);
    m_renderer->PopTransform(MATRIX_MODEL);
    float out[16];
    m_renderer->GetTransform(MATRIX_WORLD, out);
    // In the row-major layout, element 13 is the y translation, 2.
    EXPECT_FLOAT_EQ(out[13], 2.0f);
    try {
        // The view stack was never pushed, so popping it underflows.
        m_renderer->PopTransform(MATRIX_VIEW);
        ADD_FAILURE();
    } catch (const cException& e) {
        EXPECT_STREQ(e.GetMessage(), "cDirect3D9Renderer::PopTransform : stack underflow");
    }
}

TEST_F(RendererStateTest, MultiplyPutsTheGivenMatrixFirst)
{
    const sMatrix4 scale = sMatrix4::Scaling({2, 2, 2});
    const sMatrix4 move = sMatrix4::Translation({10, 0, 0});
    m_renderer->SetTransform(MATRIX_VIEW, move, false);
    // With multiply on, the given matrix goes first: scale by 2, then move by 10.
    m_renderer->SetTransform(MATRIX_VIEW, scale, true);
    float out[16];
    m_renderer->GetTransform(MATRIX_VIEW, out);
    // scale first, then move: (1, 0, 0) -> (12, 0, 0)
    EXPECT_FLOAT_EQ(out[0] * 1 + out[12], 12.0f);
    // The pointer overload with null resets the transform to identity, compared byte for byte.
    m_renderer->SetTransform(MATRIX_TEXTURE0, static_cast<const float*>(nullptr), false);
    m_renderer->GetTransform(MATRIX_TEXTURE0, out);
    EXPECT_EQ(std::memcmp(out, sMatrix4::Identity().m, sizeof out), 0);
}

TEST_F(RendererStateTest, ViewportIsClippedFromTheBottomLeft)
{
    const struct
    {
        int x, y, w, h;
        int ex, ey, ew, eh;
    } cases[] = {
        {0, 0, 5000, 5000, 0, 0, kWidth, kHeight},
        {10, 8, 20, 16, 10, kHeight - 24, 20, 16},
        {40, 40, 100, 100, 40, 0, kWidth - 40, kHeight - 40},
        {-10, -10, 30, 30, 0, kHeight - 20, 20, 20},
    };
    // Input is x, y, width and height from the bottom-left; GetViewport reports the result clipped
    // to the 64 by 48 target, with y from the top. For example (10, 8, 20, 16) ends at y 24 from
    // the bottom, so its top is 48 - 24 = 24; (-10, -10, 30, 30) clips to 20 by 20 at the
    // bottom-left, with top 28.
    for (const auto& c : cases) {
        m_renderer->SetViewport(c.x, c.y, c.w, c.h);
        int v[4];
        m_renderer->GetViewport(v);
        EXPECT_EQ(v[0], c.ex) << c.x << "," << c.y;
        EXPECT_EQ(v[1], c.ey) << c.x << "," << c.y;
        EXPECT_EQ(v[2], c.ew) << c.x << "," << c.y;
        EXPECT_EQ(v[3], c.eh) << c.x << "," << c.y;
    }
}

TEST_F(RendererStateTest, ScissorFromTheBottomLeftAndClipped)
{
    // Corners x0, y0, x1, y1 from the bottom: rows 8 to 20 become device top 48 - 20 = 28 and
    // bottom 48 - 8 = 40.
    const float rect[4] = {10, 8, 30, 20};
    m_renderer->SetScissor(true, rect);
    RECT r{};
    Device()->GetScissorRect(&r);
    EXPECT_EQ(RenderState(D3DRS_SCISSORTESTENABLE), 1u);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.top, kHeight - 20);
    EXPECT_EQ(r.bottom, kHeight - 8);
    // The four-number form is clipped too: x -5 becomes 0, and y 40 from the bottom leaves only
    // the top 8 rows, top 0 to bottom 8.
    m_renderer->SetScissor(true, -5, 40, 1000, 1000);
    Device()->GetScissorRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, kWidth);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, kHeight - 40);
    m_renderer->SetScissor(false, 0, 0, 0, 0);
    EXPECT_EQ(RenderState(D3DRS_SCISSORTESTENABLE), 0u);
}

TEST_F(RendererStateTest, ClipPlaneWithAndWithoutShader)
{
    const float plane[4] = {0.0f, 1.0f, 0.0f, -2.0f};
    // Index 1, enabled, sets bit 1 of the enable mask, giving 2; with no shader the plane reaches
    // the device unchanged.
    m_renderer->SetClipPlane(1, 1, plane);
    EXPECT_EQ(RenderState(D3DRS_CLIPPLANEENABLE), 2u);
    float got[4];
    Device()->GetClipPlane(1, got);
    EXPECT_EQ(std::memcmp(got, plane, sizeof got), 0);

    // With a shader the plane is moved into clip space: a world translation of
    // (0, 5, 0) and a projection scale of 2 put the plane y = 2 at clip y = 14.
    cFakeShader shader(m_renderer.get());
    m_renderer->SetShader(&shader);
    m_renderer->SetTransform(MATRIX_WORLD, sMatrix4::Translation({0, 5, 0}), false);
    m_renderer->SetTransform(MATRIX_VIEW, sMatrix4::Identity(), false);
    m_renderer->SetProjectionMatrix(sMatrix4::Scaling({2, 2, 2}));
    // Index 0 sets mask bit 0; 0.5 times 14 minus 7 is 0, so the transformed plane passes through
    // clip y 14.
    m_renderer->SetClipPlane(0, 1, plane);
    EXPECT_EQ(RenderState(D3DRS_CLIPPLANEENABLE), 1u);
    Device()->GetClipPlane(0, got);
    const float expected[4] = {0.0f, 0.5f, 0.0f, -7.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
    // Disabling with a null plane clears the whole enable mask.
    m_renderer->SetClipPlane(0, 0, nullptr);
    EXPECT_EQ(RenderState(D3DRS_CLIPPLANEENABLE), 0u);
    m_renderer->SetShader(nullptr);
}

} // namespace
} // namespace videotest
