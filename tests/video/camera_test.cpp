/*
 * Tests cCamera's default state, its projection setters and the projectionChanged flag, Rotate,
 * LookAt, MoveForward and Strafe. The tests read the camera's public fields directly and build a
 * fresh camera for each case, so no flag or rotation carries over between cases.
 */
#include <gtest/gtest.h>

#include "video/camera.h"

using namespace quorbel;
using namespace quorbel::scene;

namespace {

// Compares each component within the tolerance, so rotations with float rounding still match.
void ExpectNear(const sVector3& a, const sVector3& b, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Camera, NewCameraLooksDownNegativeZ)
{
    cCamera camera;
    EXPECT_EQ(camera.position, sVector3(0, 0, 0));
    EXPECT_EQ(camera.direction, sVector3(0, 0, -1));
    EXPECT_EQ(camera.right, sVector3(1, 0, 0));
    EXPECT_EQ(camera.up, sVector3(0, 1, 0));
    EXPECT_EQ(camera.frustum, &camera.frustumObject);
    EXPECT_EQ(camera.pitch, 90.0f);
    EXPECT_EQ(camera.GetFieldOfView(), 90.0);
    EXPECT_EQ(camera.GetAspectRatio(), 0.0);
    EXPECT_EQ(camera.GetNearPlane(), 0.001);
    EXPECT_EQ(camera.GetFarPlane(), 1000.0);
    EXPECT_FALSE(camera.projectionChanged);
    // The frustum planes stay zero after construction; nothing in the constructor computes them.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(camera.frustumObject.GetPlane(i)[j], 0.0f);
}

// Each setter is called through a member pointer: first with the current value, which must not set
// the flag, then with one more, which must.
TEST(Camera, SettersFlagOnlyRealChanges)
{
    using tSetter = void (cCamera::*)(f64);
    using tGetter = f64 (cCamera::*)();
    const struct
    {
        tSetter set;
        tGetter get;
        f64 current;
    } cases[] = {
        {&cCamera::SetFieldOfView, &cCamera::GetFieldOfView, 90.0},
        {&cCamera::SetAspectRatio, &cCamera::GetAspectRatio, 0.0},
        {&cCamera::SetNearPlane, &cCamera::GetNearPlane, 0.001},
        {&cCamera::SetFarPlane, &cCamera::GetFarPlane, 1000.0},
    };
    for (const auto& c : cases) {
        cCamera camera;
        (camera.*c.set)(c.current);
        EXPECT_FALSE(camera.projectionChanged);
        (camera.*c.set)(c.current + 1.0);
        EXPECT_TRUE(camera.projectionChanged);
        EXPECT_EQ((camera.*c.get)(), c.current + 1.0);
    }
}

TEST(Camera, RotateTurnsTheDirectionOnly)
{
    const struct
    {
        f32 angle;
        sVector3 axis;
        sVector3 direction;
    } cases[] = {
        {90, {0, 1, 0}, {-1, 0, 0}},
        {-90, {0, 1, 0}, {1, 0, 0}},
        {180, {0, 1, 0}, {0, 0, 1}},
        {90, {1, 0, 0}, {0, 1, 0}},
        {90, {0, 5, 0}, {-1, 0, 0}},     // a long axis is normalised
        {90, {0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}},
        {90, {0, 0, 0}, {0, 0, -1}},     // no axis: no turn
    };
    for (const auto& c : cases) {
        cCamera camera;
        camera.Rotate(c.angle, c.axis.x, c.axis.y, c.axis.z);
        ExpectNear(camera.direction, c.direction);
        EXPECT_EQ(camera.right, sVector3(1, 0, 0));
        EXPECT_EQ(camera.up, sVector3(0, 1, 0));
    }
    // An axis whose components sum to 1 but is not of unit length is normalised
    // too, so the direction keeps its length.
    cCamera camera;
    // The axis (0.6, 0.4, 0) has length of about 0.72. The direction stays unit length and
    // perpendicular to it only if the axis is normalised first.
    camera.Rotate(90, 0.6f, 0.4f, 0);
    EXPECT_NEAR(camera.direction.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(camera.direction, sVector3(0.6f, 0.4f, 0)), 0.0f, 1e-5f);
}

TEST(Camera, LookAtMoveAndStrafe)
{
    cCamera camera;
    camera.position = {1, 0, 0};
    // Looking from (1, 0, 0) at (1, 0, 10) gives +Z, and right flips to -X while up stays +Y.
    camera.LookAt({1, 0, 10});
    EXPECT_EQ(camera.direction, sVector3(0, 0, 1));
    EXPECT_EQ(camera.right, sVector3(-1, 0, 0));
    EXPECT_EQ(camera.up, sVector3(0, 1, 0));
    // Looking at its own position keeps the previous direction.
    camera.LookAt({1, 0, 0});
    EXPECT_EQ(camera.direction, sVector3(0, 0, 1));
    // MoveForward adds 2 times the direction (0, 0, 1), and Strafe adds 3 times right (-1, 0, 0),
    // giving (-2, 0, 2).
    camera.MoveForward(2);
    EXPECT_EQ(camera.position, sVector3(1, 0, 2));
    camera.Strafe(3);
    EXPECT_EQ(camera.position, sVector3(-2, 0, 2));
}

} // namespace
