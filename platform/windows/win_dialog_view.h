#pragma once

// Draws a dialog window and its controls with Dear ImGui on an SDL renderer,
// and turns what a person does with them into control actions.

#include "windows.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct ImGuiContext;
union SDL_Event;

namespace winsub {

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
    // Takes the mouse and window events of the dialog's own window; true
    // when it used one. Keys go on as messages, to the dialog's keyboard
    // handling.
    bool HandleEvent(const SDL_Event& event);
    // Whether an event was taken since the last call.
    bool TakeChange();
    void Draw();
    // The first control whose text did not fit it in the last frame; 0 when
    // all fitted.
    int ClippedControl() const { return m_clipped; }

private:
    void DrawControl(HWND control);
    void CheckFit(HWND control, float needed, float width);
    void RenderDrawData();

    HWND m_dialog;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_fontTexture = nullptr;
    ImGuiContext* m_context = nullptr;
    bool m_changed = true;
    int m_clipped = 0;
};

} // namespace winsub
