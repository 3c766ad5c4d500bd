#pragma once
// The OpenGL 4.5 compatibility context that a device draws with, made on the
// SDL window behind the device window.

#include <SDL.h>

#include <functional>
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
    // Once that window is gone, a hidden window of the context's own stands in,
    // so that objects can still be deleted.
    void MakeCurrent();
    // Makes the context current on another window of the same kind (the
    // caller knows it is open).
    bool MakeCurrentOn(SDL_Window* window);
    void Swap(SDL_Window* window);

    // Runs `query` with an OpenGL context current: the current one, or one
    // made for the call on a hidden window of its own. False when no context
    // can be made.
    static bool Probe(const std::function<void()>& query);

    // Whether a window is still open (SDL windows are known by their id).
    static bool IsAlive(SDL_Window* window, Uint32 id) { return id != 0 && SDL_GetWindowFromID(id) == window; }

private:
    cGLContext(SDL_Window* window, SDL_GLContext context)
        : m_window(window), m_windowId(SDL_GetWindowID(window)), m_context(context)
    {
    }

    SDL_Window* m_window;
    Uint32 m_windowId;
    SDL_GLContext m_context;
    SDL_Window* m_currentWindow = nullptr;
    SDL_Window* m_standIn = nullptr;
};

} // namespace quorbel::d3d
