/*
 * Builds the combo box from three children it owns and wires their events to its own handlers. The
 * drop button's click shows or hides the list. Picking an item copies its text into the edit box,
 * closes the list, untoggles the button and fires event 2. A text change in the edit box is
 * written back into the selected item. The button and edit box are drawn and take the mouse as
 * ordinary children, while the list is drawn and handled only through the pop-up calls.
 */
#include "gui/combo_box.h"

#include <new>

#include "core/exception.h"
#include "core/log.h"
#include "gui/child_input.h"
#include "gui/painter_source.h"
#include "gui/record_io.h"

namespace quorbel::gui {

namespace {

// An allocation failure becomes the engine's exception naming the child; any other exception
// passes through.
template <class T>
std::unique_ptr<T> MakeChild(const char* name, cControl* parent, const char* failure)
{
    try {
        return std::make_unique<T>(name, parent);
    } catch (const std::bad_alloc&) {
        ThrowException("cComboBox::cComboBox : failed to allocate memory for %s", failure);
    }
}

} // namespace

cComboBox::cComboBox(const std::string& name, cControl* parent)
    : cControl(name, parent),
      m_dropButton(MakeChild<cButton>("button_Drop", this, "drop down button")),
      m_list(MakeChild<cListBox>("list_Items", this, "list box")),
      m_edit(MakeChild<cEdit>("edit_Selected", this, "edit box"))
{
    // Toggle mode keeps the button down while the list is open; a click flips the toggled flag and
    // the list together, and a pick resets both.
    m_dropButton->SetToggleMode(true);
    BindPainter(m_dropButton.get(), PAINTER_COMBO_BUTTON);
    m_dropButton->SetEventHandler(1, tButtonHandler(this, &cComboBox::OnDropClicked));

    m_list->SetVisible(false);
    BindPainter(m_list.get(), PAINTER_LIST_BOX);
    m_list->SetEventHandler(2, tListBoxHandler(this, &cComboBox::OnItemPicked));
    m_list->SetItemHeight(kItemHeight);

    // A disabled edit box is not live, so this control neither updates it nor offers it the mouse.
    m_edit->SetEnabled(false);
    BindPainter(m_edit.get(), PAINTER_EDIT);
    m_edit->SetEventHandler(1, tEditHandler(this, &cComboBox::OnTextChanged));
}

cComboBox::~cComboBox() = default;

void cComboBox::SetEventHandler(u32 index, const tComboBoxHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cComboBox( %s )::SetEventHandler : invalid event index %d", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cComboBox::OnDropClicked(IButton*, const sEventDesc&)
{
    m_list->SetVisible(!m_list->IsVisible());
}

void cComboBox::OnItemPicked(IListBox*)
{
    const s32 selected = m_list->GetSelectedItem();
    // -1 means nothing is selected, and then nothing changes.
    if (selected == -1)
        return;
    m_edit->SetText(m_list->GetItemText(static_cast<u32>(selected)));
    m_list->SetVisible(false);
    m_dropButton->SetToggled(false);
    m_events.Fire(2, static_cast<IComboBox*>(this), MakeEventDesc());
}

void cComboBox::OnTextChanged(IEdit*)
{
    const s32 selected = m_list->GetSelectedItem();
    if (selected != -1)
        m_list->SetItemText(static_cast<u32>(selected), m_edit->GetText());
}

void cComboBox::SetRect(const sRect& rect)
{
    cControl::SetRect(rect);
    const f32 width = rect.right - rect.left;
    const f32 height = rect.bottom - rect.top;
    // Child rects are in the box's own coordinates: for a 100 by 20 box, the edit box is (0, 0,
    // 100, 20), the button is (100, 0, 116, 20) just past the box's width, and the list is (0,
    // -64, 116, 0).
    m_edit->SetRect(sRect(0.0f, 0.0f, width, height));
    m_dropButton->SetRect(sRect(width, 0.0f, width + kButtonWidth, height));
    m_list->SetRect(sRect(0.0f, -kListHeight, width + kButtonWidth, 0.0f));
}

void cComboBox::Update()
{
    cControl::Update();
    // The list is updated only while shown, since a hidden list is not live.
    UpdateLive({m_dropButton.get(), m_list.get(), m_edit.get()});
}

void cComboBox::Render()
{
    m_events.Fire(0, static_cast<IComboBox*>(this), MakeEventDesc());
    // The list is left out here, because RenderPopups draws it over the other controls.
    RenderVisible({m_edit.get(), m_dropButton.get()});
}

bool cComboBox::OnMouseDown(const sVector2& cursor)
{
    return CompoundMouseDown(*this, {m_dropButton.get(), m_edit.get()}, cursor);
}

bool cComboBox::OnMouseUp(const sVector2& cursor)
{
    return CompoundMouseUp(*this, {m_dropButton.get(), m_edit.get()}, cursor);
}

void cComboBox::RenderPopups()
{
    RenderVisible({m_list.get()});
}

bool cComboBox::OnPopupMouseDown(const sVector2& cursor)
{
    // The list takes a press only while the combo box is live and the list is shown and enabled.
    return IsLive(*this) && IsLive(*m_list) && m_list->OnMouseDown(cursor);
}

bool cComboBox::OnPopupMouseUp(const sVector2& cursor)
{
    if (!IsLive(*this) || !IsLive(*m_list)) {
        // When the list is closed or the combo box is dead, the list drops any press it still
        // holds.
        m_list->DropPress();
        return false;
    }
    return m_list->OnMouseUp(cursor);
}

void cComboBox::Write(IFile* file)
{
    // Only the type byte and the control record are written; the children are not.
    WriteRecordValue(file, static_cast<u8>(CONTROL_COMBOBOX), "cComboBox::Write");
    cControl::Write(file);
}

void cComboBox::DropPress()
{
    // Drops the press of the box and of all three children.
    cControl::DropPress();
    m_dropButton->DropPress();
    m_list->DropPress();
    m_edit->DropPress();
}

} // namespace quorbel::gui
