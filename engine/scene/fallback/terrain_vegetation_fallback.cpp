// Stand-ins for the vegetation tree while its classes are not in this build:
// a root that keeps no instance and a pass that draws nothing. Weak, in the
// library linked after quorbel_scene, so the real definitions win.
#include "scene/terrain_vegetation_root.h"

#define QUORBEL_WEAK __attribute__((weak))

namespace quorbel::scene {

namespace {

class cEmptyVegetation : public ITerrainVegetation
{
public:
    sVegetationInstance* PickInstance(const sRay&) override { return nullptr; }
    sVegetationInstance* AddInstance(sVegetationMesh*, const u8*, const f32*) override { return nullptr; }
    u32 Reserved1() override { return 0; }
    void RemoveInstance(sVegetationInstance*) override {}
    const std::vector<sVegetationInstance*>& GetInstances() const override { return m_instances; }
    u32 Reserved2() override { return 0; }
    ITerrainVegetation* GetChild(u32) override { return nullptr; }
    void BuildImpostors() override {}
    void RenderBoxes() override {}

private:
    std::vector<sVegetationInstance*> m_instances;
};

} // namespace

QUORBEL_WEAK std::unique_ptr<ITerrainVegetation> NewTerrainVegetationRoot()
{
    return std::make_unique<cEmptyVegetation>();
}

QUORBEL_WEAK u32 RenderTerrainVegetation(ITerrainVegetation*, ICamera*, tRenderQueue& queue)
{
    queue.clear();
    return 0;
}

} // namespace quorbel::scene
