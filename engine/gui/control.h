#pragma once

#include <string>

#include "core/key_code.h"
#include "core/math.h"
#include "core/types.h"

namespace quorbel {
class IFile;
namespace script { class IScript; }
} // namespace quorbel

namespace quorbel::gui {

class cWindow;

// A rectangle in pixels. Screen y grows upwards (origin at the bottom-left);
// a control's own rectangle is relative to its parent's left and top.
struct sRect
{
    f32 left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;

    sRect() = default;
    constexpr sRect(f32 l, f32 t, f32 r, f32 b) : left(l), top(t), right(r), bottom(b) {}

    // Strictly inside: a point on an edge is outside.
    bool Contains(const sVector2& point) const
    {
        return left < point.x && point.x < right && top < point.y && point.y < bottom;
    }
    void Offset(f32 dx, f32 dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }

    bool operator==(const sRect&) const = default;
};

// Control kinds; also the type byte of the binary GUI format.
enum eControlType : u32
{
    CONTROL_WINDOW = 1,
    CONTROL_LABEL = 2,
    CONTROL_BUTTON = 3, // also the thumb of scroll bars and sliders
    CONTROL_CHECKBOX = 4,
    CONTROL_RADIOGROUP = 5, // also a radio option
    CONTROL_COMBOBOX = 7,
    CONTROL_EDIT = 8,
    CONTROL_SCROLL = 9,
    CONTROL_IMAGE = 11,
    CONTROL_GROUPBOX = 12,
    CONTROL_LISTBOX = 13,
    CONTROL_SLIDER = 14,
    CONTROL_TABBOX = 15,
    CONTROL_CONTAINER = 16,
    CONTROL_PROPERTYGRID = 17,
};

// Number of per-type creation counters a container keeps (types 0 to 17).
constexpr u32 kControlTypeCount = 18;

// Control flags.
enum eControlFlag : u8
{
    CONTROL_FLAG_VISIBLE = 0x02,
    CONTROL_FLAG_ENABLED = 0x04,
    CONTROL_FLAG_PRESSED = 0x08, // left button went down inside and has not come up
    CONTROL_FLAG_DRAGABLE = 0x10,
    CONTROL_FLAG_RESIZABLE = 0x20,
};

// Per-frame display state bits.
enum eControlState : u16
{
    CONTROL_STATE_FOCUSED = 0x02,
    CONTROL_STATE_HOVERED = 0x04,
    CONTROL_STATE_DOWN = 0x08,
};

// Size of the top-right corner by which a resizable control is resized.
constexpr f32 kResizeGripSize = 16.0f;

// Handed to the event handlers that take one.
struct sEventDesc
{
    f32 x = 0.0f; // cursor x minus the control's absolute left
    f32 y = 0.0f; // cursor y minus the control's absolute top
    f32 t = 0.0f; // engine time minus the time the cursor entered the control (ms)
};

// The face every control shows.
class IControl
{
public:
    virtual ~IControl() = default;

    // With path: the ancestors' names first, joined by "::".
    virtual std::string GetName(bool withPath) const = 0;
    virtual eControlType GetType() const = 0;
    // Relative, or with absolute the rectangle in screen pixels; returns out.
    virtual sRect& GetRect(sRect& out, bool absolute) const = 0;
    virtual f32 GetDragStep() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetDragable(bool dragable) = 0;
    virtual void SetResizable(bool resizable) = 0;
    virtual void SetRect(const sRect& rect) = 0;
    virtual void SetDragStep(f32 step) = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool TestState(u16 mask) const = 0;
    virtual bool IsPressed() const = 0;
    virtual bool IsDragable() const = 0;
    virtual bool IsResizable() const = 0;
};

// The base of every control: name, parent, flags, rectangle, per-frame
// state, hover clock and mouse dragging. Controls are made by a container's
// create operations; the parent owns its children.
class cControl : public virtual IControl
{
public:
    cControl(const std::string& name, cControl* parent);
    ~cControl() override = default;
    cControl(const cControl&) = delete;
    cControl& operator=(const cControl&) = delete;

    // IControl
    std::string GetName(bool withPath) const override;
    sRect& GetRect(sRect& out, bool absolute) const override;
    f32 GetDragStep() const override { return m_dragStep; }
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void SetDragable(bool dragable) override { SetFlag(CONTROL_FLAG_DRAGABLE, dragable); }
    void SetResizable(bool resizable) override { SetFlag(CONTROL_FLAG_RESIZABLE, resizable); }
    void SetRect(const sRect& rect) override { m_rect = rect; }
    void SetDragStep(f32 step) override { m_dragStep = step; }
    bool IsEnabled() const override { return (m_flags & CONTROL_FLAG_ENABLED) != 0; }
    bool IsVisible() const override { return (m_flags & CONTROL_FLAG_VISIBLE) != 0; }
    bool TestState(u16 mask) const override { return (m_state & mask) != 0; }
    bool IsPressed() const override { return (m_flags & CONTROL_FLAG_PRESSED) != 0; }
    bool IsDragable() const override { return (m_flags & CONTROL_FLAG_DRAGABLE) != 0; }
    bool IsResizable() const override { return (m_flags & CONTROL_FLAG_RESIZABLE) != 0; }

    // Per frame: hover and drag.
    virtual void Update();
    // Fires the draw event; containers then render their children.
    virtual void Render() = 0;
    // A press inside a visible, enabled control; true when taken.
    virtual bool OnMouseDown(const sVector2& cursor);
    // Always drops the press; a release inside after a press inside clicks.
    virtual bool OnMouseUp(const sVector2& cursor);
    // Pop-ups (an open combo list) lie over the other controls of their
    // window: the window draws them after all its controls and offers them
    // the mouse before any control. A control without pop-ups has none to
    // draw and takes nothing here.
    virtual void RenderPopups() {}
    virtual bool OnPopupMouseDown(const sVector2&) { return false; }
    virtual bool OnPopupMouseUp(const sVector2&) { return false; }
    virtual bool OnRightMouseDown(const sVector2& cursor);
    virtual bool OnRightMouseUp(const sVector2& cursor);
    // Every frame the cursor is inside.
    virtual bool OnHover();
    virtual void OnClick();
    // Once after a frame's drag step moved or resized the control.
    virtual void OnDrag();
    virtual bool OnChar(char character);
    virtual bool OnKeyDown(eKeyCode key);
    // The control record: name, flags, rectangle, state.
    virtual void Write(IFile* file);
    // Throws cException on a short or damaged record.
    virtual void Read(IFile* file);
    virtual void SelfRegister(script::IScript* script);
    virtual void SelfUnregister(script::IScript* script);

    // Ends a press (and a drag) without a click; containers pass it to
    // their children. Called for every control a mouse-up does not reach.
    virtual void DropPress();
    // Whether a child of this control is shown when this control is (a
    // tab box shows only its current page).
    virtual bool ShowsChild(const cControl&) const { return true; }

    // The drag step of one frame: moves or resizes the control while it is
    // pressed. Update runs it for dragable controls; compound controls run
    // it for their thumbs.
    void RunDragStep();

    cControl* GetParent() const { return m_parent; }
    // The window that holds the control; throws when there is none.
    cWindow* GetParentWindow();
    // Sets or clears per-frame state bits.
    void SetState(u16 mask, bool on);
    // The description handed to event handlers, built now.
    sEventDesc MakeEventDesc() const;

protected:
    void SetFlag(u8 flag, bool on);
    void SetName(const std::string& name) { m_name = name; }
    u16 GetState() const { return m_state; }
    void SetStateWord(u16 state) { m_state = state; }
    // The rectangle field itself, for subclasses that lay out around it.
    sRect& RectField() { return m_rect; }

private:
    cControl* m_parent;
    std::string m_name;
    u8 m_flags = CONTROL_FLAG_VISIBLE | CONTROL_FLAG_ENABLED;
    sRect m_rect;
    u16 m_state = 0;
    f32 m_hoverStart = -1.0f;
    f32 m_dragStep = 1.0f;
    u8 m_dragging = 0;
    sVector2 m_lastCursor;
    // Cursor movement not yet turned into whole drag steps.
    sVector2 m_dragRemainder;
};

} // namespace quorbel::gui
