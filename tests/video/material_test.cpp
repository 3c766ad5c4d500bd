/*
 * Google Test cases for the Direct3D 9 material. MaterialTest adds one material and four 1×1
 * textures to the texture fixture. Each test changes the material through its setters, binds it
 * with the renderer's SetMaterial, and then checks the renderer's getters, the device's render
 * states and D3DMATERIAL9, or the log text captured by Logged. Bad indices and null colours are
 * expected to log one line and leave the material unchanged. SetMaterial(nullptr) is expected to
 * restore the checked states to their defaults.
 */
#include "texture_fixture.h"
#include "video/d3d9/direct3d9_material.h"
#include "video/texture.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

class MaterialTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // If the base fixture already failed fatally, its renderer cannot be relied on, so nothing
        // more is created; TearDown copes because the pointers stay null.
        if (HasFatalFailure())
            return;
        // dynamic_cast yields null when the renderer hands back some other material type, and the
        // assertion turns that into a fatal failure.
        m_material = dynamic_cast<cDirect3D9Material*>(m_renderer->CreateMaterial());
        ASSERT_NE(m_material, nullptr);
        const u8 pixels[4] = {1, 2, 3, 4};
        for (ITexture2D*& texture : m_textures) {
            texture = m_renderer->CreateTexture(pixels, 1, 1, 4);
            // A failed ASSERT only leaves SetUp, so the textures after a failed one stay null and
            // TearDown skips them.
            ASSERT_NE(texture, nullptr);
        }
    }
    // Material and textures are released before the base teardown because they were made by its
    // renderer. The null checks cover a SetUp that stopped early and a test that already gave up
    // the material.
    void TearDown() override
    {
        if (m_material)
            m_material->Release();
        for (ITexture2D* texture : m_textures)
            if (texture)
                texture->Release();
        TextureTest::TearDown();
    }
    // Reads back what the device itself holds, so tests see what SetMaterial actually sent; with
    // EXPECT instead of ASSERT, a failed read returns the zeroed struct.
    D3DMATERIAL9 DeviceMaterial()
    {
        D3DMATERIAL9 material{};
        EXPECT_EQ(Device()->GetMaterial(&material), D3D_OK);
        return material;
    }

    cDirect3D9Material* m_material = nullptr;
    ITexture2D* m_textures[4] = {};
};

TEST_F(MaterialTest, NewMaterialBindsItsDefaults)
{
    // Non-default cull and depth-write values are set first, so the checks below show that binding
    // a fresh material resets them to CULL_CW and depth write on.
    m_renderer->SetCullMode(CULL_NONE);
    m_renderer->SetDepthWrite(false);
    m_renderer->SetMaterial(m_material);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    const D3DMATERIAL9 material = DeviceMaterial();
    EXPECT_FLOAT_EQ(material.Diffuse.r, 0.8f);
    EXPECT_FLOAT_EQ(material.Diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(material.Ambient.g, 0.2f);
    EXPECT_FLOAT_EQ(material.Specular.b, 0.0f);
    EXPECT_FLOAT_EQ(material.Emissive.a, 1.0f);
    EXPECT_FLOAT_EQ(material.Power, 0.0f);
    EXPECT_EQ(m_renderer->GetCullMode(), CULL_CW);
    EXPECT_TRUE(m_renderer->GetDepthWrite());
    EXPECT_EQ(m_renderer->GetSrcBlend(), BLEND_NONE);
    EXPECT_EQ(m_renderer->GetAlphaTestFunc(), CMP_OFF);
    EXPECT_EQ(m_material->GetName(), "");
}

TEST_F(MaterialTest, ColourSettersChangeOnlyTheirColour)
{
    m_material->SetMaterialColor(MATERIAL_SPECULAR, 1.0f, 1.0f, 1.0f, 1.0f);
    m_material->SetShininess(12.0f);
    m_renderer->SetMaterial(m_material);
    D3DMATERIAL9 material = DeviceMaterial();
    EXPECT_FLOAT_EQ(material.Specular.r, 1.0f);
    EXPECT_FLOAT_EQ(material.Diffuse.r, 0.8f);
    EXPECT_FLOAT_EQ(material.Emissive.r, 0.0f);
    EXPECT_FLOAT_EQ(material.Power, 12.0f);

    // Byte channels are scaled to 0..1: the third byte, 51, becomes 51 / 255 = 0.2 in Emissive.b.
    m_material->SetMaterialColor(MATERIAL_EMISSIVE, sColor(u8(255), u8(0), u8(51), u8(255)));
    EXPECT_FLOAT_EQ(m_material->GetD3DMaterial().Emissive.b, 0.2f);
    const float before = m_material->GetD3DMaterial().Ambient.r;
    // Four is past the named colours, and the test expects such a value to be ignored, leaving
    // Ambient as it was.
    m_material->SetMaterialColor(static_cast<eMaterialColor>(4), 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(m_material->GetD3DMaterial().Ambient.r, before);
    // A null colour array must log exactly this one line and keep Diffuse at its 0.8 default.
    const std::string log =
        Logged([&] { m_material->SetMaterialColor(MATERIAL_DIFFUSE, static_cast<const float*>(nullptr)); });
    EXPECT_EQ(log, "cCommonMaterial::SetMaterialColor : color not set, NULL-pointer\n");
    EXPECT_FLOAT_EQ(m_material->GetD3DMaterial().Diffuse.r, 0.8f);
}

TEST_F(MaterialTest, InvalidStagesAreLoggedAndChangeNothing)
{
    // Stage 0 gets a texture first so the end of the test can show that none of the bad calls
    // disturbed it.
    m_material->SetTexture(m_textures[0], 0);
    const struct {
        void (*call)(IMaterial*, ITexture*);
        const char* message;
    } cases[] = {
        {[](IMaterial* m, ITexture* t) { m->SetTexture(t, 4); }, "cCommonMaterial::SetTexture : invalid stage index 4\n"},
        {[](IMaterial* m, ITexture*) { m->SetTextureAnisotropy(8, 4); },
         "cCommonMaterial::SetTextureAnisotropy : invalid texture index( 4 )\n"},
        {[](IMaterial* m, ITexture*) { m->SetTextureClamp(1, 7); },
         "cCommonMaterial::SetTextureClamp : invalid texture index( 7 )\n"},
        {[](IMaterial* m, ITexture*) { m->SetTextureFiltration(1, -1); },
         "cCommonMaterial::SetTextureFiltration : invalid texture index( -1 )\n"},
        {[](IMaterial* m, ITexture* t) { m->SetTexture(t, -2); }, "cCommonMaterial::SetTexture : invalid stage index -2\n"},
    };
    // Each case goes through the IMaterial interface and must log exactly its own line;
    // m_textures[1] is offered but must never land in a stage.
    for (const auto& c : cases)
        EXPECT_EQ(Logged([&] { c.call(m_material, m_textures[1]); }), c.message);
    EXPECT_EQ(m_material->GetStage(0).texture, m_textures[0]);
    for (int stage = 1; stage < kMaterialStages; ++stage)
        EXPECT_EQ(m_material->GetStage(stage).texture, nullptr);
    // Anisotropy 8 aimed at the bad index 4 did not reach the texture at stage 0.
    EXPECT_EQ(m_textures[0]->GetAnisotropy(), 0);
}

TEST_F(MaterialTest, SamplingSettersReachTheStageTexture)
{
    m_material->SetTexture(m_textures[2], 2);
    m_material->SetTextureAnisotropy(4, 2);
    m_material->SetTextureClamp(1, 2);
    m_material->SetTextureFiltration(2, 2);
    EXPECT_EQ(m_textures[2]->GetAnisotropy(), 4);
    EXPECT_EQ(m_textures[2]->GetClamp(), 1);
    EXPECT_EQ(m_textures[2]->GetFiltration(), 2);
    m_material->SetTextureClamp(1, 3); // no texture there: kept only
    EXPECT_EQ(m_material->GetStage(3).clamp, 1);
}

TEST_F(MaterialTest, BindSetsStagesAndStatesThroughTheRendererAndUnbindResets)
{
    for (int stage = 0; stage < 4; ++stage)
        m_material->SetTexture(m_textures[stage], stage);
    m_material->SetBlendMode(BLEND_SRC_ALPHA, BLEND_ONE);
    m_material->SetDepthWrite(false);
    m_material->SetCullMode(CULL_NONE);
    m_material->SetAlphaTest(CMP_GREATER, 0.5f);
    m_material->SetName("leaves");
    EXPECT_EQ(m_material->GetName(), "leaves");

    m_renderer->SetMaterial(m_material);
    for (int stage = 0; stage < 4; ++stage)
        EXPECT_EQ(m_renderer->GetBoundTexture(stage), m_textures[stage]) << stage;
    EXPECT_EQ(m_renderer->GetSrcBlend(), BLEND_SRC_ALPHA);
    EXPECT_EQ(m_renderer->GetDstBlend(), BLEND_ONE);
    EXPECT_FALSE(m_renderer->GetDepthWrite());
    EXPECT_EQ(m_renderer->GetCullMode(), CULL_NONE);
    EXPECT_EQ(m_renderer->GetAlphaTestFunc(), CMP_GREATER);
    // The alpha reference 0.5 reaches the device as 127, which is 0.5 × 255 = 127.5 with the
    // fraction dropped.
    EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 127u);

    // Unbinding with null is expected to switch lighting off, clear all four stages and bring back
    // the default blend, depth, cull and alpha-test states.
    m_renderer->SetMaterial(nullptr);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    for (int stage = 0; stage < 4; ++stage)
        EXPECT_EQ(m_renderer->GetBoundTexture(stage), nullptr) << stage;
    EXPECT_EQ(m_renderer->GetSrcBlend(), BLEND_NONE);
    EXPECT_TRUE(m_renderer->GetDepthWrite());
    EXPECT_EQ(m_renderer->GetCullMode(), CULL_CW);
    EXPECT_EQ(m_renderer->GetAlphaTestFunc(), CMP_OFF);
}

TEST_F(MaterialTest, ReleasedMaterialLeavesTheRenderer)
{
    // The extra reference keeps the material alive through the first Release, so the renderer must
    // still report it as current.
    m_material->AddRef();
    m_renderer->SetMaterial(m_material);
    m_material->Release();
    EXPECT_EQ(m_renderer->GetCurrentMaterial(), m_material);
    m_material->Release();
    // The second Release is expected to free the material and clear the renderer's current
    // material. Nulling the pointer stops TearDown from releasing it again.
    m_material = nullptr;
    EXPECT_EQ(m_renderer->GetCurrentMaterial(), nullptr);
}

} // namespace
} // namespace videotest
