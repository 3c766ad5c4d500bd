/*
 * Implements the GUI manager. The dialogs live in a list whose front is the top of the stack, with
 * a name map beside it for lookup, plus a pointer to the window that has the keyboard.
 * Construction creates a script through the engine and takes a share of the process-wide skin.
 * Destruction drops the windows, then the script and its environment, then gives the skin share
 * back, so the last manager frees the skin while the renderer still exists. Input and Update walk
 * a snapshot of the stack from the top, and Render walks the live list from the bottom so the top
 * dialog is painted last.
 */
#include "gui/gui_manager.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/engine.h"
#include "core/exception.h"
#include "core/log.h"
#include "gui/dialog_host.h"
#include "gui/gui_loader.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/gui_skin.h"
#include "gui/image.h"
#include "gui/label.h"
#include "script/script.h"
#include "script/script_env.h"

namespace quorbel::gui {

namespace {

// The one skin of the process and the managers that use it. The skin
// object itself stays for the life of the process, so a painter bound to a
// control that outlives every manager finds it (and draws nothing).
struct sSkinUse
{
    // Built with no renderer; AcquireSkin gives it the global renderer before anything is loaded.
    cGUISkin skin{nullptr};
    // How many live managers hold the skin; zero means nothing is loaded.
    u32 managers = 0;
};

// A function-local static, built on first use and destroyed only at process exit, which is why the
// skin outlives every manager.
sSkinUse& SkinUse()
{
    static sSkinUse use;
    return use;
}

// The first manager loads the skin and installs it as the painter source.
void AcquireSkin()
{
    sSkinUse& use = SkinUse();
    // Post-increment, so only the step from 0 to 1 loads: a second manager sees 1, raises it to 2
    // and returns.
    if (use.managers++ > 0)
        return;
    // Takes g_pRenderer as it is when the first manager is built; if that is null, LoadTextures
    // and LoadFonts return at once and the skin stays empty.
    use.skin.SetRenderer(g_pRenderer);
    use.skin.LoadTextures();
    use.skin.LoadFonts();
    SetPainterSource(&use.skin);
}

// The last manager releases it, while the renderer is still there.
void ReleaseSkin()
{
    sSkinUse& use = SkinUse();
    // A zero count makes an extra release do nothing; otherwise only the decrement that reaches
    // zero goes on to free the skin.
    if (use.managers == 0 || --use.managers > 0)
        return;
    // The painter source is cleared only if it is still this skin, so a different installed source
    // is left alone.
    if (GetPainterSource() == &use.skin)
        SetPainterSource(nullptr);
    use.skin.Release();
    use.skin.SetRenderer(nullptr);
}

// Gives null both for a missing control and for one of another kind, since dynamic_cast of a null
// pointer is null.
template <class I>
I* As(cControl* control)
{
    return dynamic_cast<I*>(control);
}

} // namespace

void cGUIManager::sEnvironmentReleaser::operator()(script::IScriptEnv* environment) const
{
    environment->Release();
}

// Each step has its own try, so a failed script still lets the skin be acquired, and neither
// failure escapes the constructor.
cGUIManager::cGUIManager()
{
    try {
        CreateScript();
    } catch (const cException& e) {
        LogError("cGUIManager::cGUIManager : %s\n", e.GetMessage());
    }
    try {
        AcquireSkin();
    } catch (const cException& e) {
        LogError("cGUIManager::cGUIManager : %s\n", e.GetMessage());
    }
}

cGUIManager::~cGUIManager()
{
    // m_script came from the environment, so it is cleared before the environment is released; the
    // skin share goes last.
    ReleaseWindows();
    m_script = nullptr;
    m_scriptEnv.reset();
    ReleaseSkin();
}

// Without an engine, or when the engine gives no environment, m_script stays null and GetScript
// returns null.
void cGUIManager::CreateScript()
{
    if (!g_pEngine)
        return;
    m_scriptEnv.reset(g_pEngine->CreateScriptEnvironment());
    if (m_scriptEnv)
        m_script = m_scriptEnv->CreateScript("guiScript", 256, 256, 64);
}

void cGUIManager::ReleaseWindows()
{
    // Focus and the name map are cleared before the windows are destroyed, so neither is left
    // pointing at a freed window.
    m_focused = nullptr;
    m_byName.clear();
    while (!m_windows.empty())
        m_windows.pop_front();
}

std::vector<cWindow*> cGUIManager::Snapshot() const
{
    std::vector<cWindow*> windows;
    windows.reserve(m_windows.size());
    for (const auto& window : m_windows)
        windows.push_back(window.get());
    return windows;
}

bool cGUIManager::LoadGUI(const std::string& file)
{
    // The loader sees the manager only through this host, so dialogs it builds go through
    // CreateDialog and its name checks.
    cDialogHostOf<cGUIManager> host(*this);
    return LoadGUIFile(host, file);
}

bool cGUIManager::SaveGUI(const std::string& file)
{
    return SaveGUIFile(Snapshot(), file);
}

IWindow* cGUIManager::CreateDialog(const std::string& name, const sRect& rect)
{
    Log("Creating dialog '%s'... ", name.c_str());
    // FindControl splits keys at the first "::", so a dialog whose name contains it could never be
    // found.
    if (name.find("::") != std::string::npos) {
        LogError("invalid dialog name\n");
        return nullptr;
    }
    if (GetDialog(name)) {
        LogError("dialog with the same name found\n");
        return nullptr;
    }
    // The nothrow new turns an allocation failure into a null pointer and a logged error rather
    // than an exception.
    std::unique_ptr<cWindow> window(new (std::nothrow) cWindow(name, this));
    if (!window) {
        LogError("failed to allocate memory\n");
        return nullptr;
    }
    Log("succeeded\n");
    window->SetRect(rect);
    BindPainter(window.get(), PAINTER_WINDOW);
    cWindow* result = window.get();
    // Appended at the back, which is the bottom of the stack; the map keeps a raw pointer to the
    // same window, owned by the list.
    m_windows.push_back(std::move(window));
    m_byName.emplace(name, result);
    return result;
}

IWindow* cGUIManager::GetDialog(const std::string& name)
{
    const auto found = m_byName.find(name);
    return found != m_byName.end() ? found->second : nullptr;
}

cControl* cGUIManager::FindControl(const std::string& key)
{
    // Only the first "::" splits the key: "opts::a::b" gives window "opts" and control "a::b".
    const size_t separator = key.find("::");
    if (separator == std::string::npos) {
        LogError("cGUIManager::FindControl : invalid key '%s'\n", key.c_str());
        return nullptr;
    }
    const std::string windowName = key.substr(0, separator);
    const std::string controlName = key.substr(separator + 2);
    // GetDialog returns IWindow; a window that is not a cWindow casts to null and is reported as
    // not found.
    auto* window = dynamic_cast<cWindow*>(GetDialog(windowName));
    if (!window) {
        LogError("cGUIManager::FindControl : window '%s' not found\n", windowName.c_str());
        return nullptr;
    }
    cControl* control = window->FindChild(controlName);
    if (!control)
        LogError("cGUIManager::FindControl : control '%s::%s' not found\n", windowName.c_str(), controlName.c_str());
    return control;
}

IButton* cGUIManager::GetButton(const std::string& key)
{
    return As<IButton>(FindControl(key));
}

ICheckBox* cGUIManager::GetCheckBox(const std::string& key)
{
    return As<ICheckBox>(FindControl(key));
}

IEdit* cGUIManager::GetEdit(const std::string& key)
{
    return As<IEdit>(FindControl(key));
}

IImage* cGUIManager::GetImage(const std::string& key)
{
    return As<IImage>(FindControl(key));
}

ILabel* cGUIManager::GetLabel(const std::string& key)
{
    return As<ILabel>(FindControl(key));
}

IGroupBox* cGUIManager::GetGroupBox(const std::string& key)
{
    return As<IGroupBox>(FindControl(key));
}

void cGUIManager::SetFocusedWindow(cWindow* window)
{
    // Null or the window that already has focus does nothing, so refocusing needs no list search.
    if (!window || window == m_focused)
        return;
    const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                    [window](const std::unique_ptr<cWindow>& held) { return held.get() == window; });
    if (found == m_windows.end())
        ThrowException("cGUIManager::SetFocusedWindow : window '%s' not found", window->GetName(false).c_str());
    // splice relinks the node to the front without moving or destroying the window, so raw
    // pointers to it stay valid.
    m_windows.splice(m_windows.begin(), m_windows, found);
    m_focused = window;
}

void cGUIManager::Update()
{
    // Walks a copy of the stack, so focus changes that reorder m_windows during the walk cannot
    // disturb it.
    for (cWindow* window : Snapshot()) {
        if (window->IsVisible() && window->IsEnabled())
            window->Update();
    }
}

void cGUIManager::Render()
{
    // Goes from the back of the list to the front: the bottom dialog first, the top one last and
    // therefore drawn over the rest.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        (*it)->Render();
}

void cGUIManager::OnKeyDown(eKeyCode key)
{
    try {
        if (m_focused)
            m_focused->OnKeyDown(key);
    } catch (const cException& e) {
        LogError("cGUIManager::OnKeyDown : %s\n", e.GetMessage());
    }
}

void cGUIManager::OnChar(int code)
{
    // Only the low byte counts: 0x141 becomes 0x41 and is passed on, while 0x0D is 0x1F or less
    // and is dropped.
    const auto character = static_cast<s8>(code & 0xFF);
    if (character <= 0x1F)
        return;
    try {
        if (m_focused)
            m_focused->OnChar(static_cast<char>(character));
    } catch (const cException& e) {
        LogError("cGUIManager::OnChar : %s\n", e.GetMessage());
    }
}

void cGUIManager::OnMouseDown(const sVector2& cursor)
{
    try {
        // Hidden windows are skipped; the first visible window that returns true takes the press,
        // and the windows below it never see it.
        for (cWindow* window : Snapshot()) {
            if (window->IsVisible() && window->OnMouseDown(cursor))
                return;
        }
    } catch (const cException& e) {
        LogError("cGUIManager::OnMouseDown : %s\n", e.GetMessage());
    }
}

void cGUIManager::OnMouseUp(const sVector2& cursor)
{
    // next counts the windows already given the release, so after a break or an exception the rest
    // still drop their presses below.
    const std::vector<cWindow*> windows = Snapshot();
    size_t next = 0;
    try {
        while (next < windows.size()) {
            cWindow* window = windows[next++];
            if (window->IsVisible() && window->OnMouseUp(cursor))
                break;
            // A hidden window is never offered the release, so any press it still holds is cleared
            // here.
            if (!window->IsVisible())
                window->DropPress();
        }
    } catch (const cException& e) {
        LogError("cGUIManager::OnMouseUp : %s\n", e.GetMessage());
        // The window that failed keeps no press either.
        windows[next - 1]->DropPress();
    }
    // The windows the release did not reach.
    for (; next < windows.size(); ++next)
        windows[next]->DropPress();
}

void cGUIManager::OnRightMouseDown(const sVector2& cursor)
{
    try {
        for (cWindow* window : Snapshot()) {
            // Unlike the left button, right clicks go to hidden windows too.
            if (window->OnRightMouseDown(cursor))
                return;
        }
    } catch (const cException& e) {
        LogError("cGUIManager::OnRightMouseDown : %s\n", e.GetMessage());
    }
}

void cGUIManager::OnRightMouseUp(const sVector2& cursor)
{
    try {
        for (cWindow* window : Snapshot()) {
            if (window->OnRightMouseUp(cursor))
                return;
        }
    } catch (const cException& e) {
        LogError("cGUIManager::OnRightMouseUp : %s\n", e.GetMessage());
    }
}

} // namespace quorbel::gui
