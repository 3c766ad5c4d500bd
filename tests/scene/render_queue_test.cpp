/*
 * Tests how meshes become render-queue items and how the queue is sorted and drawn, using the
 * recording renderer's call log. The fixture builds a four-subset mesh with known textures, then
 * clears the log so each test sees only its own calls. AddMeshToRenderQueue appends one item per
 * subset. SortRenderQueue groups items by texture with untextured ones first, nearest first inside
 * each group. The draw functions then emit per-item transform, buffer and texture calls, and
 * always unbind at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/render_queue.h"
#include "scene/static_mesh_impl.h"
#include "mesh_test_support.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace quorbel::video;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

// A matrix with distinct elements 1..16 (translation 13, 14, 15).
sMatrix4 Counting(float first = 1.0f)
{
    // For example, Counting(100) fills m[0] = 100 through m[15] = 115, so every element is
    // distinct and a transpose is visible in the output.
    sMatrix4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = first + static_cast<float>(i);
    return m;
}

// Values are truncated to int, which is exact here because Counting only produces whole numbers.
std::string Floats(const float* values)
{
    std::string text = "(";
    for (int i = 0; i < 16; ++i)
        text += (i ? ", " : "") + std::to_string(static_cast<int>(values[i]));
    return text + ")";
}

std::string Transposed(const sMatrix4& m)
{
    return Floats(m.Transposed().m);
}

// Call lines with the float lists written as the recording renderer does.
std::string SetWorld(const sMatrix4& m)
{
    // Matches the recorder's format for setting the world transform: transform code 0, the 16
    // values, then the trailing flag printed as true.
    std::string text = "SetTransform 0 (";
    for (int i = 0; i < 16; ++i)
        text += (i ? ", " : "") + std::to_string(static_cast<int>(m.m[i]));
    return text + ") true";
}

class RenderQueue : public testing::Test
{
protected:
    // AddTriangle gives each subset its own buffers, which is why later expectations name vb0..vb3
    // and ib0..ib3 in subset order.
    void SetUp() override
    {
        // Subsets: 0 "a" (b.tga), 1 "b" (no texture), 2 "c" (a.tga), 3 "d" (b.tga).
        CapturedOutput([&] {
            AddTriangle(m_mesh, "a", "b.tga");
            AddTriangle(m_mesh, "b", "");
            AddTriangle(m_mesh, "c", "a.tga");
            AddTriangle(m_mesh, "d", "b.tga");
        });
        // Buffer and texture creation during setup would otherwise show up in every test's
        // expected call list.
        m_renderer.calls.clear();
    }

    std::vector<std::string> Order(const tRenderQueue& queue)
    {
        std::vector<std::string> names;
        for (const sRenderItem& item : queue)
            names.push_back(item.subset->GetName());
        return names;
    }

    cRecordingRenderer m_renderer;
    cStaticMesh m_mesh{nullptr};
};

} // namespace

TEST_F(RenderQueue, AMeshAddsOneItemPerSubsetWithItsPlacement)
{
    tRenderQueue queue;
    const sMatrix4 placement = Counting();
    // The matrix is copied into each item, so comparing bytes with placement works even though the
    // queue holds no pointer to it.
    AddMeshToRenderQueue(queue, &m_mesh, placement.m, 0.5f, 12.0f);
    ASSERT_EQ(4u, queue.size());
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(m_mesh.GetSubset(i), queue[i].subset);
        EXPECT_EQ(0, std::memcmp(placement.m, queue[i].matrix, sizeof(placement.m)));
        EXPECT_EQ(0.5f, queue[i].weight);
        EXPECT_EQ(12.0f, queue[i].distance);
    }

    cStaticMesh empty(nullptr);
    // A mesh with no subsets and a null mesh both add nothing, so the size stays at 4.
    AddMeshToRenderQueue(queue, &empty, placement.m, 1.0f, 0.0f);
    AddMeshToRenderQueue(queue, nullptr, placement.m, 1.0f, 0.0f);
    EXPECT_EQ(4u, queue.size());

    // Emptying keeps the storage for the next frame.
    const std::size_t capacity = queue.capacity();
    // clear on a std::vector-like queue keeps its allocation, so per-frame refills do not
    // reallocate.
    queue.clear();
    EXPECT_EQ(capacity, queue.capacity());
}

TEST_F(RenderQueue, SortingGroupsSubsetsByTextureWithUntexturedFirst)
{
    tRenderQueue queue;
    AddMeshToRenderQueue(queue, &m_mesh, sMatrix4::Identity().m, 1.0f, 0.0f);
    AddMeshToRenderQueue(queue, &m_mesh, Counting().m, 1.0f, 0.0f);
    // Two copies of the four subsets give 8 items: two untextured ("b"), four with b.tga ("a" and
    // "d" twice each), and two with a.tga.
    SortRenderQueue(queue);
    ASSERT_EQ(8u, queue.size());

    std::vector<video::ITexture*> textures;
    for (const sRenderItem& item : queue)
        textures.push_back(item.subset->GetTexture());
    // Untextured items compare as null pointers, which is the lowest pointer value, so they must
    // lead the sorted order.
    EXPECT_EQ(nullptr, textures[0]);
    EXPECT_EQ(nullptr, textures[1]);
    EXPECT_TRUE(std::is_sorted(textures.begin(), textures.end(), std::less<video::ITexture*>()));
    // Each texture forms one run: b.tga four times, a.tga twice.
    int changes = 0;
    for (std::size_t i = 1; i < textures.size(); ++i)
        changes += textures[i] != textures[i - 1];
    // Three runs give exactly two boundaries, null to one texture and that texture to the other,
    // whichever texture pointer is lower.
    EXPECT_EQ(2, changes);
}

TEST_F(RenderQueue, SortingDrawsTheItemsOfOneTextureNearestFirst)
{
    // Subsets a and d share b.tga; five placements at scattered distances.
    tRenderQueue queue;
    // Each placement adds four items, one per subset, so five distances give 20 items.
    for (float distance : {30.0f, 5.0f, 50.0f, 0.5f, 12.0f})
        AddMeshToRenderQueue(queue, &m_mesh, Counting(distance).m, 1.0f, distance);
    SortRenderQueue(queue);
    ASSERT_EQ(20u, queue.size());
    for (std::size_t i = 1; i < queue.size(); ++i) {
        // Only neighbours that share a texture are checked; where the texture changes, the
        // distance order starts again.
        if (queue[i].subset->GetTexture() != queue[i - 1].subset->GetTexture())
            continue;
        EXPECT_LE(queue[i - 1].distance, queue[i].distance) << "item " << i;
    }
}

TEST_F(RenderQueue, FixedFunctionDrawSetsEachWorldTransformAndUnbindsAtTheEnd)
{
    tRenderQueue queue;
    const sMatrix4 placement = Counting();
    AddMeshToRenderQueue(queue, &m_mesh, placement.m, 1.0f, 0.0f);
    // Keeps only subsets "a" (b.tga) and "b" (no texture), so the log shows one textured and one
    // untextured item.
    queue.resize(2);
    DrawRenderQueue(queue);
    // Each item is wrapped in PushTransform and PopTransform around its world matrix, buffer
    // binds, texture bind and a ranged draw of 3 indices. The three unbinding calls come once,
    // after the last item.
    EXPECT_EQ((std::vector<std::string>{"PushTransform 0", SetWorld(placement), "SetVertexBuffer vb0",
                                        "SetIndexBuffer ib0", "SetTexture b.tga 0",
                                        "RenderIndexedPrimitivesRange 3 0 0 3 3", "PopTransform 0",
                                        "PushTransform 0", SetWorld(placement), "SetVertexBuffer vb1",
                                        "SetIndexBuffer ib1", "SetTexture null 0",
                                        "RenderIndexedPrimitivesRange 3 0 0 3 3", "PopTransform 0",
                                        "SetVertexBuffer null", "SetIndexBuffer null", "SetTexture null 0"}),
              m_renderer.calls);

    m_renderer.calls.clear();
    // An empty queue still produces the closing unbinds, so the renderer never keeps stale buffers
    // bound.
    DrawRenderQueue(tRenderQueue());
    EXPECT_EQ((std::vector<std::string>{"SetVertexBuffer null", "SetIndexBuffer null", "SetTexture null 0"}),
              m_renderer.calls);
}

TEST_F(RenderQueue, ShadedDrawHandsTheProgramTransposedMatrices)
{
    IShader* shader = m_renderer.CreateShaderFromFile("objects.txt", "", "");
    ASSERT_NE(nullptr, shader);
    const sMatrix4 view = Counting(100.0f);
    const sMatrix4 projection = Counting(200.0f);
    // The shaded draw reads the view and projection matrices from the renderer, so they are set
    // here and the log is cleared afterwards.
    m_renderer.SetTransform(MATRIX_VIEW, view.m, false);
    m_renderer.SetTransform(MATRIX_PROJECTION, projection.m, false);
    tRenderQueue queue;
    const sMatrix4 placement = Counting();
    AddMeshToRenderQueue(queue, &m_mesh, placement.m, 1.0f, 0.0f);
    queue.resize(1);
    m_renderer.calls.clear();

    DrawRenderQueueShaded(queue, shader);
    const std::string name = m_renderer.NameOf(shader);
    // Builds the line the recorder writes for a matrix uniform, with the matrix transposed as the
    // program receives it.
    const auto uniform = [&](const char* uniformName, const sMatrix4& m) {
        std::string line = "Uniform " + name + " " + uniformName + " (";
        const sMatrix4 t = m.Transposed();
        for (int i = 0; i < 16; ++i)
            line += (i ? ", " : "") + std::to_string(static_cast<int>(t.m[i]));
        return line + ")";
    };
    // View and projection are uploaded once before the items. The world matrix is uploaded per
    // item, right after the fixed-function SetTransform.
    EXPECT_EQ((std::vector<std::string>{"SetShader " + name, uniform("u_ViewMatrix", view),
                                        uniform("u_ProjectionMatrix", projection), "PushTransform 0",
                                        SetWorld(placement), uniform("u_WorldMatrix", placement),
                                        "SetVertexBuffer vb0", "SetIndexBuffer ib0", "SetTexture b.tga 0",
                                        "RenderIndexedPrimitivesRange 3 0 0 3 3", "PopTransform 0",
                                        "SetVertexBuffer null", "SetIndexBuffer null", "SetTexture null 0",
                                        "SetShader null"}),
              m_renderer.calls);
    // Element (r, c) of what the program gets is element (c, r) of the source.
    EXPECT_EQ(static_cast<float>(placement.m[1]), m_renderer.shaders[0]->uniforms["u_WorldMatrix"][4]);
    EXPECT_EQ(Transposed(placement), Floats(m_renderer.shaders[0]->uniforms["u_WorldMatrix"].data()));

    m_renderer.calls.clear();
    DrawRenderQueueShaded(tRenderQueue(), shader);
    EXPECT_EQ("SetVertexBuffer null", m_renderer.calls.at(3));
    EXPECT_EQ("SetShader null", m_renderer.calls.back());
    // The seven calls for an empty queue are: SetShader, the two matrix uniforms, the three
    // unbinds and SetShader null. That puts SetVertexBuffer null at index 3.
    EXPECT_EQ(7u, m_renderer.calls.size());
    shader->Release();
}

TEST_F(RenderQueue, RenderStaticMeshDrawsEverySubsetFromIndexZeroAndLeavesThemBound)
{
    // Unlike the queue draws, this binds the texture first, uses the non-ranged draw, touches no
    // transforms and leaves the last buffers and texture bound.
    RenderStaticMesh(&m_mesh);
    std::vector<std::string> expected;
    const char* textures[] = {"b.tga", "null", "a.tga", "b.tga"};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        expected.insert(expected.end(), {"SetTexture " + std::string(textures[i]) + " 0", "SetVertexBuffer vb" + n,
                                         "SetIndexBuffer ib" + n, "RenderIndexedPrimitives 3 0 3 3"});
    }
    EXPECT_EQ(expected, m_renderer.calls);

    m_renderer.calls.clear();
    // A null mesh produces no calls at all.
    RenderStaticMesh(nullptr);
    EXPECT_TRUE(m_renderer.calls.empty());
}
