#pragma once

#include <string>
#include <vector>

#include "landscape/buildings.h"
#include "landscape/height_field.h"

namespace quorbel::tools {

// One cubic Bezier segment: start, first control point, end, second control point.
struct sBezier {
    sVec3f p0, c1, p3, c2;
    sVec3f At(f32 s) const;
};

struct sCameraPath {
    std::string name;
    f32 speed = 0.015f; // path parameter per second
    std::vector<sBezier> camera;
    std::vector<sBezier> target;
};

// A smooth curve through the points (tangent-continuous at every joint);
// a closed curve returns to its first point.
std::vector<sBezier> SmoothCurve(const std::vector<sVec3f>& points, bool closed);

// Lowest clearance of a curve above the ground and the water.
f32 LowestClearance(const cHeightField& field, const std::vector<sBezier>& curve);

// Points along the camera curves of the paths.
std::vector<sVec3f> SampleCameraPoints(const std::vector<sCameraPath>& paths);

// The island's camera paths: clear of the ground, the water and the
// buildings, never looking at the terrain's edge from close by.
std::vector<sCameraPath> MakeCameraPaths(const cHeightField& field, const sIslandSites& sites,
                                         const std::vector<sBuilding>& buildings);

} // namespace quorbel::tools
