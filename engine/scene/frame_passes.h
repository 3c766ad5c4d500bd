#pragma once

#include <functional>
#include <vector>

#include "core/math.h"
#include "core/types.h"
#include "scene/render_queue.h"
#include "scene/video_types.h"
#include "video/renderer.h"

namespace quorbel::scene {

class IBillboard;
class IEntity;
class IEnvironment;
class ITerrainChunk;
class ITerrainVegetation;
struct sChunkGridNode;
struct sSceneMeshNode;
struct sSceneSpecialEntities;

// Pieces of the frame that both pipelines draw the same way.

// The fog of one frame, from the environment.
struct sFrameFog
{
    // Red, green, blue in 0..1 and 1.
    f32 color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    f32 density = 0.0f;
    // What the programs get as "u_Fog": the colour with the density.
    sVector4 vector;
};

sFrameFog MakeFrameFog(IEnvironment* environment);

// The directional light: along the scene's directional light, or from the
// viewer along (1, 1, 1) when the scene has none.
video::sLightDesc MakeFrameLight(const sSceneSpecialEntities* specials, const sVector3& viewer);
// Lighting on with the light in slot 0.
void ApplyFrameLight(const video::sLightDesc& light);
// Exponential squared fixed-function fog.
void ApplyFrameFog(const sFrameFog& fog);

// Queues every placed mesh the frustum sees, draws the queue with the
// fixed-function draw under the alpha test and empties it.
void RenderMeshPass(const std::vector<sSceneMeshNode*>& nodes, IFrustum& frustum, tRenderQueue& queue);

// The geo-mipmap level of a chunk: 0 with a lodDistance of 0 (or below),
// else one level per lodDistance / 8 to the nearest box corner (0 inside the
// box); then the bias is added and the result kept at 7 at most.
u32 GetChunkDrawLevel(const ITerrainChunk& chunk, const sVector3& viewer, f32 lodDistance, u32 lodBias);

// How the chunk grid is walked: with a frustum nodes it does not see are
// skipped; with a plane test nodes wholly on the dropped side are skipped.
struct sChunkWalk
{
    // Null: no culling and every chunk at level lodBias.
    IFrustum* frustum = nullptr;
    sVector3 viewer;
    f32 lodDistance = 0.0f;
    u32 lodBias = 0;
    // (a, b, c, d); null: no plane test.
    const f32* plane = nullptr;
    // Drop what lies wholly below the plane (else wholly above it).
    bool keepAbove = true;
};

// Draws the leaf chunks of the grid as triangle strips.
void WalkChunkGrid(const sChunkGridNode* node, const sChunkWalk& walk);

// Whether a pass can show anything of an instance, from the box that its
// placement gives its mesh in the world.
using tInstanceFilter = std::function<bool(const sAABB& worldBox)>;

// Draws a sorted vegetation queue with the fixed-function draw, or with the
// program when given. Leaf pixels are drawn whole or not at all (alpha test
// at kFoliageAlphaReference, no blending): they write depth in whatever order
// they come, and a half-transparent edge drawn first would keep the leaves
// behind it from ever showing through. Afterwards blending (source alpha)
// and the alpha test at 0.35 are on again, as the vegetation pass set them.
constexpr f32 kFoliageAlphaReference = 0.5f;
void DrawFoliageQueue(const tRenderQueue& queue, video::IShader* shader = nullptr);

// Queues the vegetation instances within maxDistance that the frustum sees
// (and that `shows`, when given, lets through), children first, with their
// fade (first colour byte) and distance.
void CollectVegetation(ITerrainVegetation* node, IFrustum& frustum, const sVector3& viewer, f32 maxDistance,
                       tRenderQueue& queue, const tInstanceFilter& shows = {});

// The water surface: a quad 10240 wide at the level, its texture
// coordinates from (t, t) to (t + 200, t + 200).
void DrawWaterQuad(video::ITexture* texture, f32 level, f32 t, const sColor& color);

// The corners of a billboard quad at `position` facing the viewer, with its
// vertical axis tilted 45 degrees toward +z; false (no corners) when the
// viewer stands on that axis.
bool GetBillboardCorners(const sVector3& position, const sVector3& viewer, f32 width, f32 height,
                         sVector3 corners[4]);
// Draws the billboard entity with its texture, without depth writes.
void RenderBillboard(IBillboard* billboard, const sVector3& viewer);

// The entity loop at the end of the frame: butterflies, billboards, lens
// flares, and sounds that stopped are played again.
void RenderFrameEntities(const std::vector<IEntity*>& entities, ICamera* camera, const sVector3& viewer);

} // namespace quorbel::scene
