/*
 * Draws an ARGB8888 surface onto an X11 window through an XImage whose pixels are the window
 * visual's own values. The constructor gathers the display, the window attributes and a GC into
 * sX11, and keeps them only if every step succeeds. For a visual without colour masks it also
 * allocates a colour cube from the window's colormap. Show maps each source pixel through
 * sX11::Pixel and puts the image at the top-left corner. Pixel either scales each channel into the
 * masks or picks the nearest cube entry.
 */
#include "win_window_picture.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

namespace winsub {
namespace {

// Levels a channel has in the colour cube taken from a colormap.
constexpr int kCubeLevels = 6;

// A channel of 0..255 as the bits of mask (contiguous) hold it.
unsigned long ToMask(unsigned value, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = __builtin_ctzl(mask);
    const unsigned long top = mask >> shift;
    // Scales with rounding into the mask's width. For mask 0xF800, shift is 11 and top is 31: 255
    // gives 31 << 11 = 0xF800, and 128 gives 16 << 11.
    return ((value * top + 127) / 255) << shift;
}

int CubeLevel(unsigned value)
{
    // Rounds 0..255 to a level from 0 to 5: 128 gives (640 + 127) / 255 = 3.
    return static_cast<int>((value * (kCubeLevels - 1) + 127) / 255);
}

} // namespace

struct cWindowPicture::sX11
{
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XWindowAttributes attributes{};
    // With a visual that has no colour masks: the colour cube's pixels, and
    // those of them this picture allocated.
    std::vector<unsigned long> cube;
    // Only these pixels are freed. The black and white pixels used where allocation failed belong
    // to the screen.
    std::vector<unsigned long> allocated;

    // Also runs when the constructor gives up midway; allocated is then empty and gc may be null.
    ~sX11()
    {
        if (!allocated.empty())
            XFreeColors(display, attributes.colormap, allocated.data(), static_cast<int>(allocated.size()), 0);
        if (gc)
            XFreeGC(display, gc);
    }

    bool HasMasks() const
    {
        const int kind = attributes.visual->c_class;
        return kind == TrueColor || kind == DirectColor;
    }

    // The cube's colours from the window's colormap; black or white where
    // it has no room.
    void TakeCube()
    {
        const int screen = XScreenNumberOfScreen(attributes.screen);
        for (int i = 0; i < kCubeLevels * kCubeLevels * kCubeLevels; ++i)
        {
            // Entry i holds red level * 36 + green level * 6 + blue level, the same order Pixel
            // uses to index the cube.
            const int level[3] = {i / (kCubeLevels * kCubeLevels), i / kCubeLevels % kCubeLevels, i % kCubeLevels};
            XColor colour{};
            colour.red = static_cast<unsigned short>(level[0] * 65535 / (kCubeLevels - 1));
            colour.green = static_cast<unsigned short>(level[1] * 65535 / (kCubeLevels - 1));
            colour.blue = static_cast<unsigned short>(level[2] * 65535 / (kCubeLevels - 1));
            colour.flags = DoRed | DoGreen | DoBlue;
            // If the colormap has no room, a colour whose levels add up to 8 or more of the
            // maximum 15 takes the screen's white pixel; any darker colour takes black.
            if (XAllocColor(display, attributes.colormap, &colour))
            {
                cube.push_back(colour.pixel);
                allocated.push_back(colour.pixel);
            }
            else
                cube.push_back(level[0] + level[1] + level[2] >= 8 ? WhitePixel(display, screen)
                                                                 : BlackPixel(display, screen));
        }
    }

    unsigned long Pixel(Uint32 argb) const
    {
        const unsigned r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
        if (HasMasks())
        {
            const Visual& visual = *attributes.visual;
            return ToMask(r, visual.red_mask) | ToMask(g, visual.green_mask) | ToMask(b, visual.blue_mask);
        }
        // Reached only when TakeCube has filled the cube, which the constructor does for every
        // visual without masks.
        return cube[static_cast<std::size_t>((CubeLevel(r) * kCubeLevels + CubeLevel(g)) * kCubeLevels + CubeLevel(b))];
    }
};

cWindowPicture::cWindowPicture(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Any failure here or below leaves m_x null, so IsReady is false and Show does nothing.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    auto x = std::make_unique<sX11>();
    x->display = info.info.x11.display;
    x->window = info.info.x11.window;
    if (!XGetWindowAttributes(x->display, x->window, &x->attributes))
        return;
    x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    if (!x->gc)
        return;
    if (!x->HasMasks())
        x->TakeCube();
    // Without a window manager nobody puts the window's own colours on a
    // screen that shows one colormap at a time.
    if (x->attributes.colormap != DefaultColormapOfScreen(x->attributes.screen))
        XInstallColormap(x->display, x->attributes.colormap);
    m_x = std::move(x);
}

cWindowPicture::~cWindowPicture() = default;

void cWindowPicture::Show(const SDL_Surface& pixels)
{
    if (!m_x || pixels.format->format != SDL_PIXELFORMAT_ARGB8888)
        return;
    sX11& x = *m_x;
    // Null data and 0 bytes-per-line let Xlib work out the row stride with 32-bit padding; the
    // buffer below is sized from that stride.
    XImage* image = XCreateImage(x.display, x.attributes.visual, static_cast<unsigned>(x.attributes.depth), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(pixels.w), static_cast<unsigned>(pixels.h), 32, 0);
    if (!image)
        return;
    // XDestroyImage frees the data with free().
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * pixels.h));
    if (!image->data)
    {
        XDestroyImage(image);
        return;
    }
    for (int row = 0; row < pixels.h; ++row)
    {
        // Rows are stepped by the surface's pitch, which can be larger than w * 4.
        const Uint8* bytes = static_cast<const Uint8*>(pixels.pixels) + row * pixels.pitch;
        const auto* line = reinterpret_cast<const Uint32*>(bytes);
        for (int column = 0; column < pixels.w; ++column)
            XPutPixel(image, column, row, x.Pixel(line[column]));
    }
    XPutImage(x.display, x.window, x.gc, image, 0, 0, 0, 0, static_cast<unsigned>(pixels.w),
              static_cast<unsigned>(pixels.h));
    XDestroyImage(image);
    XFlush(x.display);
}

} // namespace winsub
