/*
 * Reads a text mesh as a series of named node blocks, each made of vertices, uv, normals, colors,
 * faces and material sections, and hands each finished node to the static mesh as one subset.
 * Per-node state (vertex array, index list, counts and flags) is reset at each node, filled by the
 * section parsers and checked as a whole in FinishNode. The vertices section must come before uv,
 * normals and colors, which write into the array it sized; faces may come anywhere. Malformed
 * input is reported through Error.
 */
#include "scene/mesh_parser.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_system.h"
#include "scene/static_mesh_impl.h"

namespace quorbel::scene {

namespace {

// Three indices per triangle must stay countable in an int.
constexpr int kMaxTriangles = INT_MAX / 3;

} // namespace

cMeshParser::cMeshParser()
{
    AddDelimiter("{ } -");
}

void cMeshParser::ParseFile(const std::string& fileName, cStaticMesh* mesh)
{
    // A missing file system is treated the same as a missing file.
    tFilePtr file(g_pFileSystem ? g_pFileSystem->OpenFile(fileName.c_str()) : nullptr);
    if (!file)
        ThrowException("cMeshParser::ParseFile : file '%s' not found", fileName.c_str());
    const u32 size = file->GetSize();
    std::unique_ptr<u8[]> bytes = file->ReadAll();
    // The size is read before ReadAll, and the file is closed before parsing; a null read leaves
    // the text empty, so no node is parsed.
    file.reset();
    std::string text;
    if (bytes)
        text.assign(reinterpret_cast<const char*>(bytes.get()), size);
    ParseText(text, fileName, mesh);
}

void cMeshParser::ParseText(const std::string& text, const std::string& sourceName, cStaticMesh* mesh)
{
    m_mesh = mesh;
    SetSource(text, sourceName.c_str());
    // Only the word node may start a top-level item; m_mesh is kept for FinishNode.
    while (!IsEnd()) {
        if (!IsKeyword("node"))
            Error("unexpected token '%s'", GetCurrentToken().text.c_str());
        NextToken();
        ParseNode();
    }
}

bool cMeshParser::IsKeyword(const char* keyword) const
{
    // A quoted string that spells a keyword is not taken as one.
    return TokenIs(keyword) && GetCurrentToken().kind == TOKEN_WORD;
}

void cMeshParser::ParseNode()
{
    if (IsEnd() || GetCurrentToken().kind != TOKEN_STRING)
        Error("string expected, found '%s'", GetCurrentToken().text.c_str());
    const std::string name = GetCurrentToken().text;
    NextToken();
    Expect("{");

    // Reset for each node so nothing from the previous node carries over.
    m_vertices.clear();
    m_indices.clear();
    m_vertexCount = m_triangleCount = 0;
    m_hasVertices = m_hasFaces = false;
    std::string material;

    while (!IsEnd() && !TokenIs("}")) {
        if (IsKeyword("vertices")) {
            NextToken();
            ParseVertices();
        } else if (IsKeyword("uv")) {
            NextToken();
            ParseTexCoords();
        } else if (IsKeyword("normals")) {
            NextToken();
            ParseNormals();
        } else if (IsKeyword("colors")) {
            NextToken();
            ParseColors();
        } else if (IsKeyword("faces")) {
            NextToken();
            ParseFaces();
        } else if (IsKeyword("material")) {
            NextToken();
            ReadString(material);
        } else {
            Error("unexpected token '%s'", GetCurrentToken().text.c_str());
        }
    }
    // Reaching the end of the text inside a node is an error.
    if (IsEnd())
        Error("unexpected token '%s'", GetCurrentToken().text.c_str());
    FinishNode(name, material);
}

// Checks the node as a whole on its closing "}", then hands it over.
void cMeshParser::FinishNode(const std::string& name, const std::string& material)
{
    if (!m_hasVertices)
        Error("node '%s' has no 'vertices'", name.c_str());
    if (!m_hasFaces)
        Error("node '%s' has no 'faces'", name.c_str());
    // Faces may come before the vertices: their indices are checked here too.
    for (u16 index : m_indices) {
        // An index of 5 in a node of 4 vertices is rejected here even when faces came first.
        if (index >= m_vertexCount)
            Error("vertex index %u out of range in node '%s' ( %u vertices )", index, name.c_str(), m_vertexCount);
    }
    // The closing brace is consumed only after the checks, so errors point at it.
    Expect("}");
    // triangleCount x 3 equals the number of indices read, as ParseFaces enforced.
    m_mesh->AddSubset(name, material, m_vertexCount, m_triangleCount * 3, m_vertices.data(), m_indices.data());
    m_vertices.clear();
    // Shrinking frees the memory of a large node before the next one.
    m_vertices.shrink_to_fit();
    m_indices.clear();
    m_indices.shrink_to_fit();
}

bool cMeshParser::InBlock(const char* block)
{
    // Running out of tokens inside a section is an error rather than a silent end of the loop.
    if (IsEnd())
        Error("unexpected end of file inside '%s'", block);
    return !TokenIs("}");
}

void cMeshParser::RequireVertices(const char* block)
{
    if (!m_hasVertices)
        Error("'%s' before 'vertices'", block);
}

void cMeshParser::CheckGroup(u32 group, const char* block)
{
    // Fewer groups than vertices is allowed, and vertices without a group keep their default
    // values.
    if (group >= m_vertexCount)
        Error("more than %u value groups in '%s'", m_vertexCount, block);
}

void cMeshParser::ParseVertices()
{
    if (m_hasVertices)
        Error("second 'vertices' in one node");
    int count = 0;
    ReadInt(count);
    // The count sizes the vertex array; the groups that follow may be fewer than the count but not
    // more.
    if (count < 0 || static_cast<u32>(count) > kMaxMeshNodeVertices)
        Error("vertex count %d out of range ( 0 to %u )", count, kMaxMeshNodeVertices);
    m_vertexCount = static_cast<u32>(count);
    m_vertices.assign(m_vertexCount, sMeshVertex());
    m_hasVertices = true;
    Expect("{");
    for (u32 k = 0; InBlock("vertices"); ++k) {
        CheckGroup(k, "vertices");
        sVector3& position = m_vertices[k].position;
        ReadFloat(position.x);
        ReadFloat(position.y);
        ReadFloat(position.z);
    }
    Expect("}");
}

void cMeshParser::ParseTexCoords()
{
    RequireVertices("uv");
    int ignored = 0;
    // The count given for uv, normals and colors is read and ignored; the vertex count limits the
    // groups.
    ReadInt(ignored);
    Expect("{");
    for (u32 k = 0; InBlock("uv"); ++k) {
        CheckGroup(k, "uv");
        ReadFloat(m_vertices[k].texCoord.x);
        ReadFloat(m_vertices[k].texCoord.y);
    }
    Expect("}");
}

void cMeshParser::ParseNormals()
{
    RequireVertices("normals");
    int ignored = 0;
    ReadInt(ignored);
    Expect("{");
    for (u32 k = 0; InBlock("normals"); ++k) {
        CheckGroup(k, "normals");
        sVector3& normal = m_vertices[k].normal;
        ReadFloat(normal.x);
        ReadFloat(normal.y);
        ReadFloat(normal.z);
    }
    Expect("}");
}

void cMeshParser::ParseColors()
{
    RequireVertices("colors");
    int ignored = 0;
    ReadInt(ignored);
    Expect("{");
    for (u32 k = 0; InBlock("colors"); ++k) {
        CheckGroup(k, "colors");
        f32 red = 0.0f, green = 0.0f, blue = 0.0f;
        ReadFloat(red);
        ReadFloat(green);
        ReadFloat(blue);
        // Alpha is always 1.
        m_vertices[k].color = sColor(red, green, blue, 1.0f);
    }
    Expect("}");
}

void cMeshParser::ParseFaces()
{
    if (m_hasFaces)
        Error("second 'faces' in one node");
    int count = 0;
    ReadInt(count);
    // Capping at INT_MAX / 3 keeps triangleCount x 3 within an int and so within a u32.
    if (count < 0 || count > kMaxTriangles)
        Error("face count %d out of range ( 0 to %d )", count, kMaxTriangles);
    m_triangleCount = static_cast<u32>(count);
    m_hasFaces = true;
    const u32 indexCount = m_triangleCount * 3;
    Expect("{");
    // The storage grows with what is read, never ahead of the text.
    while (InBlock("faces")) {
        if (m_indices.size() >= indexCount)
            Error("more than %u indices in 'faces'", indexCount);
        m_indices.push_back(ReadIndex());
    }
    // Two faces need exactly 6 indices, neither fewer nor more.
    if (m_indices.size() != indexCount)
        Error("'faces' holds %zu indices, %u expected", m_indices.size(), indexCount);
    Expect("}");
}

// A number token read as a base-10 integer; it must address a vertex of the
// node when the vertices are known already.
u16 cMeshParser::ReadIndex()
{
    const sToken& token = GetCurrentToken();
    if (token.kind != TOKEN_NUMBER)
        Error("vertex index expected, found '%s'", token.text.c_str());
    // strtoull gives its maximum value on overflow instead of wrapping, so huge numbers still fail
    // the range checks below.
    const unsigned long long value = std::strtoull(token.text.c_str(), nullptr, 10);
    // Before the vertices are known only the general cap applies here; FinishNode checks the rest.
    if (m_hasVertices && value >= m_vertexCount)
        Error("vertex index %s out of range ( %u vertices )", token.text.c_str(), m_vertexCount);
    if (value >= kMaxMeshNodeVertices)
        Error("vertex index %s out of range ( %u vertices at most )", token.text.c_str(), kMaxMeshNodeVertices);
    NextToken();
    return static_cast<u16>(value);
}

} // namespace quorbel::scene
