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
    explicit cDialogView(HWND dialog);
    ~cDialogView();
    cDialogView(const cDialogView&) = delete;
    cDialogView& operator=(const cDialogView&) = delete;

    // False when nothing could be set up to draw on (the dialog still runs).
    bool IsReady() const { return m_context != nullptr; }
    // Takes the events of the dialog's own window; true when it used one.
    bool HandleEvent(const SDL_Event& event);
    void Draw();

private:
    void DrawControl(HWND control);
    void RenderDrawData();

    HWND m_dialog;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_fontTexture = nullptr;
    ImGuiContext* m_context = nullptr;
};

} // namespace winsub
