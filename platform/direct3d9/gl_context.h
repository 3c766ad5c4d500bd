#pragma once
// The OpenGL 4.5 compatibility context that a device draws with, made on the
// SDL window behind the device window.

#include <SDL.h>

#include <memory>
#include <string>

namespace quorbel::d3d {

class cGLContext
{
public:
    // Null (and error set) when no context can be made on the window.
    static std::unique_ptr<cGLContext> Create(SDL_Window* window, std::string& error);
    ~cGLContext();
    cGLContext(const cGLContext&) = delete;
    cGLContext& operator=(const cGLContext&) = delete;

    SDL_Window* Window() const { return m_window; }
    // Makes the context current on its own window (when it is not current).
    void MakeCurrent();
    // Makes the context current on another window of the same kind.
    bool MakeCurrentOn(SDL_Window* window);
    void Swap(SDL_Window* window);

private:
    cGLContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}

    SDL_Window* m_window;
    SDL_GLContext m_context;
    SDL_Window* m_currentWindow = nullptr;
};

} // namespace quorbel::d3d
