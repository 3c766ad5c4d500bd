/*
 * Checks the recording test renderer that the other scene tests use to observe draw calls.
 * Constructing it installs it as quorbel::g_pRenderer, and destroying it clears that pointer. Each
 * call appends one text line to its public calls list. It caches resources by name and counts
 * their references, and Unreleased reports what is still held. Buffers keep their layout and raw
 * bytes so that tests can read back what was written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "support/recording_renderer.h"

using namespace quorbeltest;

TEST(RecordingRenderer, InstallsItselfAndWritesOneLinePerCall)
{
    {
        // The inner scope lets the test check, once the renderer is destroyed, that the global
        // pointer is null again.
        cRecordingRenderer renderer;
        EXPECT_EQ(&renderer, quorbel::g_pRenderer);
        renderer.SetBlendMode(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
        renderer.SetAlphaTest(CMP_GEQUAL, 0.5f);
        ITexture2D* texture = renderer.CreateTexture("data/a.tga");
        renderer.SetTexture(texture, 0);
        renderer.SetTexture(nullptr, 0);
        renderer.RenderIndexedPrimitivesRange(PRIM_TRIANGLE_STRIP, 0, 4, 24, 4);
        texture->Release();
        // Enum arguments are printed as numbers, a null texture prints as "null", and Release is
        // logged as ReleaseTexture with the file name.
        EXPECT_EQ((std::vector<std::string>{"SetBlendMode 7 8", "SetAlphaTest 6 0.5", "CreateTexture data/a.tga",
                                            "SetTexture data/a.tga 0", "SetTexture null 0",
                                            "RenderIndexedPrimitivesRange 4 0 4 24 4", "ReleaseTexture data/a.tga"}),
                  renderer.calls);
        EXPECT_EQ(CMP_GEQUAL, renderer.GetAlphaTestFunc());
    }
    EXPECT_EQ(nullptr, quorbel::g_pRenderer);
}

TEST(RecordingRenderer, ResourcesAreCachedByNameAndCountTheirReferences)
{
    cRecordingRenderer renderer;
    // A name listed in missingFiles makes CreateTexture fail with null instead of producing a
    // texture.
    renderer.missingFiles.insert("gone.tga");
    EXPECT_EQ(nullptr, renderer.CreateTexture("gone.tga"));
    ITexture2D* first = renderer.CreateTexture("a.tga");
    // A second create of the same name returns the cached object and adds a reference, so "a.tga"
    // has to be released twice before it is gone.
    EXPECT_EQ(first, renderer.CreateTexture("a.tga"));
    IShader* shader = renderer.CreateShaderFromFile("water.txt", "", "");
    shader->SetUniform1i("u_Reflection", 1);
    // SetUniform1i is stored as a one-element float list under the uniform's name.
    EXPECT_EQ(std::vector<float>{1.0f}, renderer.shaders[0]->uniforms["u_Reflection"]);

    first->Release();
    // After one of the two releases, "a.tga" is listed with one reference still held ("x1") next
    // to the unreleased shader.
    EXPECT_EQ((std::vector<std::string>{"a.tga x1", "water.txt x1"}), renderer.Unreleased());
    first->Release();
    shader->Release();
    EXPECT_TRUE(renderer.Unreleased().empty());
}

TEST(RecordingRenderer, BuffersKeepTheirLayoutAndData)
{
    cRecordingRenderer renderer;
    // The third element is the VERTEX_END terminator, and it is stored in the layout as well,
    // which makes three entries.
    const sVertexElement layout[] = {{0, T_FLOAT, 3, VERTEX_POSITION}, {12, T_FLOAT, 2, VERTEX_TEXCOORD0},
                                     {0, 0, 0, VERTEX_END}};
    IVertexBuffer* vertices = renderer.CreateVertexBuffer(BUFFER_STATIC, layout, 20, 40);
    ASSERT_EQ(1u, renderer.vertexBuffers.size());
    EXPECT_EQ(3u, renderer.vertexBuffers[0]->layout.size());
    // Lock exposes the buffer's own bytes, so float index 1 lands at byte offset 4 of data, where
    // the memcpy below reads it back.
    static_cast<float*>(vertices->Lock(true))[1] = 2.5f;
    vertices->Unlock();
    float second = 0;
    std::memcpy(&second, renderer.vertexBuffers[0]->data.data() + 4, 4);
    EXPECT_EQ(2.5f, second);

    IIndexBuffer* indices = renderer.CreateIndexBuffer(BUFFER_STATIC, T_USHORT, 6);
    const u16 values[3] = {3, 0, 1};
    // The size is in bytes: 6 bytes holds three u16 values, and Indices reads them back as {3, 0,
    // 1}.
    indices->SetData(values, 6);
    EXPECT_EQ((std::vector<u16>{3, 0, 1}), renderer.indexBuffers[0]->Indices());
    vertices->Release();
    indices->Release();
    EXPECT_TRUE(renderer.Unreleased().empty());
}
