/*
 * Implements a top-level window: a container with no parent that tracks which control holds
 * keyboard focus and routes characters and keys to it. When docking flags are set, it snaps itself
 * to the screen edges after each update. Mouse input goes to the pop-ups first, then to the
 * children, and presses are dropped when the pop-ups or nothing took the release. The window
 * record is written and read as caption, dock flags and threshold, followed by the container
 * record.
 */
#include "gui/window.h"

#include <cstdio>

#include "core/engine.h"
#include "core/log.h"
#include "gui/record_io.h"

namespace quorbel::gui {

cWindow::cWindow(const std::string& name, IWindowOwner* owner) : cContainer(name, nullptr), m_owner(owner) {}

void cWindow::SetEventHandler(u32 index, const tWindowHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cWindow::SetEventHandler( %s )::SetEventHandler : invalid event index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
}

u8 cWindow::SetDocking(u8 flags, f32 threshold)
{
    // Flags accumulate here and none are cleared, while the threshold is replaced.
    m_dockFlags |= flags;
    m_dockingThreshold = threshold;
    return flags;
}

void cWindow::Update()
{
    // A disabled window neither updates its children nor docks.
    if (!IsEnabled())
        return;
    cContainer::Update();
    Dock();
}

void cWindow::Dock()
{
    if (!g_pEngine)
        return;
    const f32 width = static_cast<f32>(g_pEngine->GetWidth());
    const f32 height = static_cast<f32>(g_pEngine->GetHeight());
    const f32 threshold = m_dockingThreshold;
    // On an 800 by 600 screen with threshold 10, a left edge at 7 under DOCK_LEFT moves to 0, and
    // a right edge at 795 under DOCK_RIGHT moves to 800. Right and bottom run last, so they win
    // when both opposite sides apply.
    sRect& rect = RectField();
    if (TestDockFlags(DOCK_LEFT) && rect.left <= threshold)
        rect.Offset(-rect.left, 0.0f);
    if (TestDockFlags(DOCK_TOP) && rect.top <= threshold)
        rect.Offset(0.0f, -rect.top);
    if (TestDockFlags(DOCK_BOTTOM) && height - threshold <= rect.bottom)
        rect.Offset(0.0f, height - rect.bottom);
    if (TestDockFlags(DOCK_RIGHT) && width - threshold <= rect.right)
        rect.Offset(width - rect.right, 0.0f);
}

void cWindow::Render()
{
    if (!IsVisible())
        return;
    m_events.Fire(0, static_cast<IWindow*>(this), sEventDesc());
    RenderChildren();
    // Pop-ups draw last, so they lie over every child.
    RenderPopups();
}

bool cWindow::OnMouseDown(const sVector2& cursor)
{
    if (IsVisible() && IsEnabled() && (OnPopupMouseDown(cursor) || ContainerMouseDown(cursor)))
        return true;
    return cControl::OnMouseDown(cursor);
}

bool cWindow::OnMouseUp(const sVector2& cursor)
{
    if (IsVisible() && IsEnabled() && OnPopupMouseUp(cursor)) {
        // The pop-up had the press; nothing else keeps one.
        DropPress();
        return true;
    }
    if (IsVisible() && IsEnabled() && ContainerMouseUp(cursor))
        return true;
    DropPress();
    return cControl::OnMouseUp(cursor);
}

void cWindow::OnClick()
{
    m_events.Fire(1, static_cast<IWindow*>(this), MakeEventDesc());
}

cControl* cWindow::LiveFocusedControl() const
{
    // The focused control, every container up to the window and the window
    // itself must be visible and enabled, and each shown by its parent.
    for (const cControl* control = m_focused; control; control = control->GetParent()) {
        // For example, an edit box on a tab page that is not current fails the ShowsChild test at
        // its page, so its keys go nowhere.
        if (!control->IsVisible() || !control->IsEnabled())
            return nullptr;
        if (control == this)
            break;
        if (const cControl* parent = control->GetParent(); parent && !parent->ShowsChild(*control))
            return nullptr;
    }
    return m_focused;
}

bool cWindow::OnChar(char character)
{
    if (cControl* focused = LiveFocusedControl())
        return focused->OnChar(character);
    if (!m_focused)
        std::printf("no focused control: %s\n", GetName(false).c_str());
    return false;
}

bool cWindow::OnKeyDown(eKeyCode key)
{
    if (cControl* focused = LiveFocusedControl())
        return focused->OnKeyDown(key);
    return false;
}

void cWindow::Write(IFile* file)
{
    static const char* const origin = "cWindow::Write";
    WriteRecordValue(file, static_cast<u8>(CONTROL_WINDOW), origin);
    WriteRecordString(file, m_caption, origin);
    // The field order here must match the reads in Read.
    WriteRecordValue(file, m_dockFlags, origin);
    WriteRecordValue(file, m_dockingThreshold, origin);
    cContainer::Write(file);
}

void cWindow::Read(IFile* file)
{
    static const char* const origin = "cWindow::Read";
    std::string caption;
    ReadRecordString(file, caption, origin);
    const u8 dockFlags = ReadRecordValue<u8>(file, origin);
    const f32 threshold = ReadRecordValue<f32>(file, origin);
    ReadRecordValue<u8>(file, origin); // the container's type byte
    // All fields are read into locals first, so a short read throws before any member changes.
    m_caption = caption;
    m_dockFlags = dockFlags;
    m_dockingThreshold = threshold;
    cContainer::Read(file);
}

void cWindow::SelfRegister(script::IScript*) {}

void cWindow::SelfUnregister(script::IScript* script)
{
    UnregisterChildren(script);
}

void cWindow::GetWindowRect(sRect& out) const
{
    GetRect(out, false);
}

void cWindow::SetFocusedControl(cControl* control)
{
    // Only the previous control's focused state is cleared, and the owner is told that this window
    // now has focus.
    if (m_focused && m_focused != control)
        m_focused->SetState(CONTROL_STATE_FOCUSED, false);
    m_focused = control;
    if (m_owner)
        m_owner->SetFocusedWindow(this);
    std::printf("focused %s::%s\n", GetName(false).c_str(), control ? control->GetName(false).c_str() : "");
}

void cWindow::DropFocusWithin(const cControl* root)
{
    // Clears focus when the focused control is root itself or lies anywhere beneath it.
    for (const cControl* control = m_focused; control; control = control->GetParent()) {
        if (control == root) {
            m_focused->SetState(CONTROL_STATE_FOCUSED, false);
            m_focused = nullptr;
            return;
        }
    }
}

} // namespace quorbel::gui
