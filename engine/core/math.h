#pragma once

#include "core/types.h"

namespace quorbel {

constexpr f32 kPi = 3.14159265358979323846f;

f32 Sqrt(f32 value);

struct sVector2
{
    f32 x = 0.0f, y = 0.0f;

    sVector2() = default;
    constexpr sVector2(f32 vx, f32 vy) : x(vx), y(vy) {}

    bool operator==(const sVector2&) const = default;
};

struct sVector3
{
    f32 x = 0.0f, y = 0.0f, z = 0.0f;

    sVector3() = default;
    constexpr sVector3(f32 vx, f32 vy, f32 vz) : x(vx), y(vy), z(vz) {}

    f32 Length() const;
    // Scales to unit length in place; a zero vector stays zero.
    sVector3& Normalize();

    sVector3& operator+=(const sVector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    sVector3& operator-=(const sVector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    sVector3& operator*=(f32 s) { x *= s; y *= s; z *= s; return *this; }

    bool operator==(const sVector3&) const = default;
};

struct sVector4
{
    f32 x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    sVector4() = default;
    constexpr sVector4(f32 vx, f32 vy, f32 vz, f32 vw) : x(vx), y(vy), z(vz), w(vw) {}

    bool operator==(const sVector4&) const = default;
};

inline sVector2 operator+(const sVector2& a, const sVector2& b) { return {a.x + b.x, a.y + b.y}; }
inline sVector2 operator-(const sVector2& a, const sVector2& b) { return {a.x - b.x, a.y - b.y}; }
inline sVector2 operator*(const sVector2& a, f32 s) { return {a.x * s, a.y * s}; }

inline sVector3 operator+(const sVector3& a, const sVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline sVector3 operator-(const sVector3& a, const sVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline sVector3 operator-(const sVector3& a) { return {-a.x, -a.y, -a.z}; }
inline sVector3 operator*(const sVector3& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }
inline sVector3 operator*(f32 s, const sVector3& a) { return a * s; }

inline f32 Dot(const sVector3& a, const sVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline sVector3 Cross(const sVector3& a, const sVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// out = v / |v|; the zero vector gives the zero vector.
void Normalize(sVector3& out, const sVector3& v);

// 16 floats; a point p maps to (p.x, p.y, p.z, 1) * m, row vector on the left:
// x' = x*m[0] + y*m[4] + z*m[8] + m[12], and so on. Translation in m[12..14].
struct sMatrix4
{
    f32 m[16] = {};

    static sMatrix4 Identity();
    static sMatrix4 Translation(const sVector3& t);
    static sMatrix4 Scaling(const sVector3& s);

    // Inverse by cofactors; a singular matrix becomes all zeros.
    void Invert();
    sMatrix4 Transposed() const;

    sVector3 TransformPoint(const sVector3& p) const;
    sVector3 TransformVector(const sVector3& v) const;

    f32& operator[](int i) { return m[i]; }
    f32 operator[](int i) const { return m[i]; }
    bool operator==(const sMatrix4&) const = default;
};

// a * b applies a first, then b.
sMatrix4 operator*(const sMatrix4& a, const sMatrix4& b);

struct sAABB
{
    sVector3 min;
    sVector3 max;
};

struct sRay
{
    sVector3 origin;
    sVector3 direction;
};

// Right-handed perspective, depth -1..1.
void MatrixPerspective(sMatrix4& out, f32 fovDegrees, f32 aspect, f32 zNear, f32 zFar);
void MatrixOrthographic(sMatrix4& out, f32 left, f32 right, f32 bottom, f32 top, f32 zNear, f32 zFar);
// View matrices. Degenerate input (eye on target, looking along up) still
// gives a finite orthonormal view.
void MatrixLookAt(const sVector3& eye, const sVector3& target, const sVector3& up, sMatrix4& out);
void MatrixLookAlong(sMatrix4& out, const sVector3& eye, const sVector3& direction, const sVector3& up);

// 0 strictly inside, 1 outside, 2 on the boundary.
int ClassifyPointAABB(const sVector3& point, const sAABB& box);
// Box of `count` 60-byte vertex records whose first three floats are the
// position. False for a null array; no vertices give the zero box.
bool ComputeAABB(u32 count, sAABB& box, const void* vertices);
// 0 contained (boundary allowed), 1 disjoint or only touching, 2 crossing.
int ClassifyBoxAABB(const sAABB& box, const sAABB& aabb);
// The same test for a box given by eight corners (judged by their bounds).
int ClassifyBoxAABB2(const sVector3 corners[8], const sAABB& aabb);
// Ray as a segment of length 999999 along its direction.
bool IntersectRayAABB(const sRay& ray, const sAABB& box);

} // namespace quorbel
