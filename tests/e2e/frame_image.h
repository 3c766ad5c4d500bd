#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct sRgb
{
    int r = 0, g = 0, b = 0;
};

// Colour statistics over a rectangle of a picture.
struct sRegionStats
{
    double meanR = 0, meanG = 0, meanB = 0;
    double meanLuma = 0;
    double lumaStdDev = 0;
    double darkFraction = 0; // pixels with luma below 16
    double skyFraction = 0;  // bright pixels with blue above red and green
};

// A captured frame read from a PNG file as 8-bit RGB, row 0 at the top.
class cFrameImage
{
public:
    // False with a message when the file is missing or no PNG.
    bool Load(const std::string& path, std::string& error);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    sRgb Pixel(int x, int y) const;

    // Rows [top, bottom) and columns [left, right), clamped to the picture.
    sRegionStats Stats(int left, int top, int right, int bottom) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_rgb;
};

} // namespace e2e
