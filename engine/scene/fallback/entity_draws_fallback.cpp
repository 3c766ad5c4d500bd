// Stand-ins for the entity draw operations while their classes are not in
// this build. Weak, in the library linked after quorbel_scene, so the real
// definitions win.
#include "scene/entity_draws.h"

#define QUORBEL_WEAK __attribute__((weak))

namespace quorbel::scene {

QUORBEL_WEAK void RenderSkyEntity(ISky*, const sVector3&) {}

QUORBEL_WEAK void RenderButterfliesEntity(IButterflies*) {}

QUORBEL_WEAK const sAABB* GetVegetationNodeBox(ITerrainVegetation*)
{
    return nullptr;
}

QUORBEL_WEAK void CollectVegetationImpostors(ITerrainVegetation*, std::vector<sVegetationImpostor>& list)
{
    list.clear();
}

} // namespace quorbel::scene
