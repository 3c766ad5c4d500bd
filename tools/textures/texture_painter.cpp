/*
 * Paints shapes into a picture it holds by reference and does not own, using signed distance for
 * smooth edges. For each pixel near a shape, it measures the distance d from the pixel centre to
 * the shape's edge, negative inside. Coverage turns that distance into a blend weight. Disc
 * delegates to Ellipse, and Panel blends an outline and then an inset shaded fill. Paint,
 * TiledNoise and SaveTga are free helpers: one fills from a callback, one rescales noise
 * coordinates, and one joins the output path.
 */
#include "textures/texture_painter.h"

#include <algorithm>
#include <cmath>

#include "content_common/tga_file.h"

namespace quorbel::tools {

namespace {

// Coverage of a pixel whose centre lies at signed distance d (negative inside).
f32 Coverage(f32 d) { return Clamp01(0.5f - d); }

} // namespace

// A disc is an unrotated ellipse with equal radii.
void cTexturePainter::Disc(f32 cx, f32 cy, f32 radius, const sRGBA& colour)
{
    Ellipse(cx, cy, radius, radius, 0.0f, colour);
}

void cTexturePainter::Ellipse(f32 cx, f32 cy, f32 rx, f32 ry, f32 angle, const sRGBA& colour)
{
    // One pixel beyond the larger radius leaves room for the fading edge.
    const f32 extent = std::max(rx, ry) + 1.0f;
    const f32 c = std::cos(angle), s = std::sin(angle);
    for (s32 y = static_cast<s32>(cy - extent); y <= static_cast<s32>(cy + extent); ++y) {
        for (s32 x = static_cast<s32>(cx - extent); x <= static_cast<s32>(cx + extent); ++x) {
            const f32 dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // Rotates the offset into the ellipse's own axes and divides by the radii, so the edge
            // lies at length 1.
            const f32 lx = (dx * c + dy * s) / rx, ly = (-dx * s + dy * c) / ry;
            // This distance is exact for a disc. For radius 4, a centre 5 away gives d = 1 and
            // coverage 0, and a centre 4 away gives d = 0 and coverage 0.5.
            const f32 d = (std::sqrt(lx * lx + ly * ly) - 1.0f) * std::min(rx, ry);
            m_Image.Blend(x, y, colour, Coverage(d));
        }
    }
}

void cTexturePainter::Line(f32 x0, f32 y0, f32 x1, f32 y1, f32 width, const sRGBA& colour)
{
    const f32 minX = std::min(x0, x1) - width - 1, maxX = std::max(x0, x1) + width + 1;
    const f32 minY = std::min(y0, y1) - width - 1, maxY = std::max(y0, y1) + width + 1;
    // The floor keeps a zero-length line from dividing by zero, so it paints a round dot instead.
    const f32 dx = x1 - x0, dy = y1 - y0, length2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (s32 y = static_cast<s32>(minY); y <= static_cast<s32>(maxY); ++y) {
        for (s32 x = static_cast<s32>(minX); x <= static_cast<s32>(maxX); ++x) {
            const f32 px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Clamping the projection to the segment gives round caps at both ends.
            const f32 t = Clamp01((px * dx + py * dy) / length2);
            const f32 ex = px - dx * t, ey = py - dy * t;
            m_Image.Blend(x, y, colour, Coverage(std::sqrt(ex * ex + ey * ey) - width * 0.5f));
        }
    }
}

void cTexturePainter::Panel(f32 x0, f32 y0, f32 x1, f32 y1, f32 radius, const sRGBA& top, const sRGBA& bottom,
                            const sRGBA& border)
{
    const f32 cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // hx and hy are the half extents of the straight part of the panel, so d below is a
    // rounded-box distance.
    const f32 hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    for (s32 y = static_cast<s32>(y0); y < static_cast<s32>(std::ceil(y1)); ++y) {
        for (s32 x = static_cast<s32>(x0); x < static_cast<s32>(std::ceil(x1)); ++x) {
            const f32 qx = std::max(std::fabs(x + 0.5f - cx) - hx, 0.0f);
            const f32 qy = std::max(std::fabs(y + 0.5f - cy) - hy, 0.0f);
            const f32 d = std::sqrt(qx * qx + qy * qy) - radius;
            // Shade runs from 0 at the top row to 1 at the bottom. The floor of 1 avoids division
            // by zero on flat panels.
            const f32 shade = Clamp01((y + 0.5f - y0) / std::max(y1 - y0, 1.0f));
            m_Image.Blend(x, y, border, Coverage(d));
            // The fill edge sits 1.5 pixels inside the border, so only a thin ring of border
            // shows.
            m_Image.Blend(x, y, Mix(top, bottom, shade), Coverage(d + 1.5f));
        }
    }
}

cImage Paint(s32 width, s32 height, const std::function<sRGBA(s32 x, s32 y)>& pixel)
{
    cImage image(width, height);
    for (s32 y = 0; y < height; ++y)
        for (s32 x = 0; x < width; ++x)
            image.At(x, y) = pixel(x, y);
    return image;
}

f32 TiledNoise(const cNoise& noise, s32 x, s32 y, s32 size, s32 period, s32 octaves)
{
    // For size 256 and period 8 the scale is 1/32, so coordinates run from 0 to 8 across the
    // picture.
    const f32 scale = static_cast<f32>(period) / static_cast<f32>(size);
    return noise.Fractal((x + 0.5f) * scale, (y + 0.5f) * scale, octaves, period);
}

void SaveTga(const std::string& root, const std::string& member, const cImage& image, s32 channels)
{
    WriteTga(root + "/" + member, image, channels);
}

} // namespace quorbel::tools
