#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::tools {

struct sVec3f {
    f32 x = 0.0f, y = 0.0f, z = 0.0f;
};

sVec3f operator+(const sVec3f& a, const sVec3f& b);
sVec3f operator-(const sVec3f& a, const sVec3f& b);
sVec3f operator*(const sVec3f& a, f32 s);
f32 Dot(const sVec3f& a, const sVec3f& b);
sVec3f Cross(const sVec3f& a, const sVec3f& b);
sVec3f Normalized(const sVec3f& v);

struct sMeshVertexData {
    sVec3f position;
    sVec3f normal;
    sVec3f colour{1.0f, 1.0f, 1.0f};
    f32 u = 0.0f, v = 0.0f;
};

// One "node" block of a ".mesh" file: one material, its vertices and triangles.
struct sMeshNodeData {
    std::string name;
    std::string material;
    std::vector<sMeshVertexData> vertices;
    std::vector<u16> indices; // three per triangle

    // Appends a vertex and returns its index.
    u16 Add(const sMeshVertexData& vertex);
    void Triangle(u16 a, u16 b, u16 c);
    // Two triangles a b c, a c d.
    void Quad(u16 a, u16 b, u16 c, u16 d);
};

// The text of a ".mesh" file: per node material, vertices, uv, normals,
// colors and faces, one value group per line.
std::string FormatMesh(const std::vector<sMeshNodeData>& nodes);
void WriteMesh(const std::string& path, const std::vector<sMeshNodeData>& nodes);

} // namespace quorbel::tools
