#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::tools {

struct sTerrainLayer {
    std::string texture; // empty: no texture
    f32 tilingU = 80.0f;
    f32 tilingV = 80.0f;
};

struct sTerrainInstance {
    s32 mesh = 0;                 // index into the mesh names
    std::array<f32, 16> matrix{}; // translation in elements 12 to 14
    std::array<u8, 4> colour{255, 255, 255, 255};
};

// Everything a ".terrain" file holds. Heights are size x size, row by row
// (rows along z); colour map and layer weights are mapSize x mapSize; the
// lightmap is lightmapSize x lightmapSize (0 for none).
struct sTerrainFile {
    s32 size = 0;
    std::vector<f32> heights;
    s32 mapSize = 0;
    std::vector<u8> colourMap;    // RGB
    std::array<sTerrainLayer, 5> layers;
    std::vector<u8> layerWeights; // RGBA
    s32 lightmapSize = 0;
    std::vector<u8> lightmap;     // RGB
    std::vector<std::string> meshes;
    std::vector<sTerrainInstance> instances;
};

// Checks the sizes against each other and lays the fields out in file order.
std::vector<u8> EncodeTerrainFile(const sTerrainFile& terrain);
void WriteTerrainFile(const std::string& path, const sTerrainFile& terrain);

} // namespace quorbel::tools
