#pragma once
// The mouse on a modal dialog, as the window system delivers it, and the
// dialog's picture as last drawn. Header-only: for tests that link the
// Windows substitute.

#include <windows.h>
#include <win_internal.h>
#include <win_test_hooks.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testsupport {

// A control's rectangle in its dialog's client pixels.
inline RECT DialogItemRect(HWND dialog, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    POINT low{rect.left, rect.top};
    POINT high{rect.right, rect.bottom};
    ScreenToClient(dialog, &low);
    ScreenToClient(dialog, &high);
    return RECT{low.x, low.y, high.x, high.y};
}

inline POINT Centre(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The left button and the pointer, at client pixels of the dialog.
inline void MouseMove(HWND dialog, POINT at)
{
    WinTestInjectMouseMove(dialog, at.x, at.y);
}
inline void MousePress(HWND dialog, POINT at)
{
    WinTestInjectMouseButton(dialog, VK_LBUTTON, true, at.x, at.y);
}
inline void MouseRelease(HWND dialog, POINT at)
{
    WinTestInjectMouseButton(dialog, VK_LBUTTON, false, at.x, at.y);
}

// The dialog's last drawn frame, RGB, row by row; empty when it cannot be read.
struct sDialogPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    // Whether the two pictures differ by more than tolerance in a channel
    // somewhere in area (clipped to the picture).
    bool DiffersIn(const sDialogPicture& other, RECT area, int tolerance = 2) const
    {
        if (other.width != width || other.height != height)
            return true;
        for (int y = area.top < 0 ? 0 : area.top; y < area.bottom && y < height; ++y)
            for (int x = area.left < 0 ? 0 : area.left; x < area.right && x < width; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3 + c;
                    if (std::abs(rgb[at] - other.rgb[at]) > tolerance)
                        return true;
                }
        return false;
    }
};

inline sDialogPicture ReadDialogPicture(HWND dialog)
{
    sDialogPicture picture;
    SDL_Window* window = WinInternalGetSDLWindow(dialog);
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    int width = 0, height = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &width, &height) != 0)
        return picture;
    std::vector<Uint8> rgba(static_cast<std::size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), width * 4) != 0)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        picture.rgb.insert(picture.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return picture;
}

// A rectangle grown by margin on every side.
inline RECT Grown(RECT rect, int margin)
{
    return RECT{rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin};
}

} // namespace testsupport
