// Loading screen pictures and the GUI skin.
#include <algorithm>
#include <cmath>

#include "content_common/landscape_style.h"
#include "textures/texture_painter.h"

namespace quorbel::tools {

namespace {

sRGBA Rgb(f32 r, f32 g, f32 b, f32 a = 1.0f) { return {r, g, b, a}; }

// A painted landscape: sky, sun, three ranges of hills and a lake.
cImage Splash()
{
    constexpr s32 kWidth = 512, kHeight = 256;
    const cNoise noise(151);
    cImage image(kWidth, kHeight);
    for (s32 y = 0; y < kHeight; ++y)
        for (s32 x = 0; x < kWidth; ++x) {
            const f32 t = y / static_cast<f32>(kHeight);
            image.At(x, y) = Mix(style::kSkyZenith, style::kSkyHorizon, std::pow(t, 0.8f));
        }
    cTexturePainter painter(image);
    painter.Disc(380.0f, 70.0f, 40.0f, Rgb(1.0f, 0.95f, 0.8f, 0.25f));
    painter.Disc(380.0f, 70.0f, 18.0f, Rgb(1.0f, 0.97f, 0.88f));
    const sRGBA ranges[3] = {Rgb(0.45f, 0.55f, 0.62f), Rgb(0.30f, 0.45f, 0.30f), Rgb(0.20f, 0.34f, 0.14f)};
    for (s32 r = 0; r < 3; ++r) {
        for (s32 x = 0; x < kWidth; ++x) {
            const f32 ridge = 120.0f + r * 30.0f - 45.0f * (1.0f - r * 0.25f) *
                              (0.5f + 0.5f * noise.Fractal(x / 140.0f + r * 3.1f, r * 1.7f, 4));
            for (s32 y = static_cast<s32>(ridge); y < kHeight; ++y)
                image.At(x, y) = ranges[r];
        }
    }
    for (s32 y = 200; y < kHeight; ++y)
        for (s32 x = 0; x < kWidth; ++x) {
            const f32 shimmer = 0.05f * noise.Sample(x / 6.0f, y / 1.5f);
            image.At(x, y) = Mix(style::kWaterColour, style::kSkyZenith, 0.3f + shimmer);
        }
    return image;
}

cImage ProgressCell(bool coloured)
{
    cImage image(16, 16, Rgb(0.5f, 0.5f, 0.5f, 0.0f));
    cTexturePainter painter(image);
    if (coloured)
        painter.Panel(1, 1, 15, 15, 3, Rgb(0.75f, 0.95f, 0.45f), Rgb(0.25f, 0.55f, 0.10f), Rgb(0.1f, 0.2f, 0.05f));
    else
        painter.Panel(1, 1, 15, 15, 3, Rgb(0.55f, 0.55f, 0.55f), Rgb(0.30f, 0.30f, 0.30f), Rgb(0.15f, 0.15f, 0.15f));
    return image;
}

// The skin shows every picture upright, its top row at the top of a
// control; texture v 0 is a picture's bottom row. Of a picture's two rows of
// states, the painters take the lower one (v from 0 to 0.5) for a button's
// normal state and a check box's set state. Frames are cut into nine pieces
// whose corners are drawn texel for pixel, so each picture is as large as
// the corners it holds.

// A bevelled panel in each half, across `columns` equal columns of the
// picture: pressed in the upper half, raised in the lower one.
cImage TwoStatePanel(s32 width, s32 height, s32 columns, f32 radius)
{
    cImage image(width, height, Rgb(0.3f, 0.35f, 0.4f, 0.0f));
    cTexturePainter painter(image);
    const f32 half = height * 0.5f;
    const f32 columnWidth = static_cast<f32>(width) / static_cast<f32>(columns);
    for (s32 column = 0; column < columns; ++column) {
        const f32 x0 = column * columnWidth, x1 = x0 + columnWidth;
        painter.Panel(x0, 0, x1, half, radius, Rgb(0.26f, 0.31f, 0.38f, 0.95f), Rgb(0.40f, 0.46f, 0.54f, 0.95f),
                      Rgb(0.08f, 0.10f, 0.13f));
        painter.Panel(x0, half, x1, static_cast<f32>(height), radius, Rgb(0.64f, 0.70f, 0.78f, 0.95f),
                      Rgb(0.36f, 0.42f, 0.50f, 0.95f), Rgb(0.10f, 0.12f, 0.15f));
    }
    return image;
}

cImage Solid(s32 width, s32 height, const sRGBA& top, const sRGBA& bottom, const sRGBA& border, f32 radius)
{
    cImage image(width, height, Rgb(top.r, top.g, top.b, 0.0f));
    cTexturePainter(image).Panel(0, 0, static_cast<f32>(width), static_cast<f32>(height), radius, top, bottom, border);
    return image;
}

// Only the outline of a rounded rectangle over the whole picture, `lineWidth`
// texels wide; the inside stays transparent.
cImage Outline(s32 width, s32 height, f32 radius, f32 lineWidth, const sRGBA& colour)
{
    const f32 cx = width * 0.5f, cy = height * 0.5f;
    const f32 hx = cx - radius, hy = cy - radius;
    return Paint(width, height, [&](s32 x, s32 y) {
        const f32 qx = std::max(std::fabs(x + 0.5f - cx) - hx, 0.0f);
        const f32 qy = std::max(std::fabs(y + 0.5f - cy) - hy, 0.0f);
        const f32 d = std::sqrt(qx * qx + qy * qy) - radius;
        const auto coverage = [](f32 distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); };
        return Rgb(colour.r, colour.g, colour.b, coverage(d) - coverage(d + lineWidth));
    });
}

// A vertical shading without an outline.
cImage Gradient(s32 width, s32 height, const sRGBA& top, const sRGBA& bottom)
{
    return Paint(width, height, [&](s32, s32 y) { return Mix(top, bottom, (y + 0.5f) / static_cast<f32>(height)); });
}

// A rounded groove across the middle rows of the picture.
cImage Groove(s32 width, s32 height, f32 depth)
{
    cImage image(width, height, Rgb(0.1f, 0.12f, 0.15f, 0.0f));
    const f32 middle = height * 0.5f;
    cTexturePainter(image).Panel(0, middle - depth * 0.5f, static_cast<f32>(width), middle + depth * 0.5f, depth * 0.5f,
                                 Rgb(0.05f, 0.06f, 0.08f, 0.95f), Rgb(0.16f, 0.18f, 0.22f, 0.95f),
                                 Rgb(0.45f, 0.50f, 0.58f));
    return image;
}

// The check box in the left column, the radio button in the right one; the
// set states in the lower row.
cImage CheckRadio()
{
    constexpr f32 kCell = 16.0f;
    cImage image(32, 32, Rgb(0.8f, 0.8f, 0.8f, 0.0f));
    cTexturePainter painter(image);
    const sRGBA mark = Rgb(0.15f, 0.35f, 0.10f);
    for (s32 row = 0; row < 2; ++row) {
        const bool set = row == 1;
        const f32 y = row * kCell;
        painter.Panel(1.5f, y + 1.5f, 14.5f, y + 14.5f, 2.5f, Rgb(0.88f, 0.91f, 0.95f), Rgb(0.66f, 0.71f, 0.77f),
                      Rgb(0.08f, 0.10f, 0.13f));
        painter.Disc(24.0f, y + 8.0f, 6.5f, Rgb(0.08f, 0.10f, 0.13f));
        painter.Disc(24.0f, y + 8.0f, 5.25f, Rgb(0.84f, 0.88f, 0.92f));
        if (set) {
            painter.Line(4.5f, y + 8.0f, 7.0f, y + 11.5f, 2.0f, mark);
            painter.Line(7.0f, y + 11.5f, 12.0f, y + 4.5f, 2.0f, mark);
            painter.Disc(24.0f, y + 8.0f, 2.75f, mark);
        }
    }
    return image;
}

// A chevron pointing down (or up).
cImage Arrow(bool down)
{
    cImage image(16, 16, Rgb(0.9f, 0.9f, 0.9f, 0.0f));
    cTexturePainter painter(image);
    const f32 wing = down ? 5.5f : 10.5f, tip = down ? 10.5f : 5.5f;
    painter.Line(4.0f, wing, 8.0f, tip, 2.0f, Rgb(0.95f, 0.95f, 0.95f));
    painter.Line(8.0f, tip, 12.0f, wing, 2.0f, Rgb(0.95f, 0.95f, 0.95f));
    return image;
}

// The window painter reads a 32 by 32 frame with 16-pixel corners from the
// left half of the picture.
cImage WindowFrame(const sRGBA& frame)
{
    cImage image(64, 32, Rgb(0.35f, 0.42f, 0.52f, 0.0f));
    cTexturePainter painter(image);
    for (s32 column = 0; column < 2; ++column)
        painter.Panel(column * 32.0f, 0, column * 32.0f + 32.0f, 32, 8, Rgb(0.35f, 0.42f, 0.52f, 0.95f),
                      Rgb(0.20f, 0.25f, 0.32f, 0.95f), frame);
    return image;
}

cImage Cursors()
{
    cImage image(64, 64, Rgb(1.0f, 1.0f, 1.0f, 0.0f));
    cTexturePainter painter(image);
    painter.Line(4.0f, 4.0f, 4.0f, 26.0f, 2.5f, Rgb(1.0f, 1.0f, 1.0f));
    painter.Line(4.0f, 4.0f, 20.0f, 20.0f, 2.5f, Rgb(1.0f, 1.0f, 1.0f));
    painter.Line(4.0f, 26.0f, 11.0f, 20.0f, 2.5f, Rgb(1.0f, 1.0f, 1.0f));
    painter.Line(11.0f, 20.0f, 20.0f, 20.0f, 2.5f, Rgb(1.0f, 1.0f, 1.0f));
    return image;
}

} // namespace

void MakeScreenTextures(const std::string& root)
{
    SaveTga(root, "data/textures/splash.tga", Splash(), 3);
    SaveTga(root, "data/textures/progress.tga", ProgressCell(true), 4);
    SaveTga(root, "data/textures/progress_desaturated.tga", ProgressCell(false), 4);
}

void MakeSkinTextures(const std::string& root)
{
    const std::string folder = "data/textures/gui/default/";
    const sRGBA frame = Rgb(0.10f, 0.12f, 0.16f);
    const sRGBA edge = Rgb(0.45f, 0.50f, 0.58f);
    // The window's inside; a selected list row is a brighter band of it.
    SaveTga(root, folder + "Background.tga", Gradient(64, 64, Rgb(0.26f, 0.34f, 0.48f, 0.92f), Rgb(0.18f, 0.24f, 0.35f, 0.92f)), 4);
    // Buttons and tabs use the right column: 16 by 8 corners.
    SaveTga(root, folder + "Button.tga", TwoStatePanel(64, 32, 2, 5), 4);
    SaveTga(root, folder + "ButtonSmall.tga", TwoStatePanel(16, 32, 1, 3), 4);
    SaveTga(root, folder + "CheckRadio.tga", CheckRadio(), 4);
    SaveTga(root, folder + "Cursors.tga", Cursors(), 4);
    // Group frames and the property grid's lines: 4 by 4 corners.
    SaveTga(root, folder + "GroupBox.tga", Outline(8, 8, 2.5f, 1.0f, Rgb(0.70f, 0.75f, 0.82f)), 4);
    SaveTga(root, folder + "Lowered.tga",
            Solid(16, 16, Rgb(0.05f, 0.06f, 0.08f, 0.92f), Rgb(0.09f, 0.10f, 0.13f, 0.92f), edge, 3), 4);
    SaveTga(root, folder + "Tabs.tga", TwoStatePanel(64, 32, 2, 6), 4);
    SaveTga(root, folder + "Window.tga", WindowFrame(frame), 4);
    SaveTga(root, folder + "Pannel.tga",
            Solid(64, 64, Rgb(0.28f, 0.32f, 0.38f, 0.9f), Rgb(0.20f, 0.23f, 0.28f, 0.9f), frame, 6), 4);
    SaveTga(root, folder + "Slider.tga", Groove(8, 16, 6), 4);
    SaveTga(root, folder + "SliderThumb.tga",
            Solid(16, 16, Rgb(0.75f, 0.80f, 0.88f), Rgb(0.45f, 0.50f, 0.58f), frame, 5), 4);
    SaveTga(root, folder + "Down.tga", Arrow(true), 4);
    SaveTga(root, folder + "Up.tga", Arrow(false), 4);
}

} // namespace quorbel::tools
