// Vegetation, building and effect textures.
#include <algorithm>
#include <cmath>

#include "content_common/landscape_style.h"
#include "content_common/random.h"
#include "textures/texture_painter.h"

namespace quorbel::tools {

namespace {

constexpr f32 kPi = 3.14159265f;

// Alpha defaults to 1; the transparent pictures pass 0.
sRGBA Rgb(f32 r, f32 g, f32 b, f32 a = 1.0f) { return {r, g, b, a}; }

// A transparent picture whose colour is the given one, so filtered edges
// do not darken.
cImage Transparent(s32 width, s32 height, const sRGBA& colour)
{
    return cImage(width, height, Rgb(colour.r, colour.g, colour.b, 0.0f));
}

// A round cluster of leaves, for broadleaf crowns and bushes.
cImage Leaves(u64 seed, const sRGBA& dark, const sRGBA& light)
{
    constexpr s32 kSize = 256;
    cImage image = Transparent(kSize, kSize, Mix(dark, light, 0.5f));
    cTexturePainter painter(image);
    cRandom random(seed);
    for (s32 i = 0; i < 170; ++i) {
        // Taking the square root of the draw moves points outward, so leaves do not crowd the
        // centre as they would with a linear radius.
        const f32 angle = random.Float(0.0f, 2.0f * kPi), radius = std::sqrt(random.Float(0.0f, 1.0f)) * 100.0f;
        const f32 x = 128.0f + std::cos(angle) * radius, y = 128.0f + std::sin(angle) * radius;
        // The cap on the shade falls from 1 at the centre to 0.5 at radius 100, so rim leaves are
        // never as light as those in the middle.
        const f32 shade = random.Float(0.0f, 1.0f) * (0.5f + 0.5f * (1.0f - radius / 100.0f));
        const f32 leafAngle = random.Float(0.0f, kPi);
        painter.Ellipse(x, y, random.Float(9.0f, 14.0f), random.Float(4.0f, 6.0f), leafAngle, Mix(dark, light, shade));
        // A 16 px vein along the leaf's own angle, darker than its leaf because it uses 0.6 of the
        // shade.
        painter.Line(x - 8.0f * std::cos(leafAngle), y - 8.0f * std::sin(leafAngle),
                     x + 8.0f * std::cos(leafAngle), y + 8.0f * std::sin(leafAngle), 0.8f,
                     Mix(dark, light, shade * 0.6f));
    }
    return image;
}

// A pine branch from the trunk (left edge) to its tip (right edge).
cImage Needles()
{
    constexpr s32 kWidth = 256, kHeight = 128;
    const sRGBA dark = Rgb(0.10f, 0.22f, 0.10f), light = Rgb(0.25f, 0.42f, 0.20f);
    cImage image = Transparent(kWidth, kHeight, dark);
    cTexturePainter painter(image);
    cRandom random(81);
    // The spine starts at y = 64 at the trunk and sags to 74 at x = 256.
    const auto spine = [](f32 x) { return 64.0f + 10.0f * (x / 256.0f) * (x / 256.0f); };
    for (s32 i = 0; i < 900; ++i) {
        const f32 x = random.Float(4.0f, 248.0f), y = spine(x);
        // Needles are longest near the trunk: the spread is 56 at x = 0 and about 9.7 at x = 248,
        // and each length is spread·|side| + 6.
        const f32 spread = 56.0f * (1.0f - x / 300.0f);
        const f32 side = random.Float(-1.0f, 1.0f);
        const f32 length = spread * std::fabs(side) + 6.0f;
        // Each needle points forward by half its length and up or down according to the sign of
        // side.
        const f32 endX = x + length * 0.5f, endY = y + (side < 0.0f ? -length : length);
        painter.Line(x, y, endX, endY, 1.6f, Mix(dark, light, random.Float(0.0f, 1.0f)));
    }
    // The twig is drawn last, so it lies over the needle bases.
    painter.Line(0.0f, spine(0.0f), 250.0f, spine(250.0f), 3.0f, Rgb(0.30f, 0.22f, 0.14f));
    return image;
}

// Blades standing on the ground band; the band and the outer columns stay
// transparent, so a card's top edge, which wraps onto the bottom rows when
// filtered or multisampled, never picks up the blade bases.
cImage GrassBlades(u64 seed, const sRGBA& base, const sRGBA& tip)
{
    constexpr s32 kSize = 128;
    constexpr f32 kGround = kSize * (1.0f - style::kBladeGroundBand);
    cImage image = Transparent(kSize, kSize, base);
    cTexturePainter painter(image);
    cRandom random(seed);
    for (s32 i = 0; i < 70; ++i) {
        const f32 x0 = random.Float(6.0f, 122.0f);
        // The clamp keeps the tip's x between 6 and 122, the same range as the base: with x0 = 10,
        // a lean of −30 becomes −4, putting the tip at 6.
        const f32 lean = std::clamp(random.Float(-30.0f, 30.0f), 6.0f - x0, 122.0f - x0);
        // Heights are scaled by kGround/128, so even a 124 px blade ends 3% of kGround below row 0
        // and the top rows stay empty.
        const f32 height = random.Float(60.0f, 124.0f) * kGround / kSize;
        f32 px = x0, py = kGround;
        const sRGBA colour = Mix(base, tip, random.Float(0.2f, 1.0f));
        // Eight segments bend by lean·t² and thin from 3.6 px in the first segment to 0.8 px at
        // the tip.
        for (s32 s = 1; s <= 8; ++s) {
            const f32 t = s / 8.0f;
            const f32 nx = x0 + lean * t * t, ny = kGround - height * t;
            painter.Line(px, py, nx, ny, 3.2f * (1.0f - t) + 0.8f, Mix(colour, tip, t * 0.5f));
            px = nx;
            py = ny;
        }
    }
    return image;
}

cImage Bark()
{
    constexpr s32 kWidth = 128, kHeight = 256;
    const cNoise streaks(91), knots(92);
    return Paint(kWidth, kHeight, [&](s32 x, s32 y) -> sRGBA {
        // Noise coordinates run 16 units across 128 px but only 4 down 256 px, so the streak
        // features are about 8 px wide and 64 px tall.
        const f32 sx = (x + 0.5f) / kWidth * 16.0f, sy = (y + 0.5f) / kHeight * 4.0f;
        const f32 n = streaks.Fractal(sx, sy, 4, 16);
        // The ridge value is highest where the noise crosses zero, giving bright fibres.
        const f32 ridge = 1.0f - std::fabs(n);
        const f32 k = knots.Fractal((x + 0.5f) / kWidth * 4.0f, (y + 0.5f) / kHeight * 8.0f, 2, 4);
        const f32 v = 0.55f + 0.45f * ridge * ridge + 0.1f * k;
        return Rgb(0.36f * v, 0.27f * v, 0.19f * v);
    });
}

cImage Plaster()
{
    constexpr s32 kSize = 256;
    const cNoise noise(101);
    return Paint(kSize, kSize, [&](s32 x, s32 y) -> sRGBA {
        const f32 v = 0.9f + 0.08f * TiledNoise(noise, x, y, kSize, 16, 4);
        return Rgb(0.92f * v, 0.86f * v, 0.74f * v);
    });
}

cImage Stones()
{
    constexpr s32 kSize = 256;
    const cNoise noise(111);
    cImage image(kSize, kSize, Rgb(0.35f, 0.33f, 0.30f));
    cRandom random(112);
    constexpr s32 kRows = 8;
    for (s32 row = 0; row < kRows; ++row) {
        // Odd rows start 16 px to the left, giving a staggered bond.
        f32 x = row % 2 ? -16.0f : 0.0f;
        while (x < kSize) {
            const f32 width = random.Float(28.0f, 52.0f);
            const f32 shade = random.Float(0.75f, 1.1f);
            // Stones are 28 px tall in 32 px rows, so 4 px of mortar separate the rows, and the px
            // range below leaves 3 px between neighbours.
            const f32 y0 = row * 32.0f + 2.0f, y1 = row * 32.0f + 30.0f;
            for (s32 y = static_cast<s32>(y0); y < static_cast<s32>(y1); ++y)
                for (s32 px = static_cast<s32>(x + 2.0f); px < static_cast<s32>(x + width - 1.0f); ++px) {
                    // The column is wrapped into 0..255: −14 % 256 is −14 in C++, so adding 256
                    // gives 242, and stones that cross either edge reappear on the other side.
                    const s32 wx = (px % kSize + kSize) % kSize;
                    const f32 v = shade * (0.9f + 0.15f * TiledNoise(noise, wx, y, kSize, 32, 3));
                    image.At(wx, y) = Rgb(0.60f * v, 0.57f * v, 0.52f * v);
                }
            x += width;
        }
    }
    return image;
}

cImage RoofTiles()
{
    constexpr s32 kSize = 256;
    const cNoise noise(121);
    return Paint(kSize, kSize, [&](s32 x, s32 y) -> sRGBA {
        const s32 row = y / 16;
        // Within each 16 px row, brightness rises from top to bottom.
        const f32 local = (y % 16) / 16.0f;
        const f32 column = std::fmod(x + (row % 2) * 12.0f, 24.0f) / 24.0f;
        // The edge factor darkens each 24 px tile near both of its sides; odd rows shift by half a
        // tile.
        const f32 edge = SmoothStep(0.0f, 0.12f, column) * SmoothStep(1.0f, 0.88f, column);
        const f32 v = (0.55f + 0.45f * local) * (0.75f + 0.25f * edge) *
                      (0.92f + 0.1f * TiledNoise(noise, x, y, kSize, 16, 3));
        return Rgb(0.62f * v, 0.27f * v, 0.18f * v);
    });
}

cImage Planks()
{
    constexpr s32 kSize = 256;
    const cNoise grain(131);
    return Paint(kSize, kSize, [&](s32 x, s32 y) -> sRGBA {
        const s32 plank = x / 32;
        // Each plank is 32 px wide and its first and last 2 px darken toward half brightness: at x
        // % 32 = 0 the gap factor is 0.
        const f32 gap = SmoothStep(0.0f, 2.0f, static_cast<f32>(x % 32)) * SmoothStep(32.0f, 30.0f, static_cast<f32>(x % 32));
        // Adding plank × 7 moves each plank to a different part of the grain noise.
        const f32 g = grain.Fractal((x + 0.5f) / kSize * 32.0f + plank * 7.0f, (y + 0.5f) / kSize * 2.0f, 4, 32);
        const f32 v = (0.8f + 0.2f * std::sin(g * 12.0f)) * (0.5f + 0.5f * gap) * (0.9f + 0.04f * (plank % 3));
        return Rgb(0.52f * v, 0.38f * v, 0.24f * v);
    });
}

// Radial helper for the flares: r is 0 at the centre and 1 at the edge.
cImage Radial(s32 size, const sRGBA& colour, f32 (*alpha)(f32 r, f32 angle))
{
    cImage image(size, size, Rgb(colour.r, colour.g, colour.b, 0.0f));
    for (s32 y = 0; y < size; ++y)
        for (s32 x = 0; x < size; ++x) {
            // dx and dy run over pixel centres from just above −1 to just below 1, so r is 1 at
            // the middle of each edge.
            const f32 dx = (x + 0.5f) / size * 2.0f - 1.0f, dy = (y + 0.5f) / size * 2.0f - 1.0f;
            const f32 r = std::sqrt(dx * dx + dy * dy);
            // The fade from r = 0.9 to 1 clears the rim, and the corners, where r is over 1, stay
            // fully transparent.
            image.At(x, y).a = Clamp01(alpha(r, std::atan2(dy, dx))) * SmoothStep(1.0f, 0.9f, r);
        }
    return image;
}

} // namespace

void MakeVegetationTextures(const std::string& root)
{
    SaveTga(root, "data/textures/vegetation/leaves.tga",
            Leaves(141, Rgb(0.12f, 0.26f, 0.08f), Rgb(0.42f, 0.60f, 0.20f)), 4);
    SaveTga(root, "data/textures/vegetation/bush.tga",
            Leaves(142, Rgb(0.10f, 0.22f, 0.10f), Rgb(0.30f, 0.50f, 0.22f)), 4);
    SaveTga(root, "data/textures/vegetation/needles.tga", Needles(), 4);
    SaveTga(root, "data/textures/vegetation/grass.tga",
            GrassBlades(143, Rgb(0.20f, 0.32f, 0.08f), Rgb(0.55f, 0.68f, 0.28f)), 4);
    SaveTga(root, "data/textures/vegetation/reeds.tga",
            GrassBlades(144, Rgb(0.28f, 0.34f, 0.14f), Rgb(0.70f, 0.66f, 0.40f)), 4);
    SaveTga(root, "data/textures/vegetation/bark.tga", Bark(), 3);
}

void MakeBuildingTextures(const std::string& root)
{
    SaveTga(root, "data/textures/buildings/plaster.tga", Plaster(), 3);
    SaveTga(root, "data/textures/buildings/stone.tga", Stones(), 3);
    SaveTga(root, "data/textures/buildings/roof.tga", RoofTiles(), 3);
    SaveTga(root, "data/textures/buildings/wood.tga", Planks(), 3);
}

void MakeEffectTextures(const std::string& root)
{
    // Rain streak: a thin vertical line fading at both ends.
    cImage rain(16, 64, Rgb(0.8f, 0.85f, 0.9f, 0.0f));
    for (s32 y = 0; y < 64; ++y)
        for (s32 x = 0; x < 16; ++x) {
            // dx counts 2 px steps from the centre column: at x = 7 it is −0.25, giving
            // exp(−0.0625) ≈ 0.94 of the peak.
            const f32 dx = (x + 0.5f - 8.0f) / 2.0f, t = (y + 0.5f) / 64.0f;
            rain.At(x, y).a = 0.55f * std::exp(-dx * dx) * std::sin(t * kPi);
        }
    SaveTga(root, "data/textures/effects/rain.tga", rain, 4);

    SaveTga(root, "data/textures/effects/flare_sun.tga",
            Radial(128, Rgb(1.0f, 0.95f, 0.82f), [](f32 r, f32 a) {
                // |cos 6a| reaches 1 at twelve angles, and the power of 40 narrows these into
                // twelve thin rays that fade toward the rim.
                const f32 rays = 0.25f * std::pow(std::fabs(std::cos(a * 6.0f)), 40.0f) * (1.0f - r);
                return std::exp(-r * r * 9.0f) + rays;
            }), 4);
    SaveTga(root, "data/textures/effects/flare_ring.tga",
            Radial(64, Rgb(0.95f, 0.85f, 0.6f), [](f32 r, f32) {
                // A Gaussian ring centred at r = 0.75 with width 0.08.
                const f32 d = (r - 0.75f) / 0.08f;
                return 0.35f * std::exp(-d * d);
            }), 4);
    SaveTga(root, "data/textures/effects/flare_disc.tga",
            Radial(64, Rgb(0.6f, 0.8f, 1.0f), [](f32 r, f32 a) {
                // The angle is folded into a 60° sector, so hex stays constant along straight
                // edges and the threshold below cuts out a hexagon.
                const f32 hex = r * std::cos(std::fmod(a + kPi, kPi / 3.0f) - kPi / 6.0f) / std::cos(kPi / 6.0f);
                return 0.22f * SmoothStep(0.9f, 0.8f, hex);
            }), 4);
    SaveTga(root, "data/textures/effects/flare_glow.tga",
            Radial(32, Rgb(0.7f, 1.0f, 0.7f), [](f32 r, f32) { return 0.3f * (1.0f - r) * (1.0f - r); }), 4);

    // Butterfly: two wings across u with the body at u = 0.5.
    cImage butterfly = Transparent(64, 64, Rgb(0.9f, 0.5f, 0.1f));
    cTexturePainter painter(butterfly);
    for (f32 side : {-1.0f, 1.0f}) {
        // Each wing is drawn dark and large, then lighter and smaller on top, which leaves a dark
        // border; this order is needed.
        painter.Ellipse(32.0f + side * 16.0f, 22.0f, 15.0f, 13.0f, side * 0.4f, Rgb(0.15f, 0.08f, 0.05f));
        painter.Ellipse(32.0f + side * 16.0f, 22.0f, 12.0f, 10.0f, side * 0.4f, Rgb(0.95f, 0.55f, 0.12f));
        painter.Ellipse(32.0f + side * 13.0f, 44.0f, 11.0f, 9.0f, -side * 0.5f, Rgb(0.15f, 0.08f, 0.05f));
        painter.Ellipse(32.0f + side * 13.0f, 44.0f, 8.0f, 6.5f, -side * 0.5f, Rgb(0.98f, 0.75f, 0.2f));
        painter.Disc(32.0f + side * 22.0f, 18.0f, 2.5f, Rgb(1.0f, 1.0f, 0.95f));
    }
    // The body goes over the wings, down the middle column.
    painter.Line(32.0f, 10.0f, 32.0f, 54.0f, 3.0f, Rgb(0.1f, 0.07f, 0.05f));
    SaveTga(root, "data/textures/effects/butterfly.tga", butterfly, 4);
}

} // namespace quorbel::tools
