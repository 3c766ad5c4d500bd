#pragma once

#include <vector>

#include "core/types.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class IMeshNode;
class IStaticMesh;

// One queued mesh subset.
struct sRenderItem
{
    // Not owned: the mesh keeps it alive.
    IMeshNode* subset = nullptr;
    // A copy of the placement matrix, translation in elements 12 to 14.
    f32 matrix[16] = {};
    // 1.0 for scene meshes, the fade of a vegetation instance.
    f32 weight = 1.0f;
    // 0.0 for scene meshes, the camera distance of a vegetation instance.
    f32 distance = 0.0f;
};

// Items by value; clear() empties it and keeps the storage.
using tRenderQueue = std::vector<sRenderItem>;

// Appends every subset of the mesh with the matrix; a null mesh or one
// without subsets adds nothing.
void AddMeshToRenderQueue(tRenderQueue& queue, IStaticMesh* mesh, const f32 matrix[16], f32 weight, f32 distance);

// Orders the items by the address of their subset's texture, null first, so
// subsets of one texture follow each other; items of one texture nearest
// first, so that the depth test spares the pixels they hide.
void SortRenderQueue(tRenderQueue& queue);

// Fixed-function draw in queue order, each item with its world transform;
// unbinds the buffers and stage 0 afterwards. Here and below, subsets
// without a vertex or an index buffer are skipped.
void DrawRenderQueue(const tRenderQueue& queue);

// The same through the program, which gets the transposed view, projection
// and world matrices as "u_ViewMatrix", "u_ProjectionMatrix" and
// "u_WorldMatrix"; the program is unbound afterwards.
void DrawRenderQueueShaded(const tRenderQueue& queue, video::IShader* shader);

// Draws every subset of the mesh at once with the current transform; the
// texture of each subset (or none) goes to stage 0. Nothing is unbound.
void RenderStaticMesh(IStaticMesh* mesh);

} // namespace quorbel::scene
