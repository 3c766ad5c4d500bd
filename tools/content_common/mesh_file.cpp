/*
 * Provides the vector helpers, building of mesh nodes and output of nodes as the text mesh format.
 * Add appends a vertex and returns its u16 index for Triangle and Quad, which append index
 * triples. WriteMesh checks every node's indices, then FormatMesh prints each node as name,
 * material, and then vertices, uv, normals, colors and faces blocks, all from the same vertex
 * list.
 */
#include "content_common/mesh_file.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

#include "content_common/byte_writer.h"

namespace quorbel::tools {

sVec3f operator+(const sVec3f& a, const sVec3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
sVec3f operator-(const sVec3f& a, const sVec3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
sVec3f operator*(const sVec3f& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }
f32 Dot(const sVec3f& a, const sVec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
sVec3f Cross(const sVec3f& a, const sVec3f& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
sVec3f Normalized(const sVec3f& v)
{
    const f32 length = std::sqrt(Dot(v, v));
    // A near-zero vector gives straight up instead of dividing by zero.
    return length > 1e-12f ? v * (1.0f / length) : sVec3f{0.0f, 1.0f, 0.0f};
}

u16 sMeshNodeData::Add(const sMeshVertexData& vertex)
{
    // u16 indices reach 0..65535, so 65536 vertices is the limit. The check comes before the push,
    // so the failing vertex is never added.
    if (vertices.size() >= 65536)
        throw std::length_error("mesh node '" + name + "' has too many vertices");
    vertices.push_back(vertex);
    return static_cast<u16>(vertices.size() - 1);
}

void sMeshNodeData::Triangle(u16 a, u16 b, u16 c)
{
    indices.insert(indices.end(), {a, b, c});
}

void sMeshNodeData::Quad(u16 a, u16 b, u16 c, u16 d)
{
    // Splits along the diagonal a-c, keeping the winding order of a, b, c, d in both triangles.
    Triangle(a, b, c);
    Triangle(a, c, d);
}

namespace {

// The attribute lets GCC and Clang check the arguments against the format. The format is parameter
// 2, and the variadic arguments start at 3.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Append(std::string& out, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length > 0)
        out.append(buffer, static_cast<size_t>(length) < sizeof(buffer) ? length : sizeof(buffer) - 1);
}

} // namespace

std::string FormatMesh(const std::vector<sMeshNodeData>& nodes)
{
    std::string out;
    for (const sMeshNodeData& node : nodes) {
        const size_t count = node.vertices.size();
        Append(out, "node \"%s\" {\n", node.name.c_str());
        Append(out, "\tmaterial \"%s\"\n", node.material.c_str());
        Append(out, "\tvertices %zu {\n", count);
        for (const sMeshVertexData& v : node.vertices)
            Append(out, "\t\t%.4f %.4f %.4f\n", v.position.x, v.position.y, v.position.z);
        Append(out, "\t}\n\tuv %zu {\n", count);
        for (const sMeshVertexData& v : node.vertices)
            Append(out, "\t\t%.4f %.4f\n", v.u, v.v);
        Append(out, "\t}\n\tnormals %zu {\n", count);
        for (const sMeshVertexData& v : node.vertices)
            Append(out, "\t\t%.4f %.4f %.4f\n", v.normal.x, v.normal.y, v.normal.z);
        Append(out, "\t}\n\tcolors %zu {\n", count);
        for (const sMeshVertexData& v : node.vertices)
            Append(out, "\t\t%.3f %.3f %.3f\n", v.colour.x, v.colour.y, v.colour.z);
        Append(out, "\t}\n\tfaces %zu {\n", node.indices.size() / 3);
        // i + 2 < size skips a trailing partial triple.
        for (size_t i = 0; i + 2 < node.indices.size(); i += 3)
            Append(out, "\t\t%u %u %u\n", node.indices[i], node.indices[i + 1], node.indices[i + 2]);
        Append(out, "\t}\n}\n\n");
    }
    return out;
}

void WriteMesh(const std::string& path, const std::vector<sMeshNodeData>& nodes)
{
    // Every node is checked before anything is formatted, so bad input throws without creating or
    // truncating the file.
    for (const sMeshNodeData& node : nodes) {
        if (node.indices.size() % 3 != 0)
            throw std::invalid_argument("mesh node '" + node.name + "' has a partial triangle");
        for (u16 index : node.indices) {
            if (index >= node.vertices.size())
                throw std::invalid_argument("mesh node '" + node.name + "' has an index beyond its vertices");
        }
    }
    WriteFileText(path, FormatMesh(nodes));
}

} // namespace quorbel::tools
