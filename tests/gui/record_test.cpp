/*
 * Checks that a window written into a memory buffer reads back into a fresh window with its
 * caption, docking and buttons, and that damaged records are refused. Each test builds controls on
 * `source` and serializes it with `Written`. `ReadTarget` consumes the leading marker byte the way
 * a manager would, then has `target` read the rest. The damage tests patch bytes at offsets worked
 * out from the record layout. They then compare the error text that `testcore::ErrorOf` collects,
 * and check how many children `target` was left holding.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "../core/error_text.h"
#include "core/memory_file.h"
#include "gui_fakes.h"
#include "gui_recorder.h"

namespace testgui {
namespace {

// Fixture with a window named "main" to write, an unnamed window to read into, and a 4096-byte
// scratch buffer shared by the write helpers.
class RecordTest : public cGuiTest
{
protected:
    // Both windows are destroyed inside LoggedBy, because releasing controls writes lines to the
    // log. The base teardown runs only after that.
    void TearDown() override
    {
        LoggedBy([&] {
            source.reset();
            target.reset();
        });
        cGuiTest::TearDown();
    }

    // Writes the source window into the buffer; returns the bytes used.
    u32 WriteSource()
    {
        // The file spans the whole buffer, so Tell after Write gives the record's length. Written
        // uses that length to cut the buffer down.
        cMemoryFile file;
        file.Open(buffer.data(), static_cast<u32>(buffer.size()));
        source->Write(&file);
        return static_cast<u32>(file.Tell());
    }
    // Reads bytes into the target window as the manager does: the marker
    // byte first, then the window record.
    void ReadTarget(std::vector<u8> bytes)
    {
        // The bytes are taken by value so tests can pass damaged copies and temporaries. A failed
        // ASSERT here ends only this helper, not the calling test.
        cMemoryFile file;
        file.Open(bytes.data(), static_cast<u32>(bytes.size()));
        u8 marker = 0;
        ASSERT_EQ(file.Read(&marker, 1, 1), 1u);
        ASSERT_EQ(marker, CONTROL_WINDOW);
        LoggedBy([&] { target->Read(&file); });
    }
    std::vector<u8> Written()
    {
        const u32 size = WriteSource();
        return std::vector<u8>(buffer.begin(), buffer.begin() + size);
    }

    // Every record written in these tests has to fit in this size, which WriteSource hands to the
    // file.
    std::vector<u8> buffer = std::vector<u8>(4096);
    std::unique_ptr<cWindow> source = std::make_unique<cWindow>("main", nullptr);
    std::unique_ptr<cWindow> target = std::make_unique<cWindow>("", nullptr);
};

TEST_F(RecordTest, WindowWithButtonsReadsBackWhatWasWritten)
{
    source->SetCaption("Settings");
    source->SetDocking(DOCK_LEFT | DOCK_TOP, 4.5f);
    LoggedBy([&] {
        IButton* ok = source->CreateButton("ok");
        ok->SetCaption("OK");
        ok->SetRect(sRect(1.5f, 2, 30, 40));
        ok->SetDragable(true);
        ok->SetToggleMode(true);
        IButton* cancel = source->CreateButton("cancel");
        cancel->SetCaption("Cancel");
        cancel->SetVisible(false);
        // Toggled and down state are set through cButton, hence the casts. The checks below show
        // that toggled survives the round trip and down does not.
        dynamic_cast<cButton*>(cancel)->SetToggled(true);
        dynamic_cast<cButton*>(cancel)->SetState(CONTROL_STATE_DOWN, true);
    });
    std::vector<u8> bytes = Written();
    // 1, caption, flags, threshold, 16, count, then two button records.
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes[0], CONTROL_WINDOW);
    // With the 8-character caption, the container byte sits at 1 + 4 + 8 + 1 + 4 = 18.
    EXPECT_EQ(bytes[1 + 4 + 8 + 1 + 4], CONTROL_CONTAINER);

    ReadTarget(bytes);
    EXPECT_EQ(target->GetCaption(), "Settings");
    EXPECT_TRUE(target->TestDockFlags(DOCK_LEFT));
    EXPECT_TRUE(target->TestDockFlags(DOCK_TOP));
    EXPECT_FALSE(target->TestDockFlags(DOCK_RIGHT));
    EXPECT_EQ(target->GetDockingThreshold(), 4.5f);
    EXPECT_EQ(target->GetControlCount(CONTROL_BUTTON), 2u);

    auto* ok = dynamic_cast<cButton*>(target->GetButton("ok"));
    auto* cancel = dynamic_cast<cButton*>(target->GetButton("cancel"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    sRect rect;
    EXPECT_EQ(ok->GetRect(rect, false), sRect(1.5f, 2, 30, 40));
    EXPECT_EQ(ok->GetCaption(), "OK");
    EXPECT_TRUE(ok->IsDragable());
    EXPECT_TRUE(ok->IsToggleMode());
    // ok was in toggle mode but never toggled, so false is what comes back.
    EXPECT_FALSE(ok->IsToggled());
    EXPECT_EQ(cancel->GetCaption(), "Cancel");
    EXPECT_FALSE(cancel->IsVisible());
    EXPECT_TRUE(cancel->IsEnabled());
    EXPECT_TRUE(cancel->IsToggled());
    // The stored state belonged to the frame that wrote it.
    EXPECT_FALSE(cancel->TestState(CONTROL_STATE_DOWN));
}

TEST_F(RecordTest, StoredPressIsNotRestored)
{
    LoggedBy([&] { source->CreateButton("ok")->SetRect(sRect(0, 0, 50, 50)); });
    source->SetRect(sRect(0, 0, 100, 100));
    // The press at (10, 10) lands on ok, which covers (0, 0)-(50, 50) of the 100 by 100 window.
    ASSERT_TRUE(source->OnMouseDown(sVector2(10, 10)));
    ReadTarget(Written());
    ASSERT_NE(target->GetButton("ok"), nullptr);
    // Being pressed is not part of what Read restores.
    EXPECT_FALSE(target->GetButton("ok")->IsPressed());
}

TEST_F(RecordTest, DamagedRecordsAreRefused)
{
    LoggedBy([&] {
        source->CreateButton("ok");
        source->CreateButton("no");
    });
    const std::vector<u8> good = Written();
    // With an empty caption the count starts at byte 11, and the first child's type byte follows
    // the 4-byte count at 15.
    const size_t childCountAt = 1 + 4 + 0 + 1 + 4 + 1; // marker, empty caption, flags, threshold, 16
    const size_t firstTypeAt = childCountAt + 4;

    std::vector<u8> unknown = good;
    // A label type byte where the reader expects a readable control stops the container with its
    // unknown-control error.
    unknown[firstTypeAt] = CONTROL_LABEL;
    EXPECT_EQ(testcore::ErrorOf([&] { ReadTarget(unknown); }), "cContainer::ReadFromFile : unknown control");

    // Dropping the last 3 bytes cuts the second button's record short.
    std::vector<u8> truncated(good.begin(), good.end() - 3);
    EXPECT_NE(testcore::ErrorOf([&] { ReadTarget(truncated); }).find("unexpected end of file"), std::string::npos);

    std::vector<u8> tooMany = good;
    // Setting the first and last bytes of the count makes it far larger than the two records that
    // follow.
    tooMany[childCountAt] = 0xFF;
    tooMany[childCountAt + 3] = 0x7F;
    EXPECT_NE(testcore::ErrorOf([&] { ReadTarget(tooMany); }).find("cContainer::ReadFromFile"), std::string::npos);
}

TEST_F(RecordTest, TakenNamesAreRefusedWithoutLeavingAControl)
{
    LoggedBy([&] {
        source->CreateButton("a");
        source->CreateButton("x");
    });
    const std::vector<u8> good = Written();
    const size_t first = 1 + 4 + 1 + 4 + 1 + 4; // first button's type byte
    // first = 15 and each button record is 30 bytes, so secondName = 15 + 30 + 2 = 47. That is the
    // second name's 4-byte length, which holds 1 for "x".
    const size_t recordSize = 1 + 4 + 1 + 16 + 2 + 4 + 1 + 1;
    const size_t secondName = first + recordSize + 1 + 1; // after "a" and the type byte
    ASSERT_EQ(good[secondName], 1u);

    std::vector<u8> taken = good;
    // This overwrites the letter x, giving two buttons named a.
    taken[secondName + 4] = 'a';
    EXPECT_EQ(testcore::ErrorOf([&] { ReadTarget(taken); }), "cContainer::ReadFromFile : control 'a' found twice");
    // The duplicate is refused before it is added, so only the first button remains in target.
    EXPECT_EQ(target->GetChildren().size(), 1u);
    EXPECT_EQ(target->GetControlCount(CONTROL_BUTTON), 1u);

    // The second button renamed to "" (drop its letter, fix its length) is
    // read like any other name; once the first is renamed too it is taken.
    std::vector<u8> unnamed = good;
    unnamed[secondName] = 0;
    unnamed.erase(unnamed.begin() + secondName + 4);
    // A fresh target is needed because the refused read left a child in the old one.
    target = std::make_unique<cWindow>("", nullptr);
    ReadTarget(unnamed);
    ASSERT_EQ(target->GetChildren().size(), 2u);
    EXPECT_EQ(target->GetChildren().back()->GetName(false), "");

    // first + 1 is the low byte of the first name's length and first + 5 is its letter. The
    // earlier erase lay beyond these, so the offsets still hold.
    unnamed[first + 1] = 0;
    unnamed.erase(unnamed.begin() + first + 5);
    target = std::make_unique<cWindow>("", nullptr);
    EXPECT_EQ(testcore::ErrorOf([&] { ReadTarget(unnamed); }), "cContainer::ReadFromFile : control '' found twice");
    ASSERT_EQ(target->GetChildren().size(), 1u);
    EXPECT_EQ(target->GetChildren().front()->GetName(false), "");
}

TEST_F(RecordTest, EveryControlRecordStartsWithItsTypeByteButWindowsWriteOnlyButtons)
{
    LoggedBy([&] {
        source->CreateLabel("l");
        source->CreateCheckBox("c");
        source->CreateEdit("e");
        source->CreateImage("i");
        source->CreateGroupBox("g")->CreateButton("inner");
        source->CreateButton("b");
    });
    const u8 expected[] = {CONTROL_LABEL, CONTROL_CHECKBOX, CONTROL_EDIT, CONTROL_IMAGE, CONTROL_GROUPBOX, CONTROL_BUTTON};
    size_t i = 0;
    for (const auto& child : source->GetChildren()) {
        cMemoryFile file;
        file.Open(buffer.data(), static_cast<u32>(buffer.size()));
        child->Write(&file);
        // Each child is written alone from the start of the buffer, so byte 0 is its type. The
        // expected list follows creation order.
        EXPECT_EQ(buffer[0], expected[i]) << i;
        ++i;
    }

    // Only the button can be read back, so it alone is in the window's record.
    const std::vector<u8> bytes = Written();
    // countAt = 1 + 4 + 1 + 4 + 1 = 11 for the empty caption. The count of 1 shows the group box
    // is left out even though it holds a button.
    const size_t countAt = 1 + 4 + 1 + 4 + 1;
    EXPECT_EQ(bytes[countAt], 1u);
    EXPECT_EQ(bytes[countAt + 4], CONTROL_BUTTON);
    ReadTarget(bytes);
    ASSERT_EQ(target->GetChildren().size(), 1u);
    EXPECT_NE(target->GetButton("b"), nullptr);
}

} // namespace
} // namespace testgui
