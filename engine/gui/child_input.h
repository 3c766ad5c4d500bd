#pragma once

#include <vector>

#include "core/math.h"

namespace quorbel::gui {

class cControl;

// Mouse input for controls that hold their children themselves (scroll
// bars, list boxes, tab boxes, ...). Null entries are skipped.

// Visible and enabled.
bool IsLive(const cControl& control);

// A press on a live owner is offered to its live children in order; the
// first that takes it ends the walk. Otherwise the owner's own press.
bool CompoundMouseDown(cControl& owner, const std::vector<cControl*>& children, const sVector2& cursor);

// A release is offered the same way; every child it does not reach drops
// its press, and so does the owner when a child takes it. Otherwise the
// owner's own release (and click).
bool CompoundMouseUp(cControl& owner, const std::vector<cControl*>& children, const sVector2& cursor);

// Update of each live child, in order.
void UpdateLive(const std::vector<cControl*>& children);

// Render of each visible child, in order.
void RenderVisible(const std::vector<cControl*>& children);

} // namespace quorbel::gui
