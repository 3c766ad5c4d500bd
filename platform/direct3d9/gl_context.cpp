/*
 * Creates and switches the OpenGL 4.5 compatibility context through SDL. Create and Probe share
 * one set of context attributes. MakeCurrent and MakeCurrentOn skip the SDL call when the context
 * is already current on the wanted window, which m_currentWindow tracks. Once the device window is
 * gone, MakeCurrent moves to a hidden 1x1 window so that GL objects can still be deleted.
 */
#include "gl_context.h"

#include <epoxy/gl.h>

namespace quorbel::d3d {

namespace {

void SetContextAttributes()
{
    // These attributes apply to the next SDL_GL_CreateContext call, so they are set right before
    // each creation.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace

std::unique_ptr<cGLContext> cGLContext::Create(SDL_Window* window, std::string& error)
{
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
    {
        error = "the window cannot take an OpenGL context";
        return nullptr;
    }
    SetContextAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        error = std::string("no OpenGL 4.5 compatibility context: ") + SDL_GetError();
        return nullptr;
    }
    // The driver can return an older context than requested, so the version is checked on the
    // context that was made. If it is too old, that context is deleted before returning.
    if (epoxy_gl_version() < 45)
    {
        SDL_GL_DeleteContext(context);
        error = "OpenGL 4.5 is not available";
        return nullptr;
    }
    // A swap interval of 0 turns off vsync for this context.
    SDL_GL_SetSwapInterval(0);
    std::unique_ptr<cGLContext> result(new cGLContext(window, context));
    // SDL makes a new context current on its window, so tracking starts at that window.
    result->m_currentWindow = window;
    return result;
}

bool cGLContext::Probe(const std::function<void()>& query)
{
    // When a context is already current, the query runs on it and nothing is created or released.
    if (SDL_GL_GetCurrentContext())
    {
        query();
        return true;
    }
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return false;
    SetContextAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    const bool made = context && epoxy_gl_version() >= 45;
    if (made)
        query();
    // The temporary context is released before it is deleted, which leaves no context current
    // after the call.
    SDL_GL_MakeCurrent(window, nullptr);
    if (context)
        SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return made;
}

cGLContext::~cGLContext()
{
    // The context is released only when it is the current one, so a context that another owner
    // made current is left alone.
    if (SDL_GL_GetCurrentContext() == m_context)
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    SDL_GL_DeleteContext(m_context);
    if (m_standIn)
        SDL_DestroyWindow(m_standIn);
}

void cGLContext::MakeCurrent()
{
    // The window is checked by its id, because the pointer alone may still refer to a window that
    // has been closed.
    if (!IsAlive(m_window, m_windowId))
    {
        if (!m_standIn)
            m_standIn = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // If even the hidden window cannot be made, the call returns without making anything
        // current.
        if (!m_standIn)
            return;
        m_window = m_standIn;
        m_windowId = SDL_GetWindowID(m_standIn);
        // Clearing the tracked window forces the switch below onto the hidden window.
        m_currentWindow = nullptr;
    }
    if (SDL_GL_GetCurrentContext() != m_context || m_currentWindow != m_window)
    {
        SDL_GL_MakeCurrent(m_window, m_context);
        m_currentWindow = m_window;
    }
}

bool cGLContext::MakeCurrentOn(SDL_Window* window)
{
    // Returns early when the context is already current on that window. Otherwise a null window
    // fails without calling SDL.
    if (SDL_GL_GetCurrentContext() == m_context && m_currentWindow == window)
        return true;
    if (!window)
        return false;
    // The tracked window changes only when the switch succeeds, so a failure leaves it on the
    // previous window.
    if (SDL_GL_MakeCurrent(window, m_context) != 0)
        return false;
    m_currentWindow = window;
    return true;
}

void cGLContext::Swap(SDL_Window* window)
{
    SDL_GL_SwapWindow(window);
}

} // namespace quorbel::d3d
