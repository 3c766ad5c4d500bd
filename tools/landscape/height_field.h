#pragma once

#include <vector>

#include "content_common/mesh_file.h"

namespace quorbel::tools {

// Square grid of heights, one sample per world unit; rows run along z.
class cHeightField {
public:
    explicit cHeightField(s32 size) : m_Size(size), m_Heights(static_cast<size_t>(size) * size, 0.0f) {}

    s32 GetSize() const { return m_Size; }
    const std::vector<f32>& GetHeights() const { return m_Heights; }
    f32& At(s32 x, s32 z) { return m_Heights[static_cast<size_t>(z) * m_Size + x]; }
    f32 At(s32 x, s32 z) const { return m_Heights[static_cast<size_t>(z) * m_Size + x]; }

    // Bilinear height at a world position, clamped to the grid.
    f32 Height(f32 x, f32 z) const;
    // Highest height within `radius` of a position (sampled on a small ring).
    f32 MaxHeightAround(f32 x, f32 z, f32 radius) const;
    sVec3f Normal(f32 x, f32 z) const;
    // 0 on flat ground, 1 on a vertical face.
    f32 Slope(f32 x, f32 z) const { return 1.0f - Normal(x, z).y; }

    // Pulls the ground towards `height` within `radius`, blending out over `falloff`.
    void Flatten(f32 x, f32 z, f32 radius, f32 falloff, f32 height);

private:
    s32 m_Size;
    std::vector<f32> m_Heights;
};

// Where the generator put the island's landmarks.
struct sIslandSites {
    sVec3f lakeCentre;
    sVec3f cottage;   // ground point and door facing +z
    sVec3f tower;
    sVec3f jetty;     // shore end; the jetty runs towards the lake centre
    f32 jettyAngle = 0.0f;
    sVec3f boathouse;
    sVec3f peak;
};

// The island: coast below the water all around, hills, a ridge of rock, a
// lake in a hollow and level ground for the buildings.
cHeightField GenerateIsland(s32 size, u64 seed, sIslandSites& sites);

} // namespace quorbel::tools
