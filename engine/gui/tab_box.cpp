/*
 * Manages tabbed pages: each tab is a container page paired at the same index with a toggle-mode
 * header button, and m_current names the page shown. A header click selects its page. RemoveTab
 * reselects a neighbour and parks the removed pair until the next Update. LayoutHeaders splits the
 * bottom band evenly among the headers. Input reaches the headers before the current page, while
 * drawing puts the page first so the headers lie over it; hidden pages get neither.
 */
#include "gui/tab_box.h"

#include <new>

#include "core/log.h"
#include "gui/child_input.h"
#include "gui/painter_source.h"
#include "gui/record_io.h"
#include "gui/window.h"

namespace quorbel::gui {

namespace {

// Walks up the parent chain to the first control that is a cWindow, or returns null when there is
// none.
cWindow* WindowOf(cControl* control)
{
    for (; control; control = control->GetParent()) {
        if (auto* window = dynamic_cast<cWindow*>(control))
            return window;
    }
    return nullptr;
}

} // namespace

cTabBox::~cTabBox() = default;

void cTabBox::SetEventHandler(u32 index, const tTabBoxHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cTabBox( %s )::SetEventHandler : invalid event index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cTabBox::SetTabHeight(f32 height)
{
    m_tabHeight = height;
    LayoutHeaders();
}

s32 cTabBox::AddTab(const std::string& name)
{
    std::unique_ptr<cContainer> page;
    std::unique_ptr<cButton> header;
    try {
        page = std::make_unique<cContainer>(name, this);
        header = std::make_unique<cButton>(name, this);
        // Room for both first, so that the two lists always grow together.
        m_pages.reserve(m_pages.size() + 1);
        m_headers.reserve(m_headers.size() + 1);
    } catch (const std::bad_alloc&) {
        LogError("cTabBox::AddTab( %s ) : failed to allocate memory for tab\n", name.c_str());
        // The page and header built so far are freed as they go out of scope, leaving the box
        // unchanged. A successfully added tab is not selected either.
        return -1;
    }
    header->SetCaption(name);
    header->SetToggleMode(true);
    BindPainter(header.get(), PAINTER_TAB_BUTTON);
    header->SetEventHandler(1, tButtonHandler(this, &cTabBox::OnHeaderClicked));

    m_pages.push_back(std::move(page));
    m_headers.push_back(std::move(header));
    LayoutHeaders();
    return static_cast<s32>(m_pages.size() - 1);
}

bool cTabBox::RemoveTab(u32 index)
{
    if (index >= m_pages.size()) {
        LogError("cTabBox::RemoveTab( %d ) : invalid tab index\n", static_cast<int>(index));
        return false;
    }
    // Reserved up front so that the later push_backs cannot fail after the selection and the lists
    // have begun to change.
    m_removed.reserve(m_removed.size() + 2);
    cContainer* page = m_pages[index].get();
    if (m_current == page) {
        // Removing the current tab selects the one before it, else the one after, else none. With
        // three tabs and index 0 current, the page at index 1 becomes current.
        if (index > 0)
            m_current = m_pages[index - 1].get();
        else if (index + 1 < m_pages.size())
            m_current = m_pages[index + 1].get();
        else
            m_current = nullptr;
    }
    // Focus inside the page is dropped so the window keeps no focus pointer to a control that is
    // leaving the box.
    if (cWindow* window = WindowOf(this))
        window->DropFocusWithin(page);
    page->DropPress();
    m_headers[index]->DropPress();
    m_removed.push_back(std::move(m_pages[index]));
    m_removed.push_back(std::move(m_headers[index]));
    m_pages.erase(m_pages.begin() + index);
    m_headers.erase(m_headers.begin() + index);
    LayoutHeaders();
    HighlightCurrent();
    return true;
}

void cTabBox::OnHeaderClicked(IButton* header, const sEventDesc&)
{
    for (size_t i = 0; i < m_headers.size(); ++i) {
        if (static_cast<IButton*>(m_headers[i].get()) == header) {
            m_current = m_pages[i].get();
            break;
        }
    }
    // Reapplies all toggle states, so the current header stays toggled and the others untoggled,
    // whatever the click did to them.
    HighlightCurrent();
}

void cTabBox::HighlightCurrent()
{
    for (size_t i = 0; i < m_headers.size(); ++i)
        m_headers[i]->SetToggled(m_pages[i].get() == m_current);
}

void cTabBox::LayoutHeaders()
{
    // Returning early when there are no headers also keeps count from being zero as a divisor.
    if (m_headers.empty())
        return;
    sRect rect;
    GetRect(rect, false);
    const f32 width = rect.right - rect.left;
    const f32 height = rect.bottom - rect.top;
    const f32 count = static_cast<f32>(m_headers.size());
    for (size_t i = 0; i < m_headers.size(); ++i) {
        const f32 at = static_cast<f32>(i);
        // Width 300, height 200, three headers and a tab height of 20 give header i the span x
        // 100i to 100(i+1), y 180 to 200.
        m_headers[i]->SetRect(sRect(at * width / count, height - m_tabHeight, (at + 1.0f) * width / count, height));
    }
}

void cTabBox::SetRect(const sRect& rect)
{
    cControl::SetRect(rect);
    LayoutHeaders();
}

std::vector<cControl*> cTabBox::Headers() const
{
    std::vector<cControl*> headers;
    headers.reserve(m_headers.size() + 1);
    for (const auto& header : m_headers)
        headers.push_back(header.get());
    return headers;
}

std::vector<cControl*> cTabBox::InputOrder() const
{
    std::vector<cControl*> order = Headers();
    order.push_back(m_current);
    return order;
}

void cTabBox::Update()
{
    // Tabs removed during the last frame's handlers are freed here, before any child runs again.
    m_removed.clear();
    cControl::Update();
    UpdateLive({m_current});
    UpdateLive(Headers());
}

void cTabBox::Render()
{
    m_events.Fire(0, static_cast<ITabBox*>(this), MakeEventDesc());
    RenderVisible({m_current});
    RenderVisible(Headers());
}

bool cTabBox::OnMouseDown(const sVector2& cursor)
{
    return CompoundMouseDown(*this, InputOrder(), cursor);
}

bool cTabBox::OnMouseUp(const sVector2& cursor)
{
    // Pages that are not shown hold no press either.
    for (const auto& page : m_pages) {
        if (page.get() != m_current)
            page->DropPress();
    }
    return CompoundMouseUp(*this, InputOrder(), cursor);
}

void cTabBox::RenderPopups()
{
    if (m_current)
        m_current->RenderPopups();
}

bool cTabBox::OnPopupMouseDown(const sVector2& cursor)
{
    return IsLive(*this) && m_current && m_current->OnPopupMouseDown(cursor);
}

bool cTabBox::OnPopupMouseUp(const sVector2& cursor)
{
    return IsLive(*this) && m_current && m_current->OnPopupMouseUp(cursor);
}

void cTabBox::OnClick()
{
    m_events.Fire(1, static_cast<ITabBox*>(this), MakeEventDesc());
}

bool cTabBox::ShowsChild(const cControl& child) const
{
    for (const auto& page : m_pages) {
        if (page.get() == &child)
            return page.get() == m_current;
    }
    return true;
}

void cTabBox::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_TABBOX), "cTabBox::Write");
    cControl::Write(file);
}

void cTabBox::DropPress()
{
    cControl::DropPress();
    for (const auto& page : m_pages)
        page->DropPress();
    for (const auto& header : m_headers)
        header->DropPress();
}

} // namespace quorbel::gui
