#pragma once

#include <functional>
#include <string>

#include "content_common/image.h"
#include "content_common/noise.h"

namespace quorbel::tools {

// Small painting helpers over a picture, all anti-aliased by distance.
class cTexturePainter {
public:
    explicit cTexturePainter(cImage& image) : m_Image(image) {}

    void Disc(f32 cx, f32 cy, f32 radius, const sRGBA& colour);
    void Ellipse(f32 cx, f32 cy, f32 rx, f32 ry, f32 angle, const sRGBA& colour);
    void Line(f32 x0, f32 y0, f32 x1, f32 y1, f32 width, const sRGBA& colour);
    // Rounded rectangle with an outline and a vertical shading of the fill.
    void Panel(f32 x0, f32 y0, f32 x1, f32 y1, f32 radius, const sRGBA& top, const sRGBA& bottom,
               const sRGBA& border);

private:
    cImage& m_Image;
};

// A picture whose every pixel is pixel(x, y), row 0 at the top.
cImage Paint(s32 width, s32 height, const std::function<sRGBA(s32 x, s32 y)>& pixel);

// Tileable fractal noise of a picture of the given size, period in lattice cells.
f32 TiledNoise(const cNoise& noise, s32 x, s32 y, s32 size, s32 period, s32 octaves);

// Output helpers: root folder plus the archive member name.
void SaveTga(const std::string& root, const std::string& member, const cImage& image, s32 channels);

// Texture groups.
void MakeTerrainTextures(const std::string& root);
void MakeSkyTextures(const std::string& root);
void MakeWaterTextures(const std::string& root);
void MakeVegetationTextures(const std::string& root);
void MakeBuildingTextures(const std::string& root);
void MakeEffectTextures(const std::string& root);
void MakeScreenTextures(const std::string& root);
void MakeSkinTextures(const std::string& root);

} // namespace quorbel::tools
