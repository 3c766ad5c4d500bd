#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/math.h"
#include "core/types.h"
#include "scene/render_queue.h"
#include "scene/terrain.h"
#include "scene/terrain_chunk.h"
#include "scene/terrain_lod.h"
#include "scene/terrain_vegetation.h"

namespace quorbel::scene {

constexpr u32 kTerrainLayers = 5;
// Largest terrain side in cells, and largest colour, blend and light map side.
constexpr u32 kMaxTerrainSize = 4096;
constexpr u32 kMaxTerrainMapSize = 8192;

// The chunked height-field terrain. Reference counted; owns its chunks, the
// shared index strips, the quadtree, its textures, the vegetation tree and the
// vegetation mesh records the file readers hand to it.
class cTerrain : public ITerrain
{
public:
    cTerrain();
    ~cTerrain() override;
    cTerrain(const cTerrain&) = delete;
    cTerrain& operator=(const cTerrain&) = delete;

    // size x size heights (may be null: flat), read with row stride `size`;
    // the colour and blend maps are mapSize wide (none for 0). Throws cException.
    void Create(const f32* heights, u32 size, u32 mapSize, f32 scale, u32 chunkCells);
    // The older terrain file format. Throws cException.
    void Load(const std::string& fileName, f32 scale, u32 chunkCells);

    u32 Release() override;
    ITerrain* AddRef() override;
    u32 Update(f32 lodDistance, u32 flags, ICamera* camera) override;
    u32 RenderVegetation(ICamera* camera) override;
    bool SetLayerTexture(u32 layer, const char* file) override;
    void SetLayerTiling(u32 layer, const sVector2& tiling) override;
    bool CreateColorMap(u32 size) override;
    bool CreateBlendMap(u32 size) override;
    bool CreateLightmap(u32 size) override;
    f32 GetHeight(f32 x, f32 z) override;
    u32 GetSize() const override { return m_size; }
    f32 GetHorizontalScale() const override { return m_scale.x; }
    bool GetChunkVertexBuffer(f32 x, f32 z, video::IVertexBuffer*& buffer) override;
    u16 GetChunkSize() const override { return static_cast<u16>(m_chunkCells); }
    bool GetChunkBounds(f32 x, f32 z, sAABB& box) override;
    ITerrainVegetation* GetVegetation() override { return m_vegetation.get(); }
    video::ITexture2D* GetColorMap() override { return m_colorMap; }
    video::ITexture2D* GetBlendMap() override { return m_blendMap; }
    video::ITexture2D* GetLightmap() override { return m_lightmap; }
    video::ITexture2D* GetLayerTexture(u32 layer) override;
    const sVector2& GetLayerTiling(u32 layer) override;
    sChunkGridNode* GetChunkGrid() override { return &m_root; }
    u32 GetHeightMap(f32*& heights) override;
    void UpdateChunkHeights(f32 x, f32 z) override;

    // Keeps the records the vegetation instances point at until the terrain goes.
    void KeepVegetationMeshes(std::vector<std::unique_ptr<sVegetationMesh>> meshes);
    const sChunkTable& GetChunkTable() const { return m_table; }

private:
    // Cuts the (size + 1)^2 sample array into chunks and builds the quadtree.
    void Build(const f32* samples, u32 size, const sVector3& scale, u32 chunkCells);
    void BuildQuadtree(sChunkGridNode& node, u32 x0, u32 z0, u32 width);
    cTerrainChunk* FindChunk(f32 x, f32 z);
    // Releases the old map and makes size x size texels of the fill byte.
    bool CreateMap(video::ITexture2D*& map, u32 size, u32 bytesPerTexel, u8 fill);

    void MarkVisibleChunks(const sChunkGridNode& node, IFrustum& frustum);
    u32 DrawQuadtree(const sChunkGridNode& node, f32 lodDistance, bool cull, const sVector3* position,
                     IFrustum* frustum);
    u32 DrawRings(const sVector3& position, f32 lodDistance);
    void QueryRing();
    u32 DrawChunk(ITerrainChunk& chunk, u32 level);
    void ResetRenderer();

    u32 m_references = 1;
    std::vector<std::unique_ptr<cTerrainChunk>> m_chunks;
    std::unique_ptr<cGeoMipmaps> m_levels;
    sChunkGridNode m_root;
    std::vector<std::unique_ptr<sChunkGridNode[]>> m_nodes;
    sVector3 m_scale{1.0f, 1.0f, 1.0f};
    u32 m_chunkCells = 0;
    sChunkTable m_table;
    std::unique_ptr<ITerrainVegetation> m_vegetation;
    std::vector<std::unique_ptr<sVegetationMesh>> m_vegetationMeshes;
    video::ITexture2D* m_colorMap = nullptr;
    video::ITexture2D* m_blendMap = nullptr;
    video::ITexture2D* m_lightmap = nullptr;
    video::ITexture2D* m_layers[kTerrainLayers] = {};
    sVector2 m_tiling[kTerrainLayers] = {};
    u32 m_size = 0;
    tRenderQueue m_vegetationQueue;
    // The chunks of the ring being drawn; kept between frames for its storage.
    std::vector<ITerrainChunk*> m_ring;
};

} // namespace quorbel::scene
