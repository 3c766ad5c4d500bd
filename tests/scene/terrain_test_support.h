#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_renderer.h"
#include "scene/terrain.h"
#include "scene/terrain_chunk.h"
#include "scene/terrain_impl.h"

// Terrain test helpers: an owning pointer, height fields and log capture.
namespace scenetest {

using namespace quorbel;
using namespace quorbel::scene;
using quorbeltest::cRecordingVertexBuffer;

struct sTerrainReleaser
{
    void operator()(ITerrain* terrain) const
    {
        if (terrain)
            terrain->Release();
    }
};
using tTerrain = std::unique_ptr<ITerrain, sTerrainReleaser>;

// size x size samples, row by row along z: 100 per row plus the column, so
// every sample tells where it came from.
inline std::vector<f32> RampHeights(u32 size)
{
    std::vector<f32> heights(static_cast<size_t>(size) * size);
    for (u32 z = 0; z < size; ++z)
        for (u32 x = 0; x < size; ++x)
            heights[z * size + x] = static_cast<f32>(z * 100 + x);
    return heights;
}

inline tTerrain MakeTerrain(const std::vector<f32>* heights, s32 size, s32 mapSize, f32 scale, s32 chunk)
{
    return tTerrain(NewTerrain(heights ? heights->data() : nullptr, size, mapSize, scale, chunk));
}

// The vertices of a chunk as its buffer holds them.
inline std::vector<sTerrainVertex> VerticesOf(ITerrainChunk& chunk)
{
    const auto& data = static_cast<cRecordingVertexBuffer*>(chunk.GetVertexBuffer())->data;
    std::vector<sTerrainVertex> vertices(data.size() / sizeof(sTerrainVertex));
    std::memcpy(vertices.data(), data.data(), vertices.size() * sizeof(sTerrainVertex));
    return vertices;
}

// Standard output (where the log goes) while the body runs.
inline std::string CaptureOutput(const std::function<void()>& body)
{
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

} // namespace scenetest
