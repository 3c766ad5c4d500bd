/*
 * Holds the one installed painter source in a file-local pointer and passes bind requests to it;
 * nothing happens while none is installed.
 */
#include "gui/painter_source.h"

namespace quorbel::gui {

namespace {

IPainterSource* g_painterSource = nullptr;

} // namespace

void SetPainterSource(IPainterSource* source)
{
    g_painterSource = source;
}

IPainterSource* GetPainterSource()
{
    return g_painterSource;
}

void BindPainter(IControl* control, ePainter painter)
{
    if (g_painterSource && control)
        g_painterSource->BindPainter(control, painter);
}

} // namespace quorbel::gui
