/*
 * Tests the Direct3D9 renderer's binding cache and its drawing helpers. The fake materials,
 * shaders, vertex buffers and device textures count their binds and unbinds, and m_log records
 * each device call so tests can count calls by name and arguments. The fixture creates the device
 * and then clears the log, so every count starts at zero. The cases check that setting the same
 * object again is skipped, that destroying an object clears its slot, the arithmetic for primitive
 * counts, that draws of nothing never reach the device, Bezier argument checks, camera and
 * projection matrices, and how failed creation is logged.
 */
#include "renderer_fixture.h"

#include <optional>

#include "fake_resources.h"
#include "video/texture_loader.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

class RendererBindingTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        CreateOrFail();
        m_log.Clear();
    }
};

// When b replaces a, a gets no unbind; only the object bound at the time of a null set is unbound.
TEST_F(RendererBindingTest, MaterialsBindWithoutUnbindingThePrevious)
{
    cFakeMaterial a(m_renderer.get()), b(m_renderer.get());
    m_renderer->SetMaterial(&a);
    // Setting the same material again is skipped, so a is bound only once.
    m_renderer->SetMaterial(&a);
    m_renderer->SetMaterial(&b);
    EXPECT_EQ(a.counts.binds, 1);
    EXPECT_EQ(a.counts.unbinds, 0);
    EXPECT_EQ(b.counts.binds, 1);
    m_renderer->SetMaterial(nullptr);
    EXPECT_EQ(a.counts.unbinds, 0);
    EXPECT_EQ(b.counts.unbinds, 1);
    EXPECT_EQ(m_renderer->GetCurrentMaterial(), nullptr);
}

// Unlike materials, switching shaders unbinds the previous one: s1 is unbound when s2 replaces it,
// and s2 is unbound when null is set.
TEST_F(RendererBindingTest, ShadersAndBuffersSwapOnChangeOnly)
{
    cFakeShader s1(m_renderer.get()), s2(m_renderer.get());
    m_renderer->SetShader(&s1);
    m_renderer->SetShader(&s1);
    m_renderer->SetShader(&s2);
    m_renderer->SetShader(nullptr);
    EXPECT_EQ(s1.counts.binds, 1);
    EXPECT_EQ(s1.counts.unbinds, 1);
    EXPECT_EQ(s2.counts.binds, 1);
    EXPECT_EQ(s2.counts.unbinds, 1);

    cFakeVertexBuffer vb(m_renderer.get(), Device());
    m_renderer->SetVertexBuffer(&vb);
    m_renderer->SetVertexBuffer(&vb);
    EXPECT_EQ(vb.counts.binds, 1);
    // A draw from memory leaves the device without a stream: the next set binds again.
    m_renderer->RenderLine2D({0, 0}, {10, 10}, sColor(u8(255), 255, 255, 255));
    EXPECT_EQ(m_renderer->GetCurrentVertexBuffer(), nullptr);
    m_renderer->SetVertexBuffer(&vb);
    EXPECT_EQ(vb.counts.binds, 2);
    EXPECT_EQ(vb.counts.unbinds, 0);
}

// std::optional lets the test destroy an object and build a new one in the same storage, so the
// new object sits at the old address.
TEST_F(RendererBindingTest, DestroyedObjectsLeaveTheCurrentSlots)
{
    std::optional<cFakeMaterial> material;
    material.emplace(m_renderer.get());
    cFakeMaterial* first = &*material;
    m_renderer->SetMaterial(first);
    material.reset();
    EXPECT_EQ(m_renderer->GetCurrentMaterial(), nullptr);
    // A new object at the same address is bound, not mistaken for the old one.
    material.emplace(m_renderer.get());
    // The test depends on the address being reused; without it the check below would prove
    // nothing.
    ASSERT_EQ(&*material, first);
    m_renderer->SetMaterial(&*material);
    // One bind on the new object shows that the cache no longer holds the old pointer; otherwise
    // the same-address set would be skipped.
    EXPECT_EQ(material->counts.binds, 1);

    std::optional<cFakeShader> shader;
    shader.emplace(m_renderer.get());
    m_renderer->SetShader(&*shader);
    shader.reset();
    EXPECT_EQ(m_renderer->GetCurrentShader(), nullptr);

    const u32 white = 0xFFFFFFFF;
    std::optional<cDeviceTexture> texture;
    texture.emplace(m_renderer.get(), Device(), 1, 1, &white);
    m_renderer->SetTexture(&*texture, 3);
    EXPECT_EQ(texture->counts.binds, 1);
    texture.reset();
    EXPECT_EQ(m_renderer->GetBoundTexture(3), nullptr);
    // Starts from a non-null value, so the device query must actively report an empty stage 3.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    Device()->GetTexture(3, &bound);
    EXPECT_EQ(bound, nullptr);
    texture.emplace(m_renderer.get(), Device(), 1, 1, &white);
    m_renderer->SetTexture(&*texture, 3);
    // The stage-3 slot was cleared when the old texture was destroyed, so the new texture at the
    // same address binds again.
    EXPECT_EQ(texture->counts.binds, 1);

    std::optional<cFakeVertexBuffer> buffer;
    buffer.emplace(m_renderer.get(), Device());
    m_renderer->SetVertexBuffer(&*buffer);
    buffer.reset();
    EXPECT_EQ(m_renderer->GetCurrentVertexBuffer(), nullptr);
}

// The cache is kept per stage. Two sets on stage 0 bind once, and stage 1 adds a second bind, for
// 2 in total. Two null sets on stage 1 reach the device once.
TEST_F(RendererBindingTest, TexturesAreCachedPerStage)
{
    const u32 white = 0xFFFFFFFF;
    cDeviceTexture texture(m_renderer.get(), Device(), 1, 1, &white);
    m_renderer->SetTexture(&texture, 0);
    m_renderer->SetTexture(&texture, 0);
    m_renderer->SetTexture(&texture, 1);
    EXPECT_EQ(texture.counts.binds, 2);
    m_log.Clear();
    m_renderer->SetTexture(nullptr, 1);
    m_renderer->SetTexture(nullptr, 1);
    EXPECT_EQ(m_log.Count("SetTexture", {1}), 1);
    // Stage 0 is emptied before the texture goes out of scope.
    m_renderer->SetTexture(nullptr, 0);
}

// Worked counts from the table: 7 points give 7, 7 line elements give 7/2 = 3, a 7-element strip
// gives 6, 7 triangle elements give 2, a triangle strip gives 7 - 2 = 5, 9 quad elements give 9/4
// = 2, and 2 triangle elements give 0.
TEST_F(RendererBindingTest, PrimitiveCounts)
{
    const struct
    {
        ePrimitiveType type;
        int elements;
        int primitives;
    } cases[] = {
        {PRIM_POINTS, 7, 7},         {PRIM_LINES, 7, 3},  {PRIM_LINE_STRIP, 7, 6}, {PRIM_TRIANGLES, 7, 2},
        {PRIM_TRIANGLE_STRIP, 7, 5}, {PRIM_QUADS, 9, 2},  {PRIM_TRIANGLES, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cDirect3D9Renderer::PrimCount(c.type, c.elements), c.primitives) << c.type;
    // A triangle fan, the value 7 and -1 all throw through RenderPrimitives with the PrimCount
    // message, so the draw checks the type before anything reaches the device.
    for (int type : {int(PRIM_TRIANGLE_FAN), 7, -1}) {
        try {
            m_renderer->RenderPrimitives(static_cast<ePrimitiveType>(type), 0, 6);
            ADD_FAILURE() << type;
        } catch (const cException& e) {
            EXPECT_STREQ(e.GetMessage(), "cDirect3D9Renderer::PrimCount : unhandled primitive type");
        }
    }
}

TEST_F(RendererBindingTest, DrawsOfNoPrimitivesReachNoDevice)
{
    cFakeVertexBuffer vb(m_renderer.get(), Device());
    // None of these calls describes a positive number of primitives, so none of them may produce a
    // device draw.
    m_renderer->RenderIndexedPrimitives(PRIM_TRIANGLES, 0, 3, 2);
    m_renderer->RenderPrimitives(PRIM_TRIANGLE_STRIP, 0, 1);
    m_renderer->RenderPrimitives(PRIM_LINES, 0, -4);
    // The ranged draw needs a vertex buffer.
    m_renderer->RenderIndexedPrimitivesRange(PRIM_TRIANGLES, 0, 0, 3, 3);
    EXPECT_EQ(m_log.Count("DrawIndexedPrimitive") + m_log.Count("DrawPrimitive"), 0);
    m_renderer->SetVertexBuffer(&vb);
    // Six indices make two triangles; the logged call carries that count of 2 along with the other
    // arguments shown.
    m_renderer->RenderIndexedPrimitivesRange(PRIM_TRIANGLES, 0, 6, 4, 6);
    EXPECT_EQ(m_log.Count("DrawIndexedPrimitive", {D3DPT_TRIANGLELIST, 0, 0, 4, 6, 2}), 1);
    m_renderer->SetVertexBuffer(nullptr);
}

TEST_F(RendererBindingTest, BezierCurves)
{
    const sVector3 points[4] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}};
    // Segment counts of 1, 0 and -3 are all rejected by both curve kinds.
    for (int segments : {1, 0, -3}) {
        EXPECT_THROW(m_renderer->RenderBezier2(points, segments), cException);
        EXPECT_THROW(m_renderer->RenderBezier3(points, segments), cException);
    }
    // For RenderBezier3 with one segment, the exception names the point count.
    try {
        m_renderer->RenderBezier3(points, 1);
    } catch (const cException& e) {
        EXPECT_STREQ(e.GetMessage(), "cDirect3D9Renderer::RenderBezier3 : invalid point count");
    }
    m_renderer->RenderBezier2(points, 5);
    m_renderer->RenderBezier3(points, 8);
    // Each curve is drawn as a single line strip whose primitive count equals the segment count,
    // so 5 segments draw 6 points.
    EXPECT_EQ(m_log.Count("DrawPrimitiveUP", {D3DPT_LINESTRIP, 5, 16}), 1);
    EXPECT_EQ(m_log.Count("DrawPrimitiveUP", {D3DPT_LINESTRIP, 8, 16}), 1);
}

TEST_F(RendererBindingTest, CameraViewProjectionAndFrustum)
{
    scene::cCamera& camera = m_renderer->GetDefaultCamera();
    EXPECT_EQ(m_renderer->GetCurrentCamera(), &camera);
    camera.position = {0, 0, 5};
    camera.SetFarPlane(50.0);
    ASSERT_TRUE(camera.projectionChanged);
    // Passing true applies the camera's projection and clears its projectionChanged flag.
    m_renderer->SetCamera(&camera, true);
    EXPECT_FALSE(camera.projectionChanged);
    float p[16];
    m_renderer->GetTransform(MATRIX_PROJECTION, p);
    // Aspect 0 takes the window's; 90 degrees gives 1 on y.
    EXPECT_FLOAT_EQ(p[5], 1.0f);
    EXPECT_FLOAT_EQ(p[0], float(kHeight) / kWidth);
    float v[16];
    m_renderer->GetTransform(MATRIX_VIEW, v);
    // The camera at z = 5 yields a view translation of -5 in element 14.
    EXPECT_FLOAT_EQ(v[14], -5.0f);
    // The camera looks towards -z. The point at z = 10 is behind it, and the point at -50 lies 55
    // units away, beyond the far plane at 50.
    EXPECT_TRUE(camera.frustum->IsPointVisible({0, 0, -10}));
    EXPECT_FALSE(camera.frustum->IsPointVisible({0, 0, 10}));
    EXPECT_FALSE(camera.frustum->IsPointVisible({0, 0, -50}));
    EXPECT_FALSE(camera.frustum->IsPointVisible({20, 0, -10}));

    // Clearing the camera resets the view matrix to identity.
    m_renderer->SetCamera(nullptr, false);
    EXPECT_EQ(m_renderer->GetCurrentCamera(), nullptr);
    m_renderer->GetTransform(MATRIX_VIEW, v);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(v[i], sMatrix4::Identity()[i], 1e-6f) << i;
}

TEST_F(RendererBindingTest, PerspectiveFromTheWindow)
{
    // Mode 1 with zero sizes takes the window's aspect, giving p[0] = kHeight / kWidth and -1 in
    // p[11].
    m_renderer->SetProjection(1, 0, 0, 1.0, 100.0, -1.0, -1.0);
    float p[16];
    m_renderer->GetTransform(MATRIX_PROJECTION, p);
    EXPECT_FLOAT_EQ(p[5], 1.0f);
    EXPECT_FLOAT_EQ(p[0], float(kHeight) / kWidth);
    EXPECT_FLOAT_EQ(p[11], -1.0f);
    // Mode 7 leaves the projection as identity.
    m_renderer->SetProjection(7, 0, 0, 1.0, 100.0, -1.0, -1.0);
    m_renderer->GetTransform(MATRIX_PROJECTION, p);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], sMatrix4::Identity()[i]);
}

// A loader that only reports a type and the ".tga" extension; loading does nothing, since only the
// registration log line is checked.
class cNamedLoader final : public ITexture2DLoader
{
public:
    int GetType() override { return 1; }
    std::string GetExtension() override { return ".tga"; }
    void LoadTexture(IFile*, u8**, u32*, u32*, u32*, u32*, u32*) override {}
};

TEST_F(RendererBindingTest, GuardedCreationLogsAndReturnsNull)
{
    // The missing file makes CreateTexture log "failed" followed by the renderer's message and
    // return null.
    std::string log = Logged([&] { EXPECT_EQ(m_renderer->CreateTexture(std::string("a.tga")), nullptr); });
    EXPECT_EQ(log.rfind("Creating texture( a.tga )... failed\ncCommonRenderer::CreateTexture : ", 0), 0u) << log;
    log = Logged([&] { EXPECT_EQ(m_renderer->CreateFont("f.fnt"), nullptr); });
    EXPECT_EQ(log.rfind("cCommonRenderer::CreateFont : ", 0), 0u) << log;
    // A shader file that cannot be opened gives null without a message of the renderer.
    EXPECT_EQ(m_renderer->CreateShaderFromFile("s.txt", "", ""), nullptr);
    // CreateShader and both memory-usage queries throw instead of returning.
    EXPECT_THROW(m_renderer->CreateShader("s", {}, {}), cException);
    EXPECT_THROW(m_renderer->GetTexture3DMemoryUsage(), cException);
    EXPECT_THROW(m_renderer->GetTextureCubeMemoryUsage(), cException);

    cNamedLoader loader;
    log = Logged([&] { m_renderer->RegisterTexture2DLoader(&loader); });
    EXPECT_EQ(log, "Registering texture loader for '.tga'... done\n");
}

} // namespace
} // namespace videotest
