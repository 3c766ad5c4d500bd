#pragma once

#include "content_common/image.h"
#include "content_common/mesh_file.h"

// Values the generators must agree on: the sun, the water and the mean
// colours of the ground layers (the colour map repeats them in the distance).
namespace quorbel::tools::style {

// Direction towards the sun; the scene's default light shines along -(1, 1, 1).
inline const sVec3f kSunDirection = Normalized({1.0f, 1.0f, 1.0f});
inline constexpr sRGBA kSunColour{1.0f, 0.93f, 0.78f, 1.0f};
inline constexpr sRGBA kSkyZenith{0.22f, 0.42f, 0.78f, 1.0f};
inline constexpr sRGBA kSkyHorizon{0.72f, 0.80f, 0.88f, 1.0f};
// Fog matches the sky at the horizon so that distant land fades into it.
inline constexpr sRGBA kFogColour{0.70f, 0.78f, 0.86f, 1.0f};
inline constexpr sRGBA kWaterColour{0.55f, 0.72f, 0.78f, 1.0f};
inline constexpr f32 kWaterLevel = 10.0f;
// The sky box's floor lies this far above the camera (the horizon sits 0.3
// up its side faces).
inline constexpr f32 kSkyYOffset = -0.3f;

// Grass and reed cards: the bottom fraction of their texture is a transparent
// band below the blades, which the card sinks into the ground.
inline constexpr f32 kBladeGroundBand = 0.125f;

inline constexpr sRGBA kGrassMean{0.34f, 0.45f, 0.20f, 1.0f};
inline constexpr sRGBA kDryGrassMean{0.55f, 0.55f, 0.27f, 1.0f};
inline constexpr sRGBA kRockMean{0.47f, 0.44f, 0.40f, 1.0f};
inline constexpr sRGBA kSandMean{0.76f, 0.69f, 0.52f, 1.0f};
inline constexpr sRGBA kEarthMean{0.42f, 0.33f, 0.23f, 1.0f};
inline constexpr sRGBA kMeadowMean{0.30f, 0.46f, 0.18f, 1.0f};

// Ground layer texture files in layer order: base (neutral grass detail),
// then the four detail layers weighted by the R, G, B, A of the layer map.
inline constexpr const char* kLayerFiles[5] = {
    "data/textures/terrain/grass_detail.tga",
    "data/textures/terrain/rock.tga",
    "data/textures/terrain/sand.tga",
    "data/textures/terrain/earth.tga",
    "data/textures/terrain/meadow.tga",
};

} // namespace quorbel::tools::style
