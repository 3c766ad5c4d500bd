#pragma once

#include "core/math.h"

namespace quorbel::scene {

// Six planes (a, b, c, d); a point p is inside a plane when
// a*p.x + b*p.y + c*p.z + d > 0.
class IFrustum
{
public:
    virtual ~IFrustum() = default;
    virtual bool IsPointVisible(const sVector3& point) = 0;
    virtual bool IsTransformedBoxVisible(const sAABB& box, const sMatrix4& transform) = 0;
    virtual bool IsBoxVisible(const sAABB& box) = 0;
    // x, y, z, radius.
    virtual bool IsPackedSphereVisible(const f32 sphere[4]) = 0;
    virtual bool IsSphereVisible(const sVector3& centre, f32 radius) = 0;
};

class cFrustum : public IFrustum
{
public:
    static constexpr int kPlaneCount = 6;

    bool IsPointVisible(const sVector3& point) override;
    bool IsTransformedBoxVisible(const sAABB& box, const sMatrix4& transform) override;
    bool IsBoxVisible(const sAABB& box) override;
    bool IsPackedSphereVisible(const f32 sphere[4]) override;
    bool IsSphereVisible(const sVector3& centre, f32 radius) override;

    void SetPlane(int index, f32 a, f32 b, f32 c, f32 d);
    const f32* GetPlane(int index) const { return m_planes[index]; }

private:
    f32 Distance(int plane, const sVector3& p) const;

    f32 m_planes[kPlaneCount][4] = {};
};

// The box moved by v.
sAABB TranslateAABB(const sAABB& box, const sVector3& v);
// True when min <= p <= max on all three axes.
bool ContainsPoint(const sAABB& box, const sVector3& p);

} // namespace quorbel::scene
