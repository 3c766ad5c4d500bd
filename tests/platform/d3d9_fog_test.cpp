// Fixed-function fog on a large polygon that reaches behind the viewer.

#include "d3d9_fixture.h"

#include <cstring>

namespace {

class D3D9FogTest : public cD3D9Fixture
{
protected:
    void SetUp() override
    {
        cD3D9Fixture::SetUp();
        if (HasFatalFailure())
            return;
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Perspective, 90 degrees, near 0.1, far 4000 (left-handed, +z ahead).
        D3DMATRIX projection{};
        const float n = 0.1f, f = 4000.f;
        projection._11 = projection._22 = 1.f;
        projection._33 = f / (f - n);
        projection._34 = 1.f;
        projection._43 = -n * f / (f - n);
        m_device->SetTransform(D3DTS_PROJECTION, &projection);
    }
};

TEST_F(D3D9FogTest, GroundPlaneNearTheViewerStaysClear)
{
    // A ground plane one unit below the eye, from far behind to far ahead. The
    // bottom rows of the picture see it about one unit away; the middle rows
    // see it near the horizon, far away.
    const float e = 2000.f;
    const sColorVertex ground[4] = {{-e, -1.f, -e, 0xFFFF0000},
                                    {e, -1.f, -e, 0xFFFF0000},
                                    {-e, -1.f, e, 0xFFFF0000},
                                    {e, -1.f, e, 0xFFFF0000}};
    const float start = 0.f, end = 50.f;
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(start));
    m_device->SetRenderState(D3DRS_FOGEND, FloatBits(end));
    for (const DWORD mode : {D3DFOG_LINEAR, D3DFOG_EXP})
    {
        SCOPED_TRACE(mode);
        const float density = 0.01f;
        m_device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(density));
        m_device->SetRenderState(D3DRS_FOGTABLEMODE, mode);
        Clear(0xFF000000);
        m_device->SetFVF(kColorFVF);
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ground, sizeof(sColorVertex)), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        const uint32_t nearGround = At(pixels, kSize / 2, kSize - 1);
        EXPECT_GT((nearGround >> 16) & 0xFF, 240u) << std::hex << nearGround;
        EXPECT_LT(nearGround & 0xFF, 16u) << std::hex << nearGround;
        const uint32_t horizon = At(pixels, kSize / 2, kSize / 2 + 1);
        EXPECT_GT(horizon & 0xFF, (nearGround & 0xFF) + 50) << std::hex << horizon;
    }
}

} // namespace
