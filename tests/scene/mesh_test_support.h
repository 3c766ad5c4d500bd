#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/mesh_vertex.h"
#include "scene/static_mesh_impl.h"
#include "support/recording_renderer.h"
#include "scene_files.h"

// Shared helpers of the mesh, static mesh and render queue tests.
namespace scenetest {

using quorbel::scene::cStaticMesh;
using quorbel::scene::sMeshVertex;
using quorbeltest::cRecordingVertexBuffer;

// Standard output written while the body runs.
inline std::string CapturedOutput(const std::function<void()>& body)
{
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

// One vertex at a position with texture coordinates.
inline sMeshVertex MeshVertex(quorbel::sVector3 position, quorbel::sVector2 uv = {})
{
    sMeshVertex vertex;
    vertex.position = position;
    vertex.texCoord = uv;
    return vertex;
}

// Adds a node of one triangle (0, 1, 2) over the three vertices.
inline bool AddTriangle(cStaticMesh& mesh, const std::string& name, const std::string& material,
                        std::vector<sMeshVertex> vertices = {MeshVertex({0, 0, 0}), MeshVertex({1, 0, 0}),
                                                             MeshVertex({0, 1, 0})})
{
    std::vector<quorbel::u16> indices = {0, 1, 2};
    return mesh.AddSubset(name, material, static_cast<quorbel::u32>(vertices.size()), 3, vertices.data(),
                          indices.data());
}

// Vertex `index` of a packed 0x26 buffer (position, colour, normal, uv).
struct sPackedVertex
{
    float position[3];
    quorbel::u8 color[4];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(sPackedVertex) == 36);

inline sPackedVertex PackedVertex(const cRecordingVertexBuffer& buffer, std::size_t index)
{
    sPackedVertex vertex;
    std::memcpy(&vertex, buffer.data.data() + index * sizeof(vertex), sizeof(vertex));
    return vertex;
}

} // namespace scenetest
