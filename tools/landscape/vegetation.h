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
// meadow masks, kept clear of the buildings.
sVegetation PlaceVegetation(const cHeightField& field, const sIslandSites& sites, u64 seed);

} // namespace quorbel::tools
