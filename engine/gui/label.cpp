/*
 * Hands drawing to handler slot 0 and clicks to slot 1, and saves the label type tag and then the
 * control record.
 */
#include "gui/label.h"

#include "core/log.h"
#include "gui/record_io.h"

namespace quorbel::gui {

void cLabel::SetEventHandler(u32 index, const tLabelHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cLabel( %s )::SetEventHandler : invalid event index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cLabel::Render()
{
    m_events.Fire(0, static_cast<ILabel*>(this));
}

void cLabel::OnClick()
{
    m_events.Fire(1, static_cast<ILabel*>(this));
}

void cLabel::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_LABEL), "cLabel::Write");
    cControl::Write(file);
}

} // namespace quorbel::gui
