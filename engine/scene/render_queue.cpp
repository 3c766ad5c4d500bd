/*
 * Flattens static meshes into per-subset draw items, each holding its own copy of a placement
 * matrix plus a weight and a distance, then sorts and draws them. AddMeshToRenderQueue fills a
 * tRenderQueue, SortRenderQueue groups it by texture and orders each group near to far, and
 * DrawRenderQueue or DrawRenderQueueShaded walk it through the shared DrawItems loop, which wraps
 * each item in a pushed world transform. Both draw paths read the global renderer and do nothing
 * without one; RenderStaticMesh bypasses the queue and draws a mesh where the current transform
 * puts it.
 */
#include "scene/render_queue.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/engine.h"
#include "core/math.h"
#include "scene/static_mesh.h"
#include "video/renderer.h"
#include "video/shader.h"

namespace quorbel::scene {

namespace {

using video::IRenderer;

// Element (r, c) of the result is element (c, r) of the source.
void Transpose(const f32 source[16], f32 out[16])
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = source[c * 4 + r];
    }
}

// Subsets without buffers are never drawn.
bool IsDrawable(IMeshNode* subset)
{
    // Short-circuit order matters: the buffer getters run only on a non-null subset.
    return subset && subset->GetVertexBuffer() && subset->GetIndexBuffer();
}

// Binds the item's buffers and texture and draws its range; the world
// transform is set by the caller.
void DrawSubsetRange(IRenderer* renderer, IMeshNode* subset)
{
    renderer->SetVertexBuffer(subset->GetVertexBuffer());
    renderer->SetIndexBuffer(subset->GetIndexBuffer());
    renderer->SetTexture(subset->GetTexture(), 0);
    // Indices are read from the subset's first index onward, GetIndexCount of them, over
    // GetVertexCount vertices.
    renderer->RenderIndexedPrimitivesRange(video::PRIM_TRIANGLES, 0, static_cast<int>(subset->GetFirstIndex()),
                                           static_cast<int>(subset->GetVertexCount()),
                                           static_cast<int>(subset->GetIndexCount()));
}

void Unbind(IRenderer* renderer)
{
    renderer->SetVertexBuffer(nullptr);
    renderer->SetIndexBuffer(nullptr);
    renderer->SetTexture(nullptr, 0);
}

// Draws each item inside its own world transform; `perItem` runs after the
// transform is set.
template <class PerItem>
void DrawItems(IRenderer* renderer, const tRenderQueue& queue, PerItem perItem)
{
    for (const sRenderItem& item : queue) {
        if (!IsDrawable(item.subset))
            continue;
        // Push before set and pop after the draw, so each item replaces the world matrix only for
        // itself and the caller's matrix is back in place when the loop ends.
        renderer->PushTransform(video::MATRIX_WORLD);
        renderer->SetTransform(video::MATRIX_WORLD, item.matrix, true);
        perItem(item);
        DrawSubsetRange(renderer, item.subset);
        renderer->PopTransform(video::MATRIX_WORLD);
    }
}

} // namespace

void AddMeshToRenderQueue(tRenderQueue& queue, IStaticMesh* mesh, const f32 matrix[16], f32 weight, f32 distance)
{
    if (!mesh)
        return;
    const u32 count = mesh->GetSubsetCount();
    for (u32 i = 0; i < count; ++i) {
        sRenderItem item;
        item.subset = mesh->GetSubset(i);
        // A null matrix places the subset at the identity: at the origin, unrotated and unscaled.
        if (matrix)
            std::memcpy(item.matrix, matrix, sizeof(item.matrix));
        else
            std::memcpy(item.matrix, sMatrix4::Identity().m, sizeof(item.matrix));
        item.weight = weight;
        item.distance = distance;
        queue.push_back(item);
    }
}

void SortRenderQueue(tRenderQueue& queue)
{
    const auto textureOf = [](const sRenderItem& item) -> video::ITexture* {
        return item.subset ? item.subset->GetTexture() : nullptr;
    };
    // std::sort is not stable, so items with the same texture and the same distance, such as
    // scene-mesh subsets that all carry distance 0, may come out in any order.
    std::sort(queue.begin(), queue.end(), [&](const sRenderItem& a, const sRenderItem& b) {
        video::ITexture* ta = textureOf(a);
        video::ITexture* tb = textureOf(b);
        if (ta != tb)
            return std::less<video::ITexture*>()(ta, tb);
        return a.distance < b.distance;
    });
}

void DrawRenderQueue(const tRenderQueue& queue)
{
    IRenderer* renderer = g_pRenderer;
    if (!renderer)
        return;
    DrawItems(renderer, queue, [](const sRenderItem&) {});
    Unbind(renderer);
}

void DrawRenderQueueShaded(const tRenderQueue& queue, video::IShader* shader)
{
    IRenderer* renderer = g_pRenderer;
    if (!renderer)
        return;
    // View and projection are read once, before the loop, since DrawItems changes only the world
    // matrix.
    f32 view[16], projection[16], transposed[16];
    renderer->GetTransform(video::MATRIX_VIEW, view);
    renderer->GetTransform(video::MATRIX_PROJECTION, projection);
    renderer->SetShader(shader);
    // With a null program, SetShader(nullptr) leaves none bound, no uniforms are set and every
    // item draws fixed-function.
    if (shader) {
        Transpose(view, transposed);
        shader->SetUniformMatrix("u_ViewMatrix", transposed);
        Transpose(projection, transposed);
        shader->SetUniformMatrix("u_ProjectionMatrix", transposed);
    }
    DrawItems(renderer, queue, [&](const sRenderItem& item) {
        if (!shader)
            return;
        f32 world[16];
        Transpose(item.matrix, world);
        shader->SetUniformMatrix("u_WorldMatrix", world);
    });
    Unbind(renderer);
    renderer->SetShader(nullptr);
}

void RenderStaticMesh(IStaticMesh* mesh)
{
    IRenderer* renderer = g_pRenderer;
    if (!renderer || !mesh)
        return;
    const u32 count = mesh->GetSubsetCount();
    for (u32 i = 0; i < count; ++i) {
        IMeshNode* subset = mesh->GetSubset(i);
        if (!IsDrawable(subset))
            continue;
        renderer->SetTexture(subset->GetTexture(), 0);
        renderer->SetVertexBuffer(subset->GetVertexBuffer());
        renderer->SetIndexBuffer(subset->GetIndexBuffer());
        // Unlike DrawSubsetRange, this draws from index 0 of the buffer rather than from the
        // subset's first index, and binds the texture before the buffers.
        renderer->RenderIndexedPrimitives(video::PRIM_TRIANGLES, 0, static_cast<int>(subset->GetVertexCount()),
                                          static_cast<int>(subset->GetIndexCount()));
    }
}

} // namespace quorbel::scene
