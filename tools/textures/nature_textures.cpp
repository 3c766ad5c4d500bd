// Ground layers, sky box faces and water textures.
#include <cmath>

#include "content_common/dds_file.h"
#include "content_common/landscape_style.h"
#include "content_common/random.h"
#include "textures/texture_painter.h"

namespace quorbel::tools {

namespace {

// Side of every ground layer in pixels; it is also the size argument of each TiledNoise call on
// the layers.
constexpr s32 kLayerSize = 256;

// Alpha is forced to 1 for opaque pictures, and the channels are not clamped, so factors above 1
// can push them past 1.
sRGBA Scaled(const sRGBA& colour, f32 factor) { return {colour.r * factor, colour.g * factor, colour.b * factor, 1.0f}; }

// Neutral grey detail (mean 0.5) that the colour map tints: grass blades.
cImage GrassDetail()
{
    const cNoise coarse(11), blades(12);
    return Paint(kLayerSize, kLayerSize, [&](s32 x, s32 y) -> sRGBA {
        const f32 v = 0.5f + 0.12f * TiledNoise(coarse, x, y, kLayerSize, 8, 4) +
                      0.16f * TiledNoise(blades, x, y, kLayerSize, 64, 2);
        // Green is raised and red and blue lowered by 4%, a slight tint on top of the grey.
        return {v * 0.96f, v * 1.04f, v * 0.96f, 1.0f};
    });
}

cImage Rock()
{
    const cNoise shape(21), grain(22), tint(23);
    return Paint(kLayerSize, kLayerSize, [&](s32 x, s32 y) -> sRGBA {
        const f32 n = TiledNoise(shape, x, y, kLayerSize, 6, 5);
        // The crack factor is 0 where the offset noise crosses zero and reaches 1 once |noise| is
        // 0.06, so the rock darkens by 30% along thin lines.
        const f32 crack = SmoothStep(0.0f, 0.06f, std::fabs(TiledNoise(shape, x + 97, y + 31, kLayerSize, 4, 3)));
        const f32 g = TiledNoise(grain, x, y, kLayerSize, 64, 2);
        const f32 warm = TiledNoise(tint, x, y, kLayerSize, 4, 2);
        // With n, g and the warm tint at 0 and no crack, v is 0.95 of the mean rock colour.
        const f32 v = (0.95f + 0.35f * n + 0.10f * g) * (0.7f + 0.3f * crack);
        sRGBA c = Scaled(style::kRockMean, v);
        c.r *= 1.0f + 0.08f * warm;
        c.b *= 1.0f - 0.08f * warm;
        return c;
    });
}

cImage Sand()
{
    const cNoise grain(31), ripple(32);
    return Paint(kLayerSize, kLayerSize, [&](s32 x, s32 y) -> sRGBA {
        const f32 warp = TiledNoise(ripple, x, y, kLayerSize, 4, 2);
        // Twelve sine periods over the tile height, bent by the warp noise; at y = 0 with no warp
        // the wave is 0.
        const f32 wave = std::sin((y / static_cast<f32>(kLayerSize) * 12.0f + warp * 0.8f) * 6.2831853f);
        const f32 v = 1.0f + 0.05f * wave + 0.08f * TiledNoise(grain, x, y, kLayerSize, 128, 1);
        return Scaled(style::kSandMean, v);
    });
}

cImage Earth()
{
    const cNoise soil(41);
    cImage image = Paint(kLayerSize, kLayerSize, [&](s32 x, s32 y) {
        return Scaled(style::kEarthMean, 0.95f + 0.3f * TiledNoise(soil, x, y, kLayerSize, 16, 4));
    });
    cRandom random(42);
    cTexturePainter painter(image);
    // Pebble centres stay 8 px from every edge and their radii are at most 3, so no pebble touches
    // the border.
    for (s32 i = 0; i < 160; ++i) {
        const f32 x = random.Float(8.0f, kLayerSize - 8.0f), y = random.Float(8.0f, kLayerSize - 8.0f);
        const f32 shade = random.Float(0.9f, 1.4f);
        painter.Ellipse(x, y, random.Float(1.0f, 3.0f), random.Float(1.0f, 2.5f), random.Float(0.0f, 3.14f),
                        Scaled(style::kRockMean, shade));
    }
    return image;
}

cImage Meadow()
{
    const cNoise grass(51), blades(52);
    cImage image(kLayerSize, kLayerSize);
    for (s32 y = 0; y < kLayerSize; ++y) {
        for (s32 x = 0; x < kLayerSize; ++x) {
            const f32 v = 0.95f + 0.25f * TiledNoise(grass, x, y, kLayerSize, 8, 4) +
                          0.2f * TiledNoise(blades, x, y, kLayerSize, 64, 2);
            image.At(x, y) = Scaled(style::kMeadowMean, v);
        }
    }
    cRandom random(53);
    cTexturePainter painter(image);
    const sRGBA flowers[3] = {{0.95f, 0.95f, 0.85f, 1.0f}, {0.95f, 0.85f, 0.25f, 1.0f}, {0.65f, 0.45f, 0.85f, 1.0f}};
    for (s32 i = 0; i < 220; ++i) {
        // Flowers stay 4 px inside the edges, with radii up to 1.6.
        const f32 x = random.Float(4.0f, kLayerSize - 4.0f), y = random.Float(4.0f, kLayerSize - 4.0f);
        painter.Disc(x, y, random.Float(0.8f, 1.6f), flowers[random.Int(0, 2)]);
    }
    return image;
}

// Colour of the sky seen along a unit direction. Below the horizon it turns
// into the fog colour, which the frame is cleared to: the box's lower rim,
// seen through the water, meets the background without a line.
sRGBA SkyColour(const sVec3f& d, const cNoise& clouds)
{
    const f32 e = d.y;
    // Below e = −0.02 the sky is the horizon colour and above 0.75 the zenith colour; the 0.7
    // power moves the blend toward the zenith sooner.
    sRGBA sky = Mix(style::kSkyHorizon, style::kSkyZenith, std::pow(SmoothStep(-0.02f, 0.75f, e), 0.7f));

    const f32 toSun = std::max(Dot(d, style::kSunDirection), 0.0f);
    // A broad halo plus a tight disc: at toSun = 0.9 the halo gives about 0.16, while 0.9^120 is
    // about 3e−6, so the disc shows only very near the sun.
    const f32 glow = 0.30f * std::pow(toSun, 6.0f) + 0.5f * std::pow(toSun, 120.0f);
    sky = sky + Scaled(style::kSunColour, glow);
    // Full fog colour is reached at e = −0.1.
    if (e < 0.0f)
        sky = Mix(sky, style::kFogColour, SmoothStep(0.0f, -0.1f, e));
    sky.a = 1.0f;

    if (e > 0.01f) {
        // Dividing by e + 0.12 projects the direction onto a flat cloud layer, which stretches the
        // clouds toward the horizon; since e > 0.01 the divisor is at least 0.13.
        const f32 px = d.x / (e + 0.12f) * 1.3f, pz = d.z / (e + 0.12f) * 1.3f;
        const f32 n = clouds.Fractal(px, pz, 6);
        // The elevation factor fades the clouds to nothing as e falls from 0.22 to 0.01, and the
        // 0.9 below never lets them hide the sky fully.
        const f32 cover = SmoothStep(0.02f, 0.42f, n) * SmoothStep(0.01f, 0.22f, e);
        const f32 light = 0.82f + 0.18f * clouds.Fractal(px * 2.0f + 5.3f, pz * 2.0f + 1.7f, 3) + 0.25f * toSun;
        const sRGBA cloud{0.93f * light, 0.94f * light, 0.97f * light, 1.0f};
        sky = Mix(sky, cloud, cover * 0.9f);
    }
    // The sun glow is added, so the channels can pass 1 before these clamps.
    sky.r = Clamp01(sky.r);
    sky.g = Clamp01(sky.g);
    sky.b = Clamp01(sky.b);
    return sky;
}

// Box point of face texel (u, v) for the sky quads on x = -1, x = +1, z = +1,
// z = -1 and y = 1, matching the sky box's vertex texture coordinates.
sVec3f SkyBoxPoint(s32 face, f32 u, f32 v)
{
    // Faces 0 to 4 follow the names array: left, right, front, back, top. On face 0, u = 0 gives z
    // = 1 and u = 1 gives z = −1.
    switch (face) {
    case 0: return {-1.0f, v, 1.0f - 2.0f * u};
    case 1: return {1.0f, v, 2.0f * u - 1.0f};
    case 2: return {1.0f - 2.0f * u, v, 1.0f};
    case 3: return {2.0f * u - 1.0f, v, -1.0f};
    default: return {1.0f - 2.0f * u, 1.0f, 1.0f - 2.0f * v};
    }
}

} // namespace

void MakeTerrainTextures(const std::string& root)
{
    SaveTga(root, style::kLayerFiles[0], GrassDetail(), 3);
    SaveTga(root, style::kLayerFiles[1], Rock(), 3);
    SaveTga(root, style::kLayerFiles[2], Sand(), 3);
    SaveTga(root, style::kLayerFiles[3], Earth(), 3);
    SaveTga(root, style::kLayerFiles[4], Meadow(), 3);
}

void MakeSkyTextures(const std::string& root)
{
    constexpr s32 kSize = 512;
    const char* names[5] = {"left", "right", "front", "back", "top"};
    const cNoise clouds(61);
    for (s32 face = 0; face < 5; ++face) {
        cImage image(kSize, kSize);
        for (s32 y = 0; y < kSize; ++y) {
            for (s32 x = 0; x < kSize; ++x) {
                // Picture row 0 is the top, texture coordinate v = 1.
                const sVec3f p = SkyBoxPoint(face, (x + 0.5f) / kSize, 1.0f - (y + 0.5f) / kSize);
                // The style's Y offset moves the point before it becomes a direction, which sets
                // where the horizon falls on the side faces.
                image.At(x, y) = SkyColour(Normalized({p.x, p.y + style::kSkyYOffset, p.z}), clouds);
            }
        }
        SaveTga(root, std::string("data/textures/sky/") + names[face] + ".tga", image, 3);
    }
}

void MakeWaterTextures(const std::string& root)
{
    constexpr s32 kSize = 256;
    const cNoise waveX(71), waveY(72), surface(73);
    cImage dudv(kSize, kSize), water(kSize, kSize);
    for (s32 y = 0; y < kSize; ++y) {
        for (s32 x = 0; x < kSize; ++x) {
            const f32 du = TiledNoise(waveX, x, y, kSize, 8, 3), dv = TiledNoise(waveY, x, y, kSize, 8, 3);
            // Each offset is stored as 0.5 + 0.5 × noise, so zero noise lands on the midpoint 0.5;
            // blue is constant.
            dudv.At(x, y) = {0.5f + 0.5f * du, 0.5f + 0.5f * dv, 0.5f, 1.0f};
            const f32 n = TiledNoise(surface, x, y, kSize, 8, 4);
            const f32 crest = SmoothStep(0.25f, 0.6f, n);
            // The blend factor is 0.35 + 0.2·n + 0.4·crest: 0.35 at n = 0, and 0.87 at n = 0.6,
            // where the crest is full.
            water.At(x, y) = Mix({0.16f, 0.36f, 0.45f, 1.0f}, {0.55f, 0.75f, 0.82f, 1.0f}, 0.35f + 0.4f * n * 0.5f + 0.4f * crest);
        }
    }
    SaveTga(root, "data/textures/water2_dudv.tga", dudv, 3);
    // Unlike the layers, the water colour map is written as a DXT1 DDS file.
    WriteDxt1Dds(root + "/data/textures/water.dds", water);
}

} // namespace quorbel::tools
