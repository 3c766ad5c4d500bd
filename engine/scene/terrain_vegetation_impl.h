#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/math.h"
#include "scene/render_queue.h"
#include "scene/terrain_vegetation.h"

namespace quorbel::scene {

class IBillboardSet;
class IResourceManager;

// Side of an impostor picture in pixels.
constexpr int kImpostorSize = 128;
// Instances nearer than this are drawn as meshes.
constexpr f32 kVegetationViewDistance = 25.0f;
// Load flags of vegetation meshes: normals, texture coordinates, colour.
constexpr u16 kVegetationMeshFlags = 0x26;

// The billboards of one mesh's instances and the picture they show.
struct sImpostorEntry
{
    IBillboardSet* billboards = nullptr;
    video::IRenderTarget* target = nullptr;
    // False when the target is the mesh record's (the terrain releases it).
    bool ownsTarget = false;
};

// A node of the vegetation tree. It owns its instances (and their mesh
// references), its children and its impostor entries; the root also keeps
// the impostor program.
class cTerrainVegetation : public ITerrainVegetation
{
public:
    // A null manager means the engine's scene manager's, looked up on use.
    cTerrainVegetation(IResourceManager* manager, const sAABB& box);
    ~cTerrainVegetation() override;
    cTerrainVegetation(const cTerrainVegetation&) = delete;
    cTerrainVegetation& operator=(const cTerrainVegetation&) = delete;

    sVegetationInstance* PickInstance(const sRay& ray) override;
    // Null when the mesh cannot be created or the instance lies outside the
    // tree (its mesh released, an error logged).
    sVegetationInstance* AddInstance(sVegetationMesh* mesh, const u8* color, const f32* matrix) override;
    u32 Reserved1() override { return 0; }
    void RemoveInstance(sVegetationInstance* instance) override;
    const std::vector<sVegetationInstance*>& GetInstances() const override { return m_instances; }
    u32 Reserved2() override { return 0; }
    ITerrainVegetation* GetChild(u32 i) override;
    void BuildImpostors() override;
    void RenderBoxes() override;

    const sAABB& GetBox() const { return m_box; }
    const std::map<IStaticMesh*, sImpostorEntry>& GetImpostors() const { return m_impostors; }

    // Near instances as meshes through the queue (emptied first), then the
    // impostors; returns the triangles drawn.
    u32 Render(ICamera* camera, tRenderQueue& queue);

private:
    IResourceManager* Resources() const;
    bool Insert(sVegetationInstance* instance);
    void Collect(ICamera* camera, tRenderQueue& queue);
    u32 RenderImpostors(ICamera* camera);
    void FillImpostors(IStaticMesh* mesh, const std::vector<sVegetationInstance*>& instances);

    IResourceManager* m_manager;
    sAABB m_box;
    std::unique_ptr<cTerrainVegetation> m_children[8];
    std::vector<sVegetationInstance*> m_instances;
    std::map<IStaticMesh*, sImpostorEntry> m_impostors;
    video::IShader* m_impostorProgram = nullptr;
    bool m_impostorProgramTried = false;
};

// The box of a mesh's instances: its first subset's, else the mesh's own.
const sAABB& VegetationMeshBox(IStaticMesh* mesh);

// Renders the picture of the mesh, seen from the front and filling the
// square, into the target (reused when it has the size, else replaced).
// False (target null) when no render target can be made.
bool RenderImpostorPicture(IStaticMesh* mesh, int size, video::IRenderTarget*& target);

} // namespace quorbel::scene
