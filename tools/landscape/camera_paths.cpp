/*
 * Builds the scene's camera fly-throughs from hand-placed waypoints. For each path, Lift raises
 * the waypoints above ground or water, ClearCurve nudges them up and away from buildings until the
 * Catmull-Rom-style Bézier curve from SmoothCurve keeps its margins, the target curve is smoothed
 * the same way, and CheckView rejects steep, too-close or edge-revealing views. Speed is the
 * inverse of the duration: the chord length over the given units per second, clamped to 25..90
 * seconds. Every failure throws std::logic_error naming the path.
 */
#include "landscape/camera_paths.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content_common/landscape_style.h"

namespace quorbel::tools {

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kMinClearance = 1.5f;
constexpr f32 kBuildingMargin = 4.0f;
// Samples per segment where a curve is checked against the buildings.
constexpr s32 kSamples = 128;
// The view is 90 degrees high and at most this many times as wide.
constexpr f32 kWidestAspect = 2.4f;
// Past the terrain's edge the sea has no bottom; closer than this the edge shows.
constexpr f32 kEdgeDistance = 60.0f;

struct sWaypoint {
    f32 x, z;
    f32 clearance; // height above the ground (or the water)
};

// The highest ground within the radius, or the water level where that is higher, so clearance over
// water counts from the water surface.
f32 Surface(const cHeightField& field, f32 x, f32 z, f32 radius)
{
    return std::max(field.MaxHeightAround(x, z, radius), style::kWaterLevel);
}

std::vector<sVec3f> Lift(const cHeightField& field, const std::vector<sWaypoint>& points)
{
    std::vector<sVec3f> lifted;
    for (const sWaypoint& p : points)
        lifted.push_back({p.x, Surface(field, p.x, p.z, 4.0f) + p.clearance, p.z});
    return lifted;
}

// Sums the chords from p0 to p3 and ignores the bends, so curved paths measure shorter than they
// are.
f32 Length(const std::vector<sBezier>& curve)
{
    f32 length = 0.0f;
    for (const sBezier& b : curve) {
        const sVec3f d = b.p3 - b.p0;
        length += std::sqrt(Dot(d, d));
    }
    return length;
}

struct sNearestBuilding {
    f32 distance = 1e9f;
    sVec3f point;
    const sBuilding* building = nullptr;
};

// Checks kSamples + 1 points per segment against every building; with no buildings the pointer
// stays null and the distance 1e9.
sNearestBuilding NearestBuilding(const std::vector<sBuilding>& buildings, const sBezier& segment)
{
    sNearestBuilding nearest;
    for (s32 i = 0; i <= kSamples; ++i) {
        const sVec3f p = segment.At(static_cast<f32>(i) / kSamples);
        for (const sBuilding& building : buildings)
            if (const f32 d = building.Distance(p); d < nearest.distance)
                nearest = {d, p, &building};
    }
    return nearest;
}

// Raises the waypoints around any stretch that comes too close to the ground
// and moves them away from a building that a stretch comes too close to.
std::vector<sBezier> ClearCurve(const cHeightField& field, const std::vector<sBuilding>& buildings,
                                std::vector<sVec3f> points, bool closed, const std::string& name)
{
    // Each failing segment lifts both its end waypoints by 0.5 and pushes them 0.5 along the away
    // direction, then the curve is rebuilt; two extra units of height take four rounds.
    // Neighbouring segments share waypoints, so one change moves them too.
    for (s32 attempt = 0; attempt < 400; ++attempt) {
        const std::vector<sBezier> curve = SmoothCurve(points, closed);
        bool clear = true;
        for (size_t i = 0; i < curve.size(); ++i) {
            sVec3f& start = points[i];
            // An open curve has one point more than segments, so i + 1 stays in range; on a closed
            // curve the last segment wraps to point 0.
            sVec3f& end = points[(i + 1) % points.size()];
            if (LowestClearance(field, {curve[i]}) < kMinClearance) {
                clear = false;
                start.y += 0.5f;
                end.y += 0.5f;
            }
            const sNearestBuilding nearest = NearestBuilding(buildings, curve[i]);
            // The building pointer is set here, because the distance starts at 1e9 and stays above
            // the margin when no building is found.
            if (nearest.distance < kBuildingMargin) {
                clear = false;
                const sVec3f away = nearest.building->AwayFrom(nearest.point) * 0.5f;
                start = start + away;
                end = end + away;
            }
        }
        if (clear)
            return curve;
    }
    throw std::logic_error("path '" + name + "' cannot be kept clear of the ground and the buildings");
}

// Nearest horizontal distance at which a point of the terrain square's edge,
// at the water level, lies in the view from eye towards target.
f32 NearestEdgeInView(const sVec3f& eye, const sVec3f& target, f32 last)
{
    // A basis with world y as up; the right vector vanishes for a vertical view, which CheckView
    // rejects before calling this.
    const sVec3f forward = Normalized(target - eye);
    const sVec3f right = Normalized(Cross({0.0f, 1.0f, 0.0f}, forward));
    const sVec3f up = Cross(forward, right);
    const f32 y = style::kWaterLevel;
    f32 nearest = 1e9f;
    // Walks the four sides of the square in unit steps on the water plane.
    for (f32 along = 0.0f; along <= last; along += 1.0f)
        for (const sVec3f edge : {sVec3f{along, y, 0}, sVec3f{along, y, last}, sVec3f{0, y, along},
                                  sVec3f{last, y, along}}) {
            const sVec3f d = edge - eye;
            const f32 flat = std::hypot(d.x, d.z);
            const f32 depth = Dot(d, forward);
            // In view means in front, within 45 degrees up or down (|up| <= depth), and sideways
            // up to 2.4 times the depth.
            if (flat < nearest && depth > 0.0f && std::fabs(Dot(d, up)) <= depth &&
                std::fabs(Dot(d, right)) <= depth * kWidestAspect)
                nearest = flat;
        }
    return nearest;
}

// The camera must never look straight up or down at its target (its right
// vector would vanish) and the two curves must pair up segment by segment.
// Nor may it see the terrain's edge across the sea from close by, where the
// sea bottom visibly ends.
void CheckView(const sCameraPath& path, f32 size)
{
    if (path.camera.size() != path.target.size() || path.camera.empty())
        throw std::logic_error("path '" + path.name + "': camera and target curves differ in length");
    for (size_t i = 0; i < path.camera.size(); ++i)
        for (s32 k = 0; k <= kSamples; ++k) {
            const f32 s = static_cast<f32>(k) / kSamples;
            const sVec3f eye = path.camera[i].At(s), target = path.target[i].At(s);
            const sVec3f d = target - eye;
            // A horizontal part under 0.3 of the full distance means a pitch steeper than about
            // 72.5 degrees; a target within 1 unit is also rejected.
            if (std::hypot(d.x, d.z) < 0.3f * std::sqrt(Dot(d, d)) || Dot(d, d) < 1.0f)
                throw std::logic_error("path '" + path.name + "' looks straight down or at a point too close");
            // The square's far edge lies at size - 1, the last height sample.
            if (const f32 edge = NearestEdgeInView(eye, target, size - 1.0f); edge < kEdgeDistance)
                throw std::logic_error("path '" + path.name + "' looks at the terrain's edge from " +
                                       std::to_string(edge) + " units in segment " + std::to_string(i));
        }
}

sCameraPath Path(const cHeightField& field, const std::vector<sBuilding>& buildings, const std::string& name,
                 const std::vector<sWaypoint>& camera, const std::vector<sVec3f>& targets, bool closed,
                 f32 unitsPerSecond)
{
    sCameraPath path;
    path.name = name;
    path.camera = ClearCurve(field, buildings, Lift(field, camera), closed, name);
    path.target = SmoothCurve(targets, closed);
    CheckView(path, static_cast<f32>(field.GetSize()));
    // A 300-unit path at 4 units per second takes 75 s, so the speed is 1/75; a 60-unit path at
    // that rate is raised to 25 s.
    const f32 seconds = std::clamp(Length(path.camera) / unitsPerSecond, 25.0f, 90.0f);
    path.speed = 1.0f / seconds;
    return path;
}

// Points on a circle, clockwise seen from above when `step` is positive.
std::vector<sWaypoint> Circle(f32 cx, f32 cz, f32 radius, f32 start, f32 sweep, s32 count, f32 clearance)
{
    std::vector<sWaypoint> points;
    for (s32 i = 0; i < count; ++i) {
        // The sweep is split into count steps without its end point, so a full turn of 6 points
        // has no duplicate at the seam.
        const f32 a = start + sweep * i / count;
        points.push_back({cx + std::cos(a) * radius, cz + std::sin(a) * radius, clearance});
    }
    return points;
}

// Targets ahead of each waypoint on the way to the next one, near the ground.
std::vector<sVec3f> LookAhead(const cHeightField& field, const std::vector<sWaypoint>& points, f32 reach, f32 rise)
{
    std::vector<sVec3f> targets;
    for (size_t i = 0; i < points.size(); ++i) {
        const sWaypoint& a = points[i];
        // The direction is the difference between the neighbours, clamped at the ends, so the
        // first point looks towards the second and the last along the final leg.
        const sWaypoint& b = points[std::min(i + 1, points.size() - 1)];
        const sWaypoint& prev = points[i > 0 ? i - 1 : 0];
        sVec3f dir = Normalized({b.x - prev.x, 0.0f, b.z - prev.z});
        const f32 x = a.x + dir.x * reach, z = a.z + dir.z * reach;
        targets.push_back({x, Surface(field, x, z, 2.0f) + rise, z});
    }
    return targets;
}

std::vector<sVec3f> Fixed(const sVec3f& point, size_t count) { return std::vector<sVec3f>(count, point); }

} // namespace

sVec3f sBezier::At(f32 s) const
{
    // Cubic Bernstein form: s = 0 gives p0, s = 1 gives p3, and s = 0.5 weights the four points
    // 1/8, 3/8, 3/8, 1/8.
    const f32 r = 1.0f - s;
    return p0 * (r * r * r) + c1 * (3.0f * s * r * r) + c2 * (3.0f * s * s * r) + p3 * (s * s * s);
}

std::vector<sBezier> SmoothCurve(const std::vector<sVec3f>& points, bool closed)
{
    std::vector<sBezier> curve;
    const size_t n = points.size();
    if (n < 2)
        return curve;
    // Closed curves wrap indices (-1 becomes n - 1) and open ones clamp them, so an open curve's
    // end tangents use the end point itself.
    const auto point = [&](s64 i) {
        if (closed)
            return points[static_cast<size_t>((i % static_cast<s64>(n) + n) % n)];
        return points[static_cast<size_t>(std::clamp<s64>(i, 0, n - 1))];
    };
    // The tangent is half the chord between the neighbours, and the inner control points sit a
    // third of it away, so adjacent segments meet with equal tangents.
    const auto tangent = [&](s64 i) { return (point(i + 1) - point(i - 1)) * 0.5f; };
    // A closed curve adds a segment from the last point back to the first.
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const s64 a = static_cast<s64>(i);
        curve.push_back({point(a), point(a) + tangent(a) * (1.0f / 3.0f), point(a + 1),
                         point(a + 1) - tangent(a + 1) * (1.0f / 3.0f)});
    }
    return curve;
}

f32 LowestClearance(const cHeightField& field, const std::vector<sBezier>& curve)
{
    f32 lowest = 1e9f;
    for (const sBezier& b : curve)
        for (s32 i = 0; i <= 64; ++i) {
            const sVec3f p = b.At(i / 64.0f);
            // Height above the surface at 65 samples per segment; an empty curve returns 1e9.
            lowest = std::min(lowest, p.y - Surface(field, p.x, p.z, 1.5f));
        }
    return lowest;
}

std::vector<sVec3f> SampleCameraPoints(const std::vector<sCameraPath>& paths)
{
    std::vector<sVec3f> points;
    // 32 samples per segment with the end excluded, since the next segment starts there.
    for (const sCameraPath& path : paths)
        for (const sBezier& b : path.camera)
            for (s32 i = 0; i < 32; ++i)
                points.push_back(b.At(i / 32.0f));
    return points;
}

std::vector<sCameraPath> MakeCameraPaths(const cHeightField& field, const sIslandSites& sites,
                                         const std::vector<sBuilding>& buildings)
{
    const f32 size = static_cast<f32>(field.GetSize()), mid = size * 0.5f;
    std::vector<sCameraPath> paths;

    const std::vector<sWaypoint> lake = Circle(sites.lakeCentre.x, sites.lakeCentre.z, 36.0f, 0.0f, 2.0f * kPi, 8, 4.0f);
    std::vector<sVec3f> lakeTargets;
    // Each target is 12 units from the lake centre along the waypoint's radius turned a quarter
    // turn, so the camera looks across the water rather than at its centre.
    for (const sWaypoint& p : lake)
        lakeTargets.push_back(sVec3f{sites.lakeCentre.x, style::kWaterLevel + 1.0f, sites.lakeCentre.z} +
                              Normalized({p.z - sites.lakeCentre.z, 0.0f, sites.lakeCentre.x - p.x}) * 12.0f);
    paths.push_back(Path(field, buildings, "lake", lake, lakeTargets, true, 4.0f));

    const std::vector<sWaypoint> coast = Circle(mid, mid, 104.0f, 0.3f, 1.6f * kPi, 10, 5.0f);
    std::vector<sVec3f> coastTargets;
    // Targets sit 55% of the way from the island's middle to each waypoint, 18 units high, so the
    // camera looks inland.
    for (const sWaypoint& p : coast)
        coastTargets.push_back({mid + (p.x - mid) * 0.55f, 18.0f, mid + (p.z - mid) * 0.55f});
    paths.push_back(Path(field, buildings, "coast", coast, coastTargets, false, 6.0f));

    const std::vector<sWaypoint> climb = {{sites.cottage.x + 20.0f, sites.cottage.z + 25.0f, 3.0f},
                                          {sites.cottage.x, sites.cottage.z + 14.0f, 4.0f},
                                          {(sites.cottage.x + sites.tower.x) * 0.5f, (sites.cottage.z + sites.tower.z) * 0.5f, 7.0f},
                                          {sites.tower.x + 18.0f, sites.tower.z + 14.0f, 6.0f},
                                          {sites.tower.x + 14.0f, sites.tower.z - 16.0f, 8.0f},
                                          {sites.tower.x - 10.0f, sites.tower.z - 30.0f, 14.0f}};
    std::vector<sVec3f> climbTargets = LookAhead(field, climb, 25.0f, 3.0f);
    // The middle targets are pinned on the tower, so the view holds on it while passing.
    climbTargets[2] = climbTargets[3] = sites.tower + sVec3f{0.0f, 6.0f, 0.0f};
    climbTargets[4] = sites.tower + sVec3f{0.0f, 4.0f, 0.0f};
    paths.push_back(Path(field, buildings, "tower", climb, climbTargets, false, 4.5f));

    const std::vector<sWaypoint> forest = {{size * 0.22f, size * 0.78f, 2.5f}, {size * 0.34f, size * 0.68f, 3.0f},
                                           {size * 0.45f, size * 0.62f, 3.0f}, {size * 0.52f, size * 0.48f, 3.5f},
                                           {size * 0.64f, size * 0.40f, 3.0f}, {size * 0.70f, size * 0.35f, 3.0f},
                                           {size * 0.74f, size * 0.32f, 4.0f}};
    paths.push_back(Path(field, buildings, "woods", forest, LookAhead(field, forest, 20.0f, 2.0f), false, 3.5f));

    const std::vector<sWaypoint> overview = {{size * 0.80f, size * 0.82f, 28.0f}, {size * 0.72f, size * 0.70f, 32.0f},
                                             {size * 0.52f, size * 0.50f, 34.0f}, {size * 0.32f, size * 0.38f, 30.0f},
                                             {size * 0.25f, size * 0.30f, 26.0f}};
    paths.push_back(Path(field, buildings, "overview", overview, LookAhead(field, overview, 60.0f, 0.0f), false, 7.0f));

    const std::vector<sWaypoint> cottage = Circle(sites.cottage.x, sites.cottage.z, 12.0f, 0.5f, 2.0f * kPi, 6, 3.0f);
    // The orbit looks at one fixed point 2 units above the cottage site the whole way round.
    paths.push_back(Path(field, buildings, "cottage", cottage,
                         Fixed(sites.cottage + sVec3f{0.0f, 2.0f, 0.0f}, cottage.size()), true, 3.0f));

    // Towards the sun across the island, from the far shore.
    const std::vector<sWaypoint> sunward = {{size * 0.12f, size * 0.30f, 6.0f}, {size * 0.22f, size * 0.42f, 9.0f},
                                            {size * 0.36f, size * 0.50f, 10.0f}, {size * 0.50f, size * 0.58f, 8.0f}};
    std::vector<sVec3f> sunTargets;
    // Each target lies 60 units further along both x and z and 20 units above the ground below the
    // waypoint.
    for (const sWaypoint& p : sunward)
        sunTargets.push_back({p.x + 60.0f, Surface(field, p.x, p.z, 2.0f) + 20.0f, p.z + 60.0f});
    paths.push_back(Path(field, buildings, "sunward", sunward, sunTargets, false, 3.5f));

    // Four waypoints paired one to one with explicit targets: the boathouse, the jetty, the lake
    // centre and a point beyond it.
    paths.push_back(Path(field, buildings, "jetty",
                         {{sites.jetty.x - 25.0f, sites.jetty.z + 10.0f, 3.0f}, {sites.jetty.x - 12.0f, sites.jetty.z, 2.5f},
                          {sites.jetty.x, sites.jetty.z - 8.0f, 2.0f}, {sites.lakeCentre.x, sites.lakeCentre.z, 2.5f}},
                         {sites.boathouse + sVec3f{0, 2, 0}, sites.jetty, sites.lakeCentre, sites.lakeCentre + sVec3f{20, 4, 20}},
                         false, 2.5f));
    return paths;
}

} // namespace quorbel::tools
