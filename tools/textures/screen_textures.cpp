// Loading screen pictures and the GUI skin.
#include <cmath>
#include <utility>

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

// A picture split into two rows (normal and pressed) of the same bevelled panel.
cImage TwoStatePanel(s32 width, s32 height, f32 radius)
{
    cImage image(width, height, Rgb(0.3f, 0.35f, 0.4f, 0.0f));
    cTexturePainter painter(image);
    const f32 half = height * 0.5f;
    for (s32 column = 0; column < 2; ++column) {
        const f32 x0 = column * width * 0.5f, x1 = x0 + width * 0.5f;
        painter.Panel(x0 + 1, 1, x1 - 1, half - 1, radius, Rgb(0.62f, 0.68f, 0.76f, 0.95f),
                      Rgb(0.36f, 0.42f, 0.50f, 0.95f), Rgb(0.12f, 0.14f, 0.18f));
        painter.Panel(x0 + 1, half + 1, x1 - 1, height - 1.0f, radius, Rgb(0.30f, 0.35f, 0.42f, 0.95f),
                      Rgb(0.46f, 0.52f, 0.60f, 0.95f), Rgb(0.10f, 0.12f, 0.15f));
    }
    return image;
}

cImage Solid(s32 width, s32 height, const sRGBA& top, const sRGBA& bottom, const sRGBA& border, f32 radius)
{
    cImage image(width, height, Rgb(top.r, top.g, top.b, 0.0f));
    cTexturePainter(image).Panel(0, 0, static_cast<f32>(width), static_cast<f32>(height), radius, top, bottom, border);
    return image;
}

// The skin maps a picture's first row to the top of a control, so each band
// of rows is drawn upside down here to show upright.
void FlipBands(cImage& image, s32 band)
{
    for (s32 top = 0; top + band <= image.GetHeight(); top += band)
        for (s32 y = 0; y < band / 2; ++y)
            for (s32 x = 0; x < image.GetWidth(); ++x)
                std::swap(image.At(x, top + y), image.At(x, top + band - 1 - y));
}

cImage CheckRadio()
{
    cImage image(64, 64, Rgb(0.8f, 0.8f, 0.8f, 0.0f));
    cTexturePainter painter(image);
    // Bottom picture row holds the set state (texture v from 0 to 0.5).
    for (s32 row = 0; row < 2; ++row) {
        const bool set = row == 1;
        const f32 y = row * 32.0f;
        painter.Panel(4, y + 4, 28, y + 28, 3, Rgb(0.85f, 0.88f, 0.92f), Rgb(0.65f, 0.70f, 0.76f), Rgb(0.1f, 0.12f, 0.15f));
        painter.Disc(48.0f, y + 16.0f, 12.0f, Rgb(0.1f, 0.12f, 0.15f));
        painter.Disc(48.0f, y + 16.0f, 10.5f, Rgb(0.82f, 0.86f, 0.90f));
        if (set) {
            painter.Line(9.0f, y + 16.0f, 14.0f, y + 23.0f, 3.0f, Rgb(0.15f, 0.35f, 0.10f));
            painter.Line(14.0f, y + 23.0f, 24.0f, y + 9.0f, 3.0f, Rgb(0.15f, 0.35f, 0.10f));
            painter.Disc(48.0f, y + 16.0f, 5.5f, Rgb(0.15f, 0.35f, 0.10f));
        }
    }
    FlipBands(image, 32);
    return image;
}

// A chevron pointing down (or up) as the skin shows it.
cImage Arrow(bool down)
{
    cImage image(16, 16, Rgb(0.9f, 0.9f, 0.9f, 0.0f));
    cTexturePainter painter(image);
    const f32 wing = down ? 5.5f : 10.5f, tip = down ? 10.5f : 5.5f;
    painter.Line(4.0f, wing, 8.0f, tip, 2.0f, Rgb(0.95f, 0.95f, 0.95f));
    painter.Line(8.0f, tip, 12.0f, wing, 2.0f, Rgb(0.95f, 0.95f, 0.95f));
    FlipBands(image, 16);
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
    SaveTga(root, folder + "Background.tga",
            Solid(64, 64, Rgb(0.22f, 0.26f, 0.32f, 0.9f), Rgb(0.14f, 0.17f, 0.22f, 0.9f), frame, 0), 4);
    SaveTga(root, folder + "Button.tga", TwoStatePanel(64, 64, 5), 4);
    SaveTga(root, folder + "ButtonSmall.tga", TwoStatePanel(32, 32, 3), 4);
    SaveTga(root, folder + "CheckRadio.tga", CheckRadio(), 4);
    SaveTga(root, folder + "Cursors.tga", Cursors(), 4);
    SaveTga(root, folder + "GroupBox.tga",
            Solid(16, 16, Rgb(0.55f, 0.60f, 0.68f, 0.0f), Rgb(0.55f, 0.60f, 0.68f, 0.0f), Rgb(0.70f, 0.75f, 0.82f), 3), 4);
    SaveTga(root, folder + "Lowered.tga",
            Solid(32, 32, Rgb(0.08f, 0.10f, 0.13f, 0.9f), Rgb(0.12f, 0.14f, 0.18f, 0.9f), Rgb(0.45f, 0.50f, 0.58f), 4), 4);
    SaveTga(root, folder + "Tabs.tga", TwoStatePanel(64, 64, 6), 4);
    SaveTga(root, folder + "Window.tga", WindowFrame(frame), 4);
    SaveTga(root, folder + "Pannel.tga",
            Solid(64, 64, Rgb(0.28f, 0.32f, 0.38f, 0.9f), Rgb(0.20f, 0.23f, 0.28f, 0.9f), frame, 6), 4);
    SaveTga(root, folder + "Slider.tga",
            Solid(16, 16, Rgb(0.12f, 0.14f, 0.18f, 0.9f), Rgb(0.25f, 0.28f, 0.34f, 0.9f), frame, 4), 4);
    SaveTga(root, folder + "SliderThumb.tga",
            Solid(16, 16, Rgb(0.75f, 0.80f, 0.88f), Rgb(0.45f, 0.50f, 0.58f), frame, 7), 4);
    SaveTga(root, folder + "Down.tga", Arrow(true), 4);
    SaveTga(root, folder + "Up.tga", Arrow(false), 4);
}

} // namespace quorbel::tools
