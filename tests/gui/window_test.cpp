/*
 * Tests docking, drag snapping, edit focus and click events on the fixture's window, named "main".
 * Each test starts from the same window rect with the mouse parked off-screen, then drives the
 * window through its mouse, key and char entry points. Event handlers append strings to the shared
 * recorder, so tests can check both which events fired and their order. LoggedBy captures what a
 * step logs, so focus changes and refused input are checked by their log text.
 */
#include <gtest/gtest.h>

#include "../core/error_text.h"
#include "gui_fakes.h"
#include "gui_recorder.h"

namespace testgui {
namespace {

class WindowTest : public cWindowTest
{
protected:
    // Every test starts from the rect 100,100-500,400. Parking the mouse at -50,-50, outside every
    // control, means nothing starts out hovered.
    void SetUp() override
    {
        cWindowTest::SetUp();
        window->SetRect(sRect(100, 100, 500, 400));
        MoveMouse(-50, -50);
    }

    // Takes the centre of the rect returned with true and uses that one point for the mouse move,
    // the press and the release, so hover and click agree. For example, a rect of 110,110-200,130
    // gives the centre 155,120.
    void Click(cControl& control)
    {
        sRect rect;
        control.GetRect(rect, true);
        const sVector2 centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        MoveMouse(centre.x, centre.y);
        window->OnMouseDown(centre);
        window->OnMouseUp(centre);
    }

    // Handlers in every test write into this one recorder, so its events list keeps the firing
    // order across controls.
    sRecorder recorder;
};

// With threshold 4, an edge 3 away snaps and one 5 away stays put, and the size is kept. A rect at
// -30 is pulled back to 0. With both left and right set on the 796-wide rect, the right edge goes
// from 798 to 800 and the left follows from 2 to 4. Flags 0 leave the rect as given.
TEST_F(WindowTest, DocksToTheEdgesWithinTheThreshold)
{
    // Screen 800 x 600.
    struct sCase
    {
        u8 flags;
        f32 threshold;
        sRect rect;
        sRect docked;
    } cases[] = {
        {DOCK_LEFT, 4, {3, 50, 103, 150}, {0, 50, 100, 150}},
        {DOCK_LEFT, 4, {5, 50, 105, 150}, {5, 50, 105, 150}},
        {DOCK_LEFT, 4, {-30, 50, 70, 150}, {0, 50, 100, 150}},
        {DOCK_TOP, 4, {50, 4, 150, 104}, {50, 0, 150, 100}},
        {DOCK_BOTTOM, 4, {50, 497, 150, 597}, {50, 500, 150, 600}},
        {DOCK_BOTTOM, 4, {50, 495, 150, 595}, {50, 495, 150, 595}},
        {DOCK_RIGHT, 4, {696, 50, 796, 150}, {700, 50, 800, 150}},
        {DOCK_RIGHT, 4, {695, 50, 795, 150}, {695, 50, 795, 150}},
        {DOCK_LEFT | DOCK_RIGHT, 4, {2, 50, 798, 150}, {4, 50, 800, 150}},
        {0, 4, {3, 3, 103, 103}, {3, 3, 103, 103}},
    };
    // A fresh window with no parent for each case, so no docking state carries over from the case
    // before.
    for (const sCase& c : cases) {
        cWindow docked("dock", nullptr);
        // On a fresh window, the flags returned equal the flags passed in.
        EXPECT_EQ(docked.SetDocking(c.flags, c.threshold), c.flags);
        docked.SetRect(c.rect);
        // The expected rect is read after Update, which is where docking is applied.
        docked.Update();
        sRect rect;
        docked.GetWindowRect(rect);
        // The flags and origin in the message identify which case failed.
        EXPECT_EQ(rect, c.docked) << int(c.flags) << " " << c.rect.left << " " << c.rect.top;
    }
}

TEST_F(WindowTest, DockingFlagsAccumulateAndTheThresholdIsReplaced)
{
    // The second call adds DOCK_TOP to DOCK_LEFT but replaces the threshold 4 with 10.
    window->SetDocking(DOCK_LEFT, 4);
    window->SetDocking(DOCK_TOP, 10);
    EXPECT_TRUE(window->TestDockFlags(DOCK_LEFT));
    EXPECT_TRUE(window->TestDockFlags(DOCK_TOP));
    // Neither right nor bottom was ever set, so this mask tests false.
    EXPECT_FALSE(window->TestDockFlags(DOCK_RIGHT | DOCK_BOTTOM));
    EXPECT_EQ(window->GetDockingThreshold(), 10.0f);
}

// The window starts with its left edge at 10. Pressing at x 100 and moving to 93 drags it 7 to the
// left, to 3, which is within 4 of the screen edge, so it lands at 0 with its 200 width kept.
TEST_F(WindowTest, DraggedNearTheEdgeSnapsInTheSameFrame)
{
    window->SetRect(sRect(10, 100, 210, 300));
    window->SetDocking(DOCK_LEFT, 4);
    window->SetDragable(true);
    MoveMouse(100, 200);
    ASSERT_TRUE(window->OnMouseDown(sVector2(100, 200)));
    // One Update between the press and the move, as a running frame would do.
    window->Update();
    MoveMouse(93, 200); // left edge to 3
    window->Update();
    sRect rect;
    window->GetWindowRect(rect);
    EXPECT_EQ(rect, sRect(0, 100, 200, 300));
}

TEST_F(WindowTest, ClickedEditTakesTheFocusFromThePreviousOne)
{
    auto* first = Make<cEdit>([&] { return window->CreateEdit("first"); });
    auto* second = Make<cEdit>([&] { return window->CreateEdit("second"); });
    first->SetRect(sRect(10, 10, 100, 30));
    second->SetRect(sRect(10, 40, 100, 60));
    // Event 2 is the focus event and event 1 the change event. Only first gets a focus handler, so
    // focusing second records nothing of its own.
    first->SetEventHandler(2, tEditHandler(&recorder, &sRecorder::EditFocused));
    first->SetEventHandler(1, tEditHandler(&recorder, &sRecorder::EditChanged));
    second->SetEventHandler(1, tEditHandler(&recorder, &sRecorder::EditChanged));

    // Before any click no control has the focus, so both keys and chars are refused; the char case
    // also logs the window's name.
    EXPECT_FALSE(window->OnKeyDown(KEY_BACKSPACE));
    EXPECT_EQ(LoggedBy([&] { EXPECT_FALSE(window->OnChar('a')); }), "no focused control: main\n");

    // The focus log names the window and the control. The click also raises the window through the
    // owner fake.
    EXPECT_EQ(LoggedBy([&] { Click(*first); }), "focused main::first\n");
    EXPECT_EQ(window->GetFocusedControl(), first);
    EXPECT_TRUE(first->TestState(CONTROL_STATE_FOCUSED));
    EXPECT_EQ(owner.raised, std::vector<cWindow*>{window.get()});
    EXPECT_TRUE(window->OnChar('a'));

    // The focused bit survives the frame's update, the hovered bit never shows.
    window->Update();
    EXPECT_TRUE(first->TestState(CONTROL_STATE_FOCUSED));
    EXPECT_FALSE(first->TestState(CONTROL_STATE_HOVERED));

    LoggedBy([&] { Click(*second); });
    EXPECT_FALSE(first->TestState(CONTROL_STATE_FOCUSED));
    EXPECT_TRUE(second->TestState(CONTROL_STATE_FOCUSED));
    EXPECT_TRUE(window->OnChar('b'));
    // 'a' reached first and 'b' reached second, which shows the focus moved on the second click.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"focused first", "changed:a first", "changed:b second"}));

    // A focused control that is hidden takes no keys, nor one in a hidden window.
    second->SetVisible(false);
    EXPECT_FALSE(window->OnChar('c'));
    second->SetVisible(true);
    window->SetVisible(false);
    EXPECT_FALSE(window->OnChar('c'));
    EXPECT_FALSE(window->OnKeyDown(KEY_BACKSPACE));
    // Both 'c' attempts were refused, so the text is still "b" until the window is visible again.
    EXPECT_EQ(second->GetText(), "b");
    window->SetVisible(true);
    EXPECT_TRUE(window->OnKeyDown(KEY_BACKSPACE));
    EXPECT_EQ(second->GetText(), "");
}

TEST_F(WindowTest, EditInsideAGroupBoxFocusesItsWindow)
{
    // The group box covers 0,0-300,200, so the edit's rect lies inside it.
    auto* group = Make<cGroupBox>([&] { return window->CreateGroupBox("box"); });
    group->SetRect(sRect(0, 0, 300, 200));
    auto* edit = Make<cEdit>([&] { return group->CreateEdit("name"); });
    edit->SetRect(sRect(10, 10, 100, 30));
    // The edit's parent is the group box, yet the focus log names the top window "main", and that
    // window holds the focus.
    EXPECT_EQ(LoggedBy([&] { Click(*edit); }), "focused main::name\n");
    EXPECT_EQ(window->GetFocusedControl(), edit);
    EXPECT_TRUE(window->OnChar('x'));

    // Keys stop while the group box is disabled.
    group->SetEnabled(false);
    EXPECT_FALSE(window->OnChar('y'));
    group->SetEnabled(true);
    EXPECT_TRUE(window->OnChar('z'));
    // 'y' was dropped while the group was disabled, leaving "xz".
    EXPECT_EQ(edit->GetText(), "xz");
}

TEST_F(WindowTest, EditOutsideAnyWindowCannotTakeTheFocus)
{
    // With a null parent the group box has no window above it, so a click on its edit fails inside
    // GetParentWindow with the error text below.
    cGroupBox loose("loose", nullptr);
    auto* edit = Make<cEdit>([&] { return loose.CreateEdit("name"); });
    EXPECT_EQ(testcore::ErrorOf([&] { edit->OnClick(); }),
              "cControl::GetParentWindow : control 'name' has no parent");
}

TEST_F(WindowTest, ClickOnTheWindowFiresItsClickEvent)
{
    // Event 1 on a window is its click, fired by a press followed by a release.
    window->SetEventHandler(1, tWindowHandler(&recorder, &sRecorder::WindowClick));
    EXPECT_TRUE(window->OnMouseDown(sVector2(200, 200)));
    EXPECT_TRUE(window->OnMouseUp(sVector2(200, 200)));
    // A disabled window takes no press.
    window->SetEnabled(false);
    EXPECT_FALSE(window->OnMouseDown(sVector2(200, 200)));
    EXPECT_FALSE(window->OnMouseUp(sVector2(200, 200)));
    // Only the enabled press and release fired, so a single click is recorded.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"click main"});
}

} // namespace
} // namespace testgui
