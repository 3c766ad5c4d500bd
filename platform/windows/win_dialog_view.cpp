/*
 * Draws a dialog's child controls with Dear ImGui into an SDL renderer for the dialog's SDL window
 * and turns ImGui's clicks, selections and slides into the controls' user actions. The renderer is
 * the window's own, a software one or, failing both, a software renderer on a memory surface shown
 * through cWindowPicture. The caller passes SDL events to HandleEvent and mouse messages to
 * HandleMouseMessage, which queue pointer states, then calls Draw while TakeChange reports true.
 * Each frame also records in m_clipped the id of the first control whose text does not fit.
 */
#include "win_dialog_view.h"

#include "win_controls.h"
#include "win_dialog_font.h"
#include "win_internal.h"
#include "win_window_picture.h"
#include "win_windows.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <cfloat>
#include <string>

namespace winsub {
namespace {

// An ImGui label that shows text and is told apart by the control handle.
std::string Label(const std::string& text, HWND control)
{
    // Text after "##" is hidden but makes the ImGui id unique: "OK" on handle 4096 becomes
    // "OK##4096".
    return text + "##" + std::to_string(reinterpret_cast<UINT_PTR>(control));
}

Uint32 EventWindowId(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_WINDOWEVENT: return event.window.windowID;
    // Event types not listed here are declined by HandleEvent.
    default: return 0;
    }
}

// ImGui's place for a mouse that is not over the window.
constexpr float kNoPointer = -FLT_MAX;

} // namespace

cDialogView::cDialogView(HWND dialog, int points)
    : m_dialog(dialog), m_window(WinInternalGetSDLWindow(dialog)), m_pointer{kNoPointer, kNoPointer, false}
{
    // Without a window or renderer the view has no context, and Draw only drops queued pointer
    // states.
    if (!m_window)
        return;
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer)
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer)
        m_renderer = DrawInMemory();
    if (!m_renderer)
    {
        SDL_Log("dialog: no renderer: %s", SDL_GetError());
        return;
    }
    // The font atlas is shared with every dialog of this point size; the context does not own it.
    m_context = ImGui::CreateContext(DialogFont(points).atlas);
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    // No settings or log files are written.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForSDLRenderer(m_window);

    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    m_fontTexture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (m_fontTexture)
    {
        // The pitch is four bytes a pixel; blending lets glyph edges fade into the background.
        SDL_UpdateTexture(m_fontTexture, nullptr, pixels, width * 4);
        SDL_SetTextureBlendMode(m_fontTexture, SDL_BLENDMODE_BLEND);
    }
}

cDialogView::~cDialogView()
{
    if (m_context)
    {
        // The backend works on the current context, so it is made current before shutdown.
        ImGui::SetCurrentContext(m_context);
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(m_context);
    }
    if (m_fontTexture)
        SDL_DestroyTexture(m_fontTexture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_canvas)
        SDL_FreeSurface(m_canvas);
}

SDL_Renderer* cDialogView::DrawInMemory()
{
    auto picture = std::make_unique<cWindowPicture>(m_window);
    int width = 0, height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    // The in-memory path needs a usable picture and a window of positive size.
    if (!picture->IsReady() || width <= 0 || height <= 0)
        return nullptr;
    m_canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = m_canvas ? SDL_CreateSoftwareRenderer(m_canvas) : nullptr;
    // The picture is kept only when the renderer was made; otherwise it is freed on return, and
    // the canvas in the destructor.
    if (renderer)
        m_picture = std::move(picture);
    return renderer;
}

bool cDialogView::HandleEvent(const SDL_Event& event)
{
    if (!m_window || EventWindowId(event) != SDL_GetWindowID(m_window))
        return false;
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        // Closing the window is posted as WM_CLOSE to the dialog.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            PostMessage(m_dialog, WM_CLOSE, 0, 0);
        else if (event.window.event == SDL_WINDOWEVENT_LEAVE && !ButtonHeld())
            QueuePointer(kNoPointer, kNoPointer, false);
        // Losing the window ends a press without a click; a dragged knob
        // stays where it was.
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && ButtonHeld())
            QueuePointer(kNoPointer, kNoPointer, false);
        break;
    case SDL_MOUSEWHEEL:
        // Only the wheel goes through the backend; the mouse position comes from queued messages.
        if (m_context)
        {
            ImGui::SetCurrentContext(m_context);
            ImGui_ImplSDL2_ProcessEvent(&event);
        }
        break;
    default: return false;
    }
    // Any window event for this window, resizes included, asks for a redraw.
    m_changed = true;
    return true;
}

bool cDialogView::HandleMouseMessage(const MSG& msg)
{
    if (msg.hwnd != m_dialog)
        return false;
    const float x = static_cast<float>(GET_X_LPARAM(msg.lParam));
    const float y = static_cast<float>(GET_Y_LPARAM(msg.lParam));
    switch (msg.message)
    {
    case WM_MOUSEMOVE: QueuePointer(x, y, ButtonHeld()); break;
    case WM_LBUTTONDOWN:
    // A double click counts as a press; a press hides the focus frame.
    case WM_LBUTTONDBLCLK:
        QueuePointer(x, y, true);
        m_focusFrame = false;
        break;
    case WM_LBUTTONUP: QueuePointer(x, y, false); break;
    default: return false;
    }
    m_changed = true;
    return true;
}

bool cDialogView::ButtonHeld() const
{
    // The newest queued state wins, since the queue runs ahead of what ImGui has seen.
    return m_pointerQueue.empty() ? m_pointer.down : m_pointerQueue.back().down;
}

void cDialogView::QueuePointer(float x, float y, bool down)
{
    m_pointerQueue.push_back({x, y, down});
}

// ImGui reads the mouse once a frame: each press and release gets a frame of
// its own, at its own place, so a quick click or the end of a drag is not
// lost; the motion between them is joined.
void cDialogView::ApplyPointer()
{
    // Example: moves to (1,1) and (2,2), a press, a release: frame 1 takes both moves, frame 2 the
    // press, frame 3 the release.
    bool moved = false;
    while (!m_pointerQueue.empty())
    {
        const sPointer next = m_pointerQueue.front();
        const bool button = next.down != m_pointer.down;
        if (button && moved)
            break;
        m_pointer = next;
        m_pointerQueue.pop_front();
        if (button)
            break;
        moved = true;
    }
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(m_pointer.x, m_pointer.y);
    io.MouseDown[0] = m_pointer.down;
}

bool cDialogView::TakeChange()
{
    // True while states remain queued, so the caller keeps drawing until the queue drains.
    const bool changed = m_changed || !m_pointerQueue.empty();
    m_changed = false;
    return changed;
}

void cDialogView::Draw()
{
    if (!m_context)
    {
        m_pointerQueue.clear();
        return;
    }
    ImGui::SetCurrentContext(m_context);
    // The atlas is shared by every dialog; its picture is this renderer's.
    ImGui::GetIO().Fonts->SetTexID(m_fontTexture);
    // Reset each frame so m_clipped reflects only the controls drawn now.
    m_clipped = 0;
    ImGui_ImplSDL2_NewFrame();
    // The mouse is the one the dialog's messages told of, not the one the
    // backend finds.
    ApplyPointer();
    ImGui::NewFrame();
    // One undecorated ImGui window covers the display, so control rectangles map to window pixels.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##dialog", nullptr, flags);
    for (HWND control : ChildWindows(m_dialog))
        DrawControl(control);
    ImGui::End();
    ImGui::Render();
    SDL_SetRenderDrawColor(m_renderer, 240, 240, 240, 255);
    SDL_RenderClear(m_renderer);
    RenderDrawData();
    SDL_RenderPresent(m_renderer);
    // In memory mode the frame drawn on the canvas is shown through the picture.
    if (m_picture)
        m_picture->Show(*m_canvas);
}

void cDialogView::DrawControl(HWND control)
{
    const sWindow* window = FindWindowRecord(control);
    const sControl* state = FindControl(control);
    // Hidden windows and windows that are not controls are not drawn.
    if (!window || !state || !window->visible)
        return;
    const ImVec2 position(static_cast<float>(window->rect.left), static_cast<float>(window->rect.top));
    const ImVec2 size(static_cast<float>(window->rect.right - window->rect.left),
                      static_cast<float>(window->rect.bottom - window->rect.top));
    ImGui::SetCursorPos(position);
    // Every case breaks to the end, so EndDisabled always balances this call.
    ImGui::BeginDisabled(!window->enabled);
    switch (state->kind)
    {
    case eControlKind::Label:
        ImGui::TextUnformatted(window->title.c_str());
        CheckFit(control, ImGui::CalcTextSize(window->title.c_str()).x, size.x);
        break;
    case eControlKind::GroupBox:
    {
        const ImVec2 origin = ImGui::GetWindowPos();
        // The frame starts 6 pixels lower so the title's middle lies on its top edge.
        const ImVec2 topLeft(origin.x + position.x, origin.y + position.y + 6.0f);
        const ImVec2 bottomRight(origin.x + position.x + size.x, origin.y + position.y + size.y);
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        drawList->AddRect(topLeft, bottomRight, ImGui::GetColorU32(ImGuiCol_Border));
        // The title sits on the frame's top edge, over a gap in the line.
        const ImVec2 textSize = ImGui::CalcTextSize(window->title.c_str());
        const ImVec2 gap(topLeft.x + 6.0f, origin.y + position.y);
        // The gap starts 6 pixels in and is 4 pixels wider than the title, filled with the window
        // background.
        drawList->AddRectFilled(gap, ImVec2(gap.x + textSize.x + 4.0f, gap.y + textSize.y),
                                ImGui::GetColorU32(ImGuiCol_WindowBg));
        ImGui::SetCursorPos(ImVec2(position.x + 8.0f, position.y));
        ImGui::TextUnformatted(window->title.c_str());
        // Needs the title plus 8 pixels of margin on each side.
        CheckFit(control, textSize.x + 16.0f, size.x);
        break;
    }
    case eControlKind::PushButton:
        if (ImGui::Button(Label(window->title, control).c_str(), size))
            ClickControl(control);
        // The default button (Enter presses it) wears a darker frame.
        if ((window->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                                ImGui::GetColorU32(ImGuiCol_Text), 0.0f, 0, 1.0f);
        CheckFit(control, ImGui::CalcTextSize(window->title.c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f,
                 size.x);
        break;
    case eControlKind::CheckBox:
    {
        // A copy: ImGui's toggle is discarded, and the state changes only through ClickControl.
        bool checked = state->check == BST_CHECKED;
        if (ImGui::Checkbox(Label(window->title, control).c_str(), &checked))
            ClickControl(control);
        CheckFit(control, ImGui::GetItemRectSize().x, size.x);
        break;
    }
    case eControlKind::ComboBox:
    {
        const int selection = state->selection;
        // No selection shows an empty preview.
        const char* preview = selection >= 0 ? state->items[selection].c_str() : "";
        ImGui::SetNextItemWidth(size.x);
        if (ImGui::BeginCombo(Label("", control).c_str(), preview))
        {
            // A copy, because SelectInCombo notifies the parent, which may change the list while
            // this loop runs.
            const std::vector<std::string> items = state->items;
            for (int i = 0; i < static_cast<int>(items.size()); ++i)
            {
                if (ImGui::Selectable(Label(items[i], control).c_str(), i == selection))
                    SelectInCombo(control, i);
                // The list opens with its selected row in view.
                if (i == selection && ImGui::IsWindowAppearing())
                    ImGui::SetScrollHereY();
            }
            ImGui::EndCombo();
        }
        break;
    }
    case eControlKind::Trackbar:
    {
        int value = state->position;
        ImGui::SetNextItemWidth(size.x);
        // No text entry: a trackbar only slides.
        if (ImGui::SliderInt(Label("", control).c_str(), &value, state->rangeMin, state->rangeMax, "",
                             ImGuiSliderFlags_NoInput))
            MoveTrackbar(control, value);
        if (ImGui::IsItemDeactivatedAfterEdit())
            ReleaseTrackbar(control);
        break;
    }
    }
    // A control pressed with the mouse takes the focus, as a click does.
    if (ImGui::IsItemActivated() && (window->style & WS_TABSTOP) && GetFocus() != control)
        SetFocus(control);
    if (m_focusFrame && GetFocus() == control)
    {
        const ImVec2 low = ImGui::GetItemRectMin();
        const ImVec2 high = ImGui::GetItemRectMax();
        // A 2-pixel frame, 3 pixels outside the item with rounded corners.
        ImGui::GetWindowDrawList()->AddRect(ImVec2(low.x - 3.0f, low.y - 3.0f), ImVec2(high.x + 3.0f, high.y + 3.0f),
                                            ImGui::GetColorU32(ImGuiCol_NavHighlight), 3.0f, 0, 2.0f);
    }
    ImGui::EndDisabled();
}

void cDialogView::CheckFit(HWND control, float needed, float width)
{
    // The half pixel allows for rounding: 80.3 fits in 80, 81 does not; only the first overflow of
    // a frame is kept.
    if (needed > width + 0.5f && m_clipped == 0)
        m_clipped = GetDlgCtrlID(control);
}

void cDialogView::RenderDrawData()
{
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data)
        return;
    for (int n = 0; n < data->CmdListsCount; ++n)
    {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        for (const ImDrawCmd& command : list->CmdBuffer)
        {
            // Callbacks are not supported and are skipped.
            if (command.UserCallback)
                continue;
            // ImGui gives clip rectangles as corners; SDL wants origin and size relative to the
            // display.
            const SDL_Rect clip{static_cast<int>(command.ClipRect.x - data->DisplayPos.x),
                                static_cast<int>(command.ClipRect.y - data->DisplayPos.y),
                                static_cast<int>(command.ClipRect.z - command.ClipRect.x),
                                static_cast<int>(command.ClipRect.w - command.ClipRect.y)};
            if (clip.w <= 0 || clip.h <= 0)
                continue;
            SDL_RenderSetClipRect(m_renderer, &clip);
            // Indices count from VtxOffset, so the vertex arrays start there and run to the end of
            // the list.
            const ImDrawVert* base = vertices + command.VtxOffset;
            SDL_RenderGeometryRaw(m_renderer, static_cast<SDL_Texture*>(command.GetTexID()),
                                  reinterpret_cast<const float*>(&base->pos), sizeof(ImDrawVert),
                                  reinterpret_cast<const SDL_Color*>(&base->col), sizeof(ImDrawVert),
                                  reinterpret_cast<const float*>(&base->uv), sizeof(ImDrawVert),
                                  list->VtxBuffer.Size - static_cast<int>(command.VtxOffset),
                                  list->IdxBuffer.Data + command.IdxOffset, static_cast<int>(command.ElemCount),
                                  sizeof(ImDrawIdx));
        }
    }
    // The clip is cleared so later drawing on the renderer is not cut.
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

} // namespace winsub
