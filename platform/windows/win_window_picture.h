#pragma once

// A picture drawn in memory, put on an X window that SDL cannot draw into
// (one of a visual SDL has no pixel format for, as on an 8-bit server): every
// pixel becomes the window's own colour value.

#include <memory>

struct SDL_Surface;
struct SDL_Window;

namespace winsub {

class cWindowPicture
{
public:
    explicit cWindowPicture(SDL_Window* window);
    ~cWindowPicture();
    cWindowPicture(const cWindowPicture&) = delete;
    cWindowPicture& operator=(const cWindowPicture&) = delete;

    // False when the window is no X window or takes no picture.
    bool IsReady() const { return m_x != nullptr; }
    // Puts pixels (ARGB8888) at the window's top-left corner.
    void Show(const SDL_Surface& pixels);

private:
    struct sX11;
    std::unique_ptr<sX11> m_x;
};

} // namespace winsub
