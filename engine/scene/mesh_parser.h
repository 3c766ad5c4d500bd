#pragma once

#include <string>
#include <vector>

#include "core/parser.h"
#include "core/types.h"
#include "scene/mesh_vertex.h"

namespace quorbel::scene {

class cStaticMesh;

// Reads a ".mesh" text file and hands each "node" block to the mesh that
// asked for it. Everything the file says is checked against the node's
// counts before it is stored; every fault is thrown as cException with the
// file name and line.
class cMeshParser : public cParser
{
public:
    cMeshParser();

    // Each node block ends in one cStaticMesh::AddSubset call, in file order.
    void ParseFile(const std::string& fileName, cStaticMesh* mesh);

private:
    // Errors name the source with their line.
    void ParseText(const std::string& text, const std::string& sourceName, cStaticMesh* mesh);
    void ParseNode();
    void ParseVertices();
    void ParseTexCoords();
    void ParseNormals();
    void ParseColors();
    void ParseFaces();
    void FinishNode(const std::string& name, const std::string& material);

    // The current token is the given keyword (a word, not a string).
    bool IsKeyword(const char* keyword) const;
    // True while the block goes on; false at its "}"; the end of the text
    // inside the block is an error.
    bool InBlock(const char* block);
    // Item keywords that fill the vertices need them first.
    void RequireVertices(const char* block);
    // Throws unless another value group fits the node's vertices.
    void CheckGroup(u32 group, const char* block);
    u16 ReadIndex();

    cStaticMesh* m_mesh = nullptr;
    std::vector<sMeshVertex> m_vertices;
    std::vector<u16> m_indices;
    u32 m_vertexCount = 0;
    u32 m_triangleCount = 0;
    bool m_hasVertices = false;
    bool m_hasFaces = false;
};

} // namespace quorbel::scene
