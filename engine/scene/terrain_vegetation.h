#pragma once

#include <string>
#include <vector>

#include "core/math.h"
#include "core/types.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class IStaticMesh;

// A vegetation mesh as the terrain file names it.
struct sVegetationMesh
{
    std::string fileName;
    bool impostor = true;
    // Made by ITerrainVegetation::AddInstance; null until then.
    video::IRenderTarget* impostorTarget = nullptr;
};

// One placed plant, owned by the tree node that holds it.
struct sVegetationInstance
{
    IStaticMesh* mesh = nullptr;
    sVegetationMesh* record = nullptr;
    u32 color = 0xFFFFFFFFu;
    sMatrix4 world = sMatrix4::Identity();
};

// A node of the vegetation tree; the root is held inside the terrain.
class ITerrainVegetation
{
public:
    virtual ~ITerrainVegetation() = default;

    // The first instance whose box the ray hits, or null.
    virtual sVegetationInstance* PickInstance(const sRay& ray) = 0;
    // Null (nothing kept) when the mesh cannot be created.
    virtual sVegetationInstance* AddInstance(sVegetationMesh* mesh, const u8* color, const f32* matrix) = 0;
    // Always 0.
    virtual u32 Reserved1() = 0;
    virtual void RemoveInstance(sVegetationInstance* instance) = 0;
    virtual const std::vector<sVegetationInstance*>& GetInstances() const = 0;
    // Always 0.
    virtual u32 Reserved2() = 0;
    // Null for i >= 8 or an absent child.
    virtual ITerrainVegetation* GetChild(u32 i) = 0;
    virtual void BuildImpostors() = 0;
    virtual void RenderBoxes() = 0;
};

} // namespace quorbel::scene
