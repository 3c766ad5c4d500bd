/*
 * Shared frame-drawing steps: it builds and applies the frame's fog and directional light, draws
 * culled mesh and foliage queues, walks the terrain chunk quadtree, gathers vegetation instances
 * from the vegetation tree, and draws water, billboards and the per-frame entities. The functions
 * talk to the global renderer g_pRenderer directly, and most set render state before a draw and
 * reset it to fixed values after. The mesh and vegetation passes fill a tRenderQueue owned by the
 * caller. RenderMeshPass sorts, draws and empties the queue itself, while DrawFoliageQueue draws a
 * queue the caller has already sorted.
 */
#include "scene/frame_passes.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "scene/billboard.h"
#include "scene/butterflies.h"
#include "scene/entity_draws.h"
#include "scene/environment.h"
#include "scene/lens_flare.h"
#include "scene/light.h"
#include "scene/scene_manager.h"
#include "scene/sound.h"
#include "scene/static_mesh.h"
#include "scene/terrain.h"
#include "scene/terrain_lod.h"
#include "scene/terrain_vegetation.h"
#include "sound/sound_source.h"
#include "video/frustum.h"
#include "video/texture.h"

namespace quorbel::scene {

namespace {

// Highest geo-mipmap level; GetChunkDrawLevel never returns more than this.
constexpr u32 kMaxChunkLevel = 7;
// Child slots probed on each vegetation node; an empty slot gives null and is skipped.
constexpr int kVegetationChildren = 8;
// An inner grid node holds an array of this many children.
constexpr int kGridChildren = 4;
// Half the side of the water quad, so the quad spans 10240 units around the origin.
constexpr f32 kWaterExtent = 5120.0f;
constexpr f32 kWaterTiling = 200.0f;

f32 Distance(const sVector3& a, const sVector3& b)
{
    return (a - b).Length();
}

sVector3 Centre(const sAABB& box)
{
    return (box.min + box.max) * 0.5f;
}

sVector3 TranslationOf(const f32 m[16])
{
    return {m[12], m[13], m[14]};
}

// Whether the plane test drops the node: wholly below the plane when
// keeping what is above, wholly above it otherwise.
bool IsDroppedByPlane(const sAABB& box, const sChunkWalk& walk)
{
    if (!walk.plane)
        return false;
    const f32* p = walk.plane;
    const sVector3 c = Centre(box);
    // Only the box's half height is set against the signed distance; with plane (0, 1, 0, 0) a box
    // from y = -6 to y = -2 has distance -4, below -2, and is dropped when keeping what is above.
    const f32 halfHeight = (box.max.y - box.min.y) * 0.5f;
    const f32 distance = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
    return walk.keepAbove ? distance < -halfHeight : distance > halfHeight;
}

void DrawChunk(ITerrainChunk* chunk, u32 level)
{
    video::IRenderer* renderer = g_pRenderer;
    // The whole vertex buffer is bound, and the index buffer of the chosen level picks which of
    // its vertices the strip uses.
    renderer->SetVertexBuffer(chunk->GetVertexBuffer());
    renderer->SetIndexBuffer(chunk->GetIndexBuffer(level));
    renderer->RenderIndexedPrimitives(video::PRIM_TRIANGLE_STRIP, 0, static_cast<int>(chunk->GetVertexCount()),
                                      static_cast<int>(chunk->GetIndexCount(level)));
}

// The first of the instance's four colour bytes, as they lie in memory.
u8 FirstColorByte(u32 color)
{
    // Copying the bytes reads the byte at the lowest address without casting the u32 pointer.
    u8 bytes[4];
    std::memcpy(bytes, &color, sizeof bytes);
    return bytes[0];
}

// The box of the mesh as its placement puts it in the world.
sAABB PlacedBox(const sAABB& box, const sMatrix4& world)
{
    // Corner 0 (all minimums) seeds the box, and bits 1, 2 and 4 of the loop counter pick max or
    // min on x, y and z for the other seven corners, so rotation and scale in the placement widen
    // the box as needed.
    sAABB out{world.TransformPoint(box.min), world.TransformPoint(box.min)};
    for (int corner = 1; corner < 8; ++corner) {
        const sVector3 p = world.TransformPoint({(corner & 1) ? box.max.x : box.min.x,
                                                 (corner & 2) ? box.max.y : box.min.y,
                                                 (corner & 4) ? box.max.z : box.min.z});
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
    }
    return out;
}

void CollectInstances(const std::vector<sVegetationInstance*>& instances, IFrustum& frustum, const sVector3& viewer,
                      f32 maxDistance, tRenderQueue& queue, const tInstanceFilter& shows)
{
    // Tests run cheapest first: distance to the box centre moved by the translation, then the
    // frustum on the box moved but not rotated, then the optional filter on the fully transformed
    // box.
    for (sVegetationInstance* instance : instances) {
        if (!instance || !instance->mesh)
            continue;
        const sAABB& box = instance->mesh->GetBoundingBox();
        const sVector3 translation = TranslationOf(instance->world.m);
        if (Distance(viewer, Centre(box) + translation) > maxDistance)
            continue;
        if (!frustum.IsBoxVisible(TranslateAABB(box, translation)))
            continue;
        if (shows && !shows(PlacedBox(box, instance->world)))
            continue;
        // The fade is the first colour byte over 255 (128 gives about 0.502), and the distance
        // passed is to the placement origin, not to the box centre.
        AddMeshToRenderQueue(queue, instance->mesh, instance->world.m, FirstColorByte(instance->color) / 255.0f,
                             Distance(viewer, translation));
    }
}

void PlayIfStopped(ISound* sound)
{
    // A sound without a source is left alone, and a playing one is not restarted, so calling this
    // on every frame only resumes sounds that have stopped.
    sound::ISoundSource* source = sound ? sound->GetSource() : nullptr;
    if (source && !source->IsPlaying())
        source->Play();
}

} // namespace

sFrameFog MakeFrameFog(IEnvironment* environment)
{
    sFrameFog fog;
    // Without an environment the fog stays black with density 0.
    if (!environment)
        return fog;
    const sColor color = environment->GetFogColor();
    // Colour bytes become 0..1 floats; a red of 128 gives about 0.502.
    fog.color[0] = color.r / 255.0f;
    fog.color[1] = color.g / 255.0f;
    fog.color[2] = color.b / 255.0f;
    fog.color[3] = 1.0f;
    fog.density = environment->GetFogDensity();
    fog.vector = sVector4(fog.color[0], fog.color[1], fog.color[2], fog.density);
    return fog;
}

video::sLightDesc MakeFrameLight(const sSceneSpecialEntities* specials, const sVector3& viewer)
{
    video::sLightDesc light;
    light.type = video::LIGHT_DIRECTIONAL;
    IEntity* entity = specials ? specials->entities[SPECIAL_DIRECTIONAL_LIGHT] : nullptr;
    const auto* sun = dynamic_cast<IDirectionalLight*>(entity);
    // The cast also turns away an entity in that slot that is not a directional light, which then
    // falls back as an empty slot does.
    if (!sun) {
        light.position = viewer;
        light.direction = sVector3(1.0f, 1.0f, 1.0f);
        return light;
    }
    light.position = sVector3();
    light.direction = sun->GetDirection();
    return light;
}

void ApplyFrameLight(const video::sLightDesc& light)
{
    video::IRenderer* renderer = g_pRenderer;
    renderer->SetLighting(true);
    renderer->EnableLight(0, true);
    renderer->SetLight(0, &light);
}

void ApplyFrameFog(const sFrameFog& fog)
{
    video::IRenderer* renderer = g_pRenderer;
    renderer->SetFogParameter(2, fog.density);
    renderer->SetFogColor(0, fog.color);
    renderer->SetFogMode(video::FOG_EXP2);
}

void RenderMeshPass(const std::vector<sSceneMeshNode*>& nodes, IFrustum& frustum, tRenderQueue& queue)
{
    for (sSceneMeshNode* node : nodes) {
        if (!node || !node->mesh)
            continue;
        if (frustum.IsTransformedBoxVisible(node->mesh->GetBoundingBox(), node->world))
            AddMeshToRenderQueue(queue, node->mesh, node->world.m, 1.0f, 0.0f);
    }
    // The alpha test at 0.5 is on only while this queue draws, and the queue is emptied so the
    // caller can refill it for the next pass.
    video::IRenderer* renderer = g_pRenderer;
    renderer->SetAlphaTest(video::CMP_GEQUAL, 0.5f);
    SortRenderQueue(queue);
    DrawRenderQueue(queue);
    queue.clear();
    renderer->SetAlphaTest(video::CMP_OFF, 0.5f);
}

void DrawFoliageQueue(const tRenderQueue& queue, video::IShader* shader)
{
    video::IRenderer* renderer = g_pRenderer;
    renderer->SetAlphaTest(video::CMP_GEQUAL, kFoliageAlphaReference);
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
    if (shader)
        DrawRenderQueueShaded(queue, shader);
    else
        DrawRenderQueue(queue);
    renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    renderer->SetAlphaTest(video::CMP_GEQUAL, 0.35f);
}

u32 GetChunkDrawLevel(const ITerrainChunk& chunk, const sVector3& viewer, f32 lodDistance, u32 lodBias)
{
    const u32 level = GetChunkLevel(chunk, viewer, lodDistance);
    // Checking the bias against the headroom first keeps level + lodBias from passing 7: level 3
    // with bias 2 gives 5, and with bias 4 or more it gives 7.
    return lodBias >= kMaxChunkLevel - level ? kMaxChunkLevel : level + lodBias;
}

void WalkChunkGrid(const sChunkGridNode* node, const sChunkWalk& walk)
{
    if (!node)
        return;
    // Inner nodes are culled too, so a hidden or dropped node prunes its whole subtree.
    if (walk.frustum && !walk.frustum->IsBoxVisible(node->box))
        return;
    if (IsDroppedByPlane(node->box, walk))
        return;
    // A node with children draws nothing itself; only leaves draw their chunk.
    if (node->children) {
        for (int i = 0; i < kGridChildren; ++i)
            WalkChunkGrid(&node->children[i], walk);
        return;
    }
    if (!node->chunk)
        return;
    const f32 lodDistance = walk.frustum ? walk.lodDistance : 0.0f;
    DrawChunk(node->chunk, GetChunkDrawLevel(*node->chunk, walk.viewer, lodDistance, walk.lodBias));
}

void CollectVegetation(ITerrainVegetation* node, IFrustum& frustum, const sVector3& viewer, f32 maxDistance,
                       tRenderQueue& queue, const tInstanceFilter& shows)
{
    if (!node)
        return;
    // A node without a box is never culled here, and its instances skip the node distance check.
    const sAABB* box = GetVegetationNodeBox(node);
    if (box && !frustum.IsBoxVisible(*box))
        return;
    // Children are visited before this node's distance check, so a far parent never hides nearer
    // children; only the frustum test above prunes the subtree.
    for (int i = 0; i < kVegetationChildren; ++i) {
        if (ITerrainVegetation* child = node->GetChild(static_cast<u32>(i)))
            CollectVegetation(child, frustum, viewer, maxDistance, queue, shows);
    }
    if (box) {
        const sVector3 extent = box->max - box->min;
        const f32 size = std::max({extent.x, extent.y, extent.z});
        // The largest extent pads the range: a 100 x 20 x 50 box with maxDistance 300 keeps its
        // instances unless its centre is more than 400 away, and each instance is still checked
        // against maxDistance.
        if (Distance(viewer, Centre(*box)) > size + maxDistance)
            return;
    }
    CollectInstances(node->GetInstances(), frustum, viewer, maxDistance, queue, shows);
}

void DrawWaterQuad(video::ITexture* texture, f32 level, f32 t, const sColor& color)
{
    const sVector3 corners[4] = {
        {-kWaterExtent, level, -kWaterExtent},
        {kWaterExtent, level, -kWaterExtent},
        {kWaterExtent, level, kWaterExtent},
        {-kWaterExtent, level, kWaterExtent},
    };
    // Changing t shifts both texture coordinates by the same amount, and the span stays 200.
    const float uv[4] = {t, t, t + kWaterTiling, t + kWaterTiling};
    g_pRenderer->RenderQuad3D(texture, corners, uv, color);
}

bool GetBillboardCorners(const sVector3& position, const sVector3& viewer, f32 width, f32 height,
                         sVector3 corners[4])
{
    sVector3 facing = viewer - position;
    // (0, 1000, 1000) normalizes to about (0, 0.707, 0.707), the tilted up direction the quad
    // keeps.
    sVector3 axis(0.0f, 1000.0f, 1000.0f);
    axis.Normalize();
    const sVector3 side = Cross(axis, facing);
    // On the billboard or on its axis there is no side direction to face.
    constexpr f32 kTiny = 1e-6f;
    // A viewer at the position, or along the axis as with facing (0, 5, 5), gives a zero cross
    // product; the side test scales with the length of facing, so distance alone does not trip it.
    if (facing.Length() <= kTiny || side.Length() <= kTiny * facing.Length())
        return false;
    facing.Normalize();
    const sVector3 up = axis * height;
    // right is perpendicular to both the tilted up and the view direction and is then scaled to
    // width, so the quad spans 2 x width by 2 x height.
    sVector3 right = Cross(up, facing);
    right.Normalize();
    right *= width;
    corners[0] = position - right - up;
    corners[1] = position - right + up;
    corners[2] = position + right + up;
    corners[3] = position + right - up;
    return true;
}

void RenderBillboard(IBillboard* billboard, const sVector3& viewer)
{
    sVector3 corners[4];
    const sMatrix4* world = billboard->GetTransform();
    if (!world || !GetBillboardCorners(TranslationOf(world->m), viewer, billboard->GetWidth(),
                                       billboard->GetHeight(), corners))
        return;
    video::IRenderer* renderer = g_pRenderer;
    // Depth writes and culling are off only for this quad, and afterwards they are set to depth
    // writes on and clockwise culling whatever they were before.
    renderer->SetDepthWrite(false);
    renderer->SetCullMode(video::CULL_NONE);
    renderer->SetTexture(billboard->GetTexture(), 0);
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    renderer->RenderQuad3D(nullptr, corners, uv, sColor(u8{255}, u8{255}, u8{255}, u8{255}));
    renderer->SetTexture(nullptr, 0);
    renderer->SetCullMode(video::CULL_CW);
    renderer->SetDepthWrite(true);
}

void RenderFrameEntities(const std::vector<IEntity*>& entities, ICamera* camera, const sVector3& viewer)
{
    for (IEntity* entity : entities) {
        if (!entity)
            continue;
        // The type tag picks the branch, and the dynamic_cast still guards against an entity whose
        // tag and class disagree; such an entity is skipped.
        switch (entity->GetType()) {
        case ENTITY_BUTTERFLIES:
            if (auto* butterflies = dynamic_cast<IButterflies*>(entity))
                RenderButterfliesEntity(butterflies);
            break;
        case ENTITY_BILLBOARD:
            if (auto* billboard = dynamic_cast<IBillboard*>(entity))
                RenderBillboard(billboard, viewer);
            break;
        case ENTITY_LENS_FLARE:
            if (auto* flare = dynamic_cast<ILensFlare*>(entity))
                flare->Render(camera);
            break;
        case ENTITY_SOUND:
            PlayIfStopped(dynamic_cast<ISound*>(entity));
            break;
        default:
            break;
        }
    }
}

} // namespace quorbel::scene
