/*
 * Draws through the renderer made by RendererTest and checks the colours that land in the back
 * buffer. Each test clears a frame with BeginFrame, issues draw calls, reads the back buffer with
 * ReadBackBuffer (some before EndFrame, some after) and compares pixels with Near at its default
 * tolerance. The renderer counts y from the bottom while ReadBackBuffer returns rows top first, so
 * most checks go through FromBottom. Textured tests build a small cDeviceTexture on the renderer's
 * device and turn the point states off first. Where the number of device draw calls matters, the
 * recording log is cleared and counted.
 */
#include "renderer_fixture.h"

#include <cmath>

#include "fake_resources.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

// Words in the A8R8G8B8 layout that ReadBackBuffer returns, each with full alpha, so they compare
// directly with read-back pixels.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

class RendererPixelTest : public RendererTest
{
protected:
    // Each test starts with a renderer already created; a failed creation is a fatal failure in
    // SetUp, so the test body does not run and the creation log is printed.
    void SetUp() override
    {
        RendererTest::SetUp();
        CreateOrFail();
    }

    // While point sprites are on, the substitute replaces the texture
    // coordinates of every primitive, not only of points, and with point
    // scaling on a textured draw upsets the leak checker at exit; textured
    // tests turn both off.
    void PointStatesOff()
    {
        Device()->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
        Device()->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
    }

    // The pixel at x and y counted from the bottom, as the renderer counts.
    static uint32_t FromBottom(const std::vector<uint32_t>& pixels, int x, int y)
    {
        // Bottom-up row y is top-down row kHeight - 1 - y; for example y 0 is row 47 of the
        // read-back buffer.
        return At(pixels, x, kHeight - 1 - y);
    }
};

TEST_F(RendererPixelTest, BeginFrameClearsToTheColour)
{
    // The clear colour 10, 200, 30 reads back as 0xFF0AC81E, with 0x0A red, 0xC8 green and 0x1E
    // blue; two opposite corners are checked so the whole target is cleared.
    m_renderer->BeginFrame(sColor(u8(10), u8(200), u8(30), u8(255)));
    m_renderer->EndFrame();
    std::vector<uint32_t> pixels = ReadBackBuffer();
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Near(At(pixels, 0, 0), 0xFF0AC81E));
    EXPECT_TRUE(Near(At(pixels, kWidth - 1, kHeight - 1), 0xFF0AC81E));

    // The stored colour comes back unchanged from GetClearColor and is used by BeginFrame without
    // an argument, giving 0xFF0102FA for 1, 2, 250.
    m_renderer->SetClearColor(sColor(u8(1), u8(2), u8(250), u8(255)));
    sColor stored;
    m_renderer->GetClearColor(stored);
    EXPECT_EQ(stored, sColor(u8(1), u8(2), u8(250), u8(255)));
    m_renderer->BeginFrame();
    // Read while the frame is still open, before EndFrame presents it.
    pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    EXPECT_TRUE(Near(At(pixels, kWidth / 2, kHeight / 2), 0xFF0102FA));
}

TEST_F(RendererPixelTest, Rect2DCoversItsRectangleFromTheBottomLeft)
{
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    // Corners x0, y0, x1, y1 counted from the bottom-left: the rectangle is 20 pixels wide and 12
    // high, and with no texture only the colour shows.
    const float rect[4] = {10, 8, 30, 20};
    const float uv[4] = {0, 1, 1, 0};
    m_renderer->RenderRect2D(nullptr, rect, uv, sColor(u8(255), u8(0), u8(0), u8(255)));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    ASSERT_FALSE(pixels.empty());
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = FromBottom(pixels, x, y);
            // The border columns x 10 and x 30 and rows y 8 and y 20 are in neither set; only the
            // total count below pins them down.
            const bool inside = x >= 11 && x <= 29 && y >= 9 && y <= 19;
            const bool outside = x < 10 || x > 30 || y < 8 || y > 20;
            if (inside) {
                EXPECT_TRUE(Near(p, kRed)) << x << "," << y;
            }
            if (outside) {
                EXPECT_TRUE(Near(p, kBlack)) << x << "," << y;
            }
            covered += Near(p, kRed) ? 1 : 0;
        }
    // Exactly 240 red pixels means the rectangle fills 20 columns by 12 rows, with no extra row or
    // column on any edge.
    EXPECT_EQ(covered, 20 * 12);
}

TEST_F(RendererPixelTest, Rect2DBindsItsTextureForTheDrawOnly)
{
    // Rows bottom-up: green bottom row, blue top row.
    const u32 texels[4] = {kGreen, kGreen, kBlue, kBlue};
    // A 2 by 2 texture whose first two texels form its bottom row.
    cDeviceTexture texture(m_renderer.get(), Device(), 2, 2, texels);
    PointStatesOff();
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    const float rect[4] = {0, 0, float(kWidth), float(kHeight)};
    const float uv[4] = {0, 0, 1, 1};
    m_renderer->RenderRect2D(&texture, rect, uv, sColor(u8(255), u8(255), u8(255), u8(255)));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    // RenderRect2D binds the texture once and leaves stage 0 empty afterwards, both in the
    // renderer's record and on the device.
    EXPECT_EQ(texture.counts.binds, 1);
    EXPECT_EQ(m_renderer->GetBoundTexture(0), nullptr);
    // A non-null start value, so a null result proves that GetTexture wrote an empty binding.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    Device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    // Rows 12 and 36 from the bottom lie in the lower and upper halves, which show the bottom and
    // top texel rows.
    EXPECT_TRUE(Near(FromBottom(pixels, kWidth / 2, kHeight / 4), kGreen));
    EXPECT_TRUE(Near(FromBottom(pixels, kWidth / 2, 3 * kHeight / 4), kBlue));
}

// Corner (x0, y0) takes (u-left, v-top) and corner (x1, y1) takes
// (u-right, v-bottom); v 0 is the texture's first (bottom) row, so the
// whole texture shows upright and a part of it shows that part.
TEST_F(RendererPixelTest, Rect2DMapsItsFirstCornerToTheLeftTopTextureCorner)
{
    // Rows bottom-up: bottom row red, green; top row blue, white.
    const u32 texels[4] = {kRed, kGreen, kBlue, kWhite};
    cDeviceTexture texture(m_renderer.get(), Device(), 2, 2, texels);
    PointStatesOff();
    struct sCase
    {
        const char* name;
        bool given; // false: no uv array
        float uv[4];
        uint32_t lowerLeft, lowerRight, upperLeft, upperRight;
    } cases[] = {
        {"whole", true, {0, 0, 1, 1}, kRed, kGreen, kBlue, kWhite},
        {"no uv", false, {}, kRed, kGreen, kBlue, kWhite},
        {"mirrored in v", true, {0, 1, 1, 0}, kBlue, kWhite, kRed, kGreen},
        {"mirrored in u", true, {1, 0, 0, 1}, kGreen, kRed, kWhite, kBlue},
        {"bottom half", true, {0, 0, 1, 0.5f}, kRed, kGreen, kRed, kGreen},
        {"left top quarter", true, {0, 0, 0.5f, 0.5f}, kRed, kRed, kRed, kRed},
    };
    // In 'bottom half', v runs only from 0 to 0.5, so the bottom texel row, red then green, fills
    // both halves. In 'left top quarter', u and v both stop at 0.5, so the single red texel covers
    // the screen.
    for (const sCase& c : cases) {
        m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
        const float rect[4] = {0, 0, float(kWidth), float(kHeight)};
        // A null uv array gives the same result as {0, 0, 1, 1}, as the 'no uv' case expects.
        m_renderer->RenderRect2D(&texture, rect, c.given ? c.uv : nullptr, sColor(u8(255), u8(255), u8(255), u8(255)));
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        m_renderer->EndFrame();
        ASSERT_FALSE(pixels.empty());
        // Sample away from the middle, where a half-texture rectangle
        // changes colour.
        EXPECT_TRUE(Near(FromBottom(pixels, kWidth / 8, kHeight / 8), c.lowerLeft)) << c.name;
        EXPECT_TRUE(Near(FromBottom(pixels, 7 * kWidth / 8, kHeight / 8), c.lowerRight)) << c.name;
        EXPECT_TRUE(Near(FromBottom(pixels, kWidth / 8, 7 * kHeight / 8), c.upperLeft)) << c.name;
        EXPECT_TRUE(Near(FromBottom(pixels, 7 * kWidth / 8, 7 * kHeight / 8), c.upperRight)) << c.name;
    }
}

TEST_F(RendererPixelTest, Quad3DShowsAnAsymmetricTextureUpright)
{
    // Rows bottom-up: bottom row red, green; top row blue, white.
    const u32 texels[4] = {kRed, kGreen, kBlue, kWhite};
    cDeviceTexture texture(m_renderer.get(), Device(), 2, 2, texels);
    PointStatesOff();
    // With culling off, the quad is drawn whichever way its four corners wind.
    m_renderer->SetCullMode(CULL_NONE);
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    // With the transforms as the renderer leaves them, these corners are in pixels: bottom-left,
    // top-left, top-right and bottom-right of the screen.
    const sVector3 corners[4] = {{0, 0, 0}, {0, float(kHeight), 0}, {float(kWidth), float(kHeight), 0},
                                 {float(kWidth), 0, 0}};
    // The same uv array that mirrors a RenderRect2D in v shows the texture upright here, red at
    // the bottom-left and white at the top-right.
    const float uv[4] = {0, 1, 1, 0};
    m_renderer->RenderQuad3D(&texture, corners, uv, sColor(u8(255), u8(255), u8(255), u8(255)));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Near(FromBottom(pixels, kWidth / 4, kHeight / 4), kRed));
    EXPECT_TRUE(Near(FromBottom(pixels, 3 * kWidth / 4, kHeight / 4), kGreen));
    EXPECT_TRUE(Near(FromBottom(pixels, kWidth / 4, 3 * kHeight / 4), kBlue));
    EXPECT_TRUE(Near(FromBottom(pixels, 3 * kWidth / 4, 3 * kHeight / 4), kWhite));
    EXPECT_EQ(texture.counts.binds, 1);
    EXPECT_EQ(m_renderer->GetBoundTexture(0), nullptr);
}

TEST_F(RendererPixelTest, ProjectFindsWhatWasDrawn)
{
    m_renderer->SetProjection(1, 0, 0, 1.0, 100.0, -1.0, -1.0);
    m_renderer->SetCamera(nullptr, false);
    m_renderer->SetCullMode(CULL_NONE);
    const sVector3 point(2, 1, -10);
    sVector3 screen;
    m_renderer->Project(screen, point);
    // x: (1 + 2 * 0.75 / 10) * 32; y from the bottom: 48 - (1 - 0.1) * 24.
    EXPECT_NEAR(screen.x, 36.8f, 1e-3f);
    EXPECT_NEAR(screen.y, 26.4f, 1e-3f);

    // A small square around the point lands where Project says.
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    // Half-width of the square in world units; at depth 10 it covers a few pixels around the
    // projected point.
    const f32 s = 0.6f;
    const sVector3 corners[4] = {point + sVector3(-s, -s, 0), point + sVector3(-s, s, 0), point + sVector3(s, s, 0),
                                 point + sVector3(s, -s, 0)};
    const float uv[4] = {0, 1, 1, 0};
    m_renderer->RenderQuad3D(nullptr, corners, uv, sColor(u8(255), u8(255), u8(255), u8(255)));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Near(FromBottom(pixels, x, y), kWhite)) {
                // Pixel centres sit at half-integers, so the centroid of the white pixels is in
                // the same units as Project's result.
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }
    // More than four white pixels are needed for the centroid to say where the square is.
    ASSERT_GT(count, 4);
    // The centroid must land within one pixel of the projected point on each axis.
    EXPECT_NEAR(sumX / count, screen.x, 1.0);
    EXPECT_NEAR(sumY / count, screen.y, 1.0);
}

TEST_F(RendererPixelTest, BoxesLinesAndTriangles)
{
    m_renderer->SetCullMode(CULL_NONE);
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    // A box from (4, 4) to (14, 12) with depth -1 to 1, filled blue; (9, 8) lies inside it and
    // (16, 8) lies to its right.
    const sAABB solid{{4, 4, -1}, {14, 12, 1}};
    m_renderer->RenderSolidBox(&solid, sColor(u8(0), u8(0), u8(255), u8(255)));
    // At y 18 the triangle spans x 48.75 to 51.25 (centre 50, half-width 10 times (20 - 18) / 16),
    // so x 41 lies outside while (50, 8) lies inside.
    m_renderer->RenderTriangle2D({40, 4}, {60, 4}, {50, 20}, sColor(u8(0), u8(255), u8(0), u8(255)));
    // A line along row 40 at its pixel centre 40.5, across the full width; x 32 on row 40 turns
    // red and row 44 stays black.
    m_renderer->RenderLine2D({0, 40.5f}, {float(kWidth), 40.5f}, sColor(u8(255), u8(0), u8(0), u8(255)));
    // From here on, only the calls made by RenderBox are counted.
    m_log.Clear();
    const sAABB wire{{20, 20, 0}, {30, 30, 0}};
    m_renderer->RenderBox(&wire, sColor(u8(255), u8(255), u8(255), u8(255)), true);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    ASSERT_FALSE(pixels.empty());
    // The wire box takes one LINESTRIP call with 8, one LINELIST call with 4 and three LINELIST
    // calls with 1.
    EXPECT_EQ(m_log.Count("DrawPrimitiveUP", {D3DPT_LINESTRIP, 8}), 1);
    EXPECT_EQ(m_log.Count("DrawPrimitiveUP", {D3DPT_LINELIST, 4}), 1);
    EXPECT_EQ(m_log.Count("DrawPrimitiveUP", {D3DPT_LINELIST, 1}), 3); // the axes
    EXPECT_TRUE(Near(FromBottom(pixels, 9, 8), kBlue));
    EXPECT_TRUE(Near(FromBottom(pixels, 16, 8), kBlack));
    EXPECT_TRUE(Near(FromBottom(pixels, 50, 8), kGreen));
    EXPECT_TRUE(Near(FromBottom(pixels, 41, 18), kBlack));
    EXPECT_TRUE(Near(FromBottom(pixels, 32, 40), kRed));
    EXPECT_TRUE(Near(FromBottom(pixels, 32, 44), kBlack));
    EXPECT_TRUE(Near(FromBottom(pixels, 25, 25), kBlack)); // a wire box is hollow
}

} // namespace
} // namespace videotest
