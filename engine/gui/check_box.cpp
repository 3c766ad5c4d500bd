/*
 * Implements the check box: each callback fires one event slot with the box as ICheckBox and an
 * event description, a click flips the checked flag before firing slot 1, and Write stores only
 * the type byte and the control record.
 */
#include "gui/check_box.h"

#include "core/log.h"
#include "gui/record_io.h"

namespace quorbel::gui {

void cCheckBox::SetEventHandler(u32 index, const tCheckBoxHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cCheckBox( %s )::SetEventHandler : invalid event index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cCheckBox::Fire(u32 index)
{
    m_events.Fire(index, static_cast<ICheckBox*>(this), MakeEventDesc());
}

void cCheckBox::Render()
{
    Fire(0);
}

bool cCheckBox::OnHover()
{
    Fire(2);
    return true;
}

void cCheckBox::OnClick()
{
    m_checked = m_checked ? 0 : 1;
    Fire(1);
}

void cCheckBox::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_CHECKBOX), "cCheckBox::Write");
    cControl::Write(file);
}

} // namespace quorbel::gui
