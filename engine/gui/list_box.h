#pragma once

#include <list>
#include <memory>
#include <string>

#include "core/functor.h"
#include "gui/control.h"
#include "gui/event_slots.h"
#include "gui/scroll.h"
#include "gui/texture_holder.h"

namespace quorbel::video {
class ITexture;
}

namespace quorbel::gui {

class IListBox;

// List box events: 0 draw, 2 selection made (a click on an item), 3 item
// inserted, 5 click on no item; 1 and 4 are never fired.
using tListBoxHandler = cFunctor<void, tTypeList<IListBox*>>;

class IListBox : public virtual IControl
{
public:
    // A fixed error text for an index past the end.
    virtual const std::string& GetItemText(u32 index) const = 0;
    // The item's picture, or null (also for an index past the end).
    virtual video::ITexture* GetItemObject(u32 index) const = 0;
    virtual u32 GetItemCount() const = 0;
    // -1 for none.
    virtual s32 GetSelectedItem() const = 0;
    // -1 for none.
    virtual s32 GetLastInsertedItem() const = 0;
    virtual f32 GetItemHeight() const = 0;
    virtual IScroll* GetScroll() = 0;
    // False for an index past the end.
    virtual bool SetItemText(u32 index, const std::string& text) = 0;
    // The item holds one reference to its object; null removes it.
    virtual void SetItemObject(u32 index, video::ITexture* object) = 0;
    virtual void SetItemHeight(f32 height) = 0;
    // -1 clears the selection; an index past the end is ignored.
    virtual void SetSelectedItem(s32 index) = 0;
    virtual void SetEventHandler(u32 index, const tListBoxHandler& handler) = 0;
    // Ascending byte order of the texts; each object stays with its text.
    virtual void SortItems() = 0;
    // -1 (or an index past the end) appends; otherwise the item goes
    // before the one at index.
    virtual void InsertItem(const std::string& text, s32 index) = 0;
    virtual void RemoveItem(u32 index) = 0;
    virtual void Clear() = 0;
};

// A list of text items, each with an optional picture, stacked from the
// bottom edge of the box downwards in y; a click selects one. A vertical
// scroll bar at the right edge shows while the items do not fit.
class cListBox : public cControl, public virtual IListBox
{
public:
    static constexpr u32 kEventCount = 6;
    // Width of the scroll bar column and its step.
    static constexpr f32 kScrollWidth = 16.0f;
    static constexpr f32 kScrollStep = 12.0f;

    cListBox(const std::string& name, cControl* parent);
    ~cListBox() override;

    eControlType GetType() const override { return CONTROL_LISTBOX; }

    // IListBox
    const std::string& GetItemText(u32 index) const override;
    video::ITexture* GetItemObject(u32 index) const override;
    u32 GetItemCount() const override { return static_cast<u32>(m_items.size()); }
    s32 GetSelectedItem() const override { return m_selected; }
    s32 GetLastInsertedItem() const override { return m_lastInserted; }
    f32 GetItemHeight() const override { return m_itemHeight; }
    IScroll* GetScroll() override { return m_scroll.get(); }
    bool SetItemText(u32 index, const std::string& text) override;
    void SetItemObject(u32 index, video::ITexture* object) override;
    void SetItemHeight(f32 height) override;
    void SetSelectedItem(s32 index) override;
    void SetEventHandler(u32 index, const tListBoxHandler& handler) override;
    void SortItems() override;
    void InsertItem(const std::string& text, s32 index) override;
    void RemoveItem(u32 index) override;
    void Clear() override;

    // IControl: the scroll bar takes the right edge.
    void SetRect(const sRect& rect) override;

    // cControl
    void Update() override;
    void Render() override;
    bool OnMouseDown(const sVector2& cursor) override;
    bool OnMouseUp(const sVector2& cursor) override;
    // Selects the item under the cursor (event 2), or fires event 5.
    void OnClick() override;
    // u8 13 and the control record.
    void Write(IFile* file) override;
    void DropPress() override;

private:
    struct sItem
    {
        explicit sItem(const std::string& itemText) : text(itemText) {}
        std::string text;
        cTextureHolder object;
    };
    using tItemList = std::list<sItem>;

    tItemList::iterator ItemAt(u32 index);
    tItemList::const_iterator ItemAt(u32 index) const;
    // Shows the scroll bar while the items are taller than the box.
    void FitScroll();
    void Fire(u32 index);

    tItemList m_items;
    s32 m_selected = -1;
    s32 m_lastInserted = -1;
    f32 m_itemHeight = 0.0f;
    cEventSlots<tListBoxHandler, kEventCount> m_events;
    std::unique_ptr<cScroll> m_scroll;
};

} // namespace quorbel::gui
