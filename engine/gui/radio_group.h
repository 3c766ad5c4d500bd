#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/functor.h"
#include "gui/control.h"
#include "gui/event_slots.h"

namespace quorbel::gui {

class IRadioGroup;
class cRadioGroup;

// Radio group events: 0 draw, 1 click on the group outside its options,
// 2 selection changed by a click on an option; 3 and 4 are never fired.
using tRadioGroupHandler = cFunctor<void, tTypeList<IRadioGroup*, const sEventDesc&>>;

class IRadioGroup : public virtual IControl
{
public:
    // An option named and captioned name, at rect relative to the group.
    virtual void AddItem(const std::string& name, const sRect& rect) = 0;
    // Removes every option with that caption.
    virtual void RemoveItemByName(const std::string& caption) = 0;
    virtual void RemoveItem(u32 index) = 0;
    virtual void SetEventHandler(u32 index, const tRadioGroupHandler& handler) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetItemCaption(u32 index, const std::string& caption) = 0;
    // -1 clears the selection; an index past the end is refused.
    virtual void SetSelectedItem(s32 index) = 0;
    virtual const std::string& GetCaption() const = 0;
    // Empty for an index past the end.
    virtual const std::string& GetItemCaption(u32 index) const = 0;
    // The option's rectangle (a zero one for an index past the end).
    virtual sRect& GetItemRect(sRect& out, u32 index, bool absolute) const = 0;
    // -1 for none.
    virtual s32 GetSelectedItem() const = 0;
    virtual u32 GetItemCount() const = 0;
};

// One option of a radio group; a click on it selects it. The group's
// painter draws it.
class cRadioItem : public cControl
{
public:
    cRadioItem(const std::string& name, cRadioGroup* group);

    eControlType GetType() const override { return CONTROL_RADIOGROUP; }

    const std::string& GetCaption() const { return m_caption; }
    void SetCaption(const std::string& caption) { m_caption = caption; }

    // cControl
    void Render() override {}
    void OnClick() override;

private:
    cRadioGroup* m_group;
    std::string m_caption;
};

// A captioned set of options of which at most one is selected.
class cRadioGroup : public cControl, public virtual IRadioGroup
{
public:
    static constexpr u32 kEventCount = 5;

    cRadioGroup(const std::string& name, cControl* parent) : cControl(name, parent) {}
    ~cRadioGroup() override;

    eControlType GetType() const override { return CONTROL_RADIOGROUP; }

    // IRadioGroup
    void AddItem(const std::string& name, const sRect& rect) override;
    void RemoveItemByName(const std::string& caption) override;
    void RemoveItem(u32 index) override;
    void SetEventHandler(u32 index, const tRadioGroupHandler& handler) override;
    void SetCaption(const std::string& caption) override { m_caption = caption; }
    void SetItemCaption(u32 index, const std::string& caption) override;
    void SetSelectedItem(s32 index) override;
    const std::string& GetCaption() const override { return m_caption; }
    const std::string& GetItemCaption(u32 index) const override;
    sRect& GetItemRect(sRect& out, u32 index, bool absolute) const override;
    s32 GetSelectedItem() const override { return m_selected; }
    u32 GetItemCount() const override { return static_cast<u32>(m_items.size()); }

    // IControl: the options follow the group.
    void SetDragable(bool dragable) override;

    // cControl
    void Update() override;
    void Render() override;
    bool OnMouseDown(const sVector2& cursor) override;
    bool OnMouseUp(const sVector2& cursor) override;
    void OnClick() override;
    // u8 5 and the control record.
    void Write(IFile* file) override;
    void DropPress() override;

    // Called by an option that was clicked.
    void PickItem(const cRadioItem* item);

private:
    std::vector<cControl*> Options() const;
    void EraseItem(u32 index);

    std::string m_caption;
    s32 m_selected = -1;
    std::vector<std::unique_ptr<cRadioItem>> m_items;
    cEventSlots<tRadioGroupHandler, kEventCount> m_events;
    // A pick made during a release, reported once the release is done.
    bool m_pickPending = false;
};

} // namespace quorbel::gui
