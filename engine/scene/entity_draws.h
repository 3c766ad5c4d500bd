#pragma once

#include <vector>

#include "core/math.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class IBillboardSet;
class IButterflies;
class ISky;
class ITerrainVegetation;

// The draw operations the pipelines need from entity classes that keep them
// out of their interfaces. Each is defined with its class.

// The sky box centred on the position (with the current world transform).
void RenderSkyEntity(ISky* sky, const sVector3& position);
// Moves and draws the butterflies.
void RenderButterfliesEntity(IButterflies* butterflies);

// One impostor entry of the vegetation: the picture and its billboards.
struct sVegetationImpostor
{
    video::IRenderTarget* target = nullptr;
    IBillboardSet* billboards = nullptr;
};

// The box of a vegetation tree node; null when the node does not tell it
// (the node is then walked without its own culling).
const sAABB* GetVegetationNodeBox(ITerrainVegetation* node);

// Empties the list and fills it with the impostor entries of the root node.
void CollectVegetationImpostors(ITerrainVegetation* root, std::vector<sVegetationImpostor>& list);

} // namespace quorbel::scene
