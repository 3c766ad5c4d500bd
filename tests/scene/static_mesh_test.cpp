/*
 * Checks the static mesh's loading, bounds, subset lookup, drawing and failure handling against a
 * recording renderer. Meshes are read from text files written through cSceneFiles. Each node
 * becomes a subset with its own vertex and index buffers, each filled by a lock and an unlock, and
 * with a texture when the node names a material. The resource manager's cache is checked for
 * sharing by reference count and for dropping meshes on their last release or on a failed load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/resource_manager.h"
#include "scene/static_mesh.h"
#include "scene/static_mesh_impl.h"
#include "mesh_test_support.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace quorbel::video;
using namespace scenetest;
using quorbeltest::cRecordingIndexBuffer;
using quorbeltest::cRecordingRenderer;

namespace {

// The roof has every optional block and a material. The wall has only positions and two faces, so
// it shows the defaults.
const char* const kTwoNodes =
    "node \"roof\" {\n"
    "\tmaterial \"data/roof.tga\"\n"
    "\tvertices 3 {\n\t\t10 1 2\n\t\t20 1 2\n\t\t15 4 2\n\t}\n"
    "\tuv 3 {\n\t\t0 0\n\t\t1 0\n\t\t0.5 1\n\t}\n"
    "\tnormals 3 {\n\t\t0 0 1\n\t\t0 0 1\n\t\t0 0 1\n\t}\n"
    "\tcolors 3 {\n\t\t1 0.5 0\n\t\t1 1 1\n\t\t0 0 0\n\t}\n"
    "\tfaces 1 {\n\t\t0 1 2\n\t}\n"
    "}\n"
    "node \"wall\" {\n"
    "\tvertices 4 {\n\t\t10 -1 2\n\t\t20 -1 2\n\t\t20 1 2\n\t\t10 1 2\n\t}\n"
    "\tfaces 2 {\n\t\t0 1 2\n\t\t0 2 3\n\t}\n"
    "}\n";

class StaticMesh : public testing::Test
{
protected:
    // Loads the text as "m.mesh" into a mesh without owner.
    std::unique_ptr<cStaticMesh> Load(const std::string& text, u16 flags, bool* loaded = nullptr)
    {
        m_files.Write("m.mesh", text);
        auto mesh = std::make_unique<cStaticMesh>(nullptr);
        const bool result = mesh->Load("m.mesh", flags);
        if (loaded)
            *loaded = result;
        return mesh;
    }

    cSceneFiles m_files;
    cRecordingRenderer m_renderer;
};

} // namespace

TEST_F(StaticMesh, LoadUploadsEachNodeIntoItsOwnBuffers)
{
    bool loaded = false;
    std::unique_ptr<cStaticMesh> mesh;
    const std::string log = CapturedOutput([&] { mesh = Load(kTwoNodes, kSceneMeshLoadFlags, &loaded); });
    ASSERT_TRUE(loaded);
    EXPECT_EQ("Loading static mesh( m.mesh )... succeeded\n", log);
    EXPECT_EQ("m.mesh", mesh->GetName());
    ASSERT_EQ(2u, mesh->GetSubsetCount());

    // Byte sizes follow the counts. The roof's 3 vertices of 36 bytes make 108 and its 3 16-bit
    // indices make 6; the wall's 4 vertices make 144 and its 6 indices make 12. Each node's vertex
    // buffer is filled before its index buffer. The roof's texture is made after its buffers and
    // before the wall's.
    EXPECT_EQ((std::vector<std::string>{"CreateVertexBuffer vb0 1 36 108", "CreateIndexBuffer ib0 1 3 6",
                                        "Lock vb0 true", "Unlock vb0", "Lock ib0 true", "Unlock ib0",
                                        "CreateTexture data/roof.tga", "CreateVertexBuffer vb1 1 36 144",
                                        "CreateIndexBuffer ib1 1 3 12", "Lock vb1 true", "Unlock vb1",
                                        "Lock ib1 true", "Unlock ib1"}),
              m_renderer.calls);

    IMeshNode* roof = mesh->GetSubset(0);
    EXPECT_EQ("roof", roof->GetName());
    EXPECT_EQ(3u, roof->GetVertexCount());
    EXPECT_EQ(3u, roof->GetIndexCount());
    // Each node starts at vertex and index 0 because it draws from buffers of its own.
    EXPECT_EQ(0u, roof->GetFirstVertex());
    EXPECT_EQ(0u, roof->GetFirstIndex());
    ASSERT_NE(nullptr, roof->GetTexture());
    EXPECT_EQ("data/roof.tga", roof->GetTexture()->GetName());
    EXPECT_EQ(16, roof->GetTexture()->GetAnisotropy());

    const auto& vb = *m_renderer.vertexBuffers[0];
    // The stride is the sum of three position floats, four colour bytes, three normal floats and
    // two uv floats: 12 + 4 + 12 + 8 = 36.
    EXPECT_EQ(36u, vb.stride);
    ASSERT_EQ(5u, vb.layout.size());
    const sPackedVertex first = PackedVertex(vb, 0);
    EXPECT_EQ(10.0f, first.position[0]);
    // Colour (1, 0.5, 0) becomes bytes 255, 127, 0: 0.5 times 255 is 127.5, stored as 127, and
    // alpha is filled with 255.
    EXPECT_EQ((std::vector<u8>{255, 127, 0, 255}), std::vector<u8>(first.color, first.color + 4));
    EXPECT_EQ(1.0f, first.normal[2]);
    EXPECT_EQ(0.5f, PackedVertex(vb, 2).uv[0]);
    EXPECT_EQ((std::vector<u16>{0, 1, 2, 0, 2, 3}), m_renderer.indexBuffers[1]->Indices());

    IMeshNode* wall = mesh->GetSubset(1);
    EXPECT_EQ(nullptr, wall->GetTexture());
    EXPECT_EQ(6u, wall->GetIndexCount());

    mesh.reset();
    EXPECT_TRUE(m_renderer.Unreleased().empty());
}

TEST_F(StaticMesh, NodeBoxesHugTheVerticesWhileTheMeshBoxContainsTheOrigin)
{
    std::unique_ptr<cStaticMesh> mesh = Load(kTwoNodes, 0);
    const sAABB& roof = mesh->GetSubset(0)->GetBoundingBox();
    EXPECT_EQ(sVector3(10, 1, 2), roof.min);
    EXPECT_EQ(sVector3(20, 4, 2), roof.max);
    // The mesh box grows from the origin, not from the first vertex. No vertex has x below 10 or z
    // below 2, yet the box reaches 0 on both, while y goes down to the wall's -1.
    EXPECT_EQ(sVector3(0, -1, 0), mesh->GetBoundingBox().min);
    EXPECT_EQ(sVector3(20, 4, 2), mesh->GetBoundingBox().max);

    // An empty file loads with no subsets and a zero box.
    std::unique_ptr<cStaticMesh> empty = Load("", 0);
    EXPECT_EQ(0u, empty->GetSubsetCount());
    EXPECT_EQ(sVector3(), empty->GetBoundingBox().min);
    EXPECT_EQ(sVector3(), empty->GetBoundingBox().max);
}

TEST_F(StaticMesh, SubsetsAreFoundByNameFromTheLast)
{
    cStaticMesh mesh(nullptr);
    ASSERT_TRUE(AddTriangle(mesh, "a", ""));
    ASSERT_TRUE(AddTriangle(mesh, "b", ""));
    ASSERT_TRUE(AddTriangle(mesh, "a", ""));
    // Lookup goes from the last subset backwards, so the second "a", at index 2, wins. Names
    // compare case-sensitively.
    EXPECT_EQ(2, mesh.FindSubset("a"));
    EXPECT_EQ(1, mesh.FindSubset("b"));
    EXPECT_EQ(-1, mesh.FindSubset("A"));
    EXPECT_EQ(mesh.GetSubset(2), mesh.GetSubsetByName("a"));
    EXPECT_EQ(nullptr, mesh.GetSubsetByName("c"));
    // An index equal to the count is out of range and yields null.
    EXPECT_EQ(nullptr, mesh.GetSubset(mesh.GetSubsetCount()));
}

TEST_F(StaticMesh, RenderDrawsEverySubsetAndUnbindsOnlyWhatItBound)
{
    cStaticMesh mesh(nullptr);
    ASSERT_TRUE(AddTriangle(mesh, "leaves", "leaves.tga"));
    ASSERT_TRUE(AddTriangle(mesh, "bark", ""));
    m_renderer.calls.clear();
    mesh.Render();
    // Only the textured subset binds a texture and unbinds it afterwards; the bark subset issues
    // no SetTexture at all. Buffers are unbound index buffer first, the reverse of binding.
    EXPECT_EQ((std::vector<std::string>{"SetTexture leaves.tga 0", "SetVertexBuffer vb0", "SetIndexBuffer ib0",
                                        "RenderIndexedPrimitivesRange 3 0 0 3 3", "SetIndexBuffer null",
                                        "SetVertexBuffer null", "SetTexture null 0", "SetVertexBuffer vb1",
                                        "SetIndexBuffer ib1", "RenderIndexedPrimitivesRange 3 0 0 3 3",
                                        "SetIndexBuffer null", "SetVertexBuffer null"}),
              m_renderer.calls);
}

TEST_F(StaticMesh, TangentsNeedNormalsAndAreOnlyStoredWithTheTangentFlag)
{
    const std::vector<sMeshVertex> triangle = {MeshVertex({0, 0, 0}, {0, 0}), MeshVertex({2, 0, 0}, {1, 0}),
                                               MeshVertex({0, 3, 0}, {0, 1})};
    struct sCase
    {
        u16 flags;
        sVector3 tangent;
        sVector3 binormal;
    };
    // With u along x and v along y, the tangent comes out as (1, 0, 0), and the binormal is
    // expected as (0, -1, 0).
    const sCase cases[] = {
        {0x14, {1, 0, 0}, {0, -1, 0}},
        // Tangent elements without the normal flag stay zero.
        {0x10, {}, {}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.flags);
        cStaticMesh mesh(nullptr);
        std::vector<sMeshVertex> vertices = triangle;
        std::vector<u16> indices = {0, 1, 2};
        // The empty file is loaded only to give the mesh these flags, which then decide the layout
        // AddSubset builds. Loading no nodes makes no buffer, so back() is this subset's buffer.
        m_files.Write("t.mesh", "");
        ASSERT_TRUE(mesh.Load("t.mesh", c.flags));
        ASSERT_TRUE(mesh.AddSubset("t", "", 3, 3, vertices.data(), indices.data()));
        const auto& vb = *m_renderer.vertexBuffers.back();
        // Flag 0x04 puts 12 bytes of normal after the position, which moves the tangent from byte
        // 12 to byte 24; the binormal follows the tangent.
        const u32 tangentOffset = (c.flags & 0x04) ? 24 : 12;
        for (u32 v = 0; v < 3; ++v) {
            sVector3 tangent, binormal;
            std::memcpy(&tangent, vb.data.data() + v * vb.stride + tangentOffset, 12);
            std::memcpy(&binormal, vb.data.data() + v * vb.stride + tangentOffset + 12, 12);
            EXPECT_EQ(c.tangent, tangent);
            EXPECT_EQ(c.binormal, binormal);
        }
    }
}

TEST_F(StaticMesh, NodesThatCannotBeDrawnAreRefusedBeforeAnythingIsMade)
{
    struct sCase
    {
        const char* what;
        u32 vertexCount;
        u32 indexCount;
        std::vector<u16> indices;
    };
    // Each case breaks one rule: a node needs vertices and indices, every index must be below the
    // vertex count, and there may be at most 65536 vertices, the most that 16-bit indices can
    // reach.
    const sCase cases[] = {
        {"no vertices", 0, 3, {0, 0, 0}},
        {"no indices", 3, 0, {}},
        {"index beyond the vertices", 3, 3, {0, 1, 3}},
        {"too many vertices", 65537, 3, {0, 1, 2}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cStaticMesh mesh(nullptr);
        std::vector<sMeshVertex> vertices(c.vertexCount);
        std::vector<u16> indices = c.indices;
        bool added = true;
        const std::string log = CapturedOutput([&] {
            added = mesh.AddSubset("n", "t.tga", c.vertexCount, c.indexCount, vertices.data(), indices.data());
        });
        EXPECT_FALSE(added);
        EXPECT_EQ(0u, mesh.GetSubsetCount());
        EXPECT_NE(std::string::npos, log.find("cStaticMesh::AddSubset : node 'n'")) << log;
    }
    // Checked after all the cases: no refused node created a buffer or loaded its texture.
    EXPECT_TRUE(m_renderer.calls.empty());
}

TEST_F(StaticMesh, ABufferThatCannotBeMadeOrFilledFailsTheLoadAndReleasesEverything)
{
    // The index buffer's lock fails when it has no storage.
    struct cLockFailingRenderer : cRecordingRenderer
    {
        // Ignores the requested size and makes a 0-byte buffer, whose lock then fails.
        IIndexBuffer* CreateIndexBuffer(eBufferUsage usage, eDataType type, u32) override
        {
            indexBuffers.push_back(std::make_unique<cRecordingIndexBuffer>(*this, "broken", usage, type, 0));
            return indexBuffers.back().get();
        }
    };
    // Pass 0 fails to create the roof's vertex buffer; pass 1 gets its buffers but fails to lock
    // the index buffer. In both passes the manager returns null, caches nothing, and releases
    // everything made so far.
    for (int fault = 0; fault < 2; ++fault) {
        SCOPED_TRACE(fault);
        std::unique_ptr<cLockFailingRenderer> lockFailing;
        cRecordingRenderer* renderer = &m_renderer;
        if (fault == 0) {
            m_renderer.buffersFail = true;
        } else {
            lockFailing = std::make_unique<cLockFailingRenderer>();
            renderer = lockFailing.get();
        }
        m_files.Write("m.mesh", kTwoNodes);
        cResourceManager manager;
        IStaticMesh* mesh = nullptr;
        const std::string log = CapturedOutput([&] { mesh = manager.CreateMesh("m.mesh", kSceneMeshLoadFlags); });
        EXPECT_EQ(nullptr, mesh);
        EXPECT_FALSE(manager.IsMeshCached("m.mesh"));
        const char* expected = fault == 0
                                   ? "Creating mesh( m.mesh )... Loading static mesh( m.mesh )... "
                                     "cStaticMesh::AddSubset : failed to create the vertex buffer of node 'roof'\n"
                                   : "Creating mesh( m.mesh )... Loading static mesh( m.mesh )... "
                                     "cStaticMesh::AddSubset : failed to lock the index buffer of node 'roof'\n";
        EXPECT_EQ(expected, log);
        EXPECT_TRUE(renderer->Unreleased().empty());
        // Clearing the flag lets the fixture's renderer make buffers again for the next pass.
        m_renderer.buffersFail = false;
    }
}

TEST_F(StaticMesh, TheResourceManagerSharesAMeshUntilItsLastRelease)
{
    m_files.Write("a.mesh", kTwoNodes);
    cResourceManager manager;
    IStaticMesh* first = nullptr;
    IStaticMesh* second = nullptr;
    const std::string log = CapturedOutput([&] {
        first = manager.CreateMesh("a.mesh", kSceneMeshLoadFlags);
        second = manager.CreateMesh("a.mesh", kSceneMeshLoadFlags);
    });
    // The second request logs no load: the cache serves it, returning the same mesh with its
    // reference count raised to 2.
    EXPECT_EQ("Creating mesh( a.mesh )... Loading static mesh( a.mesh )... succeeded\n"
              "Creating mesh( a.mesh )... succeeded\n",
              log);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(2u, static_cast<cStaticMesh*>(first)->GetReferenceCount());
    EXPECT_EQ(kSceneMeshLoadFlags, static_cast<cStaticMesh*>(first)->GetLoadFlags());

    first->Release();
    EXPECT_TRUE(manager.IsMeshCached("a.mesh"));
    second->Release();
    EXPECT_FALSE(manager.IsMeshCached("a.mesh"));
    EXPECT_TRUE(m_renderer.Unreleased().empty());

    // A missing file is not cached and says why.
    IStaticMesh* missing = nullptr;
    const std::string missingLog = CapturedOutput([&] { missing = manager.CreateMesh("none.mesh", 0x26); });
    EXPECT_EQ(nullptr, missing);
    EXPECT_FALSE(manager.IsMeshCached("none.mesh"));
    EXPECT_NE(std::string::npos, missingLog.find("cMeshParser::ParseFile : file 'none.mesh' not found\n"))
        << missingLog;

    // The cache releases what it still holds.
    ASSERT_NE(nullptr, manager.CreateMesh("a.mesh", 0x26));
    manager.Clear();
    EXPECT_FALSE(manager.IsMeshCached("a.mesh"));
    EXPECT_TRUE(m_renderer.Unreleased().empty());
}
