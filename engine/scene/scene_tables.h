#pragma once

#include <string>

namespace quorbel::scene {

// Shader program files of the pipelines, by program index.
enum eSceneShader
{
    SCENE_SHADER_TERRAIN = 0,
    SCENE_SHADER_WATER = 1,
    SCENE_SHADER_UNDERWATER_TERRAIN = 2,
    SCENE_SHADER_UNDERWATER_OBJECT = 3,
    SCENE_SHADER_IMPOSTORS = 4,
    SCENE_SHADER_VEGETATION = 5,
    SCENE_SHADER_RAIN = 6,
    SCENE_SHADER_SUNLIGHT = 7,
    SCENE_SHADER_COUNT = 8,
};

inline constexpr const char* g_ShaderPaths[SCENE_SHADER_COUNT] = {
    "data/shaders/common/terrain.txt",
    "data/shaders/common/water.txt",
    "data/shaders/common/underwaterTerrain.txt",
    "data/shaders/common/underwaterObject.txt",
    "data/shaders/common/impostors.txt",
    "data/shaders/common/vegetation.txt",
    "data/shaders/common/rain.txt",
    "data/shaders/common/sunlight.txt",
};

// Terrain layers: 0 the base layer, 1 to 4 the detail layers 0 to 3.
constexpr int kTerrainLayerCount = 5;

// Sampler uniform of each terrain layer.
inline constexpr const char* g_TerrainSamplerNames[kTerrainLayerCount] = {
    "u_BaseLayer", "u_Detail0", "u_Detail1", "u_Detail2", "u_Detail3",
};

// Tiling uniform of each terrain layer.
inline constexpr const char* g_TerrainTilingNames[kTerrainLayerCount] = {
    "u_ScaleBase", "u_Scale0", "u_Scale1", "u_Scale2", "u_Scale3",
};

// What the getters of names that are not kept return.
inline const std::string g_EmptyString;

} // namespace quorbel::scene
