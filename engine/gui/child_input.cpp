/*
 * Routes the mouse, update and draw calls of a compound control to the children it holds. A press
 * or release goes to the first live child that takes it, or else to the owner's own cControl
 * handling. On a release, the children it does not reach drop their press, so none stays half
 * pressed.
 */
#include "gui/child_input.h"

#include "gui/control.h"

namespace quorbel::gui {

bool IsLive(const cControl& control)
{
    return control.IsVisible() && control.IsEnabled();
}

bool CompoundMouseDown(cControl& owner, const std::vector<cControl*>& children, const sVector2& cursor)
{
    if (!IsLive(owner))
        return false;
    for (cControl* child : children) {
        if (child && IsLive(*child) && child->OnMouseDown(cursor))
            return true;
    }
    // The call is qualified so that a compound whose OnMouseDown calls this helper is not entered
    // again.
    return owner.cControl::OnMouseDown(cursor);
}

bool CompoundMouseUp(cControl& owner, const std::vector<cControl*>& children, const sVector2& cursor)
{
    if (!IsLive(owner)) {
        // A dead owner drops its press instead of handling the release.
        owner.DropPress();
        return false;
    }
    bool handled = false;
    for (cControl* child : children) {
        if (!child)
            continue;
        if (!handled && IsLive(*child))
            handled = child->OnMouseUp(cursor);
        else
            child->DropPress();
    }
    if (handled) {
        // Only the base DropPress runs here, so the child that just handled the release keeps its
        // state.
        owner.cControl::DropPress();
        return true;
    }
    return owner.cControl::OnMouseUp(cursor);
}

void UpdateLive(const std::vector<cControl*>& children)
{
    for (cControl* child : children) {
        if (child && IsLive(*child))
            child->Update();
    }
}

void RenderVisible(const std::vector<cControl*>& children)
{
    for (cControl* child : children) {
        if (child && child->IsVisible())
            child->Render();
    }
}

} // namespace quorbel::gui
