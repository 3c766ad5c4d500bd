/*
 * Builds mesh geometry in an sMeshNodeData by appending vertices with Add, which returns each
 * vertex's 16-bit index, and joining those indices with Quad or Triangle. AddQuad is the base
 * shape: AddBox sends its five faces through it and AddLeafCloud one card per leaf. AddTrunk and
 * AddPolygon add their own vertices and join them directly. Every shape only appends and works out
 * its indices from what Add returns or from the node's current vertex count, so several shapes can
 * share one node.
 */
#include "meshes/mesh_shapes.h"

#include <cmath>

namespace quorbel::tools {

namespace {

constexpr f32 kPi = 3.14159265f;

sVec3f Lerp(const sVec3f& a, const sVec3f& b, f32 t) { return a + (b - a) * t; }

} // namespace

// Corners run bottom-left, bottom-right, top-right, top-left in the right/up frame, so u0 lands on
// the left edge and v0 on the bottom edge.
void AddQuad(sMeshNodeData& node, const sQuadDesc& quad)
{
    const sVec3f corners[4] = {quad.centre - quad.right - quad.up, quad.centre + quad.right - quad.up,
                               quad.centre + quad.right + quad.up, quad.centre - quad.right + quad.up};
    const f32 us[4] = {quad.u0, quad.u1, quad.u1, quad.u0};
    const f32 vs[4] = {quad.v0, quad.v0, quad.v1, quad.v1};
    u16 index[4];
    for (s32 i = 0; i < 4; ++i)
        index[i] = node.Add({corners[i], quad.normal, quad.colour, us[i], vs[i]});
    // Keep the winding counter-clockwise around the normal.
    if (Dot(Cross(corners[1] - corners[0], corners[2] - corners[0]), quad.normal) >= 0.0f)
        node.Quad(index[0], index[1], index[2], index[3]);
    else
        node.Quad(index[0], index[3], index[2], index[1]);
}

// Adds faces for +x, -x, +z, -z and the top. A face's texture spans its size times s; for example,
// s = 0.3 on a face 2 units wide gives u from 0 to 0.6.
void AddBox(sMeshNodeData& node, const sVec3f& min, const sVec3f& max, f32 texelScale, const sVec3f& colour)
{
    const sVec3f c = (min + max) * 0.5f, h = (max - min) * 0.5f;
    const f32 s = texelScale;
    AddQuad(node, {{max.x, c.y, c.z}, {0, 0, -h.z}, {0, h.y, 0}, {1, 0, 0}, 0, 0, 2 * h.z * s, 2 * h.y * s, colour});
    AddQuad(node, {{min.x, c.y, c.z}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0}, 0, 0, 2 * h.z * s, 2 * h.y * s, colour});
    AddQuad(node, {{c.x, c.y, max.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1}, 0, 0, 2 * h.x * s, 2 * h.y * s, colour});
    AddQuad(node, {{c.x, c.y, min.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1}, 0, 0, 2 * h.x * s, 2 * h.y * s, colour});
    AddQuad(node, {{c.x, max.y, c.z}, {h.x, 0, 0}, {0, 0, -h.z}, {0, 1, 0}, 0, 0, 2 * h.x * s, 2 * h.z * s, colour});
}

void AddTrunk(sMeshNodeData& node, const sVec3f& base, f32 height, f32 radius0, f32 radius1, s32 sides,
              const sVec3f& colour0, const sVec3f& colour1)
{
    // The first index is taken before adding, so the quads below point at this trunk's vertices
    // even when the node already holds other geometry.
    const u16 first = static_cast<u16>(node.vertices.size());
    // Adds sides + 1 columns because the last one repeats the first position with u = 2. The
    // texture then wraps twice around the trunk without a seam that jumps back to 0; with 8 sides
    // this makes 18 vertices.
    for (s32 i = 0; i <= sides; ++i) {
        const f32 a = 2.0f * kPi * i / sides;
        const sVec3f out{std::cos(a), 0.0f, std::sin(a)};
        const f32 u = static_cast<f32>(i) / sides * 2.0f;
        node.Add({base + out * radius0, out, colour0, u, 0.0f});
        // Sets v to height times 0.35, so taller trunks repeat the bark instead of stretching it.
        node.Add({base + out * radius1 + sVec3f{0, height, 0}, out, colour1, u, height * 0.35f});
    }
    for (s32 i = 0; i < sides; ++i) {
        // Column i keeps its bottom vertex at first + 2i and its top vertex at first + 2i + 1.
        const u16 a = static_cast<u16>(first + 2 * i);
        // Counter-clockwise seen from outside: bottom i, top i, top i+1, bottom i+1.
        node.Quad(a, static_cast<u16>(a + 1), static_cast<u16>(a + 3), static_cast<u16>(a + 2));
    }
}

void AddLeafCloud(sMeshNodeData& node, cRandom& random, const sVec3f& centre, const sVec3f& radii, s32 cards,
                  f32 cardSize)
{
    // Uses rejection sampling: it draws points in the cube [-1, 1]³ until one lies inside the unit
    // ball.
    const auto inBall = [&random] {
        sVec3f p;
        do {
            p = {random.Float(-1.0f, 1.0f), random.Float(-1.0f, 1.0f), random.Float(-1.0f, 1.0f)};
        } while (Dot(p, p) > 1.0f);
        return p;
    };
    for (s32 i = 0; i < cards; ++i) {
        const sVec3f p = inBall();
        // Scales the point by 0.9 so card centres stay inside the ellipsoid's radii.
        const sVec3f position = centre + sVec3f{p.x * radii.x, p.y * radii.y, p.z * radii.z} * 0.9f;
        const sVec3f normal = Normalized(p + sVec3f{0.0f, 0.3f, 0.0f});
        // The card lies across the way out of the cloud, somewhat askew and
        // turned in its plane, its centre a little inside: at the rim it hugs
        // the crown, so edge-on it shows as part of the outline instead of
        // standing out of it.
        const sVec3f facing = Normalized(p + inBall() * 0.6f + sVec3f{0.0f, 0.001f, 0.0f});
        sVec3f side = Cross(facing, {0.0f, 1.0f, 0.0f});
        // When facing is close to vertical, its cross product with up is almost zero, so the code
        // falls back to the x axis instead of normalizing a near-zero vector.
        side = Dot(side, side) > 0.01f ? Normalized(side) : sVec3f{1.0f, 0.0f, 0.0f};
        const sVec3f rise = Normalized(Cross(side, facing));
        // Turns the card by a random angle within its own plane.
        const f32 spin = random.Float(0.0f, 2.0f * kPi), c = std::cos(spin), s = std::sin(spin);
        const sVec3f right = (side * c + rise * s) * cardSize;
        const sVec3f up = (rise * c - side * s) * cardSize;
        // Darker inside and below, as the crown shades itself.
        const f32 light = 0.55f + 0.25f * std::sqrt(Dot(p, p)) + 0.2f * (p.y * 0.5f + 0.5f);
        const sVec3f colour = Lerp({0.5f, 0.55f, 0.5f}, {1.0f, 1.0f, 1.0f}, light - 0.2f);
        AddQuad(node, {position, right, up, normal, 0.0f, 0.0f, 1.0f, 1.0f, colour});
    }
}

} // namespace quorbel::tools

namespace quorbel::tools {

void AddPolygon(sMeshNodeData& node, const std::vector<sVec3f>& points, const sVec3f& normal, f32 texelScale,
                const sVec3f& colour)
{
    // With fewer than three points, nothing is added.
    if (points.size() < 3)
        return;
    // Measures u along the first edge and v along normal × tangent, both from points[0].
    const sVec3f tangent = Normalized(points[1] - points[0]);
    const sVec3f bitangent = Cross(normal, tangent);
    std::vector<u16> index;
    for (const sVec3f& p : points) {
        const sVec3f d = p - points[0];
        index.push_back(node.Add({p, normal, colour, Dot(d, tangent) * texelScale, Dot(d, bitangent) * texelScale}));
    }
    // Decides the winding once from the first three points, and that choice holds for every fan
    // triangle.
    const bool counterClockwise = Dot(Cross(points[1] - points[0], points[2] - points[0]), normal) >= 0.0f;
    // Fans out from point 0: n points give n − 2 triangles, so a four-point roof slope gives 2.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        if (counterClockwise)
            node.Triangle(index[0], index[i], index[i + 1]);
        else
            node.Triangle(index[0], index[i + 1], index[i]);
    }
}

} // namespace quorbel::tools
