/*
 * Hands drawing to the one bound event handler and saves the image type tag before the shared
 * control record.
 */
#include "gui/image.h"

#include "core/log.h"
#include "gui/record_io.h"

namespace quorbel::gui {

void cImage::SetEventHandler(u32 index, const tImageHandler& handler)
{
    // Out-of-range indexes are rejected and logged.
    if (!m_events.Set(index, handler))
        LogError("cImage( %s )::SetEventHandler : inavlid event index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cImage::Render()
{
    m_events.Fire(0, static_cast<IImage*>(this));
}

void cImage::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_IMAGE), "cImage::Write");
    cControl::Write(file);
}

} // namespace quorbel::gui
