/*
 * Base behaviour shared by every control: a name and parent link that yield full paths and screen
 * rectangles, flag bits for visible, enabled, pressed, dragable and resizable, and a per-frame
 * state word. Update rebuilds the state each frame, records when the cursor entered, and for
 * dragable controls runs RunDragStep, which turns cursor movement during a press into whole-step
 * moves or resizes. OnMouseDown sets the press that OnMouseUp or DropPress clears, and a release
 * clicks only after a press. Write and Read store name, flags, rectangle and state as one record.
 */
#include "gui/control.h"

#include <cmath>

#include "core/engine.h"
#include "core/exception.h"
#include "core/input.h"
#include "gui/record_io.h"
#include "gui/window.h"

namespace quorbel::gui {

namespace {

f32 Now()
{
    // Without an engine the clock reads 0.
    return g_pEngine ? g_pEngine->GetTime() : 0.0f;
}

// Turns an accumulated movement into whole drag steps. The accumulator is
// emptied when at least one step is taken (the remainder is dropped).
f32 TakeWholeSteps(f32& accumulated, f32 step)
{
    // Worked: accumulated -7.6 with step 3 gives floor(7 / 3) = 2 steps, returns -6 and drops the
    // 1.6 left over. The step's floor is used only for the division: step 2.5 and 5.2 give floor(5
    // / 2) = 2, so 5.
    const f64 magnitude = std::fabs(static_cast<f64>(accumulated));
    if (magnitude < step)
        return 0.0f;
    const f64 steps = std::floor(std::floor(magnitude) / std::floor(static_cast<f64>(step)));
    const f32 amount = static_cast<f32>(steps * step);
    const f32 signedAmount = accumulated < 0.0f ? -amount : amount;
    accumulated = 0.0f;
    return signedAmount;
}

} // namespace

cControl::cControl(const std::string& name, cControl* parent) : m_parent(parent), m_name(name) {}

std::string cControl::GetName(bool withPath) const
{
    // Recurses up the parents, so each ancestor's name comes before this one.
    if (withPath && m_parent)
        return m_parent->GetName(true) + "::" + m_name;
    return m_name;
}

sRect& cControl::GetRect(sRect& out, bool absolute) const
{
    out = m_rect;
    // Adds each ancestor's absolute left and top: a child at (5, 5) inside a parent at (10, 20)
    // ends up at (15, 25).
    if (absolute && m_parent) {
        sRect parent;
        m_parent->GetRect(parent, true);
        out.Offset(parent.left, parent.top);
    }
    return out;
}

void cControl::SetEnabled(bool enabled)
{
    SetFlag(CONTROL_FLAG_ENABLED, enabled);
    // A control that is disabled also loses its press, so it stops dragging.
    if (!enabled)
        DropPress();
}

void cControl::SetVisible(bool visible)
{
    SetFlag(CONTROL_FLAG_VISIBLE, visible);
    if (!visible)
        DropPress();
}

void cControl::Update()
{
    // Every state bit, focus and down included, is cleared at the start of each frame.
    m_state = 0;
    // Without input the hover clock and drag are reset and no hover is reported.
    if (!g_pInput) {
        m_hoverStart = -1.0f;
        m_dragging = 0;
        return;
    }
    const sVector2 cursor = g_pInput->GetMousePosition();
    if (IsDragable())
        RunDragStep();
    sRect absolute;
    if (GetRect(absolute, true).Contains(cursor)) {
        m_state |= CONTROL_STATE_HOVERED;
        // The clock starts on the first frame inside and keeps running while the cursor stays in.
        if (m_hoverStart < 0.0f)
            m_hoverStart = Now();
        OnHover();
    } else {
        m_hoverStart = -1.0f;
    }
}

void cControl::RunDragStep()
{
    if (!IsPressed() || !g_pInput) {
        m_dragging = 0;
        return;
    }
    const sVector2 cursor = g_pInput->GetMousePosition();
    // On the first pressed frame the current cursor becomes the baseline, so that frame adds no
    // movement.
    if (!m_dragging) {
        m_dragging = 1;
        m_lastCursor = cursor;
        m_dragRemainder = sVector2();
    }
    m_dragRemainder.x += cursor.x - m_lastCursor.x;
    m_dragRemainder.y += cursor.y - m_lastCursor.y;

    sRect absolute;
    GetRect(absolute, true);
    // The 16-pixel square at the right end of the absolute rectangle, from top to top plus 16; it
    // is tested against the cursor before any move.
    const sRect grip(absolute.right - kResizeGripSize, absolute.top, absolute.right, absolute.top + kResizeGripSize);

    // A step below one pixel (or not a number) moves in whole pixels.
    const f32 step = m_dragStep >= 1.0f ? m_dragStep : 1.0f;
    // Movement below one step carries over to later frames: with step 4 and 1.5 pixels a frame,
    // the third frame moves 4 and drops the 0.5 left over.
    const f32 dx = TakeWholeSteps(m_dragRemainder.x, step);
    const f32 dy = TakeWholeSteps(m_dragRemainder.y, step);
    if (dx != 0.0f || dy != 0.0f) {
        // A resize moves only the right and top edges, through the overridable SetRect; a plain
        // drag offsets the rectangle field directly.
        if (IsResizable() && grip.Contains(cursor)) {
            sRect resized = m_rect;
            resized.right += dx;
            resized.top += dy;
            SetRect(resized);
        } else {
            m_rect.Offset(dx, dy);
        }
        OnDrag();
    }
    m_lastCursor = cursor;
}

bool cControl::OnMouseDown(const sVector2& cursor)
{
    sRect absolute;
    if (!IsVisible() || !IsEnabled() || !GetRect(absolute, true).Contains(cursor))
        return false;
    m_flags |= CONTROL_FLAG_PRESSED;
    return true;
}

bool cControl::OnMouseUp(const sVector2& cursor)
{
    const bool wasPressed = IsPressed();
    // The press is cleared wherever the release lands; a click needs both an earlier press and a
    // release strictly inside.
    m_flags &= static_cast<u8>(~CONTROL_FLAG_PRESSED);
    m_dragging = 0;
    sRect absolute;
    if (!wasPressed || !IsVisible() || !IsEnabled() || !GetRect(absolute, true).Contains(cursor))
        return false;
    OnClick();
    return true;
}

bool cControl::OnRightMouseDown(const sVector2&)
{
    return false;
}

bool cControl::OnRightMouseUp(const sVector2&)
{
    return false;
}

bool cControl::OnHover()
{
    return false;
}

void cControl::OnClick() {}

void cControl::OnDrag() {}

bool cControl::OnChar(char)
{
    return false;
}

bool cControl::OnKeyDown(eKeyCode)
{
    return false;
}

void cControl::Write(IFile* file)
{
    static const char* const origin = "cControl::Write";
    WriteRecordString(file, m_name, origin);
    WriteRecordValue(file, m_flags, origin);
    const f32 rect[4] = {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
    WriteRecordBytes(file, rect, sizeof(rect), origin);
    WriteRecordValue(file, m_state, origin);
}

void cControl::Read(IFile* file)
{
    static const char* const origin = "cControl::Read";
    std::string name;
    ReadRecordString(file, name, origin);
    const u8 flags = ReadRecordValue<u8>(file, origin);
    f32 rect[4] = {};
    ReadRecordBytes(file, rect, sizeof(rect), origin);
    ReadRecordValue<u16>(file, origin); // the stored state

    // Every field is read before any is stored, so a record that throws partway leaves the control
    // as it was.
    m_name = name;
    // A stored press would make the control follow the mouse until the next
    // release; focus, hover and down belong to the frame that wrote them.
    m_flags = static_cast<u8>(flags & ~CONTROL_FLAG_PRESSED);
    m_dragging = 0;
    m_state = 0;
    // Through SetRect, so subclasses can lay out around the loaded rectangle.
    SetRect(sRect(rect[0], rect[1], rect[2], rect[3]));
}

void cControl::SelfRegister(script::IScript*) {}

void cControl::SelfUnregister(script::IScript*) {}

void cControl::DropPress()
{
    m_flags &= static_cast<u8>(~CONTROL_FLAG_PRESSED);
    m_dragging = 0;
}

cWindow* cControl::GetParentWindow()
{
    // Starts at the parent, so a window never returns itself; throws when no ancestor is a window.
    for (cControl* control = m_parent; control; control = control->m_parent) {
        if (control->GetType() == CONTROL_WINDOW) {
            if (auto* window = dynamic_cast<cWindow*>(control))
                return window;
        }
    }
    ThrowException("cControl::GetParentWindow : control '%s' has no parent", m_name.c_str());
}

void cControl::SetState(u16 mask, bool on)
{
    m_state = static_cast<u16>(on ? (m_state | mask) : (m_state & ~mask));
}

sEventDesc cControl::MakeEventDesc() const
{
    sEventDesc desc;
    sRect absolute;
    GetRect(absolute, true);
    if (g_pInput) {
        const sVector2& cursor = g_pInput->GetMousePosition();
        desc.x = cursor.x - absolute.left;
        desc.y = cursor.y - absolute.top;
    }
    // While the cursor is outside, the start is -1, so t is the clock plus 1.
    desc.t = Now() - m_hoverStart;
    return desc;
}

void cControl::SetFlag(u8 flag, bool on)
{
    m_flags = static_cast<u8>(on ? (m_flags | flag) : (m_flags & ~flag));
}

} // namespace quorbel::gui
