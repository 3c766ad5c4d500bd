/*
 * Samples and edits the height grid, and generates the island that fills it. Height interpolates
 * the four surrounding samples bilinearly after clamping to the grid, and Normal and
 * MaxHeightAround are built on it. GenerateIsland first writes every sample from a radial island
 * shape with noise and a lake basin. It then picks the landmark sites in order: peak and tower,
 * jetty and boathouse, then the cottage. Each site flattens the ground, so the later searches see
 * the earlier edits.
 */
#include "landscape/height_field.h"

#include <algorithm>
#include <cmath>

#include "content_common/image.h"
#include "content_common/landscape_style.h"
#include "content_common/noise.h"

namespace quorbel::tools {

f32 cHeightField::Height(f32 x, f32 z) const
{
    x = std::clamp(x, 0.0f, static_cast<f32>(m_Size - 1));
    z = std::clamp(z, 0.0f, static_cast<f32>(m_Size - 1));
    // Capping the cell at size - 2 keeps ix + 1 inside the grid; at x = size - 1 the cell is size
    // - 2 with fx = 1, which returns exactly the last sample. The grid needs at least two samples
    // per side.
    const s32 ix = std::min(static_cast<s32>(x), m_Size - 2), iz = std::min(static_cast<s32>(z), m_Size - 2);
    const f32 fx = x - ix, fz = z - iz;
    const f32 top = At(ix, iz) + (At(ix + 1, iz) - At(ix, iz)) * fx;
    const f32 bottom = At(ix, iz + 1) + (At(ix + 1, iz + 1) - At(ix, iz + 1)) * fx;
    return top + (bottom - top) * fz;
}

f32 cHeightField::MaxHeightAround(f32 x, f32 z, f32 radius) const
{
    f32 highest = Height(x, z);
    // Twelve directions 30 degrees apart, at half and full radius, plus the centre: 25 samples in
    // all, so narrow bumps between them can be missed.
    for (s32 i = 0; i < 12; ++i) {
        const f32 a = i * 0.5235988f;
        for (f32 r : {radius * 0.5f, radius})
            highest = std::max(highest, Height(x + std::cos(a) * r, z + std::sin(a) * r));
    }
    return highest;
}

sVec3f cHeightField::Normal(f32 x, f32 z) const
{
    // Central differences over 2 units; with y = 2, flat ground gives (0, 1, 0), and a rise of 2
    // across the span gives (-2, 2, 0) normalised, so y is about 0.71 and Slope is about 0.29.
    const f32 dx = Height(x + 1.0f, z) - Height(x - 1.0f, z);
    const f32 dz = Height(x, z + 1.0f) - Height(x, z - 1.0f);
    return Normalized({-dx, 2.0f, -dz});
}

void cHeightField::Flatten(f32 x, f32 z, f32 radius, f32 falloff, f32 height)
{
    // Covers the full radius plus falloff and one extra cell; the loops clamp to the grid.
    const s32 reach = static_cast<s32>(radius + falloff) + 1;
    for (s32 gz = std::max(0, static_cast<s32>(z) - reach); gz <= std::min(m_Size - 1, static_cast<s32>(z) + reach); ++gz)
        for (s32 gx = std::max(0, static_cast<s32>(x) - reach); gx <= std::min(m_Size - 1, static_cast<s32>(x) + reach); ++gx) {
            const f32 d = std::hypot(gx - x, gz - z);
            // t is 1 within radius and 0 beyond radius + falloff, e.g. with radius 3.5 and falloff
            // 4 a cell at distance 5.5 moves halfway to the target height.
            const f32 t = SmoothStep(radius + falloff, radius, d);
            At(gx, gz) += (height - At(gx, gz)) * t;
        }
}

namespace {

f32 IslandHeight(f32 x, f32 z, f32 size, const cNoise& shape, const cNoise& hills, const cNoise& rock)
{
    const f32 centre = size * 0.5f;
    const f32 coastNoise = 0.12f * shape.Fractal(x / 60.0f, z / 60.0f, 3);
    // d is 1 at 0.46 of the size from the centre, shifted by coast noise; land is full while d is
    // at most 0.62 and zero from d = 1.
    const f32 d = std::hypot(x - centre, z - centre) / (size * 0.46f) + coastNoise;
    const f32 land = SmoothStep(1.0f, 0.62f, d);

    const f32 rolling = 0.5f + 0.5f * hills.Fractal(x / 75.0f, z / 75.0f, 5);
    f32 h = 12.0f + 22.0f * std::pow(rolling, 1.7f);
    // A rocky ridge in the north-west quarter.
    const f32 ridgeMask = SmoothStep(75.0f, 20.0f, std::hypot(x - size * 0.3f, z - size * 0.32f));
    h += 34.0f * ridgeMask * rock.Ridged(x / 55.0f, z / 55.0f, 4);
    // Off the land the height falls to 1.5, whatever the hills give.
    return 1.5f + (h - 1.5f) * land;
}

} // namespace

cHeightField GenerateIsland(s32 size, u64 seed, sIslandSites& sites)
{
    const cNoise shape(seed), hills(seed + 1), rock(seed + 2), lakeEdge(seed + 3);
    cHeightField field(size);
    const f32 s = static_cast<f32>(size);
    sites.lakeCentre = {s * 0.64f, style::kWaterLevel, s * 0.60f};
    for (s32 z = 0; z < size; ++z)
        for (s32 x = 0; x < size; ++x) {
            f32 h = IslandHeight(static_cast<f32>(x), static_cast<f32>(z), s, shape, hills, rock);
            const f32 d = std::hypot(x - sites.lakeCentre.x, z - sites.lakeCentre.z) +
                          6.0f * lakeEdge.Fractal(x / 25.0f, z / 25.0f, 2);
            // A low basin around the lake, then the lake bed below the water.
            h += (13.0f - h) * 0.85f * SmoothStep(70.0f, 30.0f, d);
            h += (5.5f - h) * SmoothStep(30.0f, 12.0f, d);
            field.At(x, z) = h;
        }

    // Peak: the highest ground of the ridge; the tower stands on it.
    f32 best = -1.0f;
    // Skips a 24-sample border; the strict comparison keeps the first maximum in row order.
    for (s32 z = 24; z < size - 24; ++z)
        for (s32 x = 24; x < size - 24; ++x)
            if (field.At(x, z) > best) {
                best = field.At(x, z);
                sites.peak = {static_cast<f32>(x), best, static_cast<f32>(z)};
            }
    sites.tower = sites.peak;
    // Flattens 0.8 below the peak, then re-reads the tower height, because the flattening changed
    // the ground there.
    field.Flatten(sites.tower.x, sites.tower.z, 3.5f, 4.0f, sites.tower.y - 0.8f);
    sites.tower.y = field.Height(sites.tower.x, sites.tower.z);

    // Jetty: walk from the lake centre towards the south-west until dry ground.
    const sVec3f toShore = Normalized({-0.7f, 0.0f, 0.45f});
    sVec3f shore = sites.lakeCentre;
    // Steps of 0.25 up to 60 units; if no dry ground is met, the shore is left at the last step,
    // 59.75 from the centre.
    for (f32 r = 0.0f; r < 60.0f; r += 0.25f) {
        shore = sites.lakeCentre + toShore * r;
        if (field.Height(shore.x, shore.z) > style::kWaterLevel + 0.4f)
            break;
    }
    sites.jetty = {shore.x, style::kWaterLevel + 0.45f, shore.z};
    sites.jettyAngle = std::atan2(-toShore.x, -toShore.z);
    sites.boathouse = shore + toShore * 6.0f;
    // The boathouse ground is kept at least 1 unit above the water.
    const f32 boathouseGround = std::max(field.Height(sites.boathouse.x, sites.boathouse.z), style::kWaterLevel + 1.0f);
    field.Flatten(sites.boathouse.x, sites.boathouse.z, 3.0f, 4.0f, boathouseGround);
    sites.boathouse.y = field.Height(sites.boathouse.x, sites.boathouse.z);

    // Cottage: the flattest spot of middling height away from lake and ridge.
    f32 bestScore = 1e9f;
    // Checks every second sample, 40 in from the edges.
    for (s32 z = 40; z < size - 40; z += 2)
        for (s32 x = 40; x < size - 40; x += 2) {
            const f32 h = field.At(x, z);
            if (h < 14.0f || h > 24.0f)
                continue;
            const f32 lake = std::hypot(x - sites.lakeCentre.x, z - sites.lakeCentre.z);
            const f32 peak = std::hypot(x - sites.peak.x, z - sites.peak.z);
            if (lake < 38.0f || peak < 40.0f)
                continue;
            // Score is the summed slope of 25 samples 2 apart, plus 0.004 per unit of distance
            // from (0.5, 0.62) of the size, so being 50 units off adds 0.2.
            f32 score = 0.0f;
            for (s32 i = -4; i <= 4; i += 2)
                for (s32 j = -4; j <= 4; j += 2)
                    score += field.Slope(static_cast<f32>(x + i), static_cast<f32>(z + j));
            score += 0.004f * std::hypot(x - s * 0.5f, z - s * 0.62f);
            if (score < bestScore) {
                bestScore = score;
                sites.cottage = {static_cast<f32>(x), h, static_cast<f32>(z)};
            }
        }
    // If no candidate passes the filters, the cottage keeps whatever value sites.cottage held on
    // entry.
    field.Flatten(sites.cottage.x, sites.cottage.z, 5.0f, 6.0f, sites.cottage.y);
    return field;
}

} // namespace quorbel::tools
