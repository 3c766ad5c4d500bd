/*
 * Checks the D3DX matrix, plane and projection helpers against hand-worked values, with row
 * vectors, so translation sits in the fourth row. Each test builds inputs, calls the helpers and
 * compares the results. The checks include output aliasing, null optional arguments and a singular
 * matrix.
 */
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares all sixteen elements with an absolute tolerance of 1e-5 and names the row and column of
// any element that differs.
void ExpectMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << "row " << r << " column " << c;
}

TEST(D3DXMath, MultiplyTransposeAndOperators)
{
    const D3DXMATRIX a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1);
    const D3DXMATRIX b(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1);
    D3DXMATRIX product;
    ASSERT_EQ(D3DXMatrixMultiply(&product, &a, &b), &product);
    // Row 3 of a times b is (3*2+1, 4*3+1, 5*4+1, 1) = (7, 13, 21, 1), and row 0 is (1*2, 2*3, 0,
    // 0) = (2, 6, 0, 0).
    ExpectMatrix(product, D3DXMATRIX(2, 6, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 7, 13, 21, 1));
    ExpectMatrix(a * b, product);
    D3DXMATRIX inPlace = a;
    // The output is also the first input here, and the product must still come out the same.
    D3DXMatrixMultiply(&inPlace, &inPlace, &b);
    ExpectMatrix(inPlace, product);

    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &a);
    ExpectMatrix(transposed, D3DXMATRIX(1, 0, 0, 3, 2, 1, 0, 4, 0, 0, 1, 5, 0, 0, 0, 1));
}

TEST(D3DXMath, Inverse)
{
    // scale 2 then move (1, 2, 3): the inverse moves back and halves
    const D3DXMATRIX m(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1);
    D3DXMATRIX inverse;
    float determinant = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &m), &inverse);
    // A uniform scale by 2 has determinant 2*2*2 = 8, and the inverse's translation is -(1, 2,
    // 3)/2.
    EXPECT_FLOAT_EQ(determinant, 8.0f);
    ExpectMatrix(inverse, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1, -1.5f, 1));

    const D3DXMATRIX general(2, 1, 0, 3, 0, 1, 4, 1, 1, 0, 1, 2, 5, 2, 1, 1);
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &general), nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Both product orders are checked, because a one-sided inverse would pass only one of them.
    ExpectMatrix(general * inverse, identity);
    ExpectMatrix(inverse * general, identity);

    // Row 1 is twice row 0, so the determinant is 0. The call returns null, writes 0 to the
    // determinant and leaves the output as it was.
    const D3DXMATRIX singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1);
    D3DXMATRIX untouched = m;
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &determinant, &singular), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    ExpectMatrix(untouched, m);
}

TEST(D3DXMath, PlaneTransformWithInverseTranspose)
{
    // The plane y = 1 moved up by 2 is y = 3.
    D3DXMATRIX move, inverse, inverseTranspose;
    D3DXMatrixTranslation(&move, 0, 2, 0);
    D3DXMatrixInverse(&inverse, nullptr, &move);
    // Planes transform by the inverse transpose. The inverse's translation (0, -2, 0) moves into
    // column 3, so d becomes 1*(-2) + (-1)*1 = -3.
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    const D3DXPLANE plane(0, 1, 0, -1);
    D3DXPLANE moved;
    D3DXPlaneTransform(&moved, &plane, &inverseTranspose);
    EXPECT_FLOAT_EQ(moved.a, 0);
    EXPECT_FLOAT_EQ(moved.b, 1);
    EXPECT_FLOAT_EQ(moved.c, 0);
    EXPECT_FLOAT_EQ(moved.d, -3);

    D3DXPLANE normalized;
    const D3DXPLANE scaled(0, 0, 4, 8);
    // Dividing by the normal's length, 4, gives (0, 0, 1, 2).
    D3DXPlaneNormalize(&normalized, &scaled);
    EXPECT_FLOAT_EQ(normalized.c, 1);
    EXPECT_FLOAT_EQ(normalized.d, 2);
}

TEST(D3DXMath, ProjectionBuildersAndVec3Project)
{
    const D3DVIEWPORT9 viewport = {10, 20, 200, 100, 0.0f, 1.0f};
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR3 point(0.5f, 0.5f, 0.25f);
    D3DXVECTOR3 out;
    D3DXVec3Project(&out, &point, &viewport, &identity, &identity, &identity);
    EXPECT_FLOAT_EQ(out.x, 160); // 10 + 1.5 * 100
    EXPECT_FLOAT_EQ(out.y, 45);  // 20 + 0.5 * 50
    EXPECT_FLOAT_EQ(out.z, 0.25f);

    // 90 degrees, square, near 1, far 101: (1, 1, 2) lands at half the way right and up.
    D3DXMatrixPerspectiveFovLH(&projection, static_cast<float>(M_PI / 2), 1.0f, 1.0f, 101.0f);
    EXPECT_NEAR(projection._11, 1.0f, 1e-6f);
    // _33 = far/(far-near) = 101/100, and _43 = -near*far/(far-near) = -1.01.
    EXPECT_FLOAT_EQ(projection._33, 1.01f);
    EXPECT_FLOAT_EQ(projection._34, 1.0f);
    EXPECT_FLOAT_EQ(projection._43, -1.01f);
    const D3DXVECTOR3 far(1, 1, 2);
    // The clip coordinates (1, 1, 2*1.01 - 1.01, 2) divide by w = 2 to (0.5, 0.5, 0.505), the same
    // screen point as above. Null view and world matrices are accepted.
    D3DXVec3Project(&out, &far, &viewport, &projection, nullptr, nullptr);
    EXPECT_NEAR(out.x, 160, 1e-4f);
    EXPECT_NEAR(out.y, 45, 1e-4f);
    EXPECT_NEAR(out.z, 0.505f, 1e-6f);

    D3DXMATRIX ortho;
    // Maps x 0..800 and y 0..600 onto -1..1, and z -1..1 onto 0..1, so the far top-right corner
    // lands at (1, 1, 1).
    D3DXMatrixOrthoOffCenterLH(&ortho, 0, 800, 0, 600, -1, 1);
    D3DXVECTOR3 corner;
    const D3DXVECTOR3 topRight(800, 600, 1);
    D3DXVec3TransformCoord(&corner, &topRight, &ortho);
    EXPECT_FLOAT_EQ(corner.x, 1);
    EXPECT_FLOAT_EQ(corner.y, 1);
    EXPECT_FLOAT_EQ(corner.z, 1);

    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // Looking down +z from z = -5 keeps the axes and moves the world forward by 5.
    ExpectMatrix(view, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1));
}

} // namespace
