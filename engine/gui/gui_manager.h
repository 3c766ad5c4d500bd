#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/key_code.h"
#include "core/math.h"
#include "gui/control.h"
#include "gui/window.h"

namespace quorbel::script {
class IScript;
class IScriptEnv;
} // namespace quorbel::script

namespace quorbel::gui {

class IButton;
class ICheckBox;
class IEdit;
class IGroupBox;
class IImage;
class ILabel;

// What an application uses of the GUI: the dialogs (top-level windows)
// and their controls.
class IGUIManager
{
public:
    virtual ~IGUIManager() = default;
    // Dialogs from a GUI file; false when it cannot be read.
    virtual bool LoadGUI(const std::string& file) = 0;
    // Every dialog as text; false on failure.
    virtual bool SaveGUI(const std::string& file) = 0;
    // The dialog of that exact name, or null.
    virtual IWindow* GetDialog(const std::string& name) = 0;
    // A direct child of a dialog by the key "dialog::control", seen as the
    // interface asked for; null when missing or of another kind.
    virtual IButton* GetButton(const std::string& key) = 0;
    virtual ICheckBox* GetCheckBox(const std::string& key) = 0;
    virtual IEdit* GetEdit(const std::string& key) = 0;
    virtual IImage* GetImage(const std::string& key) = 0;
    virtual ILabel* GetLabel(const std::string& key) = 0;
    virtual IGroupBox* GetGroupBox(const std::string& key) = 0;
    // Every dialog, the top one last.
    virtual void Render() = 0;
    // A new dialog at the bottom of the stack; null for a taken name or a
    // name containing "::".
    virtual IWindow* CreateDialog(const std::string& name, const sRect& rect) = 0;
};

// The dialogs in stacking order (the front of the list is the top), the
// window with the keyboard, and the script the controls register with.
// The first manager of the process loads the skin; the last one releases it.
class cGUIManager : public IGUIManager, public IWindowOwner
{
public:
    using tWindowList = std::list<std::unique_ptr<cWindow>>;

    // Never throws: failures are logged and leave the script (or the skin)
    // missing.
    cGUIManager();
    ~cGUIManager() override;
    cGUIManager(const cGUIManager&) = delete;
    cGUIManager& operator=(const cGUIManager&) = delete;

    // IGUIManager
    bool LoadGUI(const std::string& file) override;
    bool SaveGUI(const std::string& file) override;
    IWindow* GetDialog(const std::string& name) override;
    IButton* GetButton(const std::string& key) override;
    ICheckBox* GetCheckBox(const std::string& key) override;
    IEdit* GetEdit(const std::string& key) override;
    IImage* GetImage(const std::string& key) override;
    ILabel* GetLabel(const std::string& key) override;
    IGroupBox* GetGroupBox(const std::string& key) override;
    void Render() override;
    IWindow* CreateDialog(const std::string& name, const sRect& rect) override;

    // Input from the engine's window procedure. An engine exception thrown
    // below is logged and the input dropped.
    // To the focused window.
    virtual void OnKeyDown(eKeyCode key);
    // To the focused window; only codes whose low byte is 0x20 to 0x7F.
    virtual void OnChar(int code);
    // Visible windows from the top until one takes it; the windows it does
    // not reach drop their presses.
    virtual void OnMouseDown(const sVector2& cursor);
    virtual void OnMouseUp(const sVector2& cursor);
    // Every window from the top, hidden ones too, until one takes it.
    virtual void OnRightMouseDown(const sVector2& cursor);
    virtual void OnRightMouseUp(const sVector2& cursor);

    // Per frame: visible, enabled windows from the top.
    void Update();
    // "dialog::control": a direct child of the dialog (the control name is
    // everything after the first "::"), or null with a warning.
    cControl* FindControl(const std::string& key);
    // IWindowOwner: brings the window to the top and gives it the keyboard;
    // throws for a window this manager does not hold.
    void SetFocusedWindow(cWindow* window) override;

    const tWindowList& GetWindows() const { return m_windows; }
    cWindow* GetFocusedWindow() const { return m_focused; }
    // "guiScript", or null without a script environment.
    script::IScript* GetScript() const { return m_script; }

private:
    struct sEnvironmentReleaser
    {
        void operator()(script::IScriptEnv* environment) const;
    };

    // The windows as they are now, top first, so a walk survives reordering.
    std::vector<cWindow*> Snapshot() const;
    void CreateScript();
    void ReleaseWindows();

    tWindowList m_windows;
    // The same windows by name (a window's name never changes).
    std::unordered_map<std::string, cWindow*> m_byName;
    cWindow* m_focused = nullptr;
    std::unique_ptr<script::IScriptEnv, sEnvironmentReleaser> m_scriptEnv;
    script::IScript* m_script = nullptr;
};

} // namespace quorbel::gui
