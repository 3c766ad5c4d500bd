/*
 * Tests points, spheres and boxes against six stored planes, each held as four coefficients (a, b,
 * c, d) and set one at a time through SetPlane; IRenderer::CalculateFrustum fills one from the
 * current view and projection. Each test evaluates the plane equation at points through Distance
 * and rejects as soon as one plane has the shape wholly on its outer side. The packed sphere test
 * only unpacks its array and forwards. Two free helpers move and test axis-aligned boxes.
 */
#include "video/frustum.h"

namespace quorbel::scene {

f32 cFrustum::Distance(int plane, const sVector3& p) const
{
    const f32* q = m_planes[plane];
    const f32 products = q[0] * p.x + q[1] * p.y + q[2] * p.z;
    return products + q[3];
}

void cFrustum::SetPlane(int index, f32 a, f32 b, f32 c, f32 d)
{
    // An out-of-range index is ignored. Planes start all zero, so an unset plane gives 0 for every
    // point and makes every point test fail.
    if (index < 0 || index >= kPlaneCount)
        return;
    m_planes[index][0] = a;
    m_planes[index][1] = b;
    m_planes[index][2] = c;
    m_planes[index][3] = d;
}

bool cFrustum::IsPointVisible(const sVector3& point)
{
    // Written as !(d > 0), so a NaN distance counts as outside, and so does a point exactly on a
    // plane.
    for (int i = 0; i < kPlaneCount; ++i)
        if (!(Distance(i, point) > 0.0f))
            return false;
    return true;
}

bool cFrustum::IsSphereVisible(const sVector3& centre, f32 radius)
{
    // The centre may lie up to radius behind each plane; e.g. radius 2 accepts a distance of -1.5
    // but not -2.
    for (int i = 0; i < kPlaneCount; ++i)
        if (!(Distance(i, centre) > -radius))
            return false;
    return true;
}

bool cFrustum::IsPackedSphereVisible(const f32 sphere[4])
{
    return IsSphereVisible({sphere[0], sphere[1], sphere[2]}, sphere[3]);
}

bool cFrustum::IsBoxVisible(const sAABB& box)
{
    for (int i = 0; i < kPlaneCount; ++i) {
        const f32* q = m_planes[i];
        // positive is the corner furthest along the plane normal and negative the nearest one; if
        // even the furthest is behind the plane, the whole box is.
        const sVector3 positive(q[0] >= 0.0f ? box.max.x : box.min.x, q[1] >= 0.0f ? box.max.y : box.min.y,
                                q[2] >= 0.0f ? box.max.z : box.min.z);
        const sVector3 negative(q[0] >= 0.0f ? box.min.x : box.max.x, q[1] >= 0.0f ? box.min.y : box.max.y,
                                q[2] >= 0.0f ? box.min.z : box.max.z);
        if (Distance(i, positive) < 0.0f)
            return false;
        // Straddling one plane is enough to call the box visible.
        if (Distance(i, negative) < 0.0f)
            return true;
    }
    return true;
}

bool cFrustum::IsTransformedBoxVisible(const sAABB& box, const sMatrix4& m)
{
    const sVector3 centre = (box.min + box.max) * 0.5f;
    const sVector3 half = (box.max - box.min) * 0.5f;
    const sVector3 c = m.TransformPoint(centre);
    // Elements 0-2, 4-6 and 8-10, scaled by the half extents, give the box's three half-axes after
    // the transform, so rotation and scale carry over to the corners.
    const sVector3 ex = sVector3(m[0], m[1], m[2]) * half.x;
    const sVector3 ey = sVector3(m[4], m[5], m[6]) * half.y;
    const sVector3 ez = sVector3(m[8], m[9], m[10]) * half.z;
    for (int i = 0; i < kPlaneCount; ++i) {
        bool anyInside = false;
        for (int corner = 0; corner < 8 && !anyInside; ++corner) {
            // Bits 0, 1 and 2 of corner pick the sign of each half-axis; e.g. corner 5 is c + ex -
            // ey + ez. The loop stops at the first corner strictly inside.
            const sVector3 p = c + ((corner & 1) ? ex : -ex) + ((corner & 2) ? ey : -ey) + ((corner & 4) ? ez : -ez);
            anyInside = Distance(i, p) > 0.0f;
        }
        if (!anyInside)
            return false;
    }
    return true;
}

sAABB TranslateAABB(const sAABB& box, const sVector3& v)
{
    return {box.min + v, box.max + v};
}

bool ContainsPoint(const sAABB& box, const sVector3& p)
{
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
           p.z <= box.max.z;
}

} // namespace quorbel::scene
