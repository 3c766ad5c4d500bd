/*
 * Tests the property grid, which shows one row per property with a label and an editor chosen by
 * the property's type. It writes what is typed or picked into a user object at the property's
 * offset, checked against a cPropertyLayout listing the object's fields. The fixture builds four
 * rows matching sTestObject. Type clicks a row's editor and types into the window, and Pick works
 * the bool row's combo box. The tests then read the object back to see which writes went through.
 */
#include <cfloat>
#include <cstddef>

#include <gtest/gtest.h>

#include "compound_fixture.h"
#include "gui/edit.h"
#include "gui/label.h"

namespace testgui {
namespace {

// Its four fields are the ones TestLayout registers, and each property added in SetUp points at
// one of them by offset.
struct sTestObject
{
    s32 count = 0;
    f32 speed = 0.0f;
    bool enabled = false;
    std::string name;
};

cPropertyLayout TestLayout()
{
    // The layout starts from the object's type. Each AddField records a typed field at an offset
    // and returns false when the offset is refused: past the end, misaligned or overlapping.
    cPropertyLayout layout = cPropertyLayout::Of<sTestObject>();
    EXPECT_TRUE(layout.AddField<s32>(offsetof(sTestObject, count)));
    EXPECT_TRUE(layout.AddField<f32>(offsetof(sTestObject, speed)));
    EXPECT_TRUE(layout.AddField<bool>(offsetof(sTestObject, enabled)));
    EXPECT_TRUE(layout.AddField<std::string>(offsetof(sTestObject, name)));
    return layout;
}

// A grid at (100, 100)-(300, 300), 200 wide and high: rows run down from
// its upper edge, row n (from 1) spanning y 300 - 16n to 316 - 16n, the
// editors x 200 to 284. Rows: count (int), speed (float), enabled (bool),
// name (string).
class PropertyGridTest : public cCompoundTest
{
protected:
    void SetUp() override
    {
        cCompoundTest::SetUp();
        grid = Make<cPropertyGrid>([&] { return window->CreatePropertyGrid("g"); });
        ASSERT_NE(grid, nullptr);
        grid->SetRect(sRect(100, 100, 300, 300));
        LoggedBy([&] {
            EXPECT_TRUE(grid->AddProperty("count", PROPERTY_INT, offsetof(sTestObject, count)));
            EXPECT_TRUE(grid->AddProperty("speed", PROPERTY_FLOAT, offsetof(sTestObject, speed)));
            EXPECT_TRUE(grid->AddProperty("enabled", PROPERTY_BOOL, offsetof(sTestObject, enabled)));
            EXPECT_TRUE(grid->AddProperty("name", PROPERTY_STRING, offsetof(sTestObject, name)));
        });
    }
    // Clicks the row's editor and types the text into it.
    void Type(u32 row, const std::string& text)
    {
        LoggedBy([&] {
            // Row n's editor is hit at y 308 - 16n, two pixels below the top of its span; for row
            // 1 that is 292, inside 284 to 300, and x 240 lies inside the editors' 200 to 284.
            Click(240, 308 - 16.0f * row);
            for (char c : text)
                window->OnChar(c);
        });
    }
    // Opens the bool row's list and picks "true" (row 0) or "false" (row 1)
    // from it; the list hangs over the name row's editor.
    void Pick(bool value)
    {
        LoggedBy([&] {
            // The drop button sits right of the bool row's editor, x 284 to 300, and y 260 lies in
            // row 3, which spans 252 to 268.
            Click(292, 260); // the drop button
            // The list hangs 64 pixels below the row's lower edge, 252. Row 0 is hit for 236 < y
            // <= 252, so it takes 245; row 1 is hit for 222 < y <= 238, so it takes 231.
            Click(240, value ? 245 : 231);
        });
    }

    cPropertyGrid* grid = nullptr;
    sTestObject object;
};

TEST_F(PropertyGridTest, RowsHoldALabelAndAnEditorEach)
{
    EXPECT_EQ(grid->GetPropertyCount(), 4u);
    cContainer* rows = grid->GetRows();
    EXPECT_EQ(rows->GetName(true), "main::g::PropertyGrid");
    // Labels are named label_ plus the property and editors by the property itself, all inside the
    // container GetRows returns.
    ILabel* label = rows->GetLabel("label_speed");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetCaption(), "speed");
    sRect rect;
    // The second row, under the first; the label's letters one pixel lower.
    EXPECT_EQ(label->GetRect(rect, false), sRect(6, 167, 100, 183));
    // In local coordinates the editor runs from half the grid's width, 100, to 16 short of its
    // right edge, 184; row 2 is 168 to 184, two rows of 16 below the 200-pixel top.
    EXPECT_EQ(rows->GetEdit("speed")->GetRect(rect, false), sRect(100, 168, 184, 184));
    EXPECT_EQ(rows->GetEdit("count")->GetRect(rect, false), sRect(100, 184, 184, 200));
    EXPECT_EQ(rows->GetLabel("label_name")->GetRect(rect, false), sRect(6, 135, 100, 151));
    // Int and float rows get number-only editors, and the bool row gets a combo box listing true
    // then false.
    EXPECT_TRUE(rows->GetEdit("count")->IsNumberOnly());
    EXPECT_FALSE(rows->GetEdit("name")->IsNumberOnly());
    IComboBox* combo = rows->GetComboBox("enabled");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetListBox()->GetItemText(0), "true");
    EXPECT_EQ(combo->GetListBox()->GetItemText(1), "false");
}

TEST_F(PropertyGridTest, RowsFollowTheGridWhenItIsResized)
{
    // At 240 by 160 the editors run 120 to 224 and rows count down from the new top: row 1 at 144
    // to 160, row 3 at 112 to 128.
    grid->SetRect(sRect(100, 100, 340, 260)); // 240 wide, 160 high
    cContainer* rows = grid->GetRows();
    sRect rect;
    EXPECT_EQ(rows->GetLabel("label_count")->GetRect(rect, false), sRect(6, 143, 120, 159));
    EXPECT_EQ(rows->GetEdit("count")->GetRect(rect, false), sRect(120, 144, 224, 160));
    EXPECT_EQ(rows->GetComboBox("enabled")->GetRect(rect, false), sRect(120, 112, 224, 128));
    EXPECT_EQ(rows->GetEdit("name")->GetRect(rect, false), sRect(120, 96, 224, 112));
    // A label-only row named like another row's label moves only its own.
    LoggedBy([&] { EXPECT_TRUE(grid->AddProperty("label_speed", 9, 0)); });
    grid->SetRect(sRect(100, 100, 340, 260));
    // After the resize each label stays on its own row: the speed label on row 2 (128 less one
    // pixel), the new one on row 5 (80 less one pixel).
    EXPECT_EQ(rows->GetLabel("label_speed")->GetRect(rect, false), sRect(6, 127, 120, 143));
    EXPECT_EQ(rows->GetLabel("label_label_speed")->GetRect(rect, false), sRect(6, 79, 120, 95));
}

TEST_F(PropertyGridTest, EditorsWriteTheFieldsOfTheObject)
{
    // SetUserData returns the object it was given; from here on the editors write into it.
    EXPECT_EQ(grid->SetUserData(&object, TestLayout()), &object);
    // The int row drops the point, so "-4.2" is stored as -42.
    Type(1, "-4.2");
    Type(2, "-12.5");
    Type(4, "Ada 2");
    Pick(true);
    EXPECT_EQ(object.count, -42);
    EXPECT_EQ(object.speed, -12.5f);
    EXPECT_EQ(object.name, "Ada 2");
    EXPECT_TRUE(object.enabled);
    Pick(false);
    EXPECT_FALSE(object.enabled);
    EXPECT_EQ(grid->GetRows()->GetEdit("count")->GetText(), "-42");
}

TEST_F(PropertyGridTest, TheOpenListOfABoolRowTakesClicksOverTheRowBelow)
{
    grid->SetUserData(&object, TestLayout());
    IEdit* name = grid->GetRows()->GetEdit("name");
    Pick(true); // "true" lies over the name row's editor
    EXPECT_TRUE(object.enabled);
    // The click that picked true went to the list, not to the name editor under it.
    EXPECT_FALSE(name->TestState(CONTROL_STATE_FOCUSED));
    // With the list closed the editor takes the click.
    LoggedBy([&] { Click(240, 245); });
    EXPECT_TRUE(name->TestState(CONTROL_STATE_FOCUSED));
}

TEST_F(PropertyGridTest, NumberEditorsTakeOneLeadingSignAndOnePoint)
{
    grid->SetUserData(&object, TestLayout());
    // Only a sign in first place and the first point are kept; the second point and the trailing
    // minus are dropped, leaving +1.52.
    Type(2, "+1.5.2-");
    EXPECT_EQ(grid->GetRows()->GetEdit("speed")->GetText(), "+1.52");
    EXPECT_FLOAT_EQ(object.speed, 1.52f);
    // An int too large for s32 is stored clamped to its largest value.
    Type(1, "99999999999");
    EXPECT_EQ(object.count, 2147483647);
}

TEST_F(PropertyGridTest, FloatRowsKeepNumbersBeyondTheFloatRange)
{
    grid->SetUserData(&object, TestLayout());
    // A 1 followed by 45 zeros, far above FLT_MAX.
    const std::string huge = "1" + std::string(45, '0');
    const struct
    {
        std::string text;
        f32 stored;
    } cases[] = {
        {huge, FLT_MAX},
        {"-" + huge + ".5", -FLT_MAX},
        {"0." + std::string(50, '0') + "1", 0.0f},
    };
    for (const auto& c : cases) {
        // Reset on each round, so a write that did not happen shows as 1 instead of the value from
        // the last case.
        object.speed = 1.0f;
        // Emptied first, so Type starts from no text.
        grid->GetRows()->GetEdit("speed")->SetText("");
        Type(2, c.text);
        EXPECT_EQ(object.speed, c.stored) << c.text;
    }
}

TEST_F(PropertyGridTest, EditsWithoutAnObjectChangeNothing)
{
    // No object is set yet, so these edits reach nothing.
    Type(1, "7");
    Pick(true);
    grid->SetUserData(&object, TestLayout());
    // Setting a null object detaches the one set above, so the name typed next is not stored
    // either.
    grid->SetUserData(nullptr, TestLayout());
    Type(4, "x");
    EXPECT_EQ(object.count, 0);
    EXPECT_FALSE(object.enabled);
    EXPECT_EQ(object.name, "");
}

TEST_F(PropertyGridTest, FieldsOutsideTheLayoutAreNotWritten)
{
    // An int row pointed at the float field's offset: the layout holds a float there, so the store
    // is refused and logged.
    LoggedBy([&] { EXPECT_TRUE(grid->AddProperty("wrong", PROPERTY_INT, offsetof(sTestObject, speed))); });
    grid->SetUserData(&object, TestLayout());
    std::string log;
    log = LoggedBy([&] {
        // Row 5 is the new row, hit at y 308 - 80 = 228.
        Click(240, 308 - 16.0f * 5);
        window->OnChar('5');
    });
    EXPECT_NE(log.find("cPropertyGrid::Store : property 'wrong' does not match the object's layout\n"),
              std::string::npos);
    EXPECT_EQ(object.speed, 0.0f);

    cPropertyLayout layout = cPropertyLayout::Of<sTestObject>();
    EXPECT_FALSE(layout.AddField<s32>(sizeof(sTestObject))); // past the end
    EXPECT_FALSE(layout.AddField<f32>(offsetof(sTestObject, speed) + 1)); // misaligned
    EXPECT_TRUE(layout.AddField<f32>(offsetof(sTestObject, speed)));
    EXPECT_FALSE(layout.AddField<s32>(offsetof(sTestObject, speed))); // overlaps
    // HasField matches the type as well as the offset.
    EXPECT_FALSE(layout.HasField(offsetof(sTestObject, speed), PROPERTY_INT));
    EXPECT_TRUE(layout.HasField(offsetof(sTestObject, speed), PROPERTY_FLOAT));
}

TEST_F(PropertyGridTest, RefusedPropertiesBuildNothing)
{
    // Counted first, to check that refused properties leave no stray label behind.
    const u32 labels = grid->GetRows()->GetControlCount(CONTROL_LABEL);
    bool added = true;
    LoggedBy([&] {
        // speed is already an editor's name.
        added = grid->AddProperty("speed", PROPERTY_INT, 0);
    });
    EXPECT_FALSE(added);
    // An editor name taken by another row's label.
    EXPECT_NE(LoggedBy([&] { added = grid->AddProperty("label_count", PROPERTY_STRING, 0); }), "");
    EXPECT_FALSE(added);
    EXPECT_EQ(grid->GetPropertyCount(), 4u);
    EXPECT_EQ(grid->GetRows()->GetControlCount(CONTROL_LABEL), labels);

    // An unknown type gets a label only.
    LoggedBy([&] { added = grid->AddProperty("note", 9, 0); });
    EXPECT_TRUE(added);
    EXPECT_NE(grid->GetRows()->GetLabel("label_note"), nullptr);
    // Type 9 gets no editor.
    EXPECT_EQ(grid->GetRows()->GetControl("note"), nullptr);
    EXPECT_EQ(LoggedBy([&] { grid->SetEventHandler(1, tPropertyGridHandler()); }),
              "cPropertyGrid::SetEventHandler : invalid event index 1\n");
}

} // namespace
} // namespace testgui
