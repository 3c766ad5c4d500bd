/*
 * Declares the check box: ICheckBox is the interface other code holds, and cCheckBox keeps the
 * caption and a checked flag and reports draw, click and hover through three event slots whose
 * handlers receive the box and an event description.
 */
#pragma once

#include <string>

#include "core/functor.h"
#include "gui/control.h"
#include "gui/event_slots.h"

namespace quorbel::gui {

class ICheckBox;

// Check box events: 0 draw, 1 click, 2 hover.
using tCheckBoxHandler = cFunctor<void, tTypeList<ICheckBox*, const sEventDesc&>>;

class ICheckBox : public virtual IControl
{
public:
    virtual const std::string& GetCaption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetChecked(bool checked) = 0;
    virtual void SetEventHandler(u32 index, const tCheckBoxHandler& handler) = 0;
    virtual bool IsChecked() const = 0;
};

// A captioned box that every click checks or clears.
class cCheckBox : public cControl, public virtual ICheckBox
{
public:
    // There is one slot for each of events 0 to 2; an index that SetEventHandler cannot set is
    // logged as invalid.
    static constexpr u32 kEventCount = 3;

    cCheckBox(const std::string& name, cControl* parent) : cControl(name, parent) {}

    eControlType GetType() const override { return CONTROL_CHECKBOX; }

    // ICheckBox
    const std::string& GetCaption() const override { return m_caption; }
    void SetCaption(const std::string& caption) override { m_caption = caption; }
    void SetChecked(bool checked) override { m_checked = checked ? 1 : 0; }
    void SetEventHandler(u32 index, const tCheckBoxHandler& handler) override;
    bool IsChecked() const override { return m_checked != 0; }

    // cControl
    void Render() override;
    bool OnHover() override;
    void OnClick() override;
    // u8 4 and the control record.
    void Write(IFile* file) override;

private:
    void Fire(u32 index);

    cEventSlots<tCheckBoxHandler, kEventCount> m_events;
    std::string m_caption;
    // Only ever 0 or 1, since SetChecked and OnClick store nothing else.
    u8 m_checked = 0;
};

} // namespace quorbel::gui
