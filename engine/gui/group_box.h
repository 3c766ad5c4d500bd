/*
 * Declares the group box, a container with a caption and two event slots. Their handlers receive
 * the box and an event description.
 */
#pragma once

#include <string>

#include "core/functor.h"
#include "gui/container.h"
#include "gui/event_slots.h"

namespace quorbel::gui {

class IGroupBox;

// Group box events: 0 draw, 1 click.
using tGroupBoxHandler = cFunctor<void, tTypeList<IGroupBox*, const sEventDesc&>>;

class IGroupBox : public virtual IContainer
{
public:
    virtual void SetEventHandler(u32 index, const tGroupBoxHandler& handler) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual const std::string& GetCaption() const = 0;
};

// A captioned frame around child controls.
class cGroupBox : public cContainer, public virtual IGroupBox
{
public:
    // Sizes m_events, so SetEventHandler refuses and logs any index of 2 or more.
    static constexpr u32 kEventCount = 2;

    // The caption starts empty and both slots start unset, so firing does nothing until handlers
    // are set.
    cGroupBox(const std::string& name, cControl* parent) : cContainer(name, parent) {}

    eControlType GetType() const override { return CONTROL_GROUPBOX; }

    // IGroupBox
    void SetEventHandler(u32 index, const tGroupBoxHandler& handler) override;
    void SetCaption(const std::string& caption) override { m_caption = caption; }
    const std::string& GetCaption() const override { return m_caption; }

    // cControl
    void Render() override;
    void OnClick() override;
    // u8 12, the control record, then the container.
    void Write(IFile* file) override;
    void SelfRegister(script::IScript* script) override;
    void SelfUnregister(script::IScript* script) override;

private:
    cEventSlots<tGroupBoxHandler, kEventCount> m_events;
    // Only stored and returned here; the exporter writes it as the group's caption line.
    std::string m_caption;
};

} // namespace quorbel::gui
