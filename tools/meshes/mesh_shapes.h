#pragma once

#include "content_common/mesh_file.h"
#include "content_common/random.h"

#include <vector>

namespace quorbel::tools {

// A flat quad facing `normal` (wound counter-clockwise seen from its front),
// centred at `centre` with half extents along `right` and `up`; texture
// coordinates span u0..u1 left to right and v0..v1 bottom to top.
struct sQuadDesc {
    sVec3f centre, right, up, normal;
    f32 u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    sVec3f colour{1.0f, 1.0f, 1.0f};
};
void AddQuad(sMeshNodeData& node, const sQuadDesc& quad);

// An axis-aligned box without bottom; texture coordinates in world units
// times `texelScale`.
void AddBox(sMeshNodeData& node, const sVec3f& min, const sVec3f& max, f32 texelScale,
            const sVec3f& colour = {1.0f, 1.0f, 1.0f});

// A tapered open cylinder along y from `base` up `height`.
void AddTrunk(sMeshNodeData& node, const sVec3f& base, f32 height, f32 radius0, f32 radius1, s32 sides,
              const sVec3f& colour0, const sVec3f& colour1);

// Leaf cards scattered in an ellipsoid, each lying across the way out of it;
// normals point away from its centre.
void AddLeafCloud(sMeshNodeData& node, cRandom& random, const sVec3f& centre, const sVec3f& radii, s32 cards,
                  f32 cardSize);

} // namespace quorbel::tools

namespace quorbel::tools {

// A convex planar polygon (fan-triangulated, wound counter-clockwise around
// `normal`); texture coordinates are the positions projected on the polygon's
// plane (first edge along u) times `texelScale`.
void AddPolygon(sMeshNodeData& node, const std::vector<sVec3f>& points, const sVec3f& normal, f32 texelScale,
                const sVec3f& colour = {1.0f, 1.0f, 1.0f});

} // namespace quorbel::tools
