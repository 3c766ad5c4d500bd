#pragma once
// A hidden SDL window with a GL 4.5 compatibility context and a 32x32
// render target, for the shader linker tests.

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace d3dx9test {

class cGLTestContext
{
public:
    static constexpr int kSize = 32;

    cGLTestContext()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        // Keep the GL library loaded for the whole run (SDL unloads it with
        // the last GL window; the driver's allocations would show as leaks).
        static const bool loaded = SDL_GL_LoadLibrary(nullptr) == 0;
        if (!loaded)
            return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        m_window = SDL_CreateWindow("test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (m_window)
            m_context = SDL_GL_CreateContext(m_window);
        if (!m_context)
            return;
        glGenFramebuffers(1, &m_framebuffer);
        glGenRenderbuffers(2, m_renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffers[1]);
        glViewport(0, 0, kSize, kSize);
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    }

    ~cGLTestContext()
    {
        if (m_context) {
            glDeleteRenderbuffers(2, m_renderbuffers);
            glDeleteFramebuffers(1, &m_framebuffer);
            SDL_GL_DeleteContext(m_context);
        }
        if (m_window)
            SDL_DestroyWindow(m_window);
        // SDL's video stays up, as the Windows substitute keeps it.
    }

    cGLTestContext(const cGLTestContext&) = delete;
    cGLTestContext& operator=(const cGLTestContext&) = delete;

    bool Valid() const { return m_context != nullptr; }

    void Clear(float r, float g, float b, float a)
    {
        glClearColor(r, g, b, a);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // RGBA of pixel (x, y), y counted from the bottom row.
    std::array<int, 4> Pixel(int x, int y) const
    {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    GLuint m_framebuffer = 0;
    GLuint m_renderbuffers[2] = {};
};

} // namespace d3dx9test
