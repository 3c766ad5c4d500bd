#pragma once

#include "core/types.h"

namespace quorbel::gui {

class IControl;

// The looks a control can be drawn with.
enum ePainter : u32
{
    PAINTER_WINDOW,
    PAINTER_BUTTON,
    PAINTER_TAB_BUTTON,
    PAINTER_SMALL_BUTTON,
    PAINTER_LABEL,
    PAINTER_CHECK_BOX,
    PAINTER_EDIT,
    PAINTER_SCROLL,
    PAINTER_IMAGE,
    PAINTER_GROUP_BOX,
    PAINTER_LIST_BOX,
    PAINTER_RADIO_GROUP,
    PAINTER_SLIDER,
    PAINTER_SLIDER_THUMB,
    PAINTER_COMBO_BUTTON,
    PAINTER_TAB_BOX,
    PAINTER_PROPERTY_GRID,
    PAINTER_PROPERTY_CELL,
};

// What draws the controls: binds a painter to a control's draw event
// (event 0). Containers ask it for every control they create, compound
// controls for the children they make themselves.
class IPainterSource
{
public:
    virtual ~IPainterSource() = default;
    virtual void BindPainter(IControl* control, ePainter painter) = 0;
};

// The skin installs itself while it is loaded and removes itself (null)
// before it goes.
void SetPainterSource(IPainterSource* source);
IPainterSource* GetPainterSource();

// Binds through the installed source; without one the control is left
// without a painter.
void BindPainter(IControl* control, ePainter painter);

} // namespace quorbel::gui
