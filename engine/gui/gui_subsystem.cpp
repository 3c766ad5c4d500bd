// The engine's entry points into the GUI.
#include <new>

#include "core/engine_subsystems.h"
#include "gui/gui_manager.h"

namespace quorbel::gui {

namespace {

// Downcasts the engine-facing handle; null or any other IGUIManager implementation yields null, so
// each forwarding function below then does nothing.
cGUIManager* Manager(IGUIManager* manager)
{
    return dynamic_cast<cGUIManager*>(manager);
}

} // namespace

IGUIManager* CreateGUIManager()
{
    // Nothrow new returns null instead of throwing when allocation fails, so callers must check
    // the handle.
    return new (std::nothrow) cGUIManager();
}

void DestroyGUIManager(IGUIManager* manager)
{
    // Deleting null is a no-op in C++.
    delete manager;
}

void UpdateGUIManager(IGUIManager* manager)
{
    // Per-frame update; reaches the manager only when the downcast succeeds.
    if (cGUIManager* gui = Manager(manager))
        gui->Update();
}

void GUIManagerOnKeyDown(IGUIManager* manager, eKeyCode key)
{
    if (cGUIManager* gui = Manager(manager))
        gui->OnKeyDown(key);
}

void GUIManagerOnChar(IGUIManager* manager, int code)
{
    if (cGUIManager* gui = Manager(manager))
        gui->OnChar(code);
}

void GUIManagerOnMouseDown(IGUIManager* manager, const sVector2& cursor)
{
    // Mouse events pass the cursor position on to the manager unchanged.
    if (cGUIManager* gui = Manager(manager))
        gui->OnMouseDown(cursor);
}

void GUIManagerOnMouseUp(IGUIManager* manager, const sVector2& cursor)
{
    if (cGUIManager* gui = Manager(manager))
        gui->OnMouseUp(cursor);
}

void GUIManagerOnRightMouseDown(IGUIManager* manager, const sVector2& cursor)
{
    if (cGUIManager* gui = Manager(manager))
        gui->OnRightMouseDown(cursor);
}

void GUIManagerOnRightMouseUp(IGUIManager* manager, const sVector2& cursor)
{
    if (cGUIManager* gui = Manager(manager))
        gui->OnRightMouseUp(cursor);
}

} // namespace quorbel::gui
