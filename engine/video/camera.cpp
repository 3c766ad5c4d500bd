/*
 * Moves and turns a camera whose position, direction, right and up vectors are public fields read
 * by the renderer. Turns use quaternions: Rotate normalises an axis and spins the direction about
 * it, MouseLook turns by the mouse's offset from the window centre and then puts the mouse back
 * there, and LookAt aims straight at a point. The projection setters raise projectionChanged only
 * on a real change, and the renderer rebuilds the projection and clears the flag.
 */
#include "video/camera.h"

#include <cmath>

#include "core/engine.h"
#include "core/input.h"

namespace quorbel::scene {

namespace {

struct sQuaternion
{
    f32 x, y, z, w;
};

sQuaternion Multiply(const sQuaternion& a, const sQuaternion& b)
{
    // Hamilton product: applies b first, then a.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v turned by angle degrees about a unit axis.
sVector3 RotateVector(const sVector3& v, f32 angle, const sVector3& axis)
{
    // Degrees to radians; the unit quaternion holds half the angle, so q·v·q* turns v by the full
    // angle.
    const f32 theta = angle / 180.0f * kPi;
    const f32 s = std::sin(theta * 0.5f);
    const sQuaternion q{axis.x * s, axis.y * s, axis.z * s, std::cos(theta * 0.5f)};
    const sQuaternion conjugate{-q.x, -q.y, -q.z, q.w};
    const sQuaternion r = Multiply(Multiply(q, {v.x, v.y, v.z, 0.0f}), conjugate);
    return {r.x, r.y, r.z};
}

} // namespace

void cCamera::Release()
{
    delete this;
}

void cCamera::LookAt(const sVector3& target)
{
    const sVector3 towards = target - position;
    if (towards == sVector3())
        return; // no direction to a point on the camera itself
    Normalize(direction, towards);
    right = Cross(direction, up);
}

void cCamera::Rotate(f32 angle, f32 x, f32 y, f32 z)
{
    sVector3 axis(x, y, z);
    const f32 length = axis.Length();
    // A zero or non-finite axis gives no direction to turn about, so the call does nothing.
    if (length == 0.0f || !std::isfinite(length))
        return;
    // Axes within 1e-6 of unit length, such as the normalised right and up vectors, are used as
    // given.
    if (std::fabs(length - 1.0f) > 1e-6f)
        axis *= 1.0f / length;
    direction = RotateVector(direction, angle, axis);
}

void cCamera::MouseLook(f32 sensitivity)
{
    if (!g_pEngine || !g_pInput)
        return;
    const sVector2 centre(static_cast<f32>(g_pEngine->GetWidth() / 2), static_cast<f32>(g_pEngine->GetHeight() / 2));
    const sVector2 mouse = g_pInput->GetMousePosition();
    if (mouse == centre)
        return;
    // Example: centre (400, 300), mouse (410, 290), sensitivity 0.1 gives yaw -1 and pitchStep 1,
    // so pitch drops from 90 to 89.
    const f32 yaw = (centre.x - mouse.x) * sensitivity;
    const f32 pitchStep = (centre.y - mouse.y) * sensitivity;
    pitch -= pitchStep;
    // At either limit the pitch is pinned and the vertical turn is skipped for this frame.
    if (pitch >= 180.0f)
        pitch = 180.0f;
    else if (pitch <= 0.0f)
        pitch = 0.0f;
    else
        Rotate(-pitchStep, right.x, right.y, right.z);
    Rotate(yaw, up.x, up.y, up.z);
    // right is rebuilt and normalised after the yaw, so the next pitch turn uses a unit axis.
    right = Cross(direction, up);
    right.Normalize();
    // Recentring makes the next call measure only new mouse movement.
    g_pInput->SetMousePosition(centre);
}

void cCamera::MoveForward(f32 distance)
{
    position += direction * distance;
}

void cCamera::Strafe(f32 distance)
{
    position += right * distance;
}

void cCamera::SetParameter(f64& member, f64 value)
{
    // An unchanged value leaves the flag alone, so the renderer does not rebuild the projection
    // needlessly.
    if (member == value)
        return;
    member = value;
    projectionChanged = true;
}

void cCamera::SetFieldOfView(f64 fov)
{
    SetParameter(fieldOfView, fov);
}

void cCamera::SetAspectRatio(f64 aspect)
{
    SetParameter(aspectRatio, aspect);
}

void cCamera::SetNearPlane(f64 zNear)
{
    SetParameter(nearPlane, zNear);
}

void cCamera::SetFarPlane(f64 zFar)
{
    SetParameter(farPlane, zFar);
}

} // namespace quorbel::scene
