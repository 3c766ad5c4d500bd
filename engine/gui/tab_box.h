#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/functor.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/event_slots.h"

namespace quorbel::gui {

class ITabBox;

// Tab box events: 0 draw, 1 click on the box outside its headers and page.
using tTabBoxHandler = cFunctor<void, tTypeList<ITabBox*, const sEventDesc&>>;

class ITabBox : public virtual IControl
{
public:
    virtual void SetEventHandler(u32 index, const tTabBoxHandler& handler) = 0;
    virtual void SetTabHeight(f32 height) = 0;
    // The page shown, or null.
    virtual IContainer* GetSelectedTab() = 0;
    virtual u32 GetTabCount() const = 0;
    virtual f32 GetTabHeight() const = 0;
    // A page with a header button, both named name; the new index, or -1.
    virtual s32 AddTab(const std::string& name) = 0;
    virtual bool RemoveTab(u32 index) = 0;
};

// Pages (plain containers) with one header button each in a band along
// the box's bottom edge; clicking a header shows its page.
class cTabBox : public cControl, public virtual ITabBox
{
public:
    static constexpr u32 kEventCount = 2;

    cTabBox(const std::string& name, cControl* parent) : cControl(name, parent) {}
    ~cTabBox() override;

    eControlType GetType() const override { return CONTROL_TABBOX; }

    // ITabBox
    void SetEventHandler(u32 index, const tTabBoxHandler& handler) override;
    void SetTabHeight(f32 height) override;
    IContainer* GetSelectedTab() override { return m_current; }
    u32 GetTabCount() const override { return static_cast<u32>(m_pages.size()); }
    f32 GetTabHeight() const override { return m_tabHeight; }
    s32 AddTab(const std::string& name) override;
    bool RemoveTab(u32 index) override;

    // IControl: lays out the headers.
    void SetRect(const sRect& rect) override;

    // cControl
    void Update() override;
    void Render() override;
    bool OnMouseDown(const sVector2& cursor) override;
    bool OnMouseUp(const sVector2& cursor) override;
    void RenderPopups() override;
    bool OnPopupMouseDown(const sVector2& cursor) override;
    bool OnPopupMouseUp(const sVector2& cursor) override;
    void OnClick() override;
    // Only the current page of the pages; every header.
    bool ShowsChild(const cControl& child) const override;
    // u8 15 and the control record.
    void Write(IFile* file) override;
    void DropPress() override;

    cButton* GetHeader(u32 index) const { return index < m_headers.size() ? m_headers[index].get() : nullptr; }
    cContainer* GetPage(u32 index) const { return index < m_pages.size() ? m_pages[index].get() : nullptr; }

private:
    void OnHeaderClicked(IButton* header, const sEventDesc& desc);
    void LayoutHeaders();
    // The header of the current page is drawn toggled, the others not.
    void HighlightCurrent();
    std::vector<cControl*> Headers() const;
    // Headers first, then the current page.
    std::vector<cControl*> InputOrder() const;

    std::vector<std::unique_ptr<cContainer>> m_pages;
    std::vector<std::unique_ptr<cButton>> m_headers;
    cContainer* m_current = nullptr;
    cEventSlots<tTabBoxHandler, kEventCount> m_events;
    f32 m_tabHeight = 0.0f;
    // Removed tabs wait here until the next update, so a handler running
    // inside a page may remove it.
    std::vector<std::unique_ptr<cControl>> m_removed;
};

} // namespace quorbel::gui
