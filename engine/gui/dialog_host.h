#pragma once

#include <string>
#include <vector>

#include "gui/window.h"

namespace quorbel::gui {

// What loading and saving dialogs need from the GUI manager.
class IDialogHost
{
public:
    virtual ~IDialogHost() = default;
    // Null when refused (for example a name already taken).
    virtual IWindow* CreateDialog(const std::string& name, const sRect& rect) = 0;
    virtual IWindow* GetDialog(const std::string& name) = 0;
};

// Adapts any manager that offers CreateDialog and GetDialog.
template <class TManager>
class cDialogHostOf : public IDialogHost
{
public:
    explicit cDialogHostOf(TManager& manager) : m_manager(manager) {}

    IWindow* CreateDialog(const std::string& name, const sRect& rect) override
    {
        return m_manager.CreateDialog(name, rect);
    }
    IWindow* GetDialog(const std::string& name) override { return m_manager.GetDialog(name); }

private:
    TManager& m_manager;
};

} // namespace quorbel::gui
