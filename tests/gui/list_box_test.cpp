#include <gtest/gtest.h>

#include "compound_fixture.h"

namespace testgui {
namespace {

// A list box at (100, 100)-(300, 140), 40 high with 14-pixel rows laid
// from its bottom edge (y 140) downwards: row 0 is hit for 124 < y <= 140,
// row 1 for 110 < y <= 126, row 2 for 96 < y <= 112.
class ListBoxTest : public cCompoundTest
{
protected:
    void SetUp() override
    {
        cCompoundTest::SetUp();
        list = Make<cListBox>([&] { return window->CreateListBox("l"); });
        ASSERT_NE(list, nullptr);
        list->SetRect(sRect(100, 100, 300, 140));
        list->SetEventHandler(2, tListBoxHandler(&recorder, &sCompoundRecorder::ListSelected));
        list->SetEventHandler(3, tListBoxHandler(&recorder, &sCompoundRecorder::ListInserted));
        list->SetEventHandler(5, tListBoxHandler(&recorder, &sCompoundRecorder::ListMissed));
    }
    void Fill(const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
            list->InsertItem(text, -1);
        recorder.Clear();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (u32 i = 0; i < list->GetItemCount(); ++i)
            texts.push_back(list->GetItemText(i));
        return texts;
    }

    cListBox* list = nullptr;
    sCompoundRecorder recorder;
};

TEST_F(ListBoxTest, InsertPlacesItemsAndReportsEachOne)
{
    EXPECT_EQ(list->GetItemHeight(), 14.0f);
    EXPECT_EQ(list->GetLastInsertedItem(), -1);
    struct sStep
    {
        const char* text;
        s32 index, lastInserted;
    } steps[] = {{"a", -1, 0}, {"b", 0, 0}, {"c", 1, 1}, {"d", 7, 3}};
    for (const sStep& step : steps) {
        list->InsertItem(step.text, step.index);
        EXPECT_EQ(list->GetLastInsertedItem(), step.lastInserted) << step.text;
    }
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "c", "a", "d"}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"inserted 0", "inserted 0", "inserted 1", "inserted 3"}));
}

TEST_F(ListBoxTest, ScrollBarShowsWhileTheItemsDoNotFit)
{
    IScroll* scroll = list->GetScroll();
    sRect rect;
    EXPECT_EQ(dynamic_cast<IControl*>(scroll)->GetRect(rect, false), sRect(184, 0, 200, 40));
    Fill({"a", "b"});
    EXPECT_FALSE(scroll->IsVisible());
    list->InsertItem("c", -1); // 42 > 40
    EXPECT_TRUE(scroll->IsVisible());
    // The rows that do not fit: 42 - 40.
    EXPECT_EQ(scroll->GetRange(), 2.0f);
    EXPECT_EQ(scroll->GetStep(), 12.0f);
    scroll->SetPosition(30);
    EXPECT_EQ(scroll->GetPosition(), 2.0f);
    list->RemoveItem(0);
    EXPECT_FALSE(scroll->IsVisible());
    EXPECT_EQ(scroll->GetPosition(), 0.0f);

    // A taller list fits them all; a shorter one scrolls by the difference.
    Fill({"d", "e"});
    list->SetRect(sRect(100, 100, 300, 160));
    EXPECT_FALSE(scroll->IsVisible());
    list->SetRect(sRect(100, 100, 300, 120));
    EXPECT_TRUE(scroll->IsVisible());
    EXPECT_EQ(scroll->GetRange(), 4 * 14.0f - 20.0f);
}

// Five rows of 14 in a 40-pixel list: 30 pixels of rows lie outside it.
// Each end of the scroll bar shows and lets one click the rows at that end
// of the list, the first at the top edge or the last at the bottom edge.
TEST_F(ListBoxTest, EachEndOfTheScrollBarShowsTheRowsAtThatEnd)
{
    Fill({"a", "b", "c", "d", "e"});
    IScroll* scroll = list->GetScroll();
    EXPECT_EQ(scroll->GetRange(), 30.0f);
    for (int i = 0; i < 3; ++i)
        Click(292, 108); // "decrease", at the lower end of the bar
    EXPECT_EQ(scroll->GetPosition(), 30.0f);
    Click(150, 103); // just above the list's lower edge
    EXPECT_EQ(list->GetSelectedItem(), 4);
    Click(150, 132);
    EXPECT_EQ(list->GetSelectedItem(), 2);

    for (int i = 0; i < 3; ++i)
        Click(292, 132); // "increase", at the upper end
    EXPECT_EQ(scroll->GetPosition(), 0.0f);
    Click(150, 138); // just below the upper edge
    EXPECT_EQ(list->GetSelectedItem(), 0);
    Click(150, 103);
    EXPECT_EQ(list->GetSelectedItem(), 2);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"selected 4", "selected 2", "selected 0", "selected 2"}));
}

TEST_F(ListBoxTest, ClickSelectsTheRowUnderTheCursor)
{
    Fill({"a", "b"});
    Click(150, 120);
    EXPECT_EQ(list->GetSelectedItem(), 1);
    Click(150, 139);
    EXPECT_EQ(list->GetSelectedItem(), 0);
    Click(150, 105); // below the last row
    EXPECT_EQ(list->GetSelectedItem(), 0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"selected 1", "selected 0", "missed"}));

    // Scrolled by 14, the rows move up by one.
    Fill({"c", "d"});
    list->GetScroll()->SetPosition(14);
    Click(150, 135); // 135 - 14 = 121 is row 1
    EXPECT_EQ(list->GetSelectedItem(), 1);
}

TEST_F(ListBoxTest, ClickOnTheScrollBarScrollsWithoutSelecting)
{
    Fill({"a", "b", "c", "d"}); // 56 high: scroll bar shown, range 16
    list->GetScroll()->SetStep(12);
    Click(292, 108); // "decrease" at the scroll bar's top edge
    EXPECT_EQ(list->GetScroll()->GetPosition(), 12.0f);
    EXPECT_EQ(list->GetSelectedItem(), -1);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ListBoxTest, SelectionStaysOnItsItemOrBecomesNone)
{
    Fill({"a", "b", "c", "d"});
    list->SetSelectedItem(4); // past the end: ignored
    EXPECT_EQ(list->GetSelectedItem(), -1);
    list->SetSelectedItem(2);
    list->InsertItem("x", 0);
    EXPECT_EQ(list->GetItemText(static_cast<u32>(list->GetSelectedItem())), "c");
    list->RemoveItem(0);
    list->RemoveItem(0);
    EXPECT_EQ(list->GetSelectedItem(), 1);
    EXPECT_EQ(list->GetItemText(1), "c");
    list->RemoveItem(9); // nothing
    list->RemoveItem(1);
    EXPECT_EQ(list->GetSelectedItem(), -1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "d"}));

    list->SetSelectedItem(1);
    list->SetSelectedItem(-1);
    EXPECT_EQ(list->GetSelectedItem(), -1);
    list->SetSelectedItem(1);
    list->Clear();
    EXPECT_EQ(list->GetItemCount(), 0u);
    EXPECT_EQ(list->GetSelectedItem(), -1);
    EXPECT_EQ(list->GetLastInsertedItem(), -1);
}

TEST_F(ListBoxTest, SortKeepsTextsWithTheirObjectsAndTheSelection)
{
    cFakeTexture x, y;
    Fill({"b", "a", "c"});
    list->SetItemObject(0, &x);
    list->SetItemObject(1, &y);
    list->SetSelectedItem(0);
    list->SortItems();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list->GetItemObject(0), &y);
    EXPECT_EQ(list->GetItemObject(1), &x);
    EXPECT_EQ(list->GetItemObject(2), nullptr);
    EXPECT_EQ(list->GetSelectedItem(), 1);
    list->Clear(); // the textures go before the window
}

TEST_F(ListBoxTest, ItemsHoldOneReferenceToTheirObjects)
{
    cFakeTexture x, y;
    Fill({"a", "b", "c"});
    list->SetItemObject(0, &x);
    list->SetItemObject(0, &x);
    list->SetItemObject(1, &y);
    list->SetItemObject(2, &y);
    EXPECT_EQ(x.references, 2);
    EXPECT_EQ(y.references, 3);
    list->SetItemObject(0, nullptr);
    EXPECT_EQ(x.references, 1);
    list->RemoveItem(1);
    EXPECT_EQ(y.references, 2);
    list->SetItemObject(0, &x);
    list->Clear();
    EXPECT_EQ(x.references, 1);
    EXPECT_EQ(y.references, 1);
    list->InsertItem("d", -1);
    list->SetItemObject(0, &x);
    LoggedBy([&] { window.reset(); });
    EXPECT_EQ(x.references, 1);
}

TEST_F(ListBoxTest, IndicesPastTheEndAreRefused)
{
    Fill({"a"});
    EXPECT_EQ(list->GetItemText(1), "cListBox::GetItemText : invalid item index");
    EXPECT_EQ(list->GetItemObject(1), nullptr);
    EXPECT_FALSE(list->SetItemText(1, "z"));
    EXPECT_TRUE(list->SetItemText(0, "z"));
    EXPECT_EQ(list->GetItemText(0), "z");
    EXPECT_EQ(LoggedBy([&] { list->SetEventHandler(6, tListBoxHandler()); }),
              "cListBox( l )::SetEventHandler : invalid event index 6");
}

// A combo box at (100, 300)-(200, 320): the drop button at
// (200, 300)-(216, 320), the list at (100, 236)-(216, 300), whose row 0 is
// hit for 284 < y <= 300 and row 1 for 270 < y <= 286.
class ComboBoxTest : public cCompoundTest
{
protected:
    void SetUp() override
    {
        cCompoundTest::SetUp();
        combo = Make<cComboBox>([&] { return window->CreateComboBox("c"); });
        ASSERT_NE(combo, nullptr);
        combo->SetRect(sRect(100, 300, 200, 320));
        combo->SetEventHandler(2, tComboBoxHandler(&recorder, &sCompoundRecorder::ComboPicked));
        combo->GetListBox()->InsertItem("red", -1);
        combo->GetListBox()->InsertItem("green", -1);
    }
    bool ListShown() { return combo->GetListBox()->IsVisible(); }

    cComboBox* combo = nullptr;
    sCompoundRecorder recorder;
};

TEST_F(ComboBoxTest, ChildrenAreLaidOutAroundTheBox)
{
    sRect rect;
    EXPECT_EQ(combo->GetEdit()->GetRect(rect, false), sRect(0, 0, 100, 20));
    EXPECT_EQ(combo->GetButton()->GetRect(rect, true), sRect(200, 300, 216, 320));
    EXPECT_EQ(combo->GetListBox()->GetRect(rect, true), sRect(100, 236, 216, 300));
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(combo->GetEdit()->IsEnabled());
    EXPECT_TRUE(combo->GetButton()->IsToggleMode());
    EXPECT_EQ(combo->GetListBox()->GetItemHeight(), 14.0f);
}

TEST_F(ComboBoxTest, DropButtonShowsAndHidesTheList)
{
    Click(208, 310);
    EXPECT_TRUE(ListShown());
    Click(208, 310);
    EXPECT_FALSE(ListShown());
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ComboBoxTest, PickingAnItemCopiesItsTextHidesTheListAndReportsIt)
{
    Click(208, 310);
    Frame(208, 310);
    EXPECT_TRUE(combo->GetButton()->TestState(CONTROL_STATE_DOWN));
    Click(150, 280); // row 1
    EXPECT_EQ(combo->GetEdit()->GetText(), "green");
    EXPECT_FALSE(ListShown());
    Frame(300, 500);
    EXPECT_FALSE(combo->GetButton()->TestState(CONTROL_STATE_DOWN));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"picked green"}));

    // A click where the hidden list was reaches nothing.
    Click(150, 295);
    EXPECT_EQ(combo->GetListBox()->GetSelectedItem(), 1);
}

// The open list hangs over other controls of the window, whether they come
// before the combo box in the window (drawn under it anyway) or after it: it
// is drawn over them and takes the clicks on its rows.
TEST_F(ComboBoxTest, AnOpenListTakesTheClicksOnItsRowsFromTheControlsUnderIt)
{
    // A second combo box at (400, 300)-(500, 320), its list at
    // (400, 236)-(516, 300): row 1 is hit for 270 < y <= 286, row 2 for
    // 256 < y <= 272. "before" lies under rows 0 and 1, "after" under row 2.
    IButton* before = nullptr;
    IComboBox* second = nullptr;
    IButton* after = nullptr;
    LoggedBy([&] {
        before = window->CreateButton("before");
        second = window->CreateComboBox("second");
        after = window->CreateButton("after");
    });
    second->SetRect(sRect(400, 300, 500, 320));
    second->SetEventHandler(2, tComboBoxHandler(&recorder, &sCompoundRecorder::ComboPicked));
    for (const char* item : {"red", "green", "blue"})
        second->GetListBox()->InsertItem(item, -1);
    before->SetRect(sRect(400, 274, 516, 300));
    after->SetRect(sRect(400, 236, 516, 274));
    for (IButton* button : {before, after})
        button->SetEventHandler(1, tButtonHandler(&recorder, &sCompoundRecorder::ButtonClicked));

    Click(508, 310);
    Click(450, 280); // row 1, over "before"
    EXPECT_EQ(second->GetEdit()->GetText(), "green");
    Click(508, 310);
    Click(450, 262); // row 2, over "after"
    EXPECT_EQ(second->GetEdit()->GetText(), "blue");
    // Closed, the list takes nothing: the buttons get their clicks.
    Click(450, 280);
    Click(450, 262);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"picked green", "picked blue", "clicked before", "clicked after"}));
}

TEST_F(ComboBoxTest, EditingTheTextRenamesThePickedItem)
{
    Click(208, 310);
    Click(150, 295); // row 0
    combo->GetEdit()->SetEnabled(true);
    LoggedBy([&] { Click(150, 310); }); // the edit box takes the focus
    window->OnChar('!');
    EXPECT_EQ(combo->GetListBox()->GetItemText(0), "red!");
    EXPECT_EQ(LoggedBy([&] { combo->SetEventHandler(5, tComboBoxHandler()); }),
              "cComboBox( c )::SetEventHandler : invalid event index 5");
}

} // namespace
} // namespace testgui
