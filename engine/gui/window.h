#pragma once

#include <string>

#include "core/functor.h"
#include "gui/container.h"
#include "gui/event_slots.h"

namespace quorbel::gui {

class IWindow;
class cWindow;

// Window events: 0 draw, 1 click.
using tWindowHandler = cFunctor<void, tTypeList<IWindow*, const sEventDesc&>>;

// Edges a window docks to.
enum eDockFlag : u8
{
    DOCK_LEFT = 0x02,
    DOCK_RIGHT = 0x04,
    DOCK_BOTTOM = 0x08,
    DOCK_TOP = 0x10,
};

// What a window asks of the GUI manager that owns it.
class IWindowOwner
{
public:
    virtual ~IWindowOwner() = default;
    // Brings the window to the top and gives it the keyboard.
    virtual void SetFocusedWindow(cWindow* window) = 0;
};

// A top-level container (dialog) with a caption, a focused control and
// docking to the screen edges.
class IWindow : public virtual IContainer
{
public:
    virtual void SetEventHandler(u32 index, const tWindowHandler& handler) = 0;
    // ORs the flags in (they are never cleared) and sets the threshold;
    // returns the flags given.
    virtual u8 SetDocking(u8 flags, f32 threshold) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual const std::string& GetCaption() const = 0;
    virtual f32 GetDockingThreshold() const = 0;
    virtual bool TestDockFlags(u8 mask) const = 0;
};

class cWindow : public cContainer, public virtual IWindow
{
public:
    static constexpr u32 kEventCount = 2;

    // The owner is not owned and may be null.
    cWindow(const std::string& name, IWindowOwner* owner);

    eControlType GetType() const override { return CONTROL_WINDOW; }

    // IWindow
    void SetEventHandler(u32 index, const tWindowHandler& handler) override;
    u8 SetDocking(u8 flags, f32 threshold) override;
    void SetCaption(const std::string& caption) override { m_caption = caption; }
    const std::string& GetCaption() const override { return m_caption; }
    f32 GetDockingThreshold() const override { return m_dockingThreshold; }
    bool TestDockFlags(u8 mask) const override { return (m_dockFlags & mask) != 0; }

    // cControl
    // Children, own hover and drag, then docking against the screen.
    void Update() override;
    void Render() override;
    bool OnMouseDown(const sVector2& cursor) override;
    bool OnMouseUp(const sVector2& cursor) override;
    void OnClick() override;
    // To the focused control, when it, its containers and the window are
    // visible and enabled, and no tab box hides its page.
    bool OnChar(char character) override;
    bool OnKeyDown(eKeyCode key) override;
    // u8 1, caption, dock flags, threshold, then the container.
    void Write(IFile* file) override;
    void Read(IFile* file) override;
    void SelfRegister(script::IScript* script) override;
    void SelfUnregister(script::IScript* script) override;

    // The relative rectangle (screen pixels for a window).
    void GetWindowRect(sRect& out) const;
    // Called by a child that takes the keyboard: the previous one loses its
    // focused bit and the window comes to the top.
    void SetFocusedControl(cControl* control);
    cControl* GetFocusedControl() const { return m_focused; }
    // Forgets the focused control when it is root or lies inside root
    // (called before root is destroyed).
    void DropFocusWithin(const cControl* root);

private:
    void Dock();
    cControl* LiveFocusedControl() const;

    cEventSlots<tWindowHandler, kEventCount> m_events;
    IWindowOwner* m_owner;
    cControl* m_focused = nullptr;
    std::string m_caption;
    u8 m_dockFlags = 0;
    f32 m_dockingThreshold = 0.0f;
};

} // namespace quorbel::gui
