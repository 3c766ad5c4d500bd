/*
 * Declares the text label: ILabel exposes the caption and handler binding, and cLabel stores the
 * caption and two handler slots on top of cControl.
 */
#pragma once

#include <string>

#include "core/functor.h"
#include "gui/control.h"
#include "gui/event_slots.h"

namespace quorbel::gui {

class ILabel;

// Label events: 0 draw, 1 click.
using tLabelHandler = cFunctor<void, tTypeList<ILabel*>>;

class ILabel : public virtual IControl
{
public:
    virtual const std::string& GetCaption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetEventHandler(u32 index, const tLabelHandler& handler) = 0;
};

// A line of text.
class cLabel : public cControl, public virtual ILabel
{
public:
    // Handler indexes 0 and 1 are valid; SetEventHandler logs any other.
    static constexpr u32 kEventCount = 2;

    cLabel(const std::string& name, cControl* parent) : cControl(name, parent) {}

    eControlType GetType() const override { return CONTROL_LABEL; }

    // ILabel
    const std::string& GetCaption() const override { return m_caption; }
    // The caption is copied; nothing here redraws or resizes the control.
    void SetCaption(const std::string& caption) override { m_caption = caption; }
    void SetEventHandler(u32 index, const tLabelHandler& handler) override;

    // cControl
    void Render() override;
    void OnClick() override;
    // u8 2 and the control record.
    void Write(IFile* file) override;

private:
    // Drawing the caption is left to the slot 0 handler; Render itself draws nothing.
    cEventSlots<tLabelHandler, kEventCount> m_events;
    std::string m_caption;
};

} // namespace quorbel::gui
