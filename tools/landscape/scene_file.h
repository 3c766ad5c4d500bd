#pragma once

#include <string>
#include <vector>

#include "landscape/buildings.h"
#include "landscape/camera_paths.h"

namespace quorbel::tools {

// The ".scene" text: environment (fog, ambient sound), camera paths that keep
// clear of the ground and the buildings, entities (sky, water, rain, lens
// flare, sounds) and the placed buildings.
std::string MakeSceneText(const sIslandSites& sites, const std::vector<sBuilding>& buildings,
                          const std::vector<sCameraPath>& paths);

} // namespace quorbel::tools
