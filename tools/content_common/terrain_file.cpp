/*
 * Serialises an sTerrainFile into one in-memory buffer and throws std::invalid_argument on any
 * inconsistency, so WriteTerrainFile hands WriteFileBytes nothing in that case. The vector sizes
 * are checked against the stated dimensions, then the fields go out in a fixed order: height grid,
 * colour map, the five layers, weights, lightmap, mesh names and instances.
 */
#include "content_common/terrain_file.h"

#include <stdexcept>

#include "content_common/byte_writer.h"

namespace quorbel::tools {

namespace {

void CheckSize(size_t actual, size_t expected, const char* what)
{
    if (actual != expected)
        throw std::invalid_argument(std::string("terrain file: wrong size of ") + what);
}

} // namespace

std::vector<u8> EncodeTerrainFile(const sTerrainFile& terrain)
{
    // Negative sizes are rejected before the casts, where they would become huge size_t values; a
    // size of 0 is allowed and then needs an empty vector.
    if (terrain.size < 0 || terrain.mapSize < 0 || terrain.lightmapSize < 0)
        throw std::invalid_argument("terrain file: negative size");
    const size_t n = static_cast<size_t>(terrain.size), m = static_cast<size_t>(terrain.mapSize);
    const size_t k = static_cast<size_t>(terrain.lightmapSize);
    CheckSize(terrain.heights.size(), n * n, "heights");
    CheckSize(terrain.colourMap.size(), m * m * 3, "colour map");
    CheckSize(terrain.layerWeights.size(), m * m * 4, "layer weights");
    CheckSize(terrain.lightmap.size(), k * k * 3, "lightmap");

    cByteWriter out;
    out.S32(terrain.size);
    for (f32 h : terrain.heights)
        out.F32(h);
    out.S32(terrain.mapSize);
    out.Bytes(terrain.colourMap.data(), terrain.colourMap.size());
    // The layer array has a fixed length of five, so no count precedes the layers.
    for (const sTerrainLayer& layer : terrain.layers) {
        out.String(layer.texture);
        out.F32(layer.tilingU);
        out.F32(layer.tilingV);
    }
    out.Bytes(terrain.layerWeights.data(), terrain.layerWeights.size());
    out.S32(terrain.lightmapSize);
    out.Bytes(terrain.lightmap.data(), terrain.lightmap.size());
    // Mesh names are counted; the instance list gets no count and is the last thing written.
    out.S32(static_cast<s32>(terrain.meshes.size()));
    for (const std::string& name : terrain.meshes)
        out.String(name);
    for (const sTerrainInstance& instance : terrain.instances) {
        // With three mesh names, only indices 0, 1 and 2 pass.
        if (instance.mesh < 0 || static_cast<size_t>(instance.mesh) >= terrain.meshes.size())
            throw std::invalid_argument("terrain file: instance refers to no mesh");
        out.S32(instance.mesh);
        for (f32 value : instance.matrix)
            out.F32(value);
        out.Bytes(instance.colour.data(), instance.colour.size());
    }
    return out.GetBytes();
}

void WriteTerrainFile(const std::string& path, const sTerrainFile& terrain)
{
    WriteFileBytes(path, EncodeTerrainFile(terrain));
}

} // namespace quorbel::tools
