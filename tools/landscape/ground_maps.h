#pragma once

#include <vector>

#include "landscape/height_field.h"

namespace quorbel::tools {

// The terrain's textures, all mapSize x mapSize over the whole terrain, rows
// along z: RGB colour map, layer weights and RGB lightmap (sun with shadows
// plus sky light). The weights read as red rock, green sand, blue earth and
// alpha meadow; their bytes are stored B, G, R, A (see MakeGroundMaps).
struct sGroundMaps {
    s32 size = 0;
    std::vector<u8> colour;
    std::vector<u8> weights;
    std::vector<u8> light;
};

sGroundMaps MakeGroundMaps(const cHeightField& field, s32 mapSize, u64 seed);

// Mask of meadow patches (0..1), shared with the vegetation placement.
f32 MeadowMask(f32 x, f32 z);

} // namespace quorbel::tools
