// Writes <output folder>/data/scene/.terrain and .scene; reads the building
// meshes generated there before.
#include <cstdio>

#include "content_common/byte_writer.h"
#include "content_common/generator_main.h"
#include "content_common/landscape_style.h"
#include "content_common/terrain_file.h"
#include "landscape/buildings.h"
#include "landscape/camera_paths.h"
#include "landscape/ground_maps.h"
#include "landscape/scene_file.h"
#include "landscape/vegetation.h"

namespace quorbel::tools {

namespace {

// Terrain samples per side.
constexpr s32 kTerrainSize = 256;
// Texels per side of every ground map: two per terrain unit.
constexpr s32 kMapSize = 512;

sTerrainFile MakeTerrain(const cHeightField& field, const sIslandSites& sites, const std::vector<sCameraPath>& paths)
{
    // The seeds are fixed constants, so every run uses the same inputs.
    const sGroundMaps maps = MakeGroundMaps(field, kMapSize, 401);
    // Vegetation needs points sampled along the camera curves, so the camera paths have to exist
    // before the terrain is built.
    sVegetation vegetation = PlaceVegetation(field, sites, SampleCameraPoints(paths), 501);
    sTerrainFile terrain;
    terrain.size = field.GetSize();
    terrain.heights = field.GetHeights();
    terrain.mapSize = maps.size;
    terrain.colourMap = maps.colour;
    terrain.layerWeights = maps.weights;
    terrain.lightmapSize = maps.size;
    terrain.lightmap = maps.light;
    // Tiling over the whole terrain: one repeat every 4 to 8 units.
    const f32 tiling[5] = {64.0f, 40.0f, 48.0f, 48.0f, 40.0f};
    // Five layers; style::kLayerFiles must hold at least five entries.
    for (s32 i = 0; i < 5; ++i)
        terrain.layers[i] = {style::kLayerFiles[i], tiling[i], tiling[i]};
    terrain.meshes = std::move(vegetation.meshes);
    terrain.instances = std::move(vegetation.instances);
    return terrain;
}

} // namespace

void MakeLandscape(const std::string& root)
{
    sIslandSites sites;
    // The order matters: GenerateIsland fills the sites, buildings are placed on them, the camera
    // paths avoid the buildings, and both output files depend on the paths.
    const cHeightField field = GenerateIsland(kTerrainSize, 301, sites);
    const std::vector<sBuilding> buildings = PlaceBuildings(sites, root);
    const std::vector<sCameraPath> paths = MakeCameraPaths(field, sites, buildings);
    WriteTerrainFile(root + "/data/scene/.terrain", MakeTerrain(field, sites, paths));
    WriteFileText(root + "/data/scene/.scene", MakeSceneText(sites, buildings, paths));
}

} // namespace quorbel::tools

int main(int argc, char** argv)
{
    // RunGenerator receives the tool name and MakeLandscape as the callback.
    return quorbel::tools::RunGenerator(argc, argv, "quorbel_landscape", quorbel::tools::MakeLandscape);
}
