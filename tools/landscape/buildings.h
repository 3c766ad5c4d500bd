#pragma once

#include <array>
#include <string>
#include <vector>

#include "landscape/height_field.h"

namespace quorbel::tools {

// A building of the scene: its mesh turned about y and set on its site, with
// the bounds of the mesh's vertices in the mesh's own frame.
struct sBuilding {
    std::string mesh;
    f32 angle = 0.0f;
    sVec3f at;
    sVec3f min, max;

    // The placement as the scene file stores it (translation in 12 to 14).
    std::array<f32, 16> Transform() const;
    // Distance from a point to the placed box (0 inside it).
    f32 Distance(const sVec3f& point) const;
    // Unit horizontal direction from the box towards a point.
    sVec3f AwayFrom(const sVec3f& point) const;
};

// Bounds of the vertices of a ".mesh" text; throws when it has none or is malformed.
void MeshBounds(const std::string& text, sVec3f& min, sVec3f& max);

// The island's buildings, their bounds read from the meshes generated below root.
std::vector<sBuilding> PlaceBuildings(const sIslandSites& sites, const std::string& root);

} // namespace quorbel::tools
