/*
 * Reads a PNG into a packed 8-bit RGB buffer through libpng's simplified API and answers pixel and
 * rectangle queries over it. Load replaces size and pixels only when the whole read succeeds.
 * Pixel returns black outside the picture. Stats clamps its rectangle and gathers colour sums,
 * luma, luma squared, and dark and sky-like counts in one pass.
 */
#include "frame_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <png.h>

namespace e2e {

namespace {

// RAII for libpng's simplified reader.
class cPngReader
{
public:
    cPngReader()
    {
        // The simplified reader needs a zeroed struct with its version set before begin_read.
        std::memset(&m_image, 0, sizeof m_image);
        m_image.version = PNG_IMAGE_VERSION;
    }
    ~cPngReader() { png_image_free(&m_image); }
    cPngReader(const cPngReader&) = delete;
    cPngReader& operator=(const cPngReader&) = delete;

    png_image& Image() { return m_image; }

private:
    png_image m_image;
};

double Luma(const sRgb& c)
{
    // BT.601 weights: white (255, 255, 255) gives 255.
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

bool SkyLike(const sRgb& c)
{
    // (120, 150, 200) counts as sky: blue exceeds red by more than 10, is at least green, and the
    // sum 470 is over 300.
    return c.b > c.r + 10 && c.b >= c.g && c.r + c.g + c.b > 300;
}

} // namespace

bool cFrameImage::Load(const std::string& path, std::string& error)
{
    cPngReader reader;
    png_image& image = reader.Image();
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return false;
    }
    // The format is set between begin_read and finish_read, so any PNG is converted to 3 bytes per
    // pixel with no alpha.
    image.format = PNG_FORMAT_RGB;
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        error = path + ": unexpected size";
        return false;
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        return false;
    }
    m_width = static_cast<int>(image.width);
    m_height = static_cast<int>(image.height);
    m_rgb = std::move(pixels);
    return true;
}

sRgb cFrameImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    // Row-major indexing: in a 512-wide picture, pixel (2, 1) starts at byte (512 + 2) * 3 = 1542.
    const std::uint8_t* p = &m_rgb[(static_cast<size_t>(y) * m_width + x) * 3];
    return {p[0], p[1], p[2]};
}

sRegionStats cFrameImage::Stats(int left, int top, int right, int bottom) const
{
    left = std::clamp(left, 0, m_width);
    // Right never falls below left, so a reversed rectangle yields a count of zero and all-zero
    // stats.
    right = std::clamp(right, left, m_width);
    top = std::clamp(top, 0, m_height);
    bottom = std::clamp(bottom, top, m_height);
    sRegionStats stats;
    const double count = static_cast<double>(right - left) * (bottom - top);
    if (count <= 0)
        return stats;
    double sumLuma2 = 0, dark = 0, sky = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const sRgb c = Pixel(x, y);
            const double luma = Luma(c);
            stats.meanR += c.r;
            stats.meanG += c.g;
            stats.meanB += c.b;
            stats.meanLuma += luma;
            sumLuma2 += luma * luma;
            dark += luma < 16.0 ? 1.0 : 0.0;
            sky += SkyLike(c) ? 1.0 : 0.0;
        }
    stats.meanR /= count;
    stats.meanG /= count;
    stats.meanB /= count;
    stats.meanLuma /= count;
    // The variance is mean(L²) minus mean², floored at 0 against rounding.
    stats.lumaStdDev = std::sqrt(std::max(0.0, sumLuma2 / count - stats.meanLuma * stats.meanLuma));
    stats.darkFraction = dark / count;
    stats.skyFraction = sky / count;
    return stats;
}

} // namespace e2e
