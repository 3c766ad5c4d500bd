/*
 * Keeps a group's options as owned child controls and tracks the selected one by index, -1 for
 * none. A click on an option calls PickItem, which only records the new index and a pending flag.
 * OnMouseUp fires event 2 once the whole release has been handed to the options, so handlers see a
 * finished click. Removing an option shifts the selected index so that it keeps pointing at the
 * same option, and the group's draw event paints everything, since the options render nothing
 * themselves.
 */
#include "gui/radio_group.h"

#include "core/log.h"
#include "gui/child_input.h"
#include "gui/record_io.h"

namespace quorbel::gui {

cRadioItem::cRadioItem(const std::string& name, cRadioGroup* group) : cControl(name, group), m_group(group) {}

void cRadioItem::OnClick()
{
    m_group->PickItem(this);
}

cRadioGroup::~cRadioGroup() = default;

void cRadioGroup::AddItem(const std::string& name, const sRect& rect)
{
    auto item = std::make_unique<cRadioItem>(name, this);
    item->SetCaption(name);
    item->SetRect(rect);
    // A new option takes the group's current drag setting, which SetDragable keeps in step
    // afterwards.
    item->SetDragable(IsDragable());
    m_items.push_back(std::move(item));
}

void cRadioGroup::EraseItem(u32 index)
{
    m_items.erase(m_items.begin() + index);
    // For example, with option 3 selected, erasing option 1 makes the selection 2, and erasing
    // option 3 clears it.
    const s32 at = static_cast<s32>(index);
    if (m_selected == at)
        m_selected = -1;
    else if (m_selected > at)
        --m_selected;
}

void cRadioGroup::RemoveItemByName(const std::string& caption)
{
    // Walking from the end keeps the indexes still to visit valid after an erase.
    for (u32 i = GetItemCount(); i-- > 0;) {
        if (m_items[i]->GetCaption() == caption)
            EraseItem(i);
    }
}

void cRadioGroup::RemoveItem(u32 index)
{
    if (index >= GetItemCount()) {
        LogError("cRadioGroup( %s )::RemoveItem : invalid item index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
        return;
    }
    EraseItem(index);
}

void cRadioGroup::SetEventHandler(u32 index, const tRadioGroupHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cRadioGroup( %s )::SetEventHandler : invalid event index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cRadioGroup::SetItemCaption(u32 index, const std::string& caption)
{
    if (index >= GetItemCount()) {
        LogError("cRadioGroup( %s )::SetItemCaption : invalid item index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
        return;
    }
    m_items[index]->SetCaption(caption);
}

void cRadioGroup::SetSelectedItem(s32 index)
{
    if (index >= static_cast<s32>(GetItemCount())) {
        LogError("cRadioGroup( %s )::SetSelectedItem : invalid item index %d\n", GetName(false).c_str(), index);
        return;
    }
    // Any negative index clears the selection, so -5 acts like -1.
    m_selected = index < 0 ? -1 : index;
}

const std::string& cRadioGroup::GetItemCaption(u32 index) const
{
    // An empty string with static lifetime lets a reference be returned for a bad index.
    static const std::string none;
    if (index >= GetItemCount()) {
        LogError("cRadioGroup( %s )::GetItemCaption : invalid item index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
        return none;
    }
    return m_items[index]->GetCaption();
}

sRect& cRadioGroup::GetItemRect(sRect& out, u32 index, bool absolute) const
{
    if (index >= GetItemCount()) {
        out = sRect();
        return out;
    }
    return m_items[index]->GetRect(out, absolute);
}

void cRadioGroup::SetDragable(bool dragable)
{
    cControl::SetDragable(dragable);
    for (const auto& item : m_items)
        item->SetDragable(dragable);
}

std::vector<cControl*> cRadioGroup::Options() const
{
    std::vector<cControl*> options;
    options.reserve(m_items.size());
    for (const auto& item : m_items)
        options.push_back(item.get());
    return options;
}

void cRadioGroup::Update()
{
    // The options are updated before the group itself.
    UpdateLive(Options());
    cControl::Update();
}

void cRadioGroup::Render()
{
    m_events.Fire(0, static_cast<IRadioGroup*>(this), MakeEventDesc());
}

bool cRadioGroup::OnMouseDown(const sVector2& cursor)
{
    return CompoundMouseDown(*this, Options(), cursor);
}

bool cRadioGroup::OnMouseUp(const sVector2& cursor)
{
    // The flag is cleared first so that only a pick made during this release is reported.
    m_pickPending = false;
    const bool handled = CompoundMouseUp(*this, Options(), cursor);
    if (m_pickPending) {
        m_pickPending = false;
        m_events.Fire(2, static_cast<IRadioGroup*>(this), MakeEventDesc());
    }
    return handled;
}

void cRadioGroup::PickItem(const cRadioItem* item)
{
    for (u32 i = 0; i < GetItemCount(); ++i) {
        if (m_items[i].get() != item)
            continue;
        // Clicking the option already selected changes nothing and fires no event.
        if (m_selected != static_cast<s32>(i)) {
            m_selected = static_cast<s32>(i);
            m_pickPending = true;
        }
        return;
    }
}

void cRadioGroup::OnClick()
{
    // Event 1 is fired for a click that lands on the group itself.
    m_events.Fire(1, static_cast<IRadioGroup*>(this), MakeEventDesc());
}

void cRadioGroup::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_RADIOGROUP), "cRadioGroup::Write");
    cControl::Write(file);
}

void cRadioGroup::DropPress()
{
    cControl::DropPress();
    // Dropping the press reaches each option too.
    for (const auto& item : m_items)
        item->DropPress();
}

} // namespace quorbel::gui
