// Stand-ins used while no GUI library defines these.
#include "core/engine_subsystems.h"

namespace quorbel::gui {

// Weak definition: a non-weak CreateGUIManager elsewhere in the link replaces it. This one returns
// no manager, so callers receive null.
__attribute__((weak)) IGUIManager* CreateGUIManager()
{
    return nullptr;
}

// These weak definitions do nothing, so calls made with the null manager from above have no
// effect.
__attribute__((weak)) void DestroyGUIManager(IGUIManager*) {}
__attribute__((weak)) void UpdateGUIManager(IGUIManager*) {}
__attribute__((weak)) void GUIManagerOnKeyDown(IGUIManager*, eKeyCode) {}
__attribute__((weak)) void GUIManagerOnChar(IGUIManager*, int) {}
__attribute__((weak)) void GUIManagerOnMouseDown(IGUIManager*, const sVector2&) {}
__attribute__((weak)) void GUIManagerOnMouseUp(IGUIManager*, const sVector2&) {}
__attribute__((weak)) void GUIManagerOnRightMouseDown(IGUIManager*, const sVector2&) {}
__attribute__((weak)) void GUIManagerOnRightMouseUp(IGUIManager*, const sVector2&) {}

} // namespace quorbel::gui
