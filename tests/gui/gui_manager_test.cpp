/*
 * Tests cGUIManager: the skin shared by all managers, dialog creation and lookup, the stacking
 * order of dialogs for drawing and for mouse input, focus and keyboard routing, and recovery from
 * exceptions thrown during construction or by event handlers. The fixture puts a scripting engine
 * over the fake engine that the base fixture installed, and keeps a skin renderer that records
 * every render call. Dialog binds handler 1 of each window to sClicks, so each click shows up as a
 * window name. Drawn renders one frame and recovers the drawing order from the caption prints.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/engine_subsystems.h"
#include "core/exception.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/gui_manager.h"
#include "gui/gui_skin.h"
#include "script/script_env.h"
#include "skin_fixture.h"

namespace testgui {
namespace {

// An engine that hands out real script environments.
class cScriptingEngine : public cFakeEngine
{
public:
    // When false, no environment is made and the manager gets a null script.
    bool scripting = true;
    bool throwing = false;
    script::IScriptEnv* CreateScriptEnvironment() override
    {
        // Thrown before any environment is created, so the manager has nothing to release.
        if (throwing)
            ThrowException("no script environment today");
        return scripting ? script::CreateScriptEnvironment() : nullptr;
    }
};

// Records the windows that were clicked.
struct sClicks
{
    std::vector<std::string> names;
    void Click(IWindow* window, const sEventDesc&) { names.push_back(window->GetName(false)); }
    void Throw(IButton*, const sEventDesc&) { ThrowException("the handler failed"); }
};

class GUIManagerTest : public cGuiTest
{
protected:
    void SetUp() override
    {
        cGuiTest::SetUp();
        // Set after the base SetUp, so the base TearDown still restores the engine that was saved
        // before the test.
        g_pEngine = &scriptingEngine;
    }
    void TearDown() override
    {
        // The manager is destroyed while the fakes are still installed, because its destructor
        // logs and releases the skin through the renderer.
        LoggedBy([&] { manager.reset(); });
        cGuiTest::TearDown();
    }

    void MakeManager() { LoggedBy([&] { manager = std::make_unique<cGUIManager>(); }); }
    cWindow* Dialog(const std::string& name, const sRect& rect)
    {
        IWindow* window = nullptr;
        LoggedBy([&] { window = manager->CreateDialog(name, rect); });
        // The caption is the name, so Drawn can tell which window printed it.
        window->SetCaption(name);
        // Click records the name of each window for which handler 1 is raised.
        window->SetEventHandler(1, tWindowHandler(&clicks, &sClicks::Click));
        return dynamic_cast<cWindow*>(window);
    }
    void Click(f32 x, f32 y)
    {
        MoveMouse(x, y);
        // A down and an up at the same point make one full left click.
        manager->OnMouseDown(sVector2(x, y));
        manager->OnMouseUp(sVector2(x, y));
    }
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (const auto& window : manager->GetWindows())
            names.push_back(window->GetName(false));
        return names;
    }
    // The captions the windows printed, in drawing order.
    std::vector<std::string> Drawn()
    {
        renderer.calls.clear();
        manager->Render();
        std::vector<std::string> captions;
        for (const std::string& line : renderer.calls)
            if (line.rfind("Printf caption", 0) == 0)
                captions.push_back(line.substr(line.find('"') + 1, 1));
        return captions;
    }

    cScriptingEngine scriptingEngine;
    cSkinRenderer renderer;
    sClicks clicks;
    std::unique_ptr<cGUIManager> manager;
};

using Names = std::vector<std::string>;

TEST_F(GUIManagerTest, FirstManagerLoadsTheSkinAndTheLastReleasesIt)
{
    MakeManager();
    // The first manager loads the skin; these counts are what this skin makes the recording
    // renderer create.
    EXPECT_EQ(renderer.CallsStartingWith("CreateTexture").size(), 14u);
    EXPECT_EQ(renderer.CallsStartingWith("CreateFont").size(), 2u);
    ASSERT_NE(GetPainterSource(), nullptr);
    EXPECT_NE(manager->GetScript(), nullptr);

    std::unique_ptr<cGUIManager> second;
    // A second manager made without scripting creates no further textures and has a null script.
    scriptingEngine.scripting = false;
    LoggedBy([&] { second = std::make_unique<cGUIManager>(); });
    EXPECT_EQ(renderer.CallsStartingWith("CreateTexture").size(), 14u);
    EXPECT_EQ(second->GetScript(), nullptr);

    // The skin survives while any manager lives and is released only with the last one, down to
    // zero references on every font.
    LoggedBy([&] { manager.reset(); });
    EXPECT_NE(GetPainterSource(), nullptr);
    EXPECT_FALSE(renderer.Unreleased().empty());
    LoggedBy([&] { second.reset(); });
    EXPECT_EQ(GetPainterSource(), nullptr);
    EXPECT_TRUE(renderer.Unreleased().empty());
    for (const auto& font : renderer.fonts)
        EXPECT_EQ(font->references, 0);
}

// A failing engine leaves the manager without its script, not without its
// skin or dialogs.
TEST_F(GUIManagerTest, ConstructorLogsAnEngineExceptionAndGoesOn)
{
    scriptingEngine.throwing = true;
    std::string log;
    // The constructor catches the engine's exception and logs it under its own name instead of
    // passing it on.
    EXPECT_NO_THROW(log = LoggedBy([&] { manager = std::make_unique<cGUIManager>(); }));
    EXPECT_EQ(log, "cGUIManager::cGUIManager : no script environment today\n");
    EXPECT_EQ(manager->GetScript(), nullptr);
    EXPECT_EQ(renderer.CallsStartingWith("CreateTexture").size(), 14u);
    EXPECT_NE(GetPainterSource(), nullptr);
    // Dialogs still work without a script.
    Dialog("main", sRect(0, 0, 100, 100));
    EXPECT_EQ(Order(), Names{"main"});
}

// A control made outside any manager keeps its painter after the skin is
// released; it then draws nothing.
TEST_F(GUIManagerTest, ControlsOutlivingTheLastManagerDrawNothing)
{
    MakeManager();
    // This window was never made through the manager, so no manager owns it.
    cWindow loose("loose", nullptr);
    LoggedBy([&] { loose.CreateButton("b")->SetRect(sRect(0, 0, 40, 20)); });
    renderer.calls.clear();
    loose.Render();
    EXPECT_FALSE(renderer.CallsStartingWith("RenderRect2D").empty());

    LoggedBy([&] { manager.reset(); });
    renderer.calls.clear();
    loose.Render();
    // Once the last manager is gone, the window's painter has no skin and records no calls at all.
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(GUIManagerTest, CreateDialogRefusesTakenNamesAndPathsAndBindsTheWindowPainter)
{
    MakeManager();
    EXPECT_EQ(LoggedBy([&] { manager->CreateDialog("main", sRect(0, 0, 100, 80)); }),
              "Creating dialog 'main'... succeeded\n");
    IWindow* again = nullptr;
    EXPECT_EQ(LoggedBy([&] { again = manager->CreateDialog("main", sRect()); }),
              "Creating dialog 'main'... dialog with the same name found\n");
    EXPECT_EQ(again, nullptr);
    // Names containing "::" are refused, because "::" separates the dialog name from the control
    // name in lookup keys.
    EXPECT_EQ(LoggedBy([&] { again = manager->CreateDialog("a::b", sRect()); }),
              "Creating dialog 'a::b'... invalid dialog name\n");
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(Order(), Names{"main"});

    IWindow* main = manager->GetDialog("main");
    ASSERT_NE(main, nullptr);
    sRect rect;
    EXPECT_EQ(main->GetRect(rect, false), sRect(0, 0, 100, 80));
    renderer.calls.clear();
    manager->Render();
    // The window texture is set once per render, which shows that the painter was bound when the
    // dialog was created.
    EXPECT_EQ(renderer.CallsStartingWith("SetTexture data/textures/gui/default/Window.tga").size(), 1u);
    EXPECT_EQ(manager->GetDialog("other"), nullptr);
}

TEST_F(GUIManagerTest, NewDialogsGoUnderneathAndTheTopOneIsAskedFirst)
{
    MakeManager();
    for (const char* name : {"A", "B", "C"})
        Dialog(name, sRect(0, 0, 100, 100));
    // A dialog created later is drawn first, so it lies under the earlier ones; the last one drawn
    // is on top.
    EXPECT_EQ(Drawn(), (Names{"C", "B", "A"}));

    // Only the top visible window takes the click; hiding windows passes the click to the next one
    // down, and with all of them hidden nobody gets it.
    Click(50, 50);
    EXPECT_EQ(clicks.names, Names{"A"});
    manager->GetDialog("A")->SetVisible(false);
    Click(50, 50);
    EXPECT_EQ(clicks.names, (Names{"A", "B"}));
    manager->GetDialog("B")->SetVisible(false);
    manager->GetDialog("C")->SetVisible(false);
    Click(50, 50);
    EXPECT_EQ(clicks.names, (Names{"A", "B"}));
    EXPECT_EQ(Drawn(), Names{});
}

// The right button reaches every window, hidden ones too, and no control
// takes it: nothing is pressed, clicked, focused or raised.
TEST_F(GUIManagerTest, RightButtonIsTakenByNoControl)
{
    MakeManager();
    // Both windows cover the same area; the edit box lies in B on the right, and the button lies
    // in A, which is then hidden.
    cWindow* a = Dialog("A", sRect(0, 0, 200, 100));
    cWindow* b = Dialog("B", sRect(0, 0, 200, 100));
    IEdit* edit = nullptr;
    IButton* button = nullptr;
    LoggedBy([&] {
        edit = b->CreateEdit("name");
        button = a->CreateButton("ok");
    });
    edit->SetRect(sRect(120, 10, 180, 30));
    button->SetRect(sRect(10, 10, 60, 30));
    a->SetVisible(false);

    // The first cursor lies over B's edit box and the second over A's hidden button.
    for (const sVector2 cursor : {sVector2(150, 20), sVector2(20, 20)}) {
        MoveMouse(cursor.x, cursor.y);
        const std::string log = LoggedBy([&] {
            manager->OnRightMouseDown(cursor);
            manager->OnRightMouseUp(cursor);
        });
        EXPECT_EQ(log, "");
    }
    EXPECT_TRUE(clicks.names.empty());
    EXPECT_FALSE(a->IsPressed() || b->IsPressed() || button->IsPressed());
    EXPECT_EQ(manager->GetFocusedWindow(), nullptr);
    EXPECT_EQ(Order(), (Names{"A", "B"}));

    // The left button still works as before.
    LoggedBy([&] { Click(150, 20); });
    // A left click on the edit box gives B the focus.
    EXPECT_EQ(manager->GetFocusedWindow(), b);
}

TEST_F(GUIManagerTest, AWindowWhoseControlTakesTheFocusComesToTheTopAndGetsTheKeys)
{
    MakeManager();
    Dialog("A", sRect(0, 0, 100, 100));
    Dialog("B", sRect(0, 0, 100, 100));
    // C is created last, so it lies underneath; it is 200 wide, so its edit box at x 120 to 180 is
    // outside A and B, which are only 100 wide.
    cWindow* c = Dialog("C", sRect(0, 0, 200, 100));
    IEdit* edit = nullptr;
    LoggedBy([&] { edit = c->CreateEdit("name"); });
    edit->SetRect(sRect(120, 10, 180, 30));

    // Nothing has the focus yet: keys and characters are dropped.
    manager->OnChar('q');
    manager->OnKeyDown(KEY_BACKSPACE);
    EXPECT_EQ(manager->GetFocusedWindow(), nullptr);

    // The click reaches C's edit box because nothing above covers x 150; C is raised to the front
    // of the list while A and B keep their order.
    LoggedBy([&] { Click(150, 20); });
    EXPECT_EQ(Order(), (Names{"C", "A", "B"}));
    EXPECT_EQ(manager->GetFocusedWindow(), c);
    // Drawing runs over that list in reverse, so the focused window is drawn last.
    EXPECT_EQ(Drawn(), (Names{"B", "A", "C"}));
    // C is now on top, so a click inside A and B reaches C first.
    Click(50, 50);
    EXPECT_EQ(clicks.names, Names{"C"});

    // Codes whose low byte, taken as signed, is above 0x1F reach the edit box.
    for (int code : {int('a'), 0x1F, 0x0D, 0x80, 0xE9, 0x142, int('!')})
        LoggedBy([&] { manager->OnChar(code); });
    EXPECT_EQ(edit->GetText(), "aB!");
    manager->OnKeyDown(KEY_BACKSPACE);
    EXPECT_EQ(edit->GetText(), "aB");
}

TEST_F(GUIManagerTest, FindControlTakesDirectChildrenByDialogAndControlName)
{
    MakeManager();
    cWindow* main = Dialog("main", sRect(0, 0, 100, 100));
    LoggedBy([&] {
        main->CreateButton("ok");
        // The second "ok" lies inside the group box, not directly in the dialog.
        main->CreateGroupBox("box")->CreateButton("ok");
    });
    EXPECT_NE(manager->GetButton("main::ok"), nullptr);
    EXPECT_NE(manager->GetGroupBox("main::box"), nullptr);
    // Typed lookups refuse a control of another kind.
    IEdit* wrongKind = manager->GetEdit("main::ok");
    EXPECT_EQ(wrongKind, nullptr);

    struct sCase
    {
        const char* key;
        const char* warning;
    };
    // Lookup takes only direct children of the dialog, needs "::" in the key, needs an existing
    // window, and finds no control whose name is empty.
    const sCase cases[] = {
        {"main::box::ok", "cGUIManager::FindControl : control 'main::box::ok' not found\n"},
        {"mainok", "cGUIManager::FindControl : invalid key 'mainok'\n"},
        {"other::ok", "cGUIManager::FindControl : window 'other' not found\n"},
        {"main::", "cGUIManager::FindControl : control 'main::' not found\n"},
    };
    for (const sCase& c : cases) {
        // The non-null start value shows that FindControl really writes null; it is never
        // dereferenced.
        cControl* found = reinterpret_cast<cControl*>(1);
        EXPECT_EQ(LoggedBy([&] { found = manager->FindControl(c.key); }), c.warning) << c.key;
        EXPECT_EQ(found, nullptr) << c.key;
    }
}

TEST_F(GUIManagerTest, FocusForAForeignWindowThrows)
{
    MakeManager();
    // The window names the manager as its owner but was not created through it, so the manager
    // does not list it.
    cWindow stranger("stranger", manager.get());
    try {
        manager->SetFocusedWindow(&stranger);
        FAIL() << "no exception";
    } catch (const cException& e) {
        EXPECT_STREQ(e.GetMessage(), "cGUIManager::SetFocusedWindow : window 'stranger' not found");
    }
    // Null is accepted and leaves no window focused.
    manager->SetFocusedWindow(nullptr);
    EXPECT_EQ(manager->GetFocusedWindow(), nullptr);
}

TEST_F(GUIManagerTest, AnExceptionDuringInputIsLoggedAndEveryPressIsDropped)
{
    MakeManager();
    cWindow* top = Dialog("top", sRect(0, 0, 100, 100));
    cWindow* under = Dialog("under", sRect(0, 0, 300, 300));
    IButton* failing = nullptr;
    LoggedBy([&] { failing = top->CreateButton("fail"); });
    failing->SetRect(sRect(10, 10, 50, 30));
    failing->SetEventHandler(1, tButtonHandler(&clicks, &sClicks::Throw));

    // The window underneath was pressed by an earlier click that the top
    // one has taken since.
    MoveMouse(200, 200);
    manager->OnMouseDown(sVector2(200, 200));
    ASSERT_TRUE(under->IsPressed());
    MoveMouse(20, 20);
    manager->OnMouseDown(sVector2(20, 20));
    // The throwing handler runs on mouse-up; the manager catches the exception and logs it under
    // OnMouseUp.
    const std::string log = LoggedBy([&] { manager->OnMouseUp(sVector2(20, 20)); });
    EXPECT_EQ(log, "cGUIManager::OnMouseUp : the handler failed\n");
    // The pressed state is cleared on every window, including the lower one pressed before the
    // throw.
    EXPECT_FALSE(failing->IsPressed());
    EXPECT_FALSE(top->IsPressed());
    EXPECT_FALSE(under->IsPressed());

    // Input goes on as before.
    Click(200, 200);
    EXPECT_EQ(clicks.names, Names{"under"});
}

// The free functions drive a manager through its interface pointer, as the engine does.
TEST_F(GUIManagerTest, EngineEntryPointsReachTheManager)
{
    IGUIManager* gui = nullptr;
    LoggedBy([&] { gui = CreateGUIManager(); });
    ASSERT_NE(gui, nullptr);
    IWindow* window = nullptr;
    LoggedBy([&] { window = gui->CreateDialog("main", sRect(0, 0, 100, 100)); });
    IEdit* edit = nullptr;
    LoggedBy([&] { edit = window->CreateEdit("e"); });
    edit->SetRect(sRect(10, 10, 90, 30));

    MoveMouse(20, 20);
    // An update at the mouse position comes before the press, as a frame would.
    UpdateGUIManager(gui);
    GUIManagerOnMouseDown(gui, sVector2(20, 20));
    LoggedBy([&] { GUIManagerOnMouseUp(gui, sVector2(20, 20)); });
    GUIManagerOnRightMouseDown(gui, sVector2(20, 20));
    GUIManagerOnRightMouseUp(gui, sVector2(20, 20));
    GUIManagerOnChar(gui, 'h');
    GUIManagerOnChar(gui, 'i');
    GUIManagerOnKeyDown(gui, KEY_BACKSPACE);
    EXPECT_EQ(edit->GetText(), "h");
    LoggedBy([&] { DestroyGUIManager(gui); });
    // Destroying the only manager also releases the skin.
    EXPECT_EQ(GetPainterSource(), nullptr);
}

} // namespace
} // namespace testgui
