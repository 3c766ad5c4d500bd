/*
 * Bakes three square maps over the height field: an RGB colour map, a four-channel layer-weight
 * map and an RGB lightmap. For each texel, MakeGroundMaps samples the field at the texel centre
 * and gets rock, sand, earth and meadow weights from height, slope and noise. It mixes a grass
 * tint towards each layer's mean colour. It lights the texel with sun diffuse times a ray-marched
 * shadow term, plus sky light scaled by how open the ground is. Deep sea floor is then faded
 * towards the fog colour at full light.
 */
#include "landscape/ground_maps.h"

#include <algorithm>
#include <cmath>

#include "content_common/image.h"
#include "content_common/landscape_style.h"
#include "content_common/noise.h"

namespace quorbel::tools {

namespace {

// Clamps to 0..1, then rounds to a byte, e.g. 0.5 gives lround(127.5) = 128 and 1.3 gives 255.
u8 Byte(f32 v) { return static_cast<u8>(std::lround(Clamp01(v) * 255.0f)); }

struct sLayerWeights {
    f32 rock, sand, earth, meadow;
};

// Each weight is computed on its own, so they need not sum to one; rock comes from either steep
// slope or high ground (heights around 44 to 56, shifted by noise).
sLayerWeights Weights(const cHeightField& field, f32 x, f32 z, const cNoise& noise)
{
    const f32 h = field.Height(x, z), slope = field.Slope(x, z);
    const f32 n = noise.Fractal(x / 18.0f, z / 18.0f, 3);
    sLayerWeights w;
    w.rock = Clamp01(SmoothStep(0.12f + 0.05f * n, 0.30f, slope) + SmoothStep(44.0f, 56.0f, h + 6.0f * n));
    // The edges are reversed, so sand is full up to about 0.8 above the water and gone by about
    // 2.2 above it, with noise moving the upper edge.
    w.sand = SmoothStep(style::kWaterLevel + 2.2f + 0.8f * n, style::kWaterLevel + 0.8f, h);
    // Full at 4 units below the water, so lake beds and sea floor read as earth.
    const f32 underwater = SmoothStep(style::kWaterLevel - 1.0f, style::kWaterLevel - 4.0f, h);
    w.earth = Clamp01(std::max(underwater * 0.8f, SmoothStep(0.18f, 0.4f, noise.Fractal(x / 12.0f + 40.0f, z / 12.0f, 3)) * 0.75f));
    w.meadow = MeadowMask(x, z) * SmoothStep(style::kWaterLevel + 2.0f, style::kWaterLevel + 4.0f, h);
    return w;
}

// Fraction of sunlight reaching the ground point (soft shadows by ray march).
f32 SunVisibility(const cHeightField& field, f32 x, f32 z)
{
    const sVec3f& sun = style::kSunDirection;
    const f32 horizontal = std::hypot(sun.x, sun.z);
    // Rise is the sun's height gained per unit of horizontal travel; dx and dz form a unit step
    // along the ground towards the sun.
    const f32 rise = sun.y / horizontal;
    const f32 dx = sun.x / horizontal, dz = sun.z / horizontal;
    // The ray starts 0.3 above the ground, so the surface right under the point does not shadow
    // its own first steps.
    const f32 start = field.Height(x, z) + 0.3f;
    f32 visibility = 1.0f;
    for (f32 t = 1.0f; t < 160.0f; t += 1.0f) {
        const f32 px = x + dx * t, pz = z + dz * t;
        // A ray that leaves the grid stops there and keeps the visibility it has so far.
        if (px < 0.0f || pz < 0.0f || px > field.GetSize() - 1 || pz > field.GetSize() - 1)
            break;
        const f32 above = start + rise * t - field.Height(px, pz);
        // Clearance is divided by 0.08 times the distance, which gives a soft penumbra: at t = 10
        // the ray must clear by 0.8 to count as fully lit, and a clearance of 0.4 gives 0.5.
        visibility = std::min(visibility, Clamp01(above / (0.08f * t) + 0.0f));
        // Once fully shadowed, no further step can raise the minimum, so the march stops.
        if (visibility <= 0.0f)
            break;
    }
    return visibility;
}

// Darker in hollows than on crests.
f32 Openness(const cHeightField& field, f32 x, f32 z)
{
    const f32 h = field.Height(x, z);
    f32 sum = 0.0f;
    // Eight samples on a ring of radius 6, 45 degrees apart.
    for (s32 i = 0; i < 8; ++i) {
        const f32 a = i * 0.785398f;
        sum += field.Height(x + std::cos(a) * 6.0f, z + std::sin(a) * 6.0f);
    }
    // Compares the point with its ring mean, e.g. 5 units above gives 0.85 + 0.3, clamped to 1,
    // and 5 units below gives 0.55.
    return Clamp01(0.85f + (h - sum / 8.0f) * 0.06f);
}

} // namespace

f32 MeadowMask(f32 x, f32 z)
{
    // The fixed seed does not depend on the seed passed to MakeGroundMaps, so the ground colours
    // and the grass placement always see the same patches.
    static const cNoise noise(313);
    return SmoothStep(0.05f, 0.35f, noise.Fractal(x / 40.0f, z / 40.0f, 3));
}

sGroundMaps MakeGroundMaps(const cHeightField& field, s32 mapSize, u64 seed)
{
    const cNoise layerNoise(seed), tint(seed + 1);
    sGroundMaps maps;
    maps.size = mapSize;
    const size_t texels = static_cast<size_t>(mapSize) * mapSize;
    // The reserves match the bytes pushed per texel: 3 for colour, 4 for weights and 3 for light.
    maps.colour.reserve(texels * 3);
    maps.weights.reserve(texels * 4);
    maps.light.reserve(texels * 3);
    // Terrain units per texel, e.g. 0.5 for a 256 field and a 512 map; texel centres sit at
    // (column + 0.5) times this.
    const f32 scale = static_cast<f32>(field.GetSize()) / mapSize;
    for (s32 row = 0; row < mapSize; ++row) {
        for (s32 column = 0; column < mapSize; ++column) {
            const f32 x = (column + 0.5f) * scale, z = (row + 0.5f) * scale;
            const sLayerWeights w = Weights(field, x, z, layerNoise);
            // The layer map is uploaded without exchanging red and blue, so its
            // bytes are stored in the order the texture returns them: B, G, R, A.
            maps.weights.insert(maps.weights.end(), {Byte(w.earth), Byte(w.sand), Byte(w.rock), Byte(w.meadow)});

            const f32 t = tint.Fractal(x / 30.0f, z / 30.0f, 4);
            sRGBA c = Mix(style::kGrassMean, style::kDryGrassMean, Clamp01(0.35f + 0.6f * t));
            c = c * (0.92f + 0.1f * tint.Fractal(x / 5.0f, z / 5.0f, 2));
            c = Mix(c, style::kMeadowMean, w.meadow);
            c = Mix(c, style::kEarthMean, w.earth);
            c = Mix(c, style::kSandMean, w.sand);
            c = Mix(c, style::kRockMean, w.rock);

            const f32 diffuse = std::max(Dot(field.Normal(x, z), style::kSunDirection), 0.0f);
            const f32 sun = diffuse * SunVisibility(field, x, z);
            const f32 sky = 0.52f * Openness(field, x, z);
            // The sky term is weighted towards blue; channels may exceed 1 here and are clamped
            // only by Byte.
            sRGBA light{sky * 0.95f + sun * 0.7f * style::kSunColour.r, sky * 1.0f + sun * 0.7f * style::kSunColour.g,
                        sky * 1.1f + sun * 0.7f * style::kSunColour.b, 1.0f};

            // The deep sea floor fades into the haze, unshaded: where the
            // terrain ends, the water lies over the fog-coloured background,
            // and the terrain's edge leaves no line in it.
            const f32 deep = SmoothStep(style::kWaterLevel - 4.0f, style::kWaterLevel - 8.0f, field.Height(x, z));
            // Colour and light move to fog and white together, so the deep floor shows the plain
            // fog colour.
            c = Mix(c, style::kFogColour, deep);
            light = Mix(light, sRGBA{1.0f, 1.0f, 1.0f, 1.0f}, deep);
            maps.colour.insert(maps.colour.end(), {Byte(c.r), Byte(c.g), Byte(c.b)});
            maps.light.insert(maps.light.end(), {Byte(light.r), Byte(light.g), Byte(light.b)});
        }
    }
    return maps;
}

} // namespace quorbel::tools
