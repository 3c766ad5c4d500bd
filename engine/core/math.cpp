/*
 * Vector and 4x4 matrix helpers, plus box, point and ray tests. A matrix holds 16 floats and
 * treats points as row vectors multiplied on the left: translation sits in m[12..14],
 * TransformPoint computes p times M, and a * b applies a first, then b. The view and projection
 * builders put the camera looking along -Z and map depth to -1..1. The classify functions return 0
 * for inside, 1 for outside and 2 for the cases between.
 */
#include "core/math.h"

#include <cmath>
#include <cstring>

namespace quorbel {

f32 Sqrt(f32 value)
{
    return std::sqrt(value);
}

f32 sVector3::Length() const
{
    return Sqrt(x * x + y * y + z * z);
}

sVector3& sVector3::Normalize()
{
    quorbel::Normalize(*this, *this);
    return *this;
}

void Normalize(sVector3& out, const sVector3& v)
{
    const f32 length = v.Length();
    // !(length > 0) also catches NaN, so a zero, NaN or infinite length yields the zero vector
    // instead of a division. For example, (3,4,0) has length 5 and becomes (0.6,0.8,0).
    if (!(length > 0.0f) || !std::isfinite(length)) {
        out = sVector3();
        return;
    }
    out = v * (1.0f / length);
}

sMatrix4 sMatrix4::Identity()
{
    sMatrix4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

sMatrix4 sMatrix4::Translation(const sVector3& t)
{
    sMatrix4 r = Identity();
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

sMatrix4 sMatrix4::Scaling(const sVector3& s)
{
    sMatrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    r.m[15] = 1.0f;
    return r;
}

void sMatrix4::Invert()
{
    const f32* a = m;
    f32 inv[16];
    // Cofactors from the 2x2 sub-determinants of the upper and lower halves.
    const f32 s0 = a[0] * a[5] - a[4] * a[1];
    const f32 s1 = a[0] * a[6] - a[4] * a[2];
    const f32 s2 = a[0] * a[7] - a[4] * a[3];
    const f32 s3 = a[1] * a[6] - a[5] * a[2];
    const f32 s4 = a[1] * a[7] - a[5] * a[3];
    const f32 s5 = a[2] * a[7] - a[6] * a[3];
    const f32 c5 = a[10] * a[15] - a[14] * a[11];
    const f32 c4 = a[9] * a[15] - a[13] * a[11];
    const f32 c3 = a[9] * a[14] - a[13] * a[10];
    const f32 c2 = a[8] * a[15] - a[12] * a[11];
    const f32 c1 = a[8] * a[14] - a[12] * a[10];
    const f32 c0 = a[8] * a[13] - a[12] * a[9];

    const f32 det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero counts as singular, and then all 16 elements become 0. Otherwise, for
    // example, Translation(1,2,3) inverts to Translation(-1,-2,-3).
    if (det == 0.0f) {
        std::memset(m, 0, sizeof(m));
        return;
    }
    const f32 k = 1.0f / det;
    inv[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
    inv[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
    inv[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
    inv[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
    inv[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
    inv[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
    inv[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
    inv[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
    inv[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
    inv[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
    inv[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
    inv[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
    inv[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
    inv[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
    inv[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
    inv[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
    std::memcpy(m, inv, sizeof(m));
}

sMatrix4 sMatrix4::Transposed() const
{
    sMatrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.m[row * 4 + col] = m[col * 4 + row];
    return r;
}

sVector3 sMatrix4::TransformPoint(const sVector3& p) const
{
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
            p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

sVector3 sMatrix4::TransformVector(const sVector3& v) const
{
    return {v.x * m[0] + v.y * m[4] + v.z * m[8],
            v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

sMatrix4 operator*(const sMatrix4& a, const sMatrix4& b)
{
    sMatrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            f32 sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[row * 4 + k] * b.m[k * 4 + col];
            r.m[row * 4 + col] = sum;
        }
    return r;
}

void MatrixPerspective(sMatrix4& out, f32 fovDegrees, f32 aspect, f32 zNear, f32 zFar)
{
    // fovDegrees is the full vertical angle, and half of it in radians gives f as its cotangent.
    // For example, 90 degrees gives 45 and f = 1, and with aspect 2 m[0] is 0.5.
    const f32 angle = fovDegrees * 0.5f / 180.0f * kPi;
    const f32 f = std::cos(angle) / std::sin(angle);
    out = sMatrix4();
    out.m[0] = f / aspect;
    out.m[5] = f;
    // Together with w = -z from m[11], this maps view depth -zNear to -1 and -zFar to 1 after the
    // divide.
    out.m[10] = -(zFar + zNear) / (zFar - zNear);
    out.m[11] = -1.0f;
    out.m[14] = -2.0f * zNear * zFar / (zFar - zNear);
}

void MatrixOrthographic(sMatrix4& out, f32 left, f32 right, f32 bottom, f32 top, f32 zNear, f32 zFar)
{
    out = sMatrix4();
    // Maps left..right to -1..1: left 0 and right 800 give m[0] = 0.0025 and m[12] = -1.
    out.m[0] = 2.0f / (right - left);
    out.m[12] = -(right + left) / (right - left);
    out.m[5] = 2.0f / (top - bottom);
    out.m[13] = -(top + bottom) / (top - bottom);
    out.m[10] = -2.0f / (zFar - zNear);
    out.m[14] = -(zFar + zNear) / (zFar - zNear);
    out.m[15] = 1.0f;
}

namespace {

// The unit axis least parallel to v.
sVector3 LeastParallelAxis(const sVector3& v)
{
    const f32 ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    // Picks the axis of the smallest absolute component, preferring y and then z on ties, so
    // (0,0,1) gives y. Crossing a nonzero v with this axis cannot give zero.
    if (ay <= ax && ay <= az)
        return {0.0f, 1.0f, 0.0f};
    if (az <= ax)
        return {0.0f, 0.0f, 1.0f};
    return {1.0f, 0.0f, 0.0f};
}

void BuildView(sMatrix4& out, const sVector3& eye, const sVector3& forward, const sVector3& up)
{
    sVector3 f;
    Normalize(f, forward);
    // A zero or non-finite forward falls back to looking along -Z.
    if (f == sVector3())
        f = {0.0f, 0.0f, -1.0f};
    sVector3 s;
    Normalize(s, Cross(f, up));
    // When up is parallel to forward, or zero, the cross product vanishes, so the side vector is
    // built from the least parallel axis instead.
    if (s == sVector3())
        Normalize(s, Cross(f, LeastParallelAxis(f)));
    sVector3 u;
    Normalize(u, Cross(s, f));

    // Columns 0-2 hold side, up and minus forward. Example: an eye at (0,0,5) looking along -Z
    // gives m[10] = 1 and m[14] = dot(f, eye) = -5, so the eye's z maps to 5 - 5 = 0.
    out = sMatrix4();
    out.m[0] = s.x;
    out.m[4] = s.y;
    out.m[8] = s.z;
    out.m[1] = u.x;
    out.m[5] = u.y;
    out.m[9] = u.z;
    out.m[2] = -f.x;
    out.m[6] = -f.y;
    out.m[10] = -f.z;
    out.m[12] = -Dot(s, eye);
    out.m[13] = -Dot(u, eye);
    out.m[14] = Dot(f, eye);
    out.m[15] = 1.0f;
}

f32 Axis(const sVector3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

int ClassifyBounds(const sAABB& box, const sAABB& aabb)
{
    // Inside means within aabb on every axis, faces included, and gives 0.
    bool contained = true;
    for (int axis = 0; axis < 3; ++axis) {
        const f32 bmin = Axis(box.min, axis), bmax = Axis(box.max, axis);
        const f32 amin = Axis(aabb.min, axis), amax = Axis(aabb.max, axis);
        if (bmin < amin || bmax > amax)
            contained = false;
    }
    if (contained)
        return 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Separation on any axis, touching faces included, is outside (1): box [2,3] against [0,2]
        // on x gives 1. Anything else overlaps and gives 2.
        if (Axis(box.max, axis) <= Axis(aabb.min, axis) || Axis(box.min, axis) >= Axis(aabb.max, axis))
            return 1;
    }
    return 2;
}

} // namespace

void MatrixLookAt(const sVector3& eye, const sVector3& target, const sVector3& up, sMatrix4& out)
{
    BuildView(out, eye, target - eye, up);
}

void MatrixLookAlong(sMatrix4& out, const sVector3& eye, const sVector3& direction, const sVector3& up)
{
    BuildView(out, eye, direction, up);
}

int ClassifyPointAABB(const sVector3& p, const sAABB& box)
{
    // The comparisons are strict, so a point on a face is neither 0 nor 1 and falls through to 2,
    // for example p.x == box.max.x with y and z inside.
    if (box.min.x < p.x && p.x < box.max.x && box.min.y < p.y && p.y < box.max.y && box.min.z < p.z &&
        p.z < box.max.z)
        return 0;
    if (p.x < box.min.x || p.x > box.max.x || p.y < box.min.y || p.y > box.max.y || p.z < box.min.z ||
        p.z > box.max.z)
        return 1;
    return 2;
}

bool ComputeAABB(u32 count, sAABB& box, const void* vertices)
{
    // A null input returns false and leaves box as it was. A count of 0 returns true with a
    // default sAABB.
    if (!vertices)
        return false;
    box = sAABB();
    // Each vertex is 60 bytes with its position in the first three floats; memcpy reads them
    // without needing float alignment.
    constexpr size_t kStride = 60;
    const auto* bytes = static_cast<const u8*>(vertices);
    for (u32 i = 0; i < count; ++i) {
        f32 p[3];
        std::memcpy(p, bytes + size_t(i) * kStride, sizeof(p));
        const sVector3 v(p[0], p[1], p[2]);
        if (i == 0) {
            box.min = box.max = v;
            continue;
        }
        box.min = {std::fmin(box.min.x, v.x), std::fmin(box.min.y, v.y), std::fmin(box.min.z, v.z)};
        box.max = {std::fmax(box.max.x, v.x), std::fmax(box.max.y, v.y), std::fmax(box.max.z, v.z)};
    }
    return true;
}

int ClassifyBoxAABB(const sAABB& box, const sAABB& aabb)
{
    return ClassifyBounds(box, aabb);
}

int ClassifyBoxAABB2(const sVector3 corners[8], const sAABB& aabb)
{
    // The bounds of the eight corners, so a rotated box is tested by its axis-aligned hull.
    sAABB bounds{corners[0], corners[0]};
    for (int i = 1; i < 8; ++i) {
        const sVector3& c = corners[i];
        bounds.min = {std::fmin(bounds.min.x, c.x), std::fmin(bounds.min.y, c.y), std::fmin(bounds.min.z, c.z)};
        bounds.max = {std::fmax(bounds.max.x, c.x), std::fmax(bounds.max.y, c.y), std::fmax(bounds.max.z, c.z)};
    }
    return ClassifyBounds(bounds, aabb);
}

bool IntersectRayAABB(const sRay& ray, const sAABB& box)
{
    // The ray is treated as a segment of kLength times direction, and t is a fraction of that
    // segment.
    constexpr f32 kLength = 999999.0f;
    f32 candidate[3] = {-1.0f, -1.0f, -1.0f};
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
        const f32 o = Axis(ray.origin, axis);
        const f32 d = Axis(ray.direction, axis) * kLength;
        f32 plane;
        // Only axes where the origin lies outside pick a near face; axes where it lies within the
        // slab are skipped.
        if (o < Axis(box.min, axis))
            plane = Axis(box.min, axis);
        else if (o > Axis(box.max, axis))
            plane = Axis(box.max, axis);
        else
            continue;
        inside = false;
        if (d != 0.0f) {
            const f32 t = (plane - o) / d;
            candidate[axis] = t < 0.0f ? -1.0f : t;
        }
    }
    if (inside)
        return true;

    // The largest candidate is the face reached last, where the segment enters the box. Example:
    // origin (-5,0.5,0.5), direction (1,0,0) and box [0,1] leave only x outside, so t = 5/999999;
    // y and z at that point are 0.5, inside, so the result is true.
    int hitAxis = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (candidate[axis] > candidate[hitAxis])
            hitAxis = axis;
    const f32 t = candidate[hitAxis];
    if (t < 0.0f)
        return false;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == hitAxis)
            continue;
        const f32 p = Axis(ray.origin, axis) + Axis(ray.direction, axis) * kLength * t;
        if (p < Axis(box.min, axis) || p > Axis(box.max, axis))
            return false;
    }
    return true;
}

} // namespace quorbel
