/*
 * Implements a scrollable list of text items, each with an optional texture. A selected index and
 * a last-inserted index are kept on the same item, or set to -1, across inserts, removals and
 * clears. A child vertical scroll is shown only when the rows overflow the height, and FitScroll
 * recomputes this after every change to the items, the row height or the rect. Clicks that miss
 * the scroll pick a row from the cursor height.
 */
#include "gui/list_box.h"

#include <algorithm>
#include <new>

#include "core/engine.h"
#include "core/exception.h"
#include "core/input.h"
#include "core/log.h"
#include "gui/child_input.h"
#include "gui/painter_source.h"
#include "gui/record_io.h"

namespace quorbel::gui {

namespace {

// Keeps an index into a list that lost the item at removed: the removed
// item's index becomes none, later ones move down by one.
s32 AfterRemoval(s32 index, u32 removed)
{
    // Example with removed 2: index 2 gives -1, 5 gives 4, and 1 and -1 stay as they are.
    const s32 at = static_cast<s32>(removed);
    if (index == at)
        return -1;
    return index > at ? index - 1 : index;
}

} // namespace

cListBox::cListBox(const std::string& name, cControl* parent) : cControl(name, parent)
{
    try {
        m_scroll = std::make_unique<cScroll>("verticalScroll", this);
    } catch (const std::bad_alloc&) {
        // Allocation failure becomes an engine exception, so no list box exists without its
        // scroll.
        ThrowException("cListBox::cListBox : failed to allocate memory for vertical scroll");
    }
    BindPainter(m_scroll.get(), PAINTER_SCROLL);
    m_scroll->SetPosition(0.0f);
    // Hidden at position 0 until FitScroll finds more rows than fit.
    m_scroll->SetVisible(false);
}

cListBox::~cListBox() = default;

cListBox::tItemList::iterator cListBox::ItemAt(u32 index)
{
    return index < m_items.size() ? std::next(m_items.begin(), index) : m_items.end();
}

cListBox::tItemList::const_iterator cListBox::ItemAt(u32 index) const
{
    return index < m_items.size() ? std::next(m_items.begin(), index) : m_items.end();
}

const std::string& cListBox::GetItemText(u32 index) const
{
    // An invalid index returns a reference to this fixed message.
    static const std::string invalid = "cListBox::GetItemText : invalid item index";
    const auto item = ItemAt(index);
    return item != m_items.end() ? item->text : invalid;
}

video::ITexture* cListBox::GetItemObject(u32 index) const
{
    const auto item = ItemAt(index);
    return item != m_items.end() ? item->object.Get() : nullptr;
}

bool cListBox::SetItemText(u32 index, const std::string& text)
{
    const auto item = ItemAt(index);
    if (item == m_items.end())
        return false;
    item->text = text;
    return true;
}

void cListBox::SetItemObject(u32 index, video::ITexture* object)
{
    const auto item = ItemAt(index);
    if (item != m_items.end())
        item->object.Set(object);
}

void cListBox::SetItemHeight(f32 height)
{
    m_itemHeight = height;
    FitScroll();
}

void cListBox::SetSelectedItem(s32 index)
{
    // Past-end indexes are ignored and any negative one clears; with 3 items, 5 changes nothing
    // and -4 gives -1.
    if (index < static_cast<s32>(m_items.size()))
        m_selected = index < 0 ? -1 : index;
}

void cListBox::SetEventHandler(u32 index, const tListBoxHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cListBox( %s )::SetEventHandler : invalid event index %d", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cListBox::Fire(u32 index)
{
    m_events.Fire(index, static_cast<IListBox*>(this));
}

void cListBox::SortItems()
{
    // The selected item is remembered by address so that its new position can be found after the
    // order changes.
    const sItem* selected = m_selected >= 0 ? &*ItemAt(static_cast<u32>(m_selected)) : nullptr;
    m_items.sort([](const sItem& a, const sItem& b) { return a.text < b.text; });
    if (!selected)
        return;
    s32 index = 0;
    for (const sItem& item : m_items) {
        if (&item == selected)
            m_selected = index;
        ++index;
    }
}

void cListBox::InsertItem(const std::string& text, s32 index)
{
    const s32 count = static_cast<s32>(m_items.size());
    // A negative index, a past-end index and the count itself all append; with 3 items, index 7
    // appends and records 3.
    if (index < 0 || index >= count) {
        m_items.emplace_back(text);
        m_lastInserted = count;
    } else {
        m_items.emplace(ItemAt(static_cast<u32>(index)), text);
        m_lastInserted = index;
        // The selection stays on its item.
        if (m_selected >= index)
            ++m_selected;
    }
    Fire(3);
    FitScroll();
}

void cListBox::RemoveItem(u32 index)
{
    const auto item = ItemAt(index);
    if (item == m_items.end())
        return;
    m_items.erase(item);
    m_selected = AfterRemoval(m_selected, index);
    m_lastInserted = AfterRemoval(m_lastInserted, index);
    FitScroll();
}

void cListBox::Clear()
{
    // Objects are released last to first.
    while (!m_items.empty())
        m_items.pop_back();
    m_selected = -1;
    m_lastInserted = -1;
    FitScroll();
}

void cListBox::FitScroll()
{
    sRect rect;
    GetRect(rect, false);
    const f32 content = static_cast<f32>(m_items.size()) * m_itemHeight;
    const f32 visible = rect.bottom - rect.top;
    // Example: 10 rows of 20 give content 200; a height of 150 shows the scroll with range 50,
    // while a height of 250 hides it and rewinds it to 0.
    if (visible < content) {
        m_scroll->SetVisible(true);
        // Scrolled to the end, the last item sits at the bottom edge.
        m_scroll->SetRange(content - std::max(visible, 0.0f));
        m_scroll->SetStep(kScrollStep);
    } else {
        m_scroll->SetVisible(false);
        m_scroll->SetPosition(0.0f);
    }
}

void cListBox::SetRect(const sRect& rect)
{
    cControl::SetRect(rect);
    const f32 width = rect.right - rect.left;
    // The scroll runs the full height along the right edge, in coordinates local to the list box.
    m_scroll->SetRect(sRect(width - kScrollWidth, 0.0f, width, rect.bottom - rect.top));
    FitScroll();
}

void cListBox::Update()
{
    UpdateLive({m_scroll.get()});
    cControl::Update();
}

void cListBox::Render()
{
    // Event 0 draws the list first, so the visible scroll appears over it.
    Fire(0);
    RenderVisible({m_scroll.get()});
}

bool cListBox::OnMouseDown(const sVector2& cursor)
{
    return CompoundMouseDown(*this, {m_scroll.get()}, cursor);
}

bool cListBox::OnMouseUp(const sVector2& cursor)
{
    return CompoundMouseUp(*this, {m_scroll.get()}, cursor);
}

void cListBox::OnClick()
{
    sRect absolute;
    GetRect(absolute, true);
    // Without an input device, the cursor height counts as 0.
    const f32 cursorY = g_pInput ? g_pInput->GetMousePosition().y : 0.0f;
    // Shifts the cursor by the scroll position so that rows are tested in unscrolled coordinates.
    const f32 y = cursorY - m_scroll->GetPosition();
    const f32 h = m_itemHeight;
    const f32 bottom = absolute.bottom;
    const s32 count = static_cast<s32>(m_items.size());
    for (s32 i = 0; i < count; ++i) {
        const f32 rowTop = bottom - static_cast<f32>(i) * h;
        // Row i covers (rowTop - h - 2, rowTop]; neighbouring rows overlap by 2 and the lower
        // index wins. Example: bottom 300, h 20 and y 285 select row 0.
        if (rowTop - h - 2.0f < y && y <= rowTop) {
            m_selected = i;
            Fire(2);
            return;
        }
    }
    // Fired when the click hits no row.
    Fire(5);
}

void cListBox::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_LISTBOX), "cListBox::Write");
    cControl::Write(file);
}

void cListBox::DropPress()
{
    cControl::DropPress();
    m_scroll->DropPress();
}

} // namespace quorbel::gui
