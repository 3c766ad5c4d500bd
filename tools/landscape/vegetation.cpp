/*
 * Scatters plant instances over the island by trying random positions. For each plant kind in
 * turn, PlaceVegetation draws random points and keeps each one with the kind's chance, computed
 * from height, slope and noise masks. It rejects points near the landmarks or too close to a plant
 * of the same kind, and points where a tall plant would reach the camera's flight. Each kept plant
 * becomes a matrix with rotation about y and translation. cFlightMap buckets the camera samples;
 * ground cover grows denser near the camera's route. All kinds share one random stream, so
 * changing one kind's attempts shifts every later kind.
 */
#include "landscape/vegetation.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "content_common/image.h"
#include "content_common/landscape_style.h"
#include "content_common/noise.h"
#include "content_common/random.h"
#include "landscape/ground_maps.h"

namespace quorbel::tools {

namespace {

struct sPlant {
    const char* mesh;
    s32 attempts;
    f32 spacing; // no two plants of this kind closer than this
    // A height of 0 marks ground cover, which gets the camera-nearness boost instead of the
    // clearance test.
    f32 height;  // top above the ground; the camera keeps clear of tall plants
    // Probability 0..1 of keeping a candidate at (x, z) with height h and slope s.
    std::function<f32(f32 x, f32 z, f32 h, f32 s)> chance;
};

class cPlacement {
public:
    cPlacement(const cHeightField& field, const sIslandSites& sites) : m_Field(field), m_Sites(sites) {}

    bool Clear(f32 x, f32 z) const
    {
        // Keeps a radius around each landmark and a margin from the grid edges: 2 units on the low
        // side and 3 on the high side.
        const auto away = [&](const sVec3f& site, f32 radius) { return std::hypot(x - site.x, z - site.z) > radius; };
        return away(m_Sites.cottage, 10.0f) && away(m_Sites.boathouse, 6.0f) && away(m_Sites.tower, 6.0f) &&
               away(m_Sites.jetty, 4.0f) && x > 2.0f && z > 2.0f && x < m_Field.GetSize() - 3.0f &&
               z < m_Field.GetSize() - 3.0f;
    }

private:
    const cHeightField& m_Field;
    const sIslandSites& m_Sites;
};

// Keeps plants of one kind at least `spacing` apart.
class cSpacingGrid {
public:
    // A cell's side equals the spacing, so any plant closer than the spacing lies in the 3 x 3
    // block around the candidate's cell; e.g. 256 / 4.5 gives 57 cells per side.
    cSpacingGrid(s32 size, f32 spacing)
        : m_Spacing(spacing), m_Cells(static_cast<s32>(size / spacing) + 1), m_Points(static_cast<size_t>(m_Cells) * m_Cells)
    {
    }

    // False when another plant stands too close; otherwise records the point.
    bool Take(f32 x, f32 z)
    {
        const s32 cx = static_cast<s32>(x / m_Spacing), cz = static_cast<s32>(z / m_Spacing);
        for (s32 j = std::max(cz - 1, 0); j <= std::min(cz + 1, m_Cells - 1); ++j)
            for (s32 i = std::max(cx - 1, 0); i <= std::min(cx + 1, m_Cells - 1); ++i)
                for (const sVec3f& p : m_Points[static_cast<size_t>(j) * m_Cells + i])
                    if (std::hypot(p.x - x, p.z - z) < m_Spacing)
                        return false;
        m_Points[static_cast<size_t>(cz) * m_Cells + cx].push_back({x, 0.0f, z});
        return true;
    }

private:
    f32 m_Spacing;
    s32 m_Cells;
    std::vector<std::vector<sVec3f>> m_Points;
};

// Camera samples bucketed on a coarse grid for nearness queries.
class cFlightMap {
public:
    // Cells are 16 units wide, e.g. 17 per side for a 256 terrain; samples outside the grid are
    // dropped.
    cFlightMap(s32 size, const std::vector<sVec3f>& points) : m_Cells(size / kCell + 1), m_Buckets(m_Cells * m_Cells)
    {
        for (const sVec3f& p : points) {
            const s32 cx = static_cast<s32>(p.x / kCell), cz = static_cast<s32>(p.z / kCell);
            if (cx >= 0 && cz >= 0 && cx < m_Cells && cz < m_Cells)
                m_Buckets[static_cast<size_t>(cz) * m_Cells + cx].push_back(p);
        }
    }

    // Horizontal distance to the nearest sample, at most kCell; the lowest
    // camera height among samples within `radius`.
    f32 Nearest(f32 x, f32 z, f32* lowest = nullptr, f32 radius = 0.0f) const
    {
        // Any sample within 16 units lies in the 3 x 3 block searched, so the result is exact up
        // to 16, and anything farther reads as 16.
        f32 best = static_cast<f32>(kCell);
        const s32 cx = static_cast<s32>(x / kCell), cz = static_cast<s32>(z / kCell);
        for (s32 j = std::max(cz - 1, 0); j <= std::min(cz + 1, m_Cells - 1); ++j)
            for (s32 i = std::max(cx - 1, 0); i <= std::min(cx + 1, m_Cells - 1); ++i)
                for (const sVec3f& p : m_Buckets[static_cast<size_t>(j) * m_Cells + i]) {
                    const f32 d = std::hypot(p.x - x, p.z - z);
                    best = std::min(best, d);
                    // The lowest height is updated only when a pointer is passed; with the default
                    // radius 0 no sample qualifies.
                    if (lowest && d < radius)
                        *lowest = std::min(*lowest, p.y);
                }
        return best;
    }

private:
    static constexpr s32 kCell = 16;
    s32 m_Cells;
    std::vector<std::vector<sVec3f>> m_Buckets;
};

std::array<f32, 16> Placement(f32 angle, f32 x, f32 y, f32 z)
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    // Rotation about y by angle, with the translation in elements 12 to 14.
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, x, y, z, 1};
}

} // namespace

sVegetation PlaceVegetation(const cHeightField& field, const sIslandSites& sites,
                            const std::vector<sVec3f>& cameraPoints, u64 seed)
{
    const cFlightMap flight(field.GetSize(), cameraPoints);
    const cNoise forest(seed);
    const f32 water = style::kWaterLevel;
    // A 0..1 woods mask from broad noise; the offsets in the pine and bush chances reuse it as
    // different patches.
    const auto woods = [&forest](f32 x, f32 z) { return SmoothStep(-0.2f, 0.2f, forest.Fractal(x / 45.0f, z / 45.0f, 3)); };
    const std::vector<sPlant> plants = {
        {"data/meshes/vegetation/broadleaf.mesh", 9000, 4.5f, 10.0f,
         [&](f32 x, f32 z, f32 h, f32 s) { return woods(x, z) * SmoothStep(water + 2.5f, water + 4.0f, h) * SmoothStep(34.0f, 26.0f, h) * SmoothStep(0.25f, 0.12f, s); }},
        {"data/meshes/vegetation/broadleaf_small.mesh", 6000, 3.5f, 7.0f,
         [&](f32 x, f32 z, f32 h, f32 s) { return (0.15f + 0.6f * woods(x, z)) * SmoothStep(water + 2.0f, water + 3.5f, h) * SmoothStep(36.0f, 28.0f, h) * SmoothStep(0.28f, 0.14f, s); }},
        {"data/meshes/vegetation/pine.mesh", 9000, 4.0f, 11.5f,
         [&](f32 x, f32 z, f32 h, f32 s) { return (0.2f + 0.8f * woods(x + 70.0f, z)) * SmoothStep(20.0f, 28.0f, h) * SmoothStep(0.3f, 0.15f, s); }},
        {"data/meshes/vegetation/pine_small.mesh", 5000, 3.0f, 7.5f,
         [&](f32 x, f32 z, f32 h, f32 s) { return (0.1f + 0.6f * woods(x + 70.0f, z)) * SmoothStep(17.0f, 24.0f, h) * SmoothStep(0.35f, 0.18f, s); }},
        {"data/meshes/vegetation/bush.mesh", 6000, 2.5f, 0.0f,
         [&](f32 x, f32 z, f32 h, f32 s) { return (0.15f + 0.5f * woods(x + 13.0f, z + 7.0f)) * SmoothStep(water + 1.5f, water + 3.0f, h) * SmoothStep(0.35f, 0.2f, s); }},
        {"data/meshes/vegetation/grass.mesh", 16000, 1.0f, 0.0f,
         [&](f32 x, f32 z, f32 h, f32 s) { return (0.2f + 0.8f * MeadowMask(x, z)) * SmoothStep(water + 1.5f, water + 2.5f, h) * SmoothStep(0.2f, 0.1f, s); }},
        {"data/meshes/vegetation/reeds.mesh", 9000, 1.5f, 0.0f,
         [&](f32, f32, f32 h, f32 s) { return SmoothStep(water - 0.8f, water - 0.2f, h) * SmoothStep(water + 1.0f, water + 0.4f, h) * SmoothStep(0.3f, 0.15f, s); }},
    };

    const cPlacement placement(field, sites);
    cRandom random(seed + 1);
    sVegetation result;
    for (const sPlant& plant : plants) {
        // Each kind adds one mesh entry, even when none of its plants is placed.
        const s32 meshIndex = static_cast<s32>(result.meshes.size());
        result.meshes.push_back(plant.mesh);
        // A new grid for each kind, so plants of different kinds may stand close together.
        cSpacingGrid placed(field.GetSize(), plant.spacing);
        for (s32 i = 0; i < plant.attempts; ++i) {
            // All four draws happen before any rejection, so every attempt uses the same number of
            // random values.
            const f32 x = random.Float(0.0f, static_cast<f32>(field.GetSize()));
            const f32 z = random.Float(0.0f, static_cast<f32>(field.GetSize()));
            const f32 keep = random.Float(0.0f, 1.0f);
            const f32 angle = random.Float(0.0f, 6.2831853f);
            const f32 ground = field.Height(x, z);
            f32 chance = plant.chance(x, z, ground, field.Slope(x, z));
            f32 lowestCamera = 1e9f;
            // lowestCamera stays at 1e9 when no camera sample lies within 5 units.
            const f32 nearest = flight.Nearest(x, z, &lowestCamera, 5.0f);
            if (plant.height == 0.0f)
                chance *= 1.0f + 1.5f * SmoothStep(16.0f, 4.0f, nearest);
            else if (lowestCamera < ground + plant.height + 1.5f)
                continue;
            if (!placement.Clear(x, z) || keep >= chance)
                continue;
            // Taken last, so rejected candidates do not block space in the spacing grid.
            if (!placed.Take(x, z))
                continue;
            // Sunk 0.05 below the ground.
            const f32 y = ground - 0.05f;
            sTerrainInstance instance;
            instance.mesh = meshIndex;
            instance.matrix = Placement(angle, x, y, z);
            result.instances.push_back(instance);
        }
    }
    return result;
}

} // namespace quorbel::tools
