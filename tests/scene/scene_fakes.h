/*
 * Declares fakes of the scene interfaces that keep what they are given and log to a shared record.
 * sTextureSlot is the common texture holder: a non-empty name makes it yield a fake texture, and
 * anything else yields null. The entity fakes derive from cFakeEntity, which supplies a fixed type
 * code, an identity transform and deleting Release. The mesh and terrain fakes count references
 * instead, and the last Release of a mesh removes it from its owning manager. Pipelines log their
 * init, render and shutdown events to g_record, and the record's flags decide whether Init
 * succeeds.
 */
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/exception.h"
#include "scene/billboard.h"
#include "scene/lens_flare.h"
#include "scene/rain.h"
#include "scene/rendering_pipeline.h"
#include "scene/scene_factories.h"
#include "scene/sky_box.h"
#include "scene/sound.h"
#include "scene/static_mesh.h"
#include "scene/terrain.h"
#include "scene/terrain_vegetation.h"
#include "support/fake_sound.h"
#include "support/fake_texture.h"

// Stand-ins for the scene classes of other files: they keep what they are
// given and record what the scene manager asks of them.
namespace scenetest {

using namespace quorbel;
using namespace quorbel::scene;
using quorbeltest::cFakeSoundSource;
using quorbeltest::cFakeTexture;

// What the stand-ins were asked, in order.
struct sFakeRecord
{
    std::vector<std::string> events;
    int meshLoads = 0;
    bool ffpInitSucceeds = true;
    bool sm20InitSucceeds = true;
    // Assigning a default-constructed record restores the empty events list, zero loads and both
    // init flags set to true.
    void Reset() { *this = sFakeRecord(); }
};
extern sFakeRecord g_record;

// Factories of the stand-ins. Meshes whose name contains "missing" do not
// load; constructors of names containing "throws" throw.
sSceneFactories FakeFactories();
// Factories whose constructors all throw.
sSceneFactories ThrowingFactories();

// A named texture slot: GetTexture is null while the name is empty.
struct sTextureSlot
{
    cFakeTexture texture{""};
    bool set = false;

    // Null and the empty string both count as unset, so Get returns null and Name returns "".
    void Set(const char* file)
    {
        texture.SetName(file ? file : "");
        set = file && *file;
    }
    cFakeTexture* Get() { return set ? &texture : nullptr; }
    // The returned pointer belongs to the slot's stored name and becomes invalid after the next
    // Set.
    const char* Name() { return set ? texture.GetName().c_str() : ""; }
};

class cFakeMeshNode : public IMeshNode
{
public:
    // Every node reports zero counts, null buffers and the name "node". Only the texture differs
    // between nodes.
    explicit cFakeMeshNode(const std::string& texture) { m_texture.Set(texture.c_str()); }
    const std::string& GetName() const override { return m_name; }
    u32 GetVertexCount() const override { return 0; }
    u32 GetIndexCount() const override { return 0; }
    const sAABB& GetBoundingBox() const override { return m_box; }
    video::IVertexBuffer* GetVertexBuffer() override { return nullptr; }
    video::IIndexBuffer* GetIndexBuffer() override { return nullptr; }
    u32 GetFirstVertex() const override { return 0; }
    u32 GetFirstIndex() const override { return 0; }
    video::ITexture* GetTexture() override { return m_texture.Get(); }

private:
    std::string m_name = "node";
    sAABB m_box;
    sTextureSlot m_texture;
};

// Reference-counted like the real mesh: the last Release leaves the cache.
class cFakeMesh : public IStaticMesh
{
public:
    cFakeMesh(cResourceManager* owner, std::string name, std::vector<std::string> textures = {});
    ~cFakeMesh() override;

    void Release() override;
    IStaticMesh* AddRef() override
    {
        ++references;
        return this;
    }
    void Render() override {}
    int FindSubset(const std::string&) override { return -1; }
    u32 GetSubsetCount() const override { return static_cast<u32>(m_subsets.size()); }
    IMeshNode* GetSubsetByName(const std::string&) override { return nullptr; }
    // Out-of-range indexes give null, and callers can rely on that to stop walking the subsets.
    IMeshNode* GetSubset(u32 index) override { return index < m_subsets.size() ? m_subsets[index] : nullptr; }
    const std::string& GetName() const override { return m_name; }
    const sAABB& GetBoundingBox() const override { return m_box; }

    // Starts at one for whoever created the mesh. AddRef and Release adjust it directly.
    u32 references = 1;

private:
    cResourceManager* m_owner;
    std::string m_name;
    std::vector<IMeshNode*> m_subsets;
    sAABB m_box;
};

class cFakeVegetation : public ITerrainVegetation
{
public:
    ~cFakeVegetation() override;
    sVegetationInstance* PickInstance(const sRay&) override { return nullptr; }
    sVegetationInstance* AddInstance(sVegetationMesh*, const u8*, const f32*) override { return nullptr; }
    u32 Reserved1() override { return 0; }
    void RemoveInstance(sVegetationInstance*) override {}
    const std::vector<sVegetationInstance*>& GetInstances() const override { return instances; }
    u32 Reserved2() override { return 0; }
    // Indexes 8 and above give null instead of reading past the fixed array of eight children.
    ITerrainVegetation* GetChild(u32 i) override { return i < 8 ? children[i] : nullptr; }
    void BuildImpostors() override {}
    void RenderBoxes() override {}

    // Owned; the instances' meshes hold one reference each.
    std::vector<sVegetationInstance*> instances;
    // Empty slots are null, and deleting null in the destructor does nothing.
    ITerrainVegetation* children[8] = {};
};

class cFakeTerrain : public ITerrain
{
public:
    explicit cFakeTerrain(std::string label = "terrain") : m_label(std::move(label)) {}
    // Logging the destruction lets tests see exactly when the last terrain reference went away.
    ~cFakeTerrain() override { g_record.events.push_back(m_label + " destroyed"); }

    u32 Release() override
    {
        // Returns the count left after this release, and deletes the terrain when it reaches zero.
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    ITerrain* AddRef() override
    {
        ++m_references;
        return this;
    }
    u32 Update(f32, u32, ICamera*) override { return 0; }
    u32 RenderVegetation(ICamera*) override { return 0; }
    bool SetLayerTexture(u32 layer, const char* file) override
    {
        // The layer index must be below 5, the size of the m_layers and m_tiling arrays.
        m_layers[layer].Set(file);
        return true;
    }
    void SetLayerTiling(u32 layer, const sVector2& tiling) override { m_tiling[layer] = tiling; }
    bool CreateColorMap(u32) override { return true; }
    bool CreateBlendMap(u32) override { return true; }
    bool CreateLightmap(u32) override { return true; }
    f32 GetHeight(f32, f32) override { return 0.0f; }
    u32 GetSize() const override { return 0; }
    f32 GetHorizontalScale() const override { return 1.0f; }
    bool GetChunkVertexBuffer(f32, f32, video::IVertexBuffer*&) override { return false; }
    u16 GetChunkSize() const override { return 32; }
    bool GetChunkBounds(f32, f32, sAABB&) override { return false; }
    ITerrainVegetation* GetVegetation() override { return &vegetation; }
    video::ITexture2D* GetColorMap() override { return nullptr; }
    video::ITexture2D* GetBlendMap() override { return nullptr; }
    video::ITexture2D* GetLightmap() override { return nullptr; }
    video::ITexture2D* GetLayerTexture(u32 layer) override { return m_layers[layer].Get(); }
    const sVector2& GetLayerTiling(u32 layer) override { return m_tiling[layer]; }
    sChunkGridNode* GetChunkGrid() override { return nullptr; }
    u32 GetHeightMap(f32*& heights) override
    {
        heights = nullptr;
        return 0;
    }
    void UpdateChunkHeights(f32, f32) override {}

    cFakeVegetation vegetation;

private:
    std::string m_label;
    u32 m_references = 1;
    sTextureSlot m_layers[5];
    sVector2 m_tiling[5];
};

template <class Interface, u32 Type>
class cFakeEntity : public Interface
{
public:
    // Entities have no reference count, so a single Release destroys them.
    void Release() override { delete this; }
    u32 GetType() const override { return Type; }
    sMatrix4* GetTransform() override { return &m_world; }
    // Copies all 16 floats, so later changes to the caller's array do not affect the entity.
    void SetTransform(const f32* matrix) override { std::memcpy(m_world.m, matrix, sizeof(m_world.m)); }

private:
    sMatrix4 m_world = sMatrix4::Identity();
};

// An entity of any type code with no interface of its own.
template <u32 Type>
class cPlainEntity : public cFakeEntity<IEntity, Type>
{
};

class cFakeRain : public cFakeEntity<IRain, ENTITY_RAIN>
{
public:
    u32 GetTotalBillboards() const override { return total; }
    f32 GetBillboardWidth() const override { return width; }
    f32 GetBillboardHeight() const override { return height; }
    f32 GetRadius() const override { return radius; }
    video::ITexture2D* GetTexture() override { return m_texture.Get(); }
    IBillboardSet* GetBillboardSet() override { return nullptr; }
    const char* GetTextureName() override { return m_texture.Name(); }
    void SetTotalBillboards(u32 count) override { total = count; }
    void SetBillboardWidth(f32 value) override { width = value; }
    void SetBillboardHeight(f32 value) override { height = value; }
    void SetRadius(f32 value) override { radius = value; }
    void SetTexture(const char* file) override { m_texture.Set(file); }

    // These fields are public so that MakeRain can fill them directly from the factory arguments.
    u32 total = 0;
    f32 width = 0, height = 0, radius = 0;

private:
    sTextureSlot m_texture;
};

class cFakeBillboard : public cFakeEntity<IBillboard, ENTITY_BILLBOARD>
{
public:
    void SetTexture(const char* file) override { m_texture.Set(file); }
    void SetWidth(f32 value) override { m_width = value; }
    void SetHeight(f32 value) override { m_height = value; }
    f32 GetWidth() const override { return m_width; }
    f32 GetHeight() const override { return m_height; }
    const char* GetTextureName() override { return m_texture.Name(); }
    video::ITexture2D* GetTexture() override { return m_texture.Get(); }

private:
    sTextureSlot m_texture;
    f32 m_width = 0, m_height = 0;
};

class cFakeLensFlare : public cFakeEntity<ILensFlare, ENTITY_LENS_FLARE>
{
public:
    void SetFlareTexture(u32 index, const char* file) override { m_textures[index].Set(file); }
    void SetFlareSize(u32 index, const sVector2& size) override { m_sizes[index] = size; }
    void SetBoundToCamera(bool bound) override { m_bound = bound; }
    const char* GetFlareTextureName(u32 index) override { return m_textures[index].Name(); }
    const sVector2& GetFlareSize(u32 index) override { return m_sizes[index]; }
    video::ITexture2D* GetFlareTexture(u32 index) override { return m_textures[index].Get(); }
    bool IsBoundToCamera() const override { return m_bound; }
    void Render(ICamera*) override {}

private:
    // Each per-flare index must be below kLensFlareElements, the length of both arrays.
    sTextureSlot m_textures[kLensFlareElements];
    sVector2 m_sizes[kLensFlareElements];
    bool m_bound = false;
};

class cFakeSky : public cFakeEntity<ISky, ENTITY_SKY>
{
public:
    void SetYOffset(f32 offset) override { m_offset = offset; }
    void SetTexture(u32 face, const char* file) override { m_faces[face].Set(file); }
    f32 GetYOffset() const override { return m_offset; }
    const char* GetTextureName(u32 face) override { return m_faces[face].Name(); }
    video::ITexture2D* GetTexture(u32 face) override { return m_faces[face].Get(); }

private:
    f32 m_offset = 0;
    // A face index must be below SKY_FACE_COUNT.
    sTextureSlot m_faces[SKY_FACE_COUNT];
};

class cFakeSound : public cFakeEntity<ISound, ENTITY_SOUND>
{
public:
    ~cFakeSound() override { delete m_source; }
    void SetSource(const char* file) override
    {
        // The previous source is freed first. Null or an empty name leaves the sound with no
        // source.
        delete m_source;
        m_source = file && *file ? new cFakeSoundSource(file) : nullptr;
    }
    const char* GetSourceFile() override { return m_source ? m_source->GetFileName().c_str() : ""; }
    sound::ISoundSource* GetSource() override { return m_source; }

private:
    cFakeSoundSource* m_source = nullptr;
};

class cFakePipeline : public IRenderingPipeline
{
public:
    explicit cFakePipeline(std::string name) : m_name(std::move(name)) {}
    bool Init() override;
    void Shutdown() override;
    bool IsInitialized() const override { return m_initialized; }
    // Only the event is recorded; the pipeline draws nothing.
    void Render(ISceneManager*, ICamera*) override { g_record.events.push_back(m_name + " render"); }
    void RenderStaticMesh(IStaticMesh*) override {}
    void RenderTerrain(ISceneManager*, video::IShader*, ICamera*, f32) override {}

private:
    std::string m_name;
    bool m_initialized = false;
};

} // namespace scenetest
