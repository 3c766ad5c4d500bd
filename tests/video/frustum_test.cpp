#include <gtest/gtest.h>

#include "video/frustum.h"

using namespace quorbel;
using namespace quorbel::scene;

namespace {

// The box -1..1 on every axis as six inward planes.
cFrustum UnitCube()
{
    cFrustum f;
    f.SetPlane(0, -1, 0, 0, 1);
    f.SetPlane(1, 1, 0, 0, 1);
    f.SetPlane(2, 0, 1, 0, 1);
    f.SetPlane(3, 0, -1, 0, 1);
    f.SetPlane(4, 0, 0, -1, 1);
    f.SetPlane(5, 0, 0, 1, 1);
    return f;
}

sAABB Box(sVector3 min, sVector3 max)
{
    return {min, max};
}

TEST(Frustum, PointsAndSpheres)
{
    cFrustum f = UnitCube();
    const struct
    {
        sVector3 p;
        bool visible;
    } points[] = {
        {{0, 0, 0}, true},     {{0.99f, 0, 0}, true},   {{1, 0, 0}, false}, // on a plane: not visible
        {{0, -1, 0}, false},   {{0, 0, 1.5f}, false},   {{-0.5f, 0.5f, -0.5f}, true},
    };
    for (const auto& c : points)
        EXPECT_EQ(f.IsPointVisible(c.p), c.visible) << c.p.x << "," << c.p.y << "," << c.p.z;

    const struct
    {
        sVector3 centre;
        f32 radius;
        bool visible;
    } spheres[] = {
        {{0, 0, 0}, 0.1f, true},  {{1.5f, 0, 0}, 0.6f, true},
        {{1.5f, 0, 0}, 0.5f, false}, // touching from outside
        {{0, 3, 0}, 1.0f, false},
    };
    for (const auto& c : spheres) {
        EXPECT_EQ(f.IsSphereVisible(c.centre, c.radius), c.visible) << c.centre.x << " r " << c.radius;
        const f32 packed[4] = {c.centre.x, c.centre.y, c.centre.z, c.radius};
        EXPECT_EQ(f.IsPackedSphereVisible(packed), c.visible);
    }
}

TEST(Frustum, Boxes)
{
    cFrustum f = UnitCube();
    EXPECT_TRUE(f.IsBoxVisible(Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})));
    EXPECT_FALSE(f.IsBoxVisible(Box({2, 2, 2}, {3, 3, 3})));
    // The positive corner exactly on a plane passes that plane.
    EXPECT_TRUE(f.IsBoxVisible(Box({-3, -0.5f, -0.5f}, {-1, 0.5f, 0.5f})));
    EXPECT_FALSE(f.IsBoxVisible(Box({-3, -0.5f, -0.5f}, {-1.01f, 0.5f, 0.5f})));
    // Straddling the first plane answers at once, even when another plane has
    // the box wholly outside.
    EXPECT_TRUE(f.IsBoxVisible(Box({0.5f, 5, 0}, {2, 6, 0.5f})));
    // Outside on the first plane it answers false before anything else.
    EXPECT_FALSE(f.IsBoxVisible(Box({5, -10, -10}, {6, 10, 10})));
}

TEST(Frustum, TransformedBoxes)
{
    cFrustum f = UnitCube();
    const sAABB unit = Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(f.IsTransformedBoxVisible(unit, sMatrix4::Identity()));
    EXPECT_FALSE(f.IsTransformedBoxVisible(unit, sMatrix4::Translation({3, 0, 0})));
    EXPECT_TRUE(f.IsTransformedBoxVisible(unit, sMatrix4::Translation({1.4f, 0, 0})));
    // Touching a plane from outside is not visible (every corner has d <= 0).
    EXPECT_FALSE(f.IsTransformedBoxVisible(unit, sMatrix4::Translation({1.5f, 0, 0})));
    // A scaled box reaches back into the volume.
    sMatrix4 m = sMatrix4::Scaling({4, 1, 1});
    m[12] = 2.5f;
    EXPECT_TRUE(f.IsTransformedBoxVisible(unit, m));
}

TEST(Frustum, BoxHelpers)
{
    const sAABB moved = TranslateAABB(Box({0, 0, 0}, {1, 2, 3}), {1, -1, 0.5f});
    EXPECT_EQ(moved.min, sVector3(1, -1, 0.5f));
    EXPECT_EQ(moved.max, sVector3(2, 1, 3.5f));
    EXPECT_TRUE(ContainsPoint(moved, {2, 1, 3.5f}));
    EXPECT_TRUE(ContainsPoint(moved, {1, -1, 0.5f}));
    EXPECT_FALSE(ContainsPoint(moved, {2.01f, 0, 1}));
}

} // namespace
