/*
 * Tests two compound controls with clicks, drags and key events sent to the fixture's window. The
 * radio group keeps its options as rectangles relative to the group. The tab box lays its header
 * buttons along a band at its lower edge, and its page controls take input only while their page
 * is shown. Recorder handlers turn group and tab events into strings, and LoggedBy wraps calls
 * that log. Frame lets the window finish pending work, such as dropping removed tabs, between
 * steps.
 */
#include <gtest/gtest.h>

#include "compound_fixture.h"
#include "gui/edit.h"

namespace testgui {
namespace {

// A radio group at (100, 100)-(300, 200) with the options one, two and
// three at (110, 110), (110, 140) and (110, 170), each 16 by 16.
class RadioGroupTest : public cCompoundTest
{
protected:
    void SetUp() override
    {
        cCompoundTest::SetUp();
        group = Make<cRadioGroup>([&] { return window->CreateRadioGroup("r"); });
        ASSERT_NE(group, nullptr);
        group->SetRect(sRect(100, 100, 300, 200));
        // Option rectangles are relative to the group: (10, 10) lands at (110, 110) on the window.
        group->AddItem("one", sRect(10, 10, 26, 26));
        group->AddItem("two", sRect(10, 40, 26, 56));
        group->AddItem("three", sRect(10, 70, 26, 86));
        // Handler 1 reports clicks on the group outside any option, handler 2 reports changes of
        // the selection.
        group->SetEventHandler(1, tRadioGroupHandler(&recorder, &sCompoundRecorder::RadioClicked));
        group->SetEventHandler(2, tRadioGroupHandler(&recorder, &sCompoundRecorder::RadioChanged));
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (u32 i = 0; i < group->GetItemCount(); ++i)
            captions.push_back(group->GetItemCaption(i));
        return captions;
    }

    cRadioGroup* group = nullptr;
    sCompoundRecorder recorder;
};

TEST_F(RadioGroupTest, ClickOnAnOptionSelectsItAndReportsTheChange)
{
    EXPECT_EQ(group->GetSelectedItem(), -1);
    // (118, 148) falls inside option two's window rectangle, x 110 to 126 and y 140 to 156, so
    // index 1.
    Click(118, 148);
    EXPECT_EQ(group->GetSelectedItem(), 1);
    Click(118, 148); // already selected: no change to report
    Click(118, 178);
    Click(250, 150); // the group outside its options
    EXPECT_EQ(group->GetSelectedItem(), 2);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed 1", "changed 2", "group click"}));
    sRect rect;
    // With true the rectangle is in window coordinates, with false relative to the group.
    EXPECT_EQ(group->GetItemRect(rect, 2, true), sRect(110, 170, 126, 186));
    EXPECT_EQ(group->GetItemRect(rect, 2, false), sRect(10, 70, 26, 86));
}

TEST_F(RadioGroupTest, SelectionStaysValidWhenOptionsAreRemoved)
{
    group->SetSelectedItem(2);
    // Removing an option before the selected one moves the selection down with its option, from 2
    // to 1.
    group->RemoveItem(0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(group->GetSelectedItem(), 1);
    // Removing the selected option leaves none selected.
    group->RemoveItemByName("three");
    EXPECT_EQ(group->GetSelectedItem(), -1);

    group->AddItem("two", sRect());
    group->AddItem("four", sRect());
    // Index 2 is four; both twos lie before it, so removing them moves four to index 0.
    group->SetSelectedItem(2);
    group->RemoveItemByName("two"); // both of them
    EXPECT_EQ(Captions(), (std::vector<std::string>{"four"}));
    EXPECT_EQ(group->GetSelectedItem(), 0);
}

TEST_F(RadioGroupTest, BadIndicesAreLoggedAndChangeNothing)
{
    group->SetSelectedItem(1);
    std::string caption = "x";
    // Each bad index logs one line naming the group and the method, and changes neither the
    // options nor the selection; GetItemCaption gives an empty string.
    EXPECT_EQ(LoggedBy([&] {
                  group->SetSelectedItem(3);
                  group->RemoveItem(3);
                  group->SetItemCaption(4, "z");
                  caption = group->GetItemCaption(9);
              }),
              "cRadioGroup( r )::SetSelectedItem : invalid item index 3\n"
              "cRadioGroup( r )::RemoveItem : invalid item index 3\n"
              "cRadioGroup( r )::SetItemCaption : invalid item index 4\n"
              "cRadioGroup( r )::GetItemCaption : invalid item index 9\n");
    EXPECT_EQ(caption, "");
    EXPECT_EQ(group->GetSelectedItem(), 1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"one", "two", "three"}));
    group->SetSelectedItem(-1);
    EXPECT_EQ(group->GetSelectedItem(), -1);
    EXPECT_EQ(LoggedBy([&] { group->SetEventHandler(5, tRadioGroupHandler()); }),
              "cRadioGroup( r )::SetEventHandler : invalid event index 5\n");
}

TEST_F(RadioGroupTest, HandlerMayRemoveTheOptionsOfTheGroup)
{
    struct sClearer
    {
        void Clear(IRadioGroup* r, const sEventDesc&)
        {
            // Empties the group from inside the change handler, while the click that caused the
            // change is still being handled.
            while (r->GetItemCount() > 0)
                r->RemoveItem(0);
        }
    } clearer;
    group->SetEventHandler(2, tRadioGroupHandler(&clearer, &sClearer::Clear));
    Click(118, 118);
    EXPECT_EQ(group->GetItemCount(), 0u);
    EXPECT_EQ(group->GetSelectedItem(), -1);
}

TEST_F(RadioGroupTest, DragableGroupMakesItsOptionsDragable)
{
    group->SetItemCaption(0, "first");
    EXPECT_EQ(group->GetItemCaption(0), "first");
    // Set before option four is added, yet four is dragged below as well.
    group->SetDragable(true);
    group->AddItem("four", sRect(10, 100, 26, 116));
    // Dragging option one 10 pixels in x moves its rectangle by the same 10.
    Drag(118, 118, {{128, 118}});
    sRect rect;
    EXPECT_EQ(group->GetItemRect(rect, 0, false), sRect(20, 10, 36, 26));
    // Option four sits at window y 200 to 216; dragging it 10 in y moves it to local 110 to 126.
    Drag(118, 208, {{118, 218}});
    EXPECT_EQ(group->GetItemRect(rect, 3, false), sRect(10, 110, 26, 126));
}

// A tab box at (100, 100)-(400, 300) with a 20-pixel header band at the
// bottom edge (y 280 to 300).
class TabBoxTest : public cCompoundTest
{
protected:
    void SetUp() override
    {
        cCompoundTest::SetUp();
        tabs = Make<cTabBox>([&] { return window->CreateTabBox("t"); });
        ASSERT_NE(tabs, nullptr);
        tabs->SetRect(sRect(100, 100, 400, 300));
        // The header band is 20 high, local y 180 to 200 in the 200-high box, window y 280 to 300.
        tabs->SetTabHeight(20);
        for (const char* name : {"a", "b", "c"})
            tabs->AddTab(name);
    }
    std::string Current() { return tabs->GetSelectedTab() ? tabs->GetSelectedTab()->GetName(false) : "none"; }
    std::string Highlighted()
    {
        std::string toggled;
        LoggedBy([&] { Frame(700, 500); }); // removed tabs go now
        for (u32 i = 0; i < tabs->GetTabCount(); ++i)
            toggled += tabs->GetHeader(i)->TestState(CONTROL_STATE_DOWN) ? tabs->GetHeader(i)->GetCaption() : "-";
        return toggled;
    }
    sRect HeaderRect(u32 index)
    {
        sRect rect;
        return tabs->GetHeader(index)->GetRect(rect, false);
    }

    cTabBox* tabs = nullptr;
    sCompoundRecorder recorder;
};

TEST_F(TabBoxTest, HeadersShareTheBottomBand)
{
    EXPECT_EQ(tabs->GetTabCount(), 3u);
    // Three headers split the 300-pixel width into 100 each.
    EXPECT_EQ(HeaderRect(0), sRect(0, 180, 100, 200));
    EXPECT_EQ(HeaderRect(1), sRect(100, 180, 200, 200));
    EXPECT_EQ(HeaderRect(2), sRect(200, 180, 300, 200));
    EXPECT_EQ(tabs->GetHeader(1)->GetCaption(), "b");
    // Adding a tab logs nothing.
    EXPECT_EQ(LoggedBy([&] { tabs->AddTab("d"); }), "");
    // Four headers make 75 each, so the fourth starts at 225.
    EXPECT_EQ(HeaderRect(3), sRect(225, 180, 300, 200));
}

TEST_F(TabBoxTest, ClickingAHeaderShowsItsPage)
{
    EXPECT_EQ(Current(), "none");
    EXPECT_EQ(Highlighted(), "---");
    // x 250 is local 150, inside header b's 100 to 200.
    Click(250, 290);
    EXPECT_EQ(Current(), "b");
    EXPECT_EQ(Highlighted(), "-b-");
    Click(150, 290);
    EXPECT_EQ(Current(), "a");
    EXPECT_EQ(Highlighted(), "a--");
    Click(150, 290); // the current header stays highlighted
    EXPECT_EQ(Highlighted(), "a--");
}

TEST_F(TabBoxTest, OnlyTheCurrentPageTakesInput)
{
    struct sCounter
    {
        int clicks = 0;
        void Click(IButton*, const sEventDesc&) { ++clicks; }
    } counter;
    // The button goes on page b, which is not shown yet.
    IButton* button = Make<cButton>([&] { return tabs->GetPage(1)->CreateButton("ok"); });
    button->SetRect(sRect(10, 10, 60, 40));
    button->SetEventHandler(1, tButtonHandler(&counter, &sCounter::Click));
    tabs->SetEventHandler(1, tTabBoxHandler(&recorder, &sCompoundRecorder::TabClicked));
    Click(130, 120); // page b is not shown: the box itself takes the click
    EXPECT_EQ(counter.clicks, 0);
    Click(250, 290);
    Click(130, 120);
    EXPECT_EQ(counter.clicks, 1);
    // Only the click made while no page was shown reaches the box's handler; once b is shown its
    // button takes the click.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"box click"}));
}

TEST_F(TabBoxTest, AnOpenListOnTheShownPageTakesClicksOverThePage)
{
    struct sCounter
    {
        int clicks = 0;
        void Click(IButton*, const sEventDesc&) { ++clicks; }
    } counter;
    // On page a: a button, then a combo box whose list hangs over it, at
    // (110, 156)-(226, 220) with row 0 hit for 204 < y <= 220.
    IButton* under = Make<cButton>([&] { return tabs->GetPage(0)->CreateButton("under"); });
    cComboBox* combo = Make<cComboBox>([&] { return tabs->GetPage(0)->CreateComboBox("combo"); });
    under->SetRect(sRect(10, 60, 126, 120));
    under->SetEventHandler(1, tButtonHandler(&counter, &sCounter::Click));
    // Page coordinates start at the box's corner, so the combo box is at window (110, 220)-(210,
    // 240) and its drop button at x 210 to 226.
    combo->SetRect(sRect(10, 120, 110, 140));
    combo->GetListBox()->InsertItem("x", -1);
    Click(150, 290); // page a
    Click(218, 230); // the drop button
    // Row 0 of the open list, which lies over the button under it.
    Click(150, 212);
    EXPECT_EQ(combo->GetEdit()->GetText(), "x");
    EXPECT_EQ(counter.clicks, 0);
    // With the list closed again, the same point reaches the button.
    Click(150, 212);
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(TabBoxTest, RemovingTheCurrentTabShowsItsNeighbour)
{
    Click(150, 290); // a
    // Removing the shown tab a shows b, now first.
    EXPECT_TRUE(tabs->RemoveTab(0));
    EXPECT_EQ(Current(), "b");
    EXPECT_EQ(Highlighted(), "b-");
    // Two headers share the width, 150 each; c, now index 1, starts at 150.
    EXPECT_EQ(HeaderRect(1), sRect(150, 180, 300, 200));
    // Local x 150 is c's header.
    Click(250, 290); // c
    // Removing the shown tab c shows its neighbour b again.
    EXPECT_TRUE(tabs->RemoveTab(1));
    EXPECT_EQ(Current(), "b");
    EXPECT_EQ(Highlighted(), "b");
    EXPECT_TRUE(tabs->RemoveTab(0));
    // Removing the last tab leaves no page shown.
    EXPECT_EQ(Current(), "none");
    bool removed = true;
    // Index 0 is now out of range: logged, and false returned.
    EXPECT_EQ(LoggedBy([&] { removed = tabs->RemoveTab(0); }), "cTabBox::RemoveTab( 0 ) : invalid tab index\n");
    EXPECT_FALSE(removed);
    EXPECT_EQ(LoggedBy([&] { tabs->SetEventHandler(2, tTabBoxHandler()); }),
              "cTabBox( t )::SetEventHandler : invalid event index 2\n");
}

TEST_F(TabBoxTest, RemovedPageTakesTheWindowFocusWithIt)
{
    IEdit* edit = Make<cEdit>([&] { return tabs->GetPage(2)->CreateEdit("e"); });
    edit->SetRect(sRect(10, 10, 100, 30));
    // Shows page c, local x 250.
    Click(350, 290);
    ::testing::internal::CaptureStdout();
    // Focuses the edit; whatever this click prints to stdout is captured and dropped.
    Click(150, 120);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(window->GetFocusedControl(), dynamic_cast<cControl*>(edit));
    // Removing the page that holds the focused edit clears the window's focus, so the key below is
    // not taken.
    LoggedBy([&] { tabs->RemoveTab(2); });
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
    EXPECT_FALSE(window->OnKeyDown(KEY_BACKSPACE));
    // A frame after the removal, when the removed tab goes, with the cursor where the edit was.
    LoggedBy([&] { Frame(150, 120); });
}

TEST_F(TabBoxTest, KeysReachOnlyAFocusedEditOnTheShownPage)
{
    IEdit* edit = Make<cEdit>([&] { return tabs->GetPage(0)->CreateEdit("e"); });
    edit->SetRect(sRect(10, 10, 100, 30));
    Click(150, 290); // a
    // Focuses the edit on page a.
    LoggedBy([&] { Click(150, 120); });
    EXPECT_TRUE(window->OnChar('x'));
    Click(250, 290); // b
    // With page b shown, the focused edit on page a gets no keys: both calls return false and the
    // text stays x.
    EXPECT_FALSE(window->OnKeyDown(KEY_BACKSPACE));
    EXPECT_FALSE(window->OnChar('y'));
    EXPECT_EQ(edit->GetText(), "x");
    Click(150, 290); // a again: the edit still has the focus
    EXPECT_TRUE(window->OnChar('z'));
    EXPECT_EQ(edit->GetText(), "xz");
}

TEST_F(TabBoxTest, ButtonOnAPageMayRemoveItsOwnTab)
{
    struct sCloser
    {
        cTabBox* tabs;
        // Removes tab 0, the tab whose page holds the button that fired.
        void Close(IButton*, const sEventDesc&) { tabs->RemoveTab(0); }
    } closer{tabs};
    Click(150, 290);
    IButton* close = Make<cButton>([&] { return tabs->GetPage(0)->CreateButton("close"); });
    close->SetRect(sRect(10, 10, 60, 40));
    close->SetEventHandler(1, tButtonHandler(&closer, &sCloser::Close));
    LoggedBy([&] {
        // The button removes its own tab while its click is handled; the frame after it lets the
        // removal finish.
        Click(130, 120);
        Frame(130, 120);
    });
    EXPECT_EQ(tabs->GetTabCount(), 2u);
    // The shown tab a is gone, so its neighbour b is shown.
    EXPECT_EQ(Current(), "b");
}

} // namespace
} // namespace testgui
