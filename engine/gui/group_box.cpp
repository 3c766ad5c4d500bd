/*
 * Drawing a visible group box fires handler 0 and then draws its children; a hidden one draws
 * nothing. A click fires handler 1. Saving writes the type byte, the control record and then the
 * container's children, in that order.
 */
#include "gui/group_box.h"

#include "core/log.h"
#include "gui/record_io.h"

namespace quorbel::gui {

void cGroupBox::SetEventHandler(u32 index, const tGroupBoxHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cGroupBox::SetEventHandler( %s )::SetEventHandler : invalid event index %d\n",
                 GetName(false).c_str(), static_cast<int>(index));
}

void cGroupBox::Render()
{
    if (!IsVisible())
        return;
    m_events.Fire(0, static_cast<IGroupBox*>(this), MakeEventDesc());
    RenderChildren();
}

void cGroupBox::OnClick()
{
    m_events.Fire(1, static_cast<IGroupBox*>(this), MakeEventDesc());
}

void cGroupBox::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_GROUPBOX), "cGroupBox::Write");
    cControl::Write(file);
    cContainer::Write(file);
}

// Registering with a script does nothing, while unregistering is passed on to the children.
void cGroupBox::SelfRegister(script::IScript*) {}

void cGroupBox::SelfUnregister(script::IScript* script)
{
    UnregisterChildren(script);
}

} // namespace quorbel::gui
