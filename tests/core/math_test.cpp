/*
 * Tests for the vector, matrix, bounding-box and colour helpers, checked against values worked out
 * by hand. A matrix is 16 floats with the translation in elements 12 to 14, so points act as row
 * vectors and A * B applies A first. The box tests share one result code: 0 inside, 1 outside, and
 * 2 for a point on the surface or a box that crosses it. A box that only touches a face counts as
 * outside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/color.h"
#include "core/math.h"

using namespace quorbel;

namespace {

// Compares element by element within an absolute tolerance and names the index that fails.
void ExpectMatrixNear(const sMatrix4& actual, const f32 (&expected)[16], f32 tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[i], tolerance) << "element " << i;
}

bool IsFinite(const sMatrix4& m)
{
    for (f32 v : m.m)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The unit cube from the origin to (1,1,1), which every geometry case is tested against.
const sAABB kUnit{{0, 0, 0}, {1, 1, 1}};

} // namespace

TEST(Vector, NormalizeAndZeroLength)
{
    sVector3 out;
    // (3,0,4) has length 5, so it normalizes to (0.6, 0, 0.8).
    Normalize(out, {3, 0, 4});
    EXPECT_FLOAT_EQ(out.x, 0.6f);
    EXPECT_FLOAT_EQ(out.z, 0.8f);
    sVector3 zero;
    // A zero vector normalizes to the zero vector, both in place and through the free function.
    EXPECT_EQ(zero.Normalize(), sVector3());
    Normalize(out, {0, 0, 0});
    EXPECT_EQ(out, sVector3());
    EXPECT_FLOAT_EQ(Sqrt(16.0f), 4.0f);
}

TEST(Matrix, LayoutTranslationInTwelveToFourteen)
{
    const sMatrix4 t = sMatrix4::Translation({1, 2, 3});
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t.TransformPoint({1, 1, 1}), sVector3(2, 3, 4));
    // Scale first, then translate.
    const sMatrix4 st = sMatrix4::Scaling({2, 2, 2}) * t;
    // Scaling (1,1,1) by 2 gives (2,2,2), and translating that by (1,2,3) gives (3,4,5).
    EXPECT_EQ(st.TransformPoint({1, 1, 1}), sVector3(3, 4, 5));
    // Transposing moves the x translation from element 12 to element 3.
    EXPECT_EQ(t.Transposed().m[3], 1.0f);
}

TEST(Matrix, PerspectiveAndOrthographicHandValues)
{
    sMatrix4 p;
    // A 90 degree field gives cot(45°) = 1 for y, and aspect 2 gives 0.5 for x. Near 1 and far 3
    // give (f+n)/(n-f) = -2 and 2fn/(n-f) = -3. The -1 in element 11 carries the perspective
    // divide.
    MatrixPerspective(p, 90.0f, 2.0f, 1.0f, 3.0f);
    const f32 persp[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
    ExpectMatrixNear(p, persp);

    sMatrix4 o;
    // Left 0, right 4, bottom 0, top 2, near -1, far 1 give scales 2/4 = 0.5, 2/2 = 1 and -2/(f-n)
    // = -1. The offsets are -(r+l)/(r-l) = -1, -(t+b)/(t-b) = -1 and -(f+n)/(f-n) = 0.
    MatrixOrthographic(o, 0, 4, 0, 2, -1, 1);
    const f32 ortho[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    ExpectMatrixNear(o, ortho);
}

TEST(Matrix, LookAtHandValues)
{
    sMatrix4 v;
    // An eye at z=5 looking at the origin with y up gives no rotation and a translation of -5
    // along z, so the origin ends up at z=-5.
    MatrixLookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0}, v);
    const f32 expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    ExpectMatrixNear(v, expected);
    EXPECT_NEAR(v.TransformPoint({0, 0, 0}).z, -5.0f, 1e-6f);

    // Looking along +x from (1, 2, 3).
    MatrixLookAlong(v, {1, 2, 3}, {2, 0, 0}, {0, 1, 0});
    // The view's right axis is world +z, its up axis is +y and its back axis is -x. The
    // translation is minus each axis dotted with the eye (1,2,3): -3, -2 and +1. The direction
    // (2,0,0) need not be of unit length.
    const f32 along[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, -3, -2, 1, 1};
    ExpectMatrixNear(v, along);
}

TEST(Matrix, LookAtDegenerateInputStaysFinite)
{
    sMatrix4 v;
    // An eye equal to the target gives a zero forward vector, and a forward parallel to up gives a
    // zero cross product. The matrix must stay finite in both cases.
    MatrixLookAt({1, 1, 1}, {1, 1, 1}, {0, 1, 0}, v);
    EXPECT_TRUE(IsFinite(v));
    MatrixLookAt({0, 0, 0}, {0, 5, 0}, {0, 1, 0}, v);
    EXPECT_TRUE(IsFinite(v));
    // Still a rotation: the forward axis maps onto -z.
    EXPECT_NEAR(v.TransformVector({0, 1, 0}).z, -1.0f, 1e-6f);
    // Direction and up are both all zero.
    MatrixLookAlong(v, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(IsFinite(v));
}

TEST(Matrix, InvertGeneralAndSingular)
{
    sMatrix4 a = sMatrix4::Scaling({2, 4, 8}) * sMatrix4::Translation({1, -2, 3});
    // Elements 1 and 3 break the plain scale-and-translate form, adding a projective term, so
    // Invert works on a general matrix. The product with the result must be the identity.
    a.m[1] = 0.5f;
    a.m[3] = 0.25f;
    sMatrix4 inv = a;
    inv.Invert();
    const sMatrix4 product = a * inv;
    const sMatrix4 identity = sMatrix4::Identity();
    ExpectMatrixNear(product, identity.m);

    sMatrix4 singular = sMatrix4::Identity();
    // A zero on the diagonal makes the determinant 0, and Invert then leaves the matrix equal to
    // sMatrix4().
    singular.m[10] = 0.0f;
    singular.Invert();
    EXPECT_EQ(singular, sMatrix4());
}

TEST(Geometry, ClassifyPoint)
{
    struct Case { sVector3 p; int expected; };
    // A point on any face gives 2, and so does the corner (0,0,0).
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, 0}, {{1, 0.5f, 0.5f}, 2}, {{0, 0, 0}, 2},
        {{2, 0.5f, 0.5f}, 1},   {{-1, 0, 0}, 1},      {{0.5f, 0.5f, 1.5f}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyPointAABB(c.p, kUnit), c.expected) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(Geometry, ClassifyBoxByIntervals)
{
    struct Case { sAABB box; int expected; };
    const Case cases[] = {
        {{{0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}}, 0}, // inside
        {{{0, 0, 0}, {1, 1, 1}}, 0},                   // equal: boundary allowed
        {{{2, 2, 2}, {3, 3, 3}}, 1},                   // disjoint
        {{{1, 0, 0}, {2, 1, 1}}, 1},                   // only touching a face
        {{{0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}}, 2}, // overlapping
        {{{-1, -1, -1}, {2, 2, 2}}, 2},                // enclosing
        {{{-1, 0.4f, 0.4f}, {2, 0.6f, 0.6f}}, 2},      // crossing, every corner outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyBoxAABB(c.box, kUnit), c.expected);
        // The corners are listed with x changing fastest, then y, then z. ClassifyBoxAABB2 must
        // agree with the interval test in every case, including the crossing box whose eight
        // corners all lie outside.
        const sVector3 corners[8] = {
            {c.box.min.x, c.box.min.y, c.box.min.z}, {c.box.max.x, c.box.min.y, c.box.min.z},
            {c.box.min.x, c.box.max.y, c.box.min.z}, {c.box.max.x, c.box.max.y, c.box.min.z},
            {c.box.min.x, c.box.min.y, c.box.max.z}, {c.box.max.x, c.box.min.y, c.box.max.z},
            {c.box.min.x, c.box.max.y, c.box.max.z}, {c.box.max.x, c.box.max.y, c.box.max.z},
        };
        EXPECT_EQ(ClassifyBoxAABB2(corners, kUnit), c.expected);
    }
}

TEST(Geometry, ComputeAABBFromSixtyByteRecords)
{
    // Each record is 15 floats (60 bytes) with the position in the first three. The rest are
    // filled with 99, so reading anything beyond the position would spoil the box.
    std::vector<f32> records(15 * 3, 99.0f);
    const f32 positions[3][3] = {{1, 5, -2}, {-3, 2, 4}, {0, 7, 1}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(&records[i * 15], positions[i], sizeof(positions[i]));
    sAABB box;
    ASSERT_TRUE(ComputeAABB(3, box, records.data()));
    EXPECT_EQ(box.min, sVector3(-3, 2, -2));
    EXPECT_EQ(box.max, sVector3(1, 7, 4));

    box = kUnit;
    // Zero records succeed and reset the box to zero instead of leaving kUnit in place. A null
    // pointer with a nonzero count fails.
    EXPECT_TRUE(ComputeAABB(0, box, records.data()));
    EXPECT_EQ(box.min, sVector3());
    EXPECT_EQ(box.max, sVector3());
    EXPECT_FALSE(ComputeAABB(1, box, nullptr));
}

TEST(Geometry, IntersectRay)
{
    struct Case { sRay ray; bool hit; };
    const Case cases[] = {
        {{{0.5f, 0.5f, 0.5f}, {0, 0, 0}}, true},   // starts inside
        {{{-1, 0.5f, 0.5f}, {1, 0, 0}}, true},     // straight in
        {{{-1, 0.5f, 0.5f}, {-1, 0, 0}}, false},   // pointing away
        {{{-1, 2, 0.5f}, {1, 0, 0}}, false},       // passes above
        {{{-1, -1, 0.5f}, {1, 1, 0}}, true},       // diagonal through an edge
        {{{-1, 0.5f, 5}, {1, 0, 0}}, false},       // zero z direction, outside on z
        {{{2, 0.5f, 0.5f}, {0, 0, 0}}, false},     // no direction at all
        {{{0.5f, 3, 0.5f}, {0, -1, 0}}, true},     // from above
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnit), c.hit)
            << c.ray.origin.x << "," << c.ray.origin.y << "," << c.ray.origin.z;
}

TEST(Color, FromFloatsClampsAndTruncates)
{
    // A float is clamped to [0,1], then multiplied by 255 and truncated: 0.5 gives 127, 0.78 gives
    // 198.9, so 198, 0.25 gives 63, and NaN gives 0.
    EXPECT_EQ(sColor(2.0f, 0.5f, 0.0f, 1.0f), sColor(u8(255), u8(127), u8(0), u8(255)));
    EXPECT_EQ(sColor(0.78f, 0.25f, -0.5f, NAN), sColor(u8(198), u8(63), u8(0), u8(0)));
}
