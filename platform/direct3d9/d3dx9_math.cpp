/*
 * Implements the D3DX math helpers in Direct3D's row-vector convention: a point or plane is a row
 * (x, y, z, w) multiplied on the left of a matrix, so TransformRow is the one kernel behind matrix
 * products, plane and coordinate transforms, and projection. Matrices are 16 contiguous floats in
 * row order starting at _11, and the constructors copy through that layout. The matrix helpers
 * build their result in a temporary before storing it, so out may be the same matrix as an input.
 * Each helper returns out, except that inversion returns nullptr and leaves out untouched when it
 * fails.
 */
#include "d3dx9.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Plain three-float vector for the intermediate axes of D3DXMatrixLookAtLH.
struct sVec3
{
    float x, y, z;
};

sVec3 Subtract(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
sVec3 Cross(const sVec3& a, const sVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const sVec3& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
sVec3 Normalize(const sVec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero-length vector comes back as zero instead of being divided by zero, so eye equal to at
    // yields zero axes rather than NaNs.
    if (length == 0.0f)
        return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

// (x, y, z, w) * m
void TransformRow(const float in[4], const D3DMATRIX& m, float out[4])
{
    // Summed into a local first because callers pass the same array as in and out; writing
    // straight to out would feed changed components into later columns. Example: (1, 2, 3, 1)
    // times a translation by (10, 0, 0) gives (11, 2, 3, 1).
    float result[4];
    for (int c = 0; c < 4; ++c)
        result[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
    memcpy(out, result, sizeof(result));
}

} // namespace

// All sixteen elements start at zero, so D3DXMATRIX() is the zero matrix, not the identity.
D3DXMATRIX::D3DXMATRIX() : D3DMATRIX{} {}

D3DXMATRIX::D3DXMATRIX(const float* values) : D3DMATRIX{}
{
    // A null pointer leaves the zero matrix; otherwise sixteen floats are read in row order, _11
    // to _44.
    if (values)
        memcpy(&_11, values, 16 * sizeof(float));
}

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
    : D3DMATRIX{}
{
    const float values[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
    memcpy(&_11, values, sizeof(values));
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const
{
    D3DXMATRIX result;
    D3DXMatrixMultiply(&result, this, &other);
    return result;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other)
{
    D3DXMatrixMultiply(this, this, &other);
    return *this;
}

// Compares exactly, element by element; a matrix holding a NaN never equals itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != other.m[r][c])
                return false;
    return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2)
{
    D3DXMATRIX result;
    for (int r = 0; r < 4; ++r)
        TransformRow(m1->m[r], *m2, result.m[r]);
    *out = result;
    return out;
}

// Inverts by cofactors: the six 2x2 minors of rows 1-2 (s) and of rows 3-4 (c) give the
// determinant and every cofactor without recomputing them. The determinant is written whenever a
// pointer is passed, even when inversion then fails.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* matrix)
{
    const float* a = &matrix->_11;
    // 2x2 sub-determinants of the upper (s) and lower (c) row pairs.
    const float s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10], c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
    // Expansion along the two row pairs; for the identity only s0 and c5 are 1, so det = 1.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant)
        *determinant = det;
    if (det == 0.0f || !std::isfinite(det))
        return nullptr;
    const float k = 1.0f / det;
    const float inverse[16] = {
        (a[5] * c5 - a[6] * c4 + a[7] * c3) * k,   (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k,
        (a[13] * s5 - a[14] * s4 + a[15] * s3) * k, (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k,
        (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k,  (a[0] * c5 - a[2] * c2 + a[3] * c1) * k,
        (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k, (a[8] * s5 - a[10] * s2 + a[11] * s1) * k,
        (a[4] * c4 - a[5] * c2 + a[7] * c0) * k,   (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k,
        (a[12] * s4 - a[13] * s2 + a[15] * s0) * k, (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k,
        (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k,  (a[0] * c3 - a[1] * c1 + a[2] * c0) * k,
        (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k, (a[8] * s3 - a[9] * s1 + a[10] * s0) * k,
    };
    *out = D3DXMATRIX(inverse);
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* matrix)
{
    D3DXMATRIX result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = matrix->m[c][r];
    *out = result;
    return out;
}

// The offset sits in the fourth row because a row vector (x, y, z, 1) picks it up through its w of
// 1.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z)
{
    *out = D3DXMATRIX(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
    return out;
}

// Builds a view matrix whose columns are the camera axes: z points from eye to at, x is up crossed
// with z, and y is z crossed with x, already unit length when both are. The fourth row moves eye
// to the origin. Example: eye (0, 0, -5), at the origin, up (0, 1, 0) gives identity axes and a
// fourth row of (0, 0, 5, 1).
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    const sVec3 z = Normalize(Subtract(*at, *eye));
    const sVec3 x = Normalize(Cross({up->x, up->y, up->z}, z));
    const sVec3 y = Cross(z, x);
    *out = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, *eye), -Dot(y, *eye),
                      -Dot(z, *eye), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar)
{
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // The 1 in the third row, fourth column copies view z into w, so after the divide depth runs
    // from 0 at zNear to 1 at zFar. Example: zNear 1, zFar 11 gives depth 1.1, and z = 11 maps to
    // (12.1 - 1.1) / 11 = 1.
    const float depth = zFar / (zFar - zNear);
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -zNear * depth, 0);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar)
{
    return D3DXMatrixOrthoOffCenterLH(out, -width / 2, width / 2, -height / 2, height / 2, zNear, zFar);
}

// Maps left..right and bottom..top to -1..1 and zNear..zFar to 0..1. Example: left 0, right 800
// gives a scale of 2/800 and an offset of -1, so x = 800 lands on 1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar)
{
    *out = D3DXMATRIX(2 / (right - left), 0, 0, 0, 0, 2 / (top - bottom), 0, 0, 0, 0, 1 / (zFar - zNear), 0,
                      (left + right) / (left - right), (top + bottom) / (bottom - top), zNear / (zNear - zFar), 1);
    return out;
}

D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* plane, const D3DXMATRIX* m)
{
    float values[4] = {plane->a, plane->b, plane->c, plane->d};
    TransformRow(values, *m, values);
    *out = D3DXPLANE(values[0], values[1], values[2], values[3]);
    return out;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* plane)
{
    const float length = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    // The normal (a, b, c) is scaled to unit length and d with it, so the same points satisfy the
    // equation; a zero normal yields D3DXPLANE().
    if (length == 0.0f)
        *out = D3DXPLANE();
    else
        *out = D3DXPLANE(plane->a / length, plane->b / length, plane->c / length, plane->d / length);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    float values[4] = {v->x, v->y, v->z, 1.0f};
    TransformRow(values, *m, values);
    // A w of zero skips the perspective divide instead of dividing by zero.
    const float w = values[3] == 0.0f ? 1.0f : values[3];
    *out = D3DXVECTOR3(values[0] / w, values[1] / w, values[2] / w);
    return out;
}

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world)
{
    float values[4] = {v->x, v->y, v->z, 1.0f};
    for (const D3DXMATRIX* m : {world, view, projection})
        if (m)
            TransformRow(values, *m, values);
    const float w = values[3] == 0.0f ? 1.0f : values[3];
    float x = values[0] / w, y = values[1] / w, z = values[2] / w;
    // Without a viewport the result stays in divided clip coordinates. x runs from X to X + Width,
    // y is flipped so +1 is the viewport's top, and z is scaled into MinZ..MaxZ. Example: Width
    // 800, X 0 and x 0 give 400.
    if (viewport) {
        x = viewport->X + (1.0f + x) * viewport->Width * 0.5f;
        y = viewport->Y + (1.0f - y) * viewport->Height * 0.5f;
        z = viewport->MinZ + z * (viewport->MaxZ - viewport->MinZ);
    }
    *out = D3DXVECTOR3(x, y, z);
    return out;
}
