#pragma once

#include <memory>

#include "core/functor.h"
#include "gui/button.h"
#include "gui/control.h"
#include "gui/edit.h"
#include "gui/event_slots.h"
#include "gui/list_box.h"

namespace quorbel::gui {

class IComboBox;

// Combo box events: 0 draw, 2 item picked from the list (the edit box then
// holds its text); 1, 3 and 4 are never fired.
using tComboBoxHandler = cFunctor<void, tTypeList<IComboBox*, const sEventDesc&>>;

class IComboBox : public virtual IControl
{
public:
    virtual IListBox* GetListBox() = 0;
    virtual IButton* GetButton() = 0;
    virtual IEdit* GetEdit() = 0;
    virtual void SetEventHandler(u32 index, const tComboBoxHandler& handler) = 0;
};

// An edit box showing the picked item, a drop button just right of it that
// shows and hides the list, and the list in a band just above the box (in
// the GUI's y, which grows upwards: on screen the list hangs below it).
class cComboBox : public cControl, public virtual IComboBox
{
public:
    static constexpr u32 kEventCount = 5;
    // Width of the drop button and height of the list band.
    static constexpr f32 kButtonWidth = 16.0f;
    static constexpr f32 kListHeight = 64.0f;
    static constexpr f32 kItemHeight = 14.0f;

    cComboBox(const std::string& name, cControl* parent);
    ~cComboBox() override;

    eControlType GetType() const override { return CONTROL_COMBOBOX; }

    // IComboBox
    IListBox* GetListBox() override { return m_list.get(); }
    IButton* GetButton() override { return m_dropButton.get(); }
    IEdit* GetEdit() override { return m_edit.get(); }
    void SetEventHandler(u32 index, const tComboBoxHandler& handler) override;

    // IControl: lays out the three children.
    void SetRect(const sRect& rect) override;

    // cControl
    void Update() override;
    void Render() override;
    bool OnMouseDown(const sVector2& cursor) override;
    bool OnMouseUp(const sVector2& cursor) override;
    // The open list is a pop-up: drawn over the window's other controls and
    // offered the mouse before them.
    void RenderPopups() override;
    bool OnPopupMouseDown(const sVector2& cursor) override;
    bool OnPopupMouseUp(const sVector2& cursor) override;
    // u8 7 and the control record.
    void Write(IFile* file) override;
    void DropPress() override;

private:
    void OnDropClicked(IButton* button, const sEventDesc& desc);
    void OnItemPicked(IListBox* list);
    void OnTextChanged(IEdit* edit);

    cEventSlots<tComboBoxHandler, kEventCount> m_events;
    std::unique_ptr<cButton> m_dropButton;
    std::unique_ptr<cListBox> m_list;
    std::unique_ptr<cEdit> m_edit;
};

} // namespace quorbel::gui
