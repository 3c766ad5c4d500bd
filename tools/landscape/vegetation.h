#pragma once

#include <string>
#include <vector>

#include "content_common/terrain_file.h"
#include "landscape/height_field.h"

namespace quorbel::tools {

struct sVegetation {
    std::vector<std::string> meshes;
    std::vector<sTerrainInstance> instances;
};

// Trees, bushes, grass and reeds placed by height, slope and forest and
// meadow masks, kept clear of the buildings. Near the camera's flight
// (`cameraPoints`, sampled along the paths) small plants grow denser, and no
// tree stands where the camera would fly through its crown.
sVegetation PlaceVegetation(const cHeightField& field, const sIslandSites& sites,
                            const std::vector<sVec3f>& cameraPoints, u64 seed);

} // namespace quorbel::tools
