/*
 * Checks the sky box against a recording renderer: the geometry its constructor uploads, the calls
 * one Render makes, how faces map to quads and textures, and what happens without buffers. The
 * renderer and fake engine are declared before the sky pointer, so both exist when cSky is
 * constructed. TearDown releases the sky, then requires that nothing the renderer made is still
 * unreleased.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "support/recording_renderer.h"
#include "scene/sky_box_impl.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

struct SkyBox : ::testing::Test
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    cSky* sky = new cSky();

    void TearDown() override
    {
        if (sky)
            sky->Release();
        EXPECT_TRUE(renderer.Unreleased().empty());
    }

    std::vector<std::string> RenderCalls(const sVector3& camera)
    {
        // Clearing first leaves only this Render's calls, not the buffer creation the constructor
        // did.
        renderer.calls.clear();
        sky->Render(camera);
        return renderer.calls;
    }
};

TEST_F(SkyBox, BuffersHoldTheBoxAndOneStripPerQuad)
{
    // Stride 20 is five floats per vertex, and 480 bytes are 24 vertices: four corners for each of
    // six quads. Texture coordinates start at byte 12, after the three position floats.
    ASSERT_EQ(renderer.vertexBuffers.size(), 1u);
    const auto& vertices = *renderer.vertexBuffers[0];
    EXPECT_EQ(vertices.usage, video::BUFFER_STATIC);
    EXPECT_EQ(vertices.stride, 20u);
    ASSERT_EQ(vertices.data.size(), 480u);
    ASSERT_EQ(vertices.layout.size(), 3u);
    EXPECT_EQ(vertices.layout[1].offset, 12u);
    EXPECT_EQ(vertices.layout[1].usage, video::VERTEX_TEXCOORD0);

    f32 floats[120];
    std::memcpy(floats, vertices.data.data(), sizeof(floats));
    // Quad 1 corner 2 and quad 4 corner 3: (x, y, z, u, v).
    const std::vector<f32> right(floats + 30, floats + 35);
    EXPECT_EQ(right, (std::vector<f32>{1, 1, 1, 1, 1}));
    const std::vector<f32> top(floats + 95, floats + 100);
    EXPECT_EQ(top, (std::vector<f32>{-1, 1, 1, 1, 0}));
    // Every vertex height lies between 0 and 1, so the box rises from y 0 instead of being centred
    // on it.
    for (int v = 0; v < 24; ++v) {
        EXPECT_GE(floats[v * 5 + 1], 0.0f);
        EXPECT_LE(floats[v * 5 + 1], 1.0f);
    }

    ASSERT_EQ(renderer.indexBuffers.size(), 1u);
    const std::vector<u16> indices = renderer.indexBuffers[0]->Indices();
    ASSERT_EQ(indices.size(), 24u);
    // Each quad's strip runs b, b+1, b+3, b+2, so quad 2 uses 8, 9, 11, 10: two triangles over its
    // four corners.
    for (u16 quad = 0; quad < 6; ++quad) {
        const std::vector<u16> strip(indices.begin() + quad * 4, indices.begin() + quad * 4 + 4);
        const u16 b = static_cast<u16>(quad * 4);
        EXPECT_EQ(strip, (std::vector<u16>{b, static_cast<u16>(b + 1), static_cast<u16>(b + 3),
                                           static_cast<u16>(b + 2)}));
    }
}

TEST_F(SkyBox, DrawsFiveQuadsCentredOnTheCameraWithoutBottom)
{
    // The transform's last row is the camera plus the offset: (1, 2 - 0.2, 3) = (1, 1.8, 3). Quads
    // without a texture still draw with null bound, except the bottom quad at index 20, which is
    // skipped. Afterwards the buffers, depth writes and cull mode are set back in reverse order.
    sky->SetYOffset(-0.2f);
    sky->SetTexture(SKY_LEFT, "left.tga");
    sky->SetTexture(SKY_TOP, "top.tga");
    const std::vector<std::string> expected = {
        "PushTransform 0",
        "SetTransform 0 (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1.8, 3, 1) true",
        "SetCullMode 0",
        "SetDepthWrite false",
        "SetVertexBuffer vb0",
        "SetIndexBuffer ib0",
        "SetTexture left.tga 0",
        "RenderIndexedPrimitivesRange 4 0 0 24 4",
        "SetTexture null 0",
        "RenderIndexedPrimitivesRange 4 0 4 24 4",
        "SetTexture null 0",
        "RenderIndexedPrimitivesRange 4 0 8 24 4",
        "SetTexture null 0",
        "RenderIndexedPrimitivesRange 4 0 12 24 4",
        "SetTexture top.tga 0",
        "RenderIndexedPrimitivesRange 4 0 16 24 4",
        "SetIndexBuffer null",
        "SetVertexBuffer null",
        "SetDepthWrite true",
        "SetCullMode 2",
        "PopTransform 0",
    };
    EXPECT_EQ(RenderCalls({1, 2, 3}), expected);
}

TEST_F(SkyBox, BottomFaceDrawsLastAndFacesMapToTheirQuads)
{
    // Files go in face order 0 to 5, yet textures are drawn as l, r, f, k, t, b. So quads 0 to 5
    // hold faces 0, 1, 4, 5, 2, 3, and the bottom's quad 5 comes last.
    const char* files[] = {"l", "r", "t", "b", "f", "k"};
    for (u32 face = 0; face < SKY_FACE_COUNT; ++face)
        sky->SetTexture(face, files[face]);
    std::vector<std::string> textures;
    for (const auto& line : RenderCalls({}))
        if (line.rfind("SetTexture", 0) == 0)
            textures.push_back(line);
    EXPECT_EQ(textures, (std::vector<std::string>{"SetTexture l 0", "SetTexture r 0", "SetTexture f 0",
                                                  "SetTexture k 0", "SetTexture t 0", "SetTexture b 0"}));
    EXPECT_EQ(renderer.CallsStartingWith("RenderIndexedPrimitivesRange").back(),
              "RenderIndexedPrimitivesRange 4 0 20 24 4");
}

TEST_F(SkyBox, TexturesAreClampedReplacedAndNamed)
{
    renderer.missingFiles.insert("missing.tga");
    sky->SetTexture(SKY_BACK, "back.tga");
    ASSERT_NE(sky->GetTexture(SKY_BACK), nullptr);
    EXPECT_EQ(sky->GetTexture(SKY_BACK)->GetClamp(), 2);
    EXPECT_STREQ(sky->GetTextureName(SKY_BACK), "back.tga");

    // A failed load still replaces the face's texture, leaving no texture and an empty name.
    sky->SetTexture(SKY_BACK, "missing.tga");
    EXPECT_EQ(sky->GetTexture(SKY_BACK), nullptr);
    EXPECT_STREQ(sky->GetTextureName(SKY_BACK), "");
    sky->SetTexture(SKY_FRONT, "");
    EXPECT_EQ(sky->GetTexture(SKY_FRONT), nullptr);

    // Faces outside the box are ignored.
    renderer.calls.clear();
    sky->SetTexture(6, "six.tga");
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(sky->GetTexture(6), nullptr);
    EXPECT_STREQ(sky->GetTextureName(99), "");
    EXPECT_EQ(sky->GetType(), ENTITY_SKY);
}

TEST(SkyBoxWithoutBuffers, DrawsNothing)
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    // With buffer creation failing the sky has nothing to draw, so Render issues no call at all,
    // not even the transform push.
    renderer.buffersFail = true;
    cSky* sky = new cSky();
    renderer.calls.clear();
    sky->Render({});
    EXPECT_TRUE(renderer.calls.empty());
    sky->Release();
}

} // namespace
