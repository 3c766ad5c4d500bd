/*
 * Checks how the edit box filters characters, what change reports it sends, and how Tab, Enter and
 * Backspace behave under the multiline, text-only and number-only settings. Each test gets a fresh
 * edit named "e" from the cWindowTest fixture. Handler slot 1 of that edit is routed to the
 * recorder, so every reported change appears in recorder.events as "changed:<text> e". Typing goes
 * through OnChar one character at a time and keys go through OnKeyDown. Every call is expected to
 * return true, whether or not the input was kept.
 */
#include <gtest/gtest.h>

#include "gui_fakes.h"
#include "gui_recorder.h"

namespace testgui {
namespace {

class EditTest : public cWindowTest
{
protected:
    void SetUp() override
    {
        cWindowTest::SetUp();
        edit = Make<cEdit>([&] { return window->CreateEdit("e"); });
        // Slot 1 is the change event, and the recorder turns each call into "changed:<text>
        // <name>", as the expected strings below show.
        edit->SetEventHandler(1, tEditHandler(&recorder, &sRecorder::EditChanged));
    }

    // Types every character of the text.
    void Type(const std::string& text)
    {
        for (char c : text)
            EXPECT_TRUE(edit->OnChar(c));
    }

    cEdit* edit = nullptr;
    sRecorder recorder;
};

TEST_F(EditTest, FiltersKeepLettersOrDigits)
{
    // The same string is typed for every case after clearing the box. The filters apply per
    // character, so with both on nothing passes: 'a' fails number-only and '0' fails text-only.
    const std::string typed = "aZ 09.-_x";
    struct sCase
    {
        bool textOnly, numberOnly;
        const char* kept;
    } cases[] = {
        {false, false, "aZ 09.-_x"},
        {true, false, "aZx"},
        {false, true, "09"},
        {true, true, ""},
    };
    for (const sCase& c : cases) {
        edit->SetText("");
        edit->SetTextOnly(c.textOnly);
        edit->SetNumberOnly(c.numberOnly);
        Type(typed);
        EXPECT_EQ(edit->GetText(), c.kept) << c.textOnly << c.numberOnly;
        EXPECT_EQ(edit->IsTextOnly(), c.textOnly);
        EXPECT_EQ(edit->IsNumberOnly(), c.numberOnly);
    }
}

TEST_F(EditTest, ControlCharactersAndOtherCodePagesAreRefused)
{
    // Control characters, DEL and bytes from 0x80 up are swallowed. OnChar still returns true, but
    // the text does not change and no event is sent. Space and tilde, typed below, are kept.
    for (int c : {0x00, 0x08, 0x09, 0x0A, 0x0D, 0x1B, 0x1F, 0x7F, 0x80, 0xE9, 0xFF})
        EXPECT_TRUE(edit->OnChar(static_cast<char>(c)));
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_TRUE(recorder.events.empty());
    Type(" ~");
    EXPECT_EQ(edit->GetText(), " ~");
}

TEST_F(EditTest, EachAcceptedCharacterAndBackspaceReportsTheChange)
{
    Type("ab");
    EXPECT_TRUE(edit->OnKeyDown(KEY_BACKSPACE));
    EXPECT_TRUE(edit->OnKeyDown(KEY_BACKSPACE));
    EXPECT_TRUE(edit->OnKeyDown(KEY_BACKSPACE)); // empty: still reported
    EXPECT_EQ(edit->GetText(), "");
    // Each accepted character and each Backspace reports the whole text as it is after the change.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"changed:a e", "changed:ab e", "changed:a e", "changed: e", "changed: e"}));

    recorder.Clear();
    edit->SetText("set");
    // SetText reports nothing, because the recorder was cleared just before it and is still empty
    // after this cursor key, which also leaves the text alone.
    EXPECT_TRUE(edit->OnKeyDown(KEY_LEFT));
    EXPECT_EQ(edit->GetText(), "set");
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(EditTest, TabAndEnterNeedAnUnfilteredBox)
{
    struct sCase
    {
        bool multiline, textOnly, numberOnly;
        const char* text;
    } cases[] = {
        {false, false, false, "\t"},
        {true, false, false, "\t\n"},
        {true, true, false, ""},
        {true, false, true, ""},
    };
    // Tab is inserted only in an unfiltered box, and Enter only when that box is also multiline.
    // Each inserted character gives one event, so the event count equals the length of the
    // expected text.
    for (const sCase& c : cases) {
        edit->SetText("");
        edit->SetMultiline(c.multiline);
        edit->SetTextOnly(c.textOnly);
        edit->SetNumberOnly(c.numberOnly);
        recorder.Clear();
        EXPECT_TRUE(edit->OnKeyDown(KEY_TAB));
        EXPECT_TRUE(edit->OnKeyDown(KEY_ENTER));
        EXPECT_EQ(edit->GetText(), c.text) << c.multiline << c.textOnly << c.numberOnly;
        EXPECT_EQ(recorder.events.size(), std::string(c.text).size());
    }
    // Backspace works whatever the filters.
    edit->SetText("12");
    EXPECT_TRUE(edit->OnKeyDown(KEY_BACKSPACE));
    EXPECT_EQ(edit->GetText(), "1");
}

} // namespace
} // namespace testgui
