#pragma once

#include <string>

#include "landscape/height_field.h"

namespace quorbel::tools {

// The ".scene" text: environment (fog, ambient sound), camera paths that keep
// clear of the ground, entities (sky, water, rain, lens flare, sounds) and the
// placed buildings.
std::string MakeSceneText(const cHeightField& field, const sIslandSites& sites);

} // namespace quorbel::tools
