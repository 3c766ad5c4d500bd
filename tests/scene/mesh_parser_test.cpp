/*
 * Exercises the text mesh format, whose quoted-name node blocks hold vertices, faces, colors, uv,
 * normals and material groups; each kept node becomes one subset of a cStaticMesh. The recording
 * renderer keeps that mesh's vertex and index buffers for inspection. Parse calls the parser
 * directly and returns the thrown message, so malformed text can be matched against its exact
 * error and line, while Load goes through the mesh's own load and reports only success. The cases
 * pin down which counts are enforced, how attribute groups fill vertices, node order, skipping of
 * empty nodes and that an error stops reading.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/mesh_parser.h"
#include "scene/resource_manager.h"
#include "scene/static_mesh_impl.h"
#include "mesh_test_support.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

// Three vertices of three floats and one face using all three, the smallest node that loads.
const std::string kTriangle = "vertices 3 { 0 0 0 1 0 0 0 1 0 } faces 1 { 0 1 2 }";

// Each Node ends in a newline, so every further node starts one line lower in error messages.
std::string Node(const std::string& items, const std::string& name = "a")
{
    return "node \"" + name + "\" { " + items + " }\n";
}

class MeshParser : public testing::Test
{
protected:
    // Parses the text as "m.mesh" into a fresh mesh; the error message, or
    // "" when the file was read.
    std::string Parse(const std::string& text)
    {
        m_files.Write("m.mesh", text);
        // A fresh mesh each call, so subset counts reflect only this text.
        m_mesh = std::make_unique<cStaticMesh>(nullptr);
        std::string error;
        CapturedOutput([&] {
            error = ErrorOf([&] {
                cMeshParser parser;
                parser.ParseFile("m.mesh", m_mesh.get());
            });
        });
        return error == "(nothing thrown)" ? "" : error;
    }
    // Packed vertex k of subset `subset` (the scene's 0x26 layout).
    sPackedVertex Vertex(u32 subset, std::size_t k)
    {
        // at() throws if no buffer was recorded at that index.
        return PackedVertex(*m_renderer.vertexBuffers.at(subset), k);
    }
    // Loads through the mesh itself with the scene's flags.
    bool Load(const std::string& text)
    {
        m_files.Write("m.mesh", text);
        m_mesh = std::make_unique<cStaticMesh>(nullptr);
        bool loaded = false;
        // Unlike Parse, this path catches a parse error, logs it and returns false, as the last
        // test shows.
        CapturedOutput([&] { loaded = m_mesh->Load("m.mesh", kSceneMeshLoadFlags); });
        return loaded;
    }

    cSceneFiles m_files;
    // Records the buffers the mesh creates; Vertex and the index checks read them back by
    // position.
    cRecordingRenderer m_renderer;
    // Declared last, so it is destroyed before the renderer and the files.
    std::unique_ptr<cStaticMesh> m_mesh;
};

} // namespace

TEST_F(MeshParser, OneTriangleGivesOneSubsetWithZeroedAttributes)
{
    ASSERT_TRUE(Load(Node(kTriangle)));
    ASSERT_EQ(1u, m_mesh->GetSubsetCount());
    IMeshNode* node = m_mesh->GetSubset(0);
    EXPECT_EQ("a", node->GetName());
    EXPECT_EQ(3u, node->GetVertexCount());
    EXPECT_EQ(3u, node->GetIndexCount());
    EXPECT_EQ(nullptr, node->GetTexture());
    const sPackedVertex second = Vertex(0, 1);
    EXPECT_EQ(1.0f, second.position[0]);
    EXPECT_EQ((std::vector<u8>{0, 0, 0, 0}), std::vector<u8>(second.color, second.color + 4));
    EXPECT_EQ(0.0f, second.uv[0]);
    EXPECT_EQ(0.0f, second.uv[1]);
    EXPECT_EQ((std::vector<u16>{0, 1, 2}), m_renderer.indexBuffers[0]->Indices());
}

TEST_F(MeshParser, ValuesGoToTheirVertices)
{
    // Attribute counts (2 colors, 0 uv, 7 normals) are not checked: the groups present fill
    // vertices from the first, so the one colour and uv group go to vertex 0 and the two normals
    // to vertices 0 and 1.
    const std::string items = "material \"bark.tga\" "
                              "vertices 2 { -1.5 2 -3 4 5 6 } "
                              "faces 1 { 0 1 1 } "
                              "colors 2 { 1 0 0 } "
                              "uv 0 { 0.5 0.25 } "
                              "normals 7 { 0 1 0 0 0 -1 }";
    ASSERT_TRUE(Load(Node(items)));
    const sPackedVertex first = Vertex(0, 0);
    EXPECT_EQ((std::vector<float>{-1.5f, 2.0f, -3.0f}), std::vector<float>(first.position, first.position + 3));
    // Colour components are scaled to 255 and alpha is set to 255, so 1 0 0 gives 255 0 0 255.
    EXPECT_EQ((std::vector<u8>{255, 0, 0, 255}), std::vector<u8>(first.color, first.color + 4));
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f}), std::vector<float>(first.uv, first.uv + 2));
    EXPECT_EQ((std::vector<float>{0, 1, 0}), std::vector<float>(first.normal, first.normal + 3));
    const sPackedVertex second = Vertex(0, 1);
    EXPECT_EQ((std::vector<float>{0, 0, -1}), std::vector<float>(second.normal, second.normal + 3));
    // Groups missing at the end leave the vertex's colour zero.
    EXPECT_EQ((std::vector<u8>{0, 0, 0, 0}), std::vector<u8>(second.color, second.color + 4));
    ASSERT_NE(nullptr, m_mesh->GetSubset(0)->GetTexture());
    EXPECT_EQ("bark.tga", m_mesh->GetSubset(0)->GetTexture()->GetName());
}

TEST_F(MeshParser, NodesComeInFileOrderAndEmptyOnesAreSkipped)
{
    // The leading // line is skipped. Material "" gives no texture, the node with no faces or
    // vertices adds no subset, and crown lists faces before vertices because the substring keeps
    // only kTriangle's vertices group.
    const std::string text = "// two trees\n" + Node(kTriangle + " material \"\"", "trunk") +
                             Node("faces 0 { } vertices 0 { }", "nothing") +
                             Node("faces 1 { 2 1 0 } " + kTriangle.substr(0, kTriangle.find(" faces")), "crown");
    ASSERT_TRUE(Load(text));
    ASSERT_EQ(2u, m_mesh->GetSubsetCount());
    EXPECT_EQ("trunk", m_mesh->GetSubset(0)->GetName());
    EXPECT_EQ(nullptr, m_mesh->GetSubset(0)->GetTexture());
    EXPECT_EQ("crown", m_mesh->GetSubset(1)->GetName());
    EXPECT_EQ((std::vector<u16>{2, 1, 0}), m_renderer.indexBuffers[1]->Indices());

    // Empty text loads and yields no subsets.
    ASSERT_TRUE(Load(""));
    EXPECT_EQ(0u, m_mesh->GetSubsetCount());
}

TEST_F(MeshParser, MalformedFilesAreRefusedWithTheirLine)
{
    struct sCase
    {
        std::string text;
        std::string error;
    };
    const std::string v3 = "vertices 3 { 0 0 0 1 0 0 0 1 0 } ";
    const sCase cases[] = {
        {"model \"a\" { }", "m.mesh( 1 ) error : unexpected token 'model'"},
        {"\"node\" \"a\" { }", "m.mesh( 1 ) error : unexpected token 'node'"},
        {"node a { }", "m.mesh( 1 ) error : string expected, found 'a'"},
        {"node", "m.mesh( 1 ) error : string expected, found 'end of file'"},
        {"node \"a\" " + v3, "m.mesh( 1 ) error : expected '{' found 'vertices'"},
        {"node \"a\" {\n" + v3 + "\nfaces 1 { 0 1 2 }\n", "m.mesh( 3 ) error : unexpected token 'end of file'"},
        {"node \"a\" {\n" + v3 + "texture \"x\" }", "m.mesh( 2 ) error : unexpected token 'texture'"},
        {"node \"a\" {\n" + v3 + "faces 1 { 0 1 2 } }\nnode \"b\" {\n vertices 3 { 0 0 0\n",
         "m.mesh( 4 ) error : unexpected end of file inside 'vertices'"},
        // Counts.
        {Node("vertices -1 { } faces 0 { }"), "m.mesh( 1 ) error : vertex count -1 out of range ( 0 to 65536 )"},
        {Node("vertices 65537 { } faces 0 { }"),
         "m.mesh( 1 ) error : vertex count 65537 out of range ( 0 to 65536 )"},
        {Node("vertices 1 {\n 0 0 0\n 1 1 1 } faces 0 { }"),
         "m.mesh( 3 ) error : more than 1 value groups in 'vertices'"},
        {Node("vertices 1 { 0 0 } faces 0 { }"), "m.mesh( 1 ) error : integer expected, found '}'"},
        {Node(v3 + "faces -2 { }"), "m.mesh( 1 ) error : face count -2 out of range ( 0 to 715827882 )"},
        {Node(v3 + "faces 1 { 0 1 2 } vertices 3 { }"), "m.mesh( 1 ) error : second 'vertices' in one node"},
        {Node(v3 + "faces 1 { 0 1 2 } faces 1 { 0 1 2 }"), "m.mesh( 1 ) error : second 'faces' in one node"},
        // Attributes need the vertices and fit them.
        {Node("uv 3 { 0 0 } " + v3 + "faces 0 { }"), "m.mesh( 1 ) error : 'uv' before 'vertices'"},
        {Node("normals 3 { 0 0 1 } " + v3), "m.mesh( 1 ) error : 'normals' before 'vertices'"},
        {Node("colors 3 { 1 1 1 } " + v3), "m.mesh( 1 ) error : 'colors' before 'vertices'"},
        {Node(v3 + "uv 3 { 0 0 0 0 0 0 0 0 }"), "m.mesh( 1 ) error : more than 3 value groups in 'uv'"},
        {Node(v3 + "normals 3 { 0 0 1 0 0 1 0 0 1 0 0 1 }"),
         "m.mesh( 1 ) error : more than 3 value groups in 'normals'"},
        {Node(v3 + "colors 9 { 1 1 1 1 1 1 1 1 1 1 1 1 }"),
         "m.mesh( 1 ) error : more than 3 value groups in 'colors'"},
        // Faces.
        {Node(v3 + "faces 1 { 0 1 3 }"), "m.mesh( 1 ) error : vertex index 3 out of range ( 3 vertices )"},
        {Node(v3 + "faces 1 { 0 1 99999999999999999999 }"),
         "m.mesh( 1 ) error : vertex index 99999999999999999999 out of range ( 3 vertices )"},
        {Node(v3 + "faces 1 { 0 - 1 2 }"), "m.mesh( 1 ) error : vertex index expected, found '-'"},
        {Node(v3 + "faces 1 { 0 one 2 }"), "m.mesh( 1 ) error : vertex index expected, found 'one'"},
        {Node(v3 + "faces 1 { 0 1 2 0 }"), "m.mesh( 1 ) error : more than 3 indices in 'faces'"},
        {Node(v3 + "faces 2 { 0 1 2 }"), "m.mesh( 1 ) error : 'faces' holds 3 indices, 6 expected"},
        {"node \"a\" {\n faces 1 { 0 1 5 }\n vertices 3 { }\n}",
         "m.mesh( 4 ) error : vertex index 5 out of range in node 'a' ( 3 vertices )"},
        {Node("faces 1 { 0 1 65536 } " + v3),
         "m.mesh( 1 ) error : vertex index 65536 out of range ( 65536 vertices at most )"},
        {Node("faces 1 { 0 1 2 }"), "m.mesh( 1 ) error : node 'a' has no 'vertices'"},
        {Node(v3), "m.mesh( 1 ) error : node 'a' has no 'faces'"},
        {Node("material bark.tga " + v3), "m.mesh( 1 ) error : string expected, found 'bark.tga'"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error, Parse(c.text));
    }
}

TEST_F(MeshParser, AnErrorEndsTheFileAndKeepsTheNodesBeforeIt)
{
    const std::string text = Node(kTriangle, "first") + Node("vertices 1 { 0 0 0 } faces 1 { 0 0 1 }", "second") +
                             Node(kTriangle, "third");
    EXPECT_EQ("m.mesh( 2 ) error : vertex index 1 out of range ( 1 vertices )", Parse(text));
    EXPECT_EQ(1u, m_mesh->GetSubsetCount());

    // The mesh's own load reports it as one error line and fails.
    m_files.Write("m.mesh", text);
    cStaticMesh mesh(nullptr);
    bool loaded = true;
    // The mesh's load puts the message on one line after a progress prefix and returns false
    // instead of throwing.
    const std::string log = CapturedOutput([&] { loaded = mesh.Load("m.mesh", 0x26); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ("Loading static mesh( m.mesh )... m.mesh( 2 ) error : vertex index 1 out of range ( 1 vertices )\n",
              log);
}
