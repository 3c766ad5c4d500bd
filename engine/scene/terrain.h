#pragma once

#include <string>

#include "core/math.h"
#include "core/types.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class IResourceManager;
class ITerrainVegetation;

// One square chunk of the height field with eight geo-mipmap index strips.
class ITerrainChunk
{
public:
    virtual ~ITerrainChunk() = default;

    virtual video::IVertexBuffer* GetVertexBuffer() = 0;
    // level 0 to 7, not checked.
    virtual video::IIndexBuffer* GetIndexBuffer(u32 level) = 0;
    virtual u32 GetVertexCount() const = 0;
    virtual u32 GetIndexCount(u32 level) const = 0;
    virtual const sAABB* GetBoundingBox() const = 0;
};

// Quadtree node over the chunks: a leaf holds a chunk; an inner node an
// array of exactly four children.
struct sChunkGridNode
{
    ITerrainChunk* chunk = nullptr;
    sChunkGridNode* children = nullptr;
    sAABB box;
};

// Flags of ITerrain::Update.
enum eTerrainUpdateFlags : u32
{
    TERRAIN_CULL_FRUSTUM = 2,
    // The ring walk draws only what the frustum marked: use with the flag above.
    TERRAIN_CULL_OCCLUSION = 4,
};

// The chunked, reference-counted height-field terrain with its colour map,
// blend map, lightmap, five texture layers and vegetation.
class ITerrain
{
public:
    virtual ~ITerrain() = default;

    // Returns the new count; deletes the terrain at 0.
    virtual u32 Release() = 0;
    virtual ITerrain* AddRef() = 0;
    // Draws the chunks and the vegetation; returns the triangles drawn.
    virtual u32 Update(f32 lodDistance, u32 flags, ICamera* camera) = 0;
    virtual u32 RenderVegetation(ICamera* camera) = 0;
    // Layer 0 is the base layer, 1 to 4 the detail layers.
    virtual bool SetLayerTexture(u32 layer, const char* file) = 0;
    virtual void SetLayerTiling(u32 layer, const sVector2& tiling) = 0;
    virtual bool CreateColorMap(u32 size) = 0;
    virtual bool CreateBlendMap(u32 size) = 0;
    virtual bool CreateLightmap(u32 size) = 0;
    virtual f32 GetHeight(f32 x, f32 z) = 0;
    virtual u32 GetSize() const = 0;
    virtual f32 GetHorizontalScale() const = 0;
    virtual bool GetChunkVertexBuffer(f32 x, f32 z, video::IVertexBuffer*& buffer) = 0;
    virtual u16 GetChunkSize() const = 0;
    virtual bool GetChunkBounds(f32 x, f32 z, sAABB& box) = 0;
    virtual ITerrainVegetation* GetVegetation() = 0;
    virtual video::ITexture2D* GetColorMap() = 0;
    virtual video::ITexture2D* GetBlendMap() = 0;
    virtual video::ITexture2D* GetLightmap() = 0;
    virtual video::ITexture2D* GetLayerTexture(u32 layer) = 0;
    virtual const sVector2& GetLayerTiling(u32 layer) = 0;
    virtual sChunkGridNode* GetChunkGrid() = 0;
    // Allocates size x size floats (the caller frees them with delete[]);
    // returns the byte count, 0 on failure.
    virtual u32 GetHeightMap(f32*& heights) = 0;
    virtual void UpdateChunkHeights(f32 x, f32 z) = 0;
};

// Terrain from a height array (size x size samples, may be null).
// Throws cException on failure. Defined with the terrain class.
ITerrain* NewTerrain(const f32* heights, s32 size, s32 mapSize, f32 horizontalScale, s32 chunkSize);
// Terrain from the older terrain file format. Throws cException on failure.
ITerrain* NewTerrainFromFile(const std::string& fileName, f32 horizontalScale, s32 chunkSize);
// The world-file loader with "data/world/world.vegetation"; null (logged)
// when the file does not open.
ITerrain* LoadWorldTerrain(IResourceManager* manager, const std::string& fileName);

} // namespace quorbel::scene
