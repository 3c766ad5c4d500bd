/*
 * Builds and draws a height-field terrain cut into square chunks that share one set of
 * level-of-detail layouts. Create validates sizes and pads the samples; Build makes each chunk
 * from its slice, records it in a chunk table and builds a quadtree over the chunk grid. FindChunk
 * walks that quadtree for height and buffer queries. Update clears visibility flags, marks chunks
 * in the frustum, draws through the quadtree or ring by ring with occlusion queries, then resets
 * the renderer and draws vegetation. Layer textures and maps are released with the
 * reference-counted terrain.
 */
#include "scene/terrain_impl.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/exception.h"
#include "core/log.h"
#include "scene/terrain_vegetation_root.h"
#include "video/camera.h"
#include "video/occlusion_query.h"
#include "video/render_target.h"
#include "video/renderer.h"
#include "video/texture.h"

namespace quorbel::scene {

using video::IRenderer;
using video::ITexture2D;

namespace {

// Returned by reference for out-of-range layers, so it needs static storage.
const sVector2 kNoTiling{0.0f, 0.0f};

// Zero also passes, since 0 & (0 - 1) is 0; Build rejects a zero chunk size separately.
bool IsPowerOfTwo(u32 value)
{
    return (value & (value - 1)) == 0;
}

// Nulls the pointer so later checks see the slot as empty and nothing is released twice.
void ReleaseTexture(ITexture2D*& texture)
{
    if (texture)
        texture->Release();
    texture = nullptr;
}

// The scene camera's position and frustum; null for no camera.
cCamera* Viewer(ICamera* camera)
{
    // A camera of any other class casts to null and is treated as no camera.
    return camera ? dynamic_cast<cCamera*>(camera) : nullptr;
}

} // namespace

cTerrain::cTerrain() : m_vegetation(NewTerrainVegetationRoot())
{
}

cTerrain::~cTerrain()
{
    // Chunks go before the level tables whose pointer they were given.
    m_chunks.clear();
    m_levels.reset();
    ReleaseTexture(m_colorMap);
    ReleaseTexture(m_blendMap);
    ReleaseTexture(m_lightmap);
    for (ITexture2D*& layer : m_layers)
        ReleaseTexture(layer);
    m_table.Free();
    // The instances point at the records: the tree goes first.
    m_vegetation.reset();
    // Each kept vegetation mesh releases its impostor target, if it has one.
    for (const auto& mesh : m_vegetationMeshes) {
        if (mesh->impostorTarget)
            mesh->impostorTarget->Release();
    }
}

void cTerrain::Create(const f32* heights, u32 size, u32 mapSize, f32 scale, u32 chunkCells)
{
    // These checks throw before anything is allocated or changed.
    if (!IsPowerOfTwo(size))
        ThrowException("cTerrain::Create : terrain size must be a power of two, got %u", size);
    if (size > kMaxTerrainSize)
        ThrowException("cTerrain::Create : terrain size %u exceeds %u", size, kMaxTerrainSize);
    if (mapSize > kMaxTerrainMapSize)
        ThrowException("cTerrain::Create : map size %u exceeds %u", mapSize, kMaxTerrainMapSize);
    // Read with row stride `size`: the last column takes the next row's
    // first samples and the last row lies in the zero tail.
    std::vector<f32> samples(static_cast<size_t>(size + 1) * (size + 1), 0.0f);
    // Null heights give a flat terrain at 0. Example: size 256 copies 65536 samples into a 257 x
    // 257 buffer.
    if (heights)
        std::copy(heights, heights + static_cast<size_t>(size) * size, samples.begin());
    // The vertical scale is fixed at 1; the horizontal scale applies to x and z.
    Build(samples.data(), size, {scale, 1.0f, scale}, chunkCells);
    // A map size of 0 builds the geometry without colour and blend maps.
    if (mapSize == 0)
        return;
    if (!CreateColorMap(mapSize) || !CreateBlendMap(mapSize))
        ThrowException("cTerrain::Create : failed to create the terrain maps");
    m_colorMap->SetAnisotropy(16);
    m_blendMap->SetAnisotropy(16);
}

void cTerrain::Build(const f32* samples, u32 size, const sVector3& scale, u32 chunkCells)
{
    // Chunk size and terrain size are both powers of two, so the chunk count per side is one too,
    // and BuildQuadtree halves it down to single chunks exactly.
    if (chunkCells == 0 || chunkCells > kMaxChunkCells || !IsPowerOfTwo(chunkCells))
        ThrowException("cTerrain::Create : chunk size must be a power of two up to %u, got %u", kMaxChunkCells,
                       chunkCells);
    if (!(scale.x > 0.0f))
        ThrowException("cTerrain::Create : invalid horizontal scale");
    // A chunk of chunkCells cells has chunkCells + 1 samples per edge and shares its edge samples
    // with its neighbours. Example: size 256 with 32 cells gives side 33 and 8 chunks per side, 64
    // in all.
    const u32 side = chunkCells + 1;
    m_scale = scale;
    m_chunkCells = chunkCells;
    m_size = size;
    // When chunkCells exceeds size, n is 0: no chunks are made and the quadtree is not built.
    const u32 n = size / chunkCells;
    if (!m_table.Allocate(n))
        ThrowException("cTerrain::Create : out of memory");
    m_levels = std::make_unique<cGeoMipmaps>(side);

    std::vector<f32> scratch(static_cast<size_t>(side) * side);
    // Maps world x and z onto 0..1 across the whole terrain for the colour map.
    const f32 colorMapScale = size ? 1.0f / (static_cast<f32>(size) * scale.x) : 0.0f;
    sAABB box{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (u32 cz = 0; cz < n; ++cz) {
        for (u32 cx = 0; cx < n; ++cx) {
            const u32 x0 = cx * chunkCells, z0 = cz * chunkCells;
            for (u32 r = 0; r < side; ++r)
                std::memcpy(&scratch[r * side], &samples[static_cast<size_t>(z0 + r) * size + x0],
                            side * sizeof(f32));
            const u32 index = cz * n + cx;
            // Each chunk gets its table index as its id, which later selects its visibility flag.
            m_chunks.push_back(std::make_unique<cTerrainChunk>(static_cast<u16>(index), side, m_levels.get()));
            cTerrainChunk& chunk = *m_chunks.back();
            chunk.Generate(x0, z0, scratch.data(), colorMapScale, scale);
            m_table.chunks[index] = &chunk;
            const sAABB& b = *chunk.GetBoundingBox();
            // Only the maximum corner grows; the minimum stays at zero.
            box.max = {std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y), std::max(box.max.z, b.max.z)};
        }
    }
    m_root = sChunkGridNode();
    m_root.box = box;
    if (n > 0)
        BuildQuadtree(m_root, 0, 0, n);
}

// The node covers width x width chunks from (x0, z0). Children split it into
// quadrants 0 (low x, low z), 1 (high x, low z), 2 (low x, high z), 3 (high x,
// high z); an inner node's box reaches up to its highest child.
void cTerrain::BuildQuadtree(sChunkGridNode& node, u32 x0, u32 z0, u32 width)
{
    // A leaf takes its chunk from the table and copies that chunk's box.
    if (width == 1) {
        ITerrainChunk* chunk = m_table.chunks[z0 * m_table.n + x0];
        node.chunk = chunk;
        node.box = *chunk->GetBoundingBox();
        return;
    }
    // The four children are owned by m_nodes; nodes hold only raw pointers to them.
    m_nodes.push_back(std::make_unique<sChunkGridNode[]>(4));
    node.children = m_nodes.back().get();
    const u32 half = width / 2;
    f32 maxY = 0.0f;
    for (u32 i = 0; i < 4; ++i) {
        sChunkGridNode& child = node.children[i];
        BuildQuadtree(child, x0 + (i & 1 ? half : 0), z0 + (i & 2 ? half : 0), half);
        maxY = std::max(maxY, child.box.max.y);
    }
    // Quadrant 0 holds the lowest x and z and quadrant 3 the highest, so their boxes give the
    // node's x and z extent; y runs from 0 to the highest child.
    const sAABB& first = node.children[0].box;
    const sAABB& last = node.children[3].box;
    node.box.min = {first.min.x, 0.0f, first.min.z};
    node.box.max = {last.max.x, maxY, last.max.z};
}

u32 cTerrain::Release()
{
    // Returns the remaining count; at 0 the terrain is deleted and must not be used again.
    const u32 left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

ITerrain* cTerrain::AddRef()
{
    ++m_references;
    return this;
}

// --- layers and maps ---

bool cTerrain::SetLayerTexture(u32 layer, const char* file)
{
    if (layer >= kTerrainLayers)
        return false;
    // The old texture is released first, so a null or empty name clears the layer and a failed
    // load leaves it empty.
    ReleaseTexture(m_layers[layer]);
    if (!file || !*file)
        return true;
    if (!g_pRenderer)
        return false;
    m_layers[layer] = g_pRenderer->CreateTexture(std::string(file));
    return m_layers[layer] != nullptr;
}

void cTerrain::SetLayerTiling(u32 layer, const sVector2& tiling)
{
    if (layer < kTerrainLayers)
        m_tiling[layer] = tiling;
}

ITexture2D* cTerrain::GetLayerTexture(u32 layer)
{
    return layer < kTerrainLayers ? m_layers[layer] : nullptr;
}

const sVector2& cTerrain::GetLayerTiling(u32 layer)
{
    return layer < kTerrainLayers ? m_tiling[layer] : kNoTiling;
}

bool cTerrain::CreateMap(ITexture2D*& map, u32 size, u32 bytesPerTexel, u8 fill)
{
    // A map of the same width is kept as it is, contents included; size 0 only releases it.
    if (map && map->GetWidth() == size)
        return true;
    ReleaseTexture(map);
    if (size == 0)
        return true;
    if (size > kMaxTerrainMapSize || !g_pRenderer)
        return false;
    // Example: a colour map of size 512 gets 512 x 512 x 3 bytes of 0x80; blend maps use 4 bytes
    // of 0 per texel and lightmaps 3.
    const std::vector<u8> texels(static_cast<size_t>(size) * size * bytesPerTexel, fill);
    map = g_pRenderer->CreateTexture(texels.data(), size, size, bytesPerTexel);
    return map != nullptr;
}

bool cTerrain::CreateColorMap(u32 size)
{
    return CreateMap(m_colorMap, size, 3, 0x80);
}

bool cTerrain::CreateBlendMap(u32 size)
{
    return CreateMap(m_blendMap, size, 4, 0);
}

bool cTerrain::CreateLightmap(u32 size)
{
    return CreateMap(m_lightmap, size, 3, 0);
}

void cTerrain::KeepVegetationMeshes(std::vector<std::unique_ptr<sVegetationMesh>> meshes)
{
    // Takes ownership; the destructor releases their impostor targets.
    for (auto& mesh : meshes)
        m_vegetationMeshes.push_back(std::move(mesh));
}

// --- queries ---

// Depth first in quadrant order; a point on a shared edge belongs to the
// first chunk found.
cTerrainChunk* cTerrain::FindChunk(f32 x, f32 z)
{
    const sChunkGridNode* node = &m_root;
    while (node) {
        // At a leaf, the point must lie within the chunk's x and z extent; height is ignored.
        if (node->chunk) {
            const sAABB& b = *node->chunk->GetBoundingBox();
            if (b.min.x <= x && x <= b.max.x && b.min.z <= z && z <= b.max.z)
                return static_cast<cTerrainChunk*>(node->chunk);
            return nullptr;
        }
        if (!node->children)
            return nullptr;
        // Takes the first child whose box contains the point; if none does, the point is off the
        // terrain and the walk ends with null.
        const sChunkGridNode* next = nullptr;
        for (u32 i = 0; i < 4 && !next; ++i) {
            const sAABB& b = node->children[i].box;
            if (b.min.x <= x && x <= b.max.x && b.min.z <= z && z <= b.max.z)
                next = &node->children[i];
        }
        node = next;
    }
    return nullptr;
}

f32 cTerrain::GetHeight(f32 x, f32 z)
{
    const cTerrainChunk* chunk = FindChunk(x, z);
    if (!chunk)
        return 0.0f;
    const sAABB& box = *chunk->GetBoundingBox();
    // The chunk gets coordinates relative to its box's minimum corner. Off the terrain the result
    // is 0, the same as a flat sample.
    return chunk->GetLocalHeight(x - box.min.x, z - box.min.z, m_scale);
}

bool cTerrain::GetChunkVertexBuffer(f32 x, f32 z, video::IVertexBuffer*& buffer)
{
    cTerrainChunk* chunk = FindChunk(x, z);
    if (!chunk)
        return false;
    // On false, the buffer argument is left untouched.
    buffer = chunk->GetVertexBuffer();
    return true;
}

bool cTerrain::GetChunkBounds(f32 x, f32 z, sAABB& box)
{
    const cTerrainChunk* chunk = FindChunk(x, z);
    if (!chunk)
        return false;
    box = *chunk->GetBoundingBox();
    return true;
}

u32 cTerrain::GetHeightMap(f32*& heights)
{
    heights = nullptr;
    // The result holds size x size samples. Each chunk gives cells x cells of them and leaves out
    // its last row and column, which the next chunk supplies. Example: size 256 returns 262144
    // bytes.
    const size_t count = static_cast<size_t>(m_size) * m_size;
    std::unique_ptr<f32[]> out(new f32[count]());
    const u32 cells = m_chunkCells, side = cells + 1, n = m_table.n;
    for (u32 cz = 0; cz < n; ++cz) {
        for (u32 cx = 0; cx < n; ++cx) {
            video::IVertexBuffer* buffer = m_table.chunks[cz * n + cx]->GetVertexBuffer();
            // Heights are read back from each chunk's vertex buffer with row stride side. A failed
            // lock returns 0 with heights still null, and out frees the memory.
            const auto* vertices = static_cast<const sTerrainVertex*>(buffer->Lock(false));
            if (!vertices)
                return 0;
            for (u32 r = 0; r < cells; ++r) {
                for (u32 c = 0; c < cells; ++c)
                    out[static_cast<size_t>(cz * cells + r) * m_size + cx * cells + c] =
                        vertices[r * side + c].position.y;
            }
            buffer->Unlock();
        }
    }
    // The caller owns the array, allocated with new[].
    heights = out.release();
    return static_cast<u32>(count * sizeof(f32));
}

void cTerrain::UpdateChunkHeights(f32 x, f32 z)
{
    // Only the chunk containing the point reloads its heights.
    if (cTerrainChunk* chunk = FindChunk(x, z))
        chunk->ReloadHeights();
}

// --- drawing ---

u32 cTerrain::Update(f32 lodDistance, u32 flags, ICamera* camera)
{
    IRenderer* renderer = g_pRenderer;
    if (!renderer)
        return 0;
    cCamera* viewer = Viewer(camera);
    // Culling needs both a cCamera and the frustum flag.
    const bool cull = viewer && (flags & TERRAIN_CULL_FRUSTUM);
    // Only the chunks the frustum marks are visible to the ring walk: without
    // the frustum flag it draws none.
    std::fill(m_table.visible.begin(), m_table.visible.end(), 0);
    u32 triangles = 0;
    if (viewer) {
        if (cull)
            MarkVisibleChunks(m_root, *viewer->frustum);
        // The occlusion flag chooses the ring walk. Otherwise the quadtree draws, with each
        // chunk's level taken from its distance to the camera.
        if (flags & TERRAIN_CULL_OCCLUSION)
            triangles = DrawRings(viewer->position, lodDistance);
        else
            triangles = DrawQuadtree(m_root, lodDistance, cull, &viewer->position, viewer->frustum);
    } else {
        // With no camera, every chunk is drawn at level 0 without culling.
        triangles = DrawQuadtree(m_root, lodDistance, false, nullptr, nullptr);
    }
    // Terrain buffers, shader and textures are cleared before the vegetation, which draws under
    // exponential fog that is switched off again afterwards.
    ResetRenderer();
    renderer->SetFogMode(video::FOG_EXP2);
    triangles += RenderVegetation(camera);
    renderer->SetFogMode(video::FOG_OFF);
    return triangles;
}

u32 cTerrain::RenderVegetation(ICamera* camera)
{
    return RenderTerrainVegetation(m_vegetation.get(), camera, m_vegetationQueue);
}

void cTerrain::MarkVisibleChunks(const sChunkGridNode& node, IFrustum& frustum)
{
    // A node with neither chunk nor children, such as the root of an empty terrain, marks nothing;
    // an invisible box skips its whole subtree.
    if ((!node.chunk && !node.children) || !frustum.IsBoxVisible(node.box))
        return;
    if (node.chunk) {
        m_table.visible[static_cast<cTerrainChunk*>(node.chunk)->GetIndex()] = 1;
        return;
    }
    for (u32 i = 0; i < 4; ++i)
        MarkVisibleChunks(node.children[i], frustum);
}

u32 cTerrain::DrawQuadtree(const sChunkGridNode& node, f32 lodDistance, bool cull, const sVector3* position,
                           IFrustum* frustum)
{
    // An invisible box prunes its whole subtree; without a position, every chunk uses level 0.
    if (cull && frustum && !frustum->IsBoxVisible(node.box))
        return 0;
    if (node.children) {
        u32 sum = 0;
        for (u32 i = 0; i < 4; ++i)
            sum += DrawQuadtree(node.children[i], lodDistance, cull, position, frustum);
        return sum;
    }
    if (!node.chunk)
        return 0;
    const u32 level = position ? GetChunkLevel(*node.chunk, *position, lodDistance) : 0;
    return DrawChunk(*node.chunk, level);
}

// Rings of chunks from the camera outward; every ring of more than one chunk
// first tests the boxes of its visible chunks against the depth of the nearer
// rings. A chunk without a query counts as seen.
u32 cTerrain::DrawRings(const sVector3& position, f32 lodDistance)
{
    IRenderer* renderer = g_pRenderer;
    // The world width of one chunk, used to group chunks into rings around the camera.
    const f32 extent = static_cast<f32>(m_chunkCells) * m_scale.x;
    s32 first = 0, last = -1;
    // When no ring range is found, no ring is walked and nothing is drawn.
    if (!GetChunkRingRange(m_table, position, extent, first, last))
        return 0;
    const sColor white(1.0f, 1.0f, 1.0f, 1.0f);
    u32 triangles = 0;
    for (s32 ring = first; ring <= last; ++ring) {
        QueryChunkRing(m_table, position, extent, ring, m_ring);
        const bool tested = m_ring.size() > 1;
        // Nearer rings are drawn before this ring's queries, so their depth can hide its chunks.
        // The boxes go out with colour and depth writes off and no face culling, so the test
        // leaves no trace and still counts when the camera is inside a box.
        if (tested) {
            const video::eCullMode cullMode = renderer->GetCullMode();
            renderer->SetCullMode(video::CULL_NONE);
            renderer->SetColorWrite(false);
            renderer->SetDepthWrite(false);
            for (ITerrainChunk* chunk : m_ring) {
                auto* query = static_cast<cTerrainChunk*>(chunk)->GetQuery();
                if (!query || !m_table.visible[static_cast<cTerrainChunk*>(chunk)->GetIndex()])
                    continue;
                query->Begin();
                renderer->RenderSolidBox(chunk->GetBoundingBox(), white);
                query->End();
            }
            renderer->SetDepthWrite(true);
            renderer->SetColorWrite(true);
            // Restores the cull mode read before the test.
            renderer->SetCullMode(cullMode);
        }
        for (ITerrainChunk* chunk : m_ring) {
            const auto* terrainChunk = static_cast<cTerrainChunk*>(chunk);
            if (!m_table.visible[terrainChunk->GetIndex()])
                continue;
            video::IOcclusionQuery* query = terrainChunk->GetQuery();
            // A zero result hides the chunk; rings of one chunk and chunks without a query are
            // drawn untested.
            if (tested && query && query->GetResult() == 0)
                continue;
            triangles += DrawChunk(*chunk, GetChunkLevel(*chunk, position, lodDistance));
        }
    }
    return triangles;
}

// A level of two indices draws nothing and is not sent.
u32 cTerrain::DrawChunk(ITerrainChunk& chunk, u32 level)
{
    const u32 count = chunk.GetIndexCount(level);
    // A strip of n indices makes n - 2 triangles: 10 indices draw 8.
    if (count <= 2)
        return 0;
    IRenderer* renderer = g_pRenderer;
    renderer->SetVertexBuffer(chunk.GetVertexBuffer());
    renderer->SetIndexBuffer(chunk.GetIndexBuffer(level));
    renderer->RenderIndexedPrimitives(video::PRIM_TRIANGLE_STRIP, 0, static_cast<int>(chunk.GetVertexCount()),
                                      static_cast<int>(count));
    return count - 2;
}

void cTerrain::ResetRenderer()
{
    IRenderer* renderer = g_pRenderer;
    renderer->SetShader(nullptr);
    renderer->SetVertexBuffer(nullptr);
    renderer->SetIndexBuffer(nullptr);
    // Every texture stage is cleared so no terrain texture stays bound for the vegetation.
    for (int stage = 0; stage < video::kTextureStages; ++stage)
        renderer->SetTexture(nullptr, stage);
}

// --- construction entry points ---

ITerrain* NewTerrain(const f32* heights, s32 size, s32 mapSize, f32 horizontalScale, s32 chunkSize)
{
    // Signed values are checked before the casts to u32, where a negative would become huge; the
    // power-of-two rule is checked in Create.
    if (size < 0 || size > static_cast<s32>(kMaxTerrainSize))
        ThrowException("cTerrain::Create : terrain size must be a power of two, got %d", size);
    if (mapSize < 0)
        ThrowException("cTerrain::Create : invalid map size %d", mapSize);
    if (chunkSize <= 0)
        ThrowException("cTerrain::Create : chunk size must be a power of two up to %u, got %d", kMaxChunkCells,
                       chunkSize);
    // If Create throws, the unique_ptr deletes the partly built terrain.
    auto terrain = std::make_unique<cTerrain>();
    terrain->Create(heights, static_cast<u32>(size), static_cast<u32>(mapSize), horizontalScale,
                    static_cast<u32>(chunkSize));
    return terrain.release();
}

} // namespace quorbel::scene
