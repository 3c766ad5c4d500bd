#pragma once

#include "core/math.h"
#include "video/frustum.h"

namespace quorbel::scene {

// The viewer: position, orientation and projection parameters. The renderer
// builds the view and projection from it and fills its frustum.
class ICamera
{
public:
    virtual ~ICamera() = default;
    virtual void Release() = 0;
    virtual void LookAt(const sVector3& target) = 0;
    virtual void MouseLook(f32 sensitivity) = 0;
    // Turns the direction by angle degrees about the axis (x, y, z).
    virtual void Rotate(f32 angle, f32 x, f32 y, f32 z) = 0;
    virtual void MoveForward(f32 distance) = 0;
    virtual void Strafe(f32 distance) = 0;
    virtual void SetFieldOfView(f64 fov) = 0;
    virtual void SetAspectRatio(f64 aspect) = 0;
    virtual void SetNearPlane(f64 zNear) = 0;
    virtual void SetFarPlane(f64 zFar) = 0;
    virtual f64 GetFieldOfView() = 0;
    virtual f64 GetAspectRatio() = 0;
    virtual f64 GetNearPlane() = 0;
    virtual f64 GetFarPlane() = 0;
};

// Members are read directly by the renderer and the scene manager.
class cCamera : public ICamera
{
public:
    cCamera() = default;
    cCamera(const cCamera&) = delete;
    cCamera& operator=(const cCamera&) = delete;

    void Release() override;
    void LookAt(const sVector3& target) override;
    void MouseLook(f32 sensitivity) override;
    void Rotate(f32 angle, f32 x, f32 y, f32 z) override;
    void MoveForward(f32 distance) override;
    void Strafe(f32 distance) override;
    void SetFieldOfView(f64 fov) override;
    void SetAspectRatio(f64 aspect) override;
    void SetNearPlane(f64 zNear) override;
    void SetFarPlane(f64 zFar) override;
    f64 GetFieldOfView() override { return fieldOfView; }
    f64 GetAspectRatio() override { return aspectRatio; }
    f64 GetNearPlane() override { return nearPlane; }
    f64 GetFarPlane() override { return farPlane; }

    cFrustum* frustum = &frustumObject;
    sVector3 position{0.0f, 0.0f, 0.0f};
    sVector3 direction{0.0f, 0.0f, -1.0f};
    sVector3 right{1.0f, 0.0f, 0.0f};
    sVector3 up{0.0f, 1.0f, 0.0f};
    cFrustum frustumObject;
    f32 reserved0 = 0.0f;
    f32 pitch = 90.0f; // degrees, 90 is level, kept within [0, 180]
    f32 reserved1 = 0.0f;
    f64 fieldOfView = 90.0;
    f64 aspectRatio = 0.0; // 0: the window's
    f64 farPlane = 1000.0;
    f64 nearPlane = 0.001;
    // Set when a projection parameter changes; the renderer clears it when it
    // rebuilds the projection.
    bool projectionChanged = false;

private:
    void SetParameter(f64& member, f64 value);
};

} // namespace quorbel::scene
