#pragma once

// Draws a dialog window and its controls with Dear ImGui on an SDL renderer,
// and turns what a person does with them into control actions.

#include "windows.h"

#include <deque>
#include <memory>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct ImGuiContext;
union SDL_Event;

namespace winsub {

class cWindowPicture;

class cDialogView
{
public:
    // points: the template's font size.
    cDialogView(HWND dialog, int points);
    ~cDialogView();
    cDialogView(const cDialogView&) = delete;
    cDialogView& operator=(const cDialogView&) = delete;

    // False when nothing could be set up to draw on (the dialog still runs).
    bool IsReady() const { return m_context != nullptr; }
    // Takes the window events of the dialog's own window; true when it used
    // one. Keys and mouse buttons and motion go on as messages.
    bool HandleEvent(const SDL_Event& event);
    // Takes a left-button or motion message of the dialog window; true when
    // it used it.
    bool HandleMouseMessage(const MSG& msg);
    // The frame around the focused control: hidden by a mouse press, shown
    // again when the keyboard is used.
    void ShowFocusFrame(bool show) { m_focusFrame = show; }
    // Whether an event was taken since the last call, or mouse input still
    // waits for a frame.
    bool TakeChange();
    void Draw();
    // The first control whose text did not fit it in the last frame; 0 when
    // all fitted.
    int ClippedControl() const { return m_clipped; }

private:
    // The mouse as the controls see it; off the window it is at -FLT_MAX.
    struct sPointer
    {
        float x;
        float y;
        bool down;
    };

    // Whether the left button is down, as the last message told.
    bool ButtonHeld() const;
    void QueuePointer(float x, float y, bool down);
    void ApplyPointer();
    void DrawControl(HWND control);
    void CheckFit(HWND control, float needed, float width);
    void RenderDrawData();
    // A renderer that draws in memory, for a window SDL cannot draw into;
    // null when there is no such window either.
    SDL_Renderer* DrawInMemory();

    HWND m_dialog;
    SDL_Window* m_window = nullptr;
    // In memory: the picture and where it goes.
    SDL_Surface* m_canvas = nullptr;
    std::unique_ptr<cWindowPicture> m_picture;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_fontTexture = nullptr;
    ImGuiContext* m_context = nullptr;
    bool m_changed = true;
    int m_clipped = 0;
    bool m_focusFrame = true;
    sPointer m_pointer;
    std::deque<sPointer> m_pointerQueue;
};

} // namespace winsub
