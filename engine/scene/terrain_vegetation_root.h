#pragma once

#include <memory>

#include "core/types.h"
#include "scene/render_queue.h"
#include "scene/terrain_vegetation.h"
#include "scene/video_types.h"

namespace quorbel::scene {

// The root node of a new terrain's vegetation tree (its box from -1 to 256 on
// every axis). The terrain owns it. Defined with the vegetation classes.
std::unique_ptr<ITerrainVegetation> NewTerrainVegetationRoot();

// The terrain's own vegetation pass: near instances as meshes through the
// queue (emptied first), then the impostors. Returns the triangles drawn.
// Defined with the vegetation classes.
u32 RenderTerrainVegetation(ITerrainVegetation* root, ICamera* camera, tRenderQueue& queue);

} // namespace quorbel::scene
