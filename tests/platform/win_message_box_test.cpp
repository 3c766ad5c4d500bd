/*
 * Tests message text wrapping and the message box run headless. WrapMessageText is checked
 * directly for kept breaks, dropped blanks at a cut, and no lost words or letters. The fixture
 * registers Pass as the dialog callback, so each pass of the box's loop runs the next scripted
 * step. Steps inspect the box, press keys with PressKey or post messages, and the tests then check
 * the return value, the number of passes, the size of the box against the screen, the handling of
 * WM_QUIT and the state of the owner window.
 */
#include <windows.h>
#include <win_internal.h>
#include <win_message_box.h>
#include <win_test_hooks.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/key_press.h"

namespace {

using testsupport::PressKey;

// Puts the separator only between lines, none before the first.
std::string Joined(const std::vector<std::string>& lines, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? separator : "") + lines[i];
    return text;
}

// Splits on any whitespace, so runs of blanks and line breaks count as one break.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Each case gives the wrapped lines expected for the text at the given width.
TEST(MessageTextTest, BreaksAreKeptAndBlanksAtACutDropped)
{
    struct sCase
    {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    const sCase cases[] = {
        {"Failed to load screensaver name", 1000.0f, {"Failed to load screensaver name"}},
        {"", 1000.0f, {""}},
        {"first\n\nthird", 1000.0f, {"first", "", "third"}},
        {"one   two", 30.0f, {"one", "two"}},
        // Narrower than a letter: one letter a line, never half of one.
        {"\xC3\xA9\xC3\xA9", 1.0f, {"\xC3\xA9", "\xC3\xA9"}},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(winsub::WrapMessageText(c.text, c.width), c.lines) << c.text;
}

TEST(MessageTextTest, ALongTextLosesNoWordAndALongWordNoLetter)
{
    const std::string sentence =
        "cScreensaver::ExtractData : failed to create '/home/someone/Documents/.pk': The name is a symbolic link, "
        "which is not followed.";
    const std::vector<std::string> lines = winsub::WrapMessageText(sentence, 300.0f);
    EXPECT_GT(lines.size(), 2u);
    for (const std::string& line : lines)
    {
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
    }
    // Rejoining with blanks yields the same words, so no word was lost, added or split inside.
    EXPECT_EQ(Words(Joined(lines, " ")), Words(sentence));

    const std::string path = "/" + std::string(300, 'x');
    const std::vector<std::string> pieces = winsub::WrapMessageText(path, 100.0f);
    EXPECT_GT(pieces.size(), 3u);
    // Joined with nothing in between, the pieces give back the path, so a word too long for one
    // line is cut without losing a letter.
    EXPECT_EQ(Joined(pieces, ""), path);
}

// A box run headless, driven one step per pass of its loop.
class MessageBoxTest : public ::testing::Test
{
protected:
    // Hooks are reset before the callback is set, so no state from an earlier test drives this
    // one.
    void SetUp() override
    {
        WinTestReset();
        WinTestSetDialogCallback(&MessageBoxTest::Pass, this);
    }
    void TearDown() override
    {
        // The callback is cleared so that no later box calls into this fixture after it is gone.
        WinTestSetDialogCallback(nullptr, nullptr);
        WinTestReset();
    }

    static void Pass(HWND box, void* user)
    {
        auto* test = static_cast<MessageBoxTest*>(user);
        // The count before the increment is this pass's index into the script.
        const std::size_t pass = test->m_passes++;
        test->m_box = box;
        if (pass < test->m_script.size())
            test->m_script[pass](box);
        else if (pass > 100)
            EndDialog(box, -5); // a box that would not end
    }

    std::vector<std::function<void(HWND)>> m_script;
    std::size_t m_passes = 0;
    HWND m_box = nullptr;
};

std::string Text(HWND window)
{
    // Zero-filled, so a window with no text gives an empty string.
    char text[4096] = {};
    GetWindowText(window, text, sizeof(text));
    return text;
}

TEST_F(MessageBoxTest, ShowsTheTextUnderTheCaptionWithOkFocused)
{
    m_script = {[](HWND box) {
                    EXPECT_STREQ(SDL_GetWindowTitle(WinInternalGetSDLWindow(box)), "Error");
                    EXPECT_EQ(Text(GetDlgItem(box, IDC_STATIC)), "Cannot open the archive.\nIt is damaged.");
                    EXPECT_EQ(Text(GetDlgItem(box, IDOK)), "OK");
                    EXPECT_EQ(GetFocus(), GetDlgItem(box, IDOK));
                },
                [](HWND) {
                    EXPECT_EQ(WinTestDialogClippedControl(), 0);
                    PressKey(VK_RETURN);
                }};
    EXPECT_EQ(winsub::ShowMessageBox(nullptr, "Cannot open the archive.\nIt is damaged.", "Error"), IDOK);
    // Step one checks, step two presses Enter, and a third pass takes the key.
    EXPECT_EQ(m_passes, 3u); // the key is taken in the pass after
    // The box window is destroyed once ShowMessageBox returns.
    EXPECT_FALSE(IsWindow(m_box));
}

TEST_F(MessageBoxTest, ALongTextIsWrappedToFitTheScreen)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "a long message word ";
    // The checks wait until the second pass.
    m_script = {[](HWND) {},
                [](HWND box) {
                    EXPECT_EQ(WinTestDialogClippedControl(), 0);
                    RECT rect{};
                    GetWindowRect(box, &rect);
                    EXPECT_GE(rect.left, 0);
                    EXPECT_LE(rect.right, GetSystemMetrics(SM_CXSCREEN));
                    // 60 repetitions of four words make 240 words, all still present after
                    // wrapping.
                    EXPECT_EQ(Words(Text(GetDlgItem(box, IDC_STATIC))).size(), 240u);
                    EXPECT_NE(Text(GetDlgItem(box, IDC_STATIC)).find('\n'), std::string::npos);
                    PressKey(VK_ESCAPE);
                }};
    EXPECT_EQ(winsub::ShowMessageBox(nullptr, text, "Error"), IDOK);
}

TEST_F(MessageBoxTest, ATextOfMoreLinesThanTheScreenHoldsEndsInDots)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    m_script = {[](HWND box) {
        RECT rect{};
        GetWindowRect(box, &rect);
        EXPECT_GE(rect.top, 0);
        EXPECT_LE(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
        const std::string shown = Text(GetDlgItem(box, IDC_STATIC));
        // The text is kept from its start; only the end is cut.
        EXPECT_EQ(shown.rfind("line 0\nline 1\n", 0), 0u) << shown;
        EXPECT_EQ(shown.substr(shown.size() - 4), "\n...");
        PressKey(VK_RETURN);
    }};
    EXPECT_EQ(winsub::ShowMessageBox(nullptr, text, "Error"), IDOK);
}

TEST_F(MessageBoxTest, EveryWayOfClosingItGivesOk)
{
    const std::pair<const char*, std::function<void(HWND)>> ways[] = {
        {"Enter", [](HWND) { PressKey(VK_RETURN); }},
        {"Escape", [](HWND) { PressKey(VK_ESCAPE); }},
        {"Space", [](HWND) { PressKey(VK_SPACE); }},
        {"click", [](HWND box) { WinTestDialogClick(GetDlgItem(box, IDOK)); }},
        {"close", [](HWND box) { PostMessage(box, WM_CLOSE, 0, 0); }},
    };
    for (const auto& [name, way] : ways)
    {
        // One fixture serves all the ways, so the pass count and script are reset for each.
        m_passes = 0;
        m_script = {way};
        EXPECT_EQ(winsub::ShowMessageBox(nullptr, "text", "Error"), IDOK) << name;
        EXPECT_LE(m_passes, 2u) << name; // at once or in the pass after
    }
}

TEST_F(MessageBoxTest, QuitEndsItAndIsPostedAgain)
{
    // A quit posted while the box shows ends it with IDOK, and WM_QUIT with its exit code 3 is
    // posted again for the caller's own loop.
    m_script = {[](HWND) { PostQuitMessage(3); }};
    EXPECT_EQ(winsub::ShowMessageBox(nullptr, "text", "Error"), IDOK);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileItShows)
{
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "MessageBoxOwner";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    HWND owner = CreateWindowEx(0, "MessageBoxOwner", "owner", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(owner, nullptr);
    m_script = {[owner](HWND) {
        EXPECT_FALSE(IsWindowEnabled(owner));
        PressKey(VK_RETURN);
    }};
    EXPECT_EQ(MessageBox(owner, "text", nullptr, MB_ICONERROR), IDOK);
    EXPECT_EQ(m_passes, 0u); // headless: the line only, no box
    EXPECT_EQ(winsub::ShowMessageBox(owner, "text", "Error"), IDOK);
    // One pass presses Enter and the next takes the key; the owner is enabled again afterwards.
    EXPECT_EQ(m_passes, 2u);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

} // namespace
