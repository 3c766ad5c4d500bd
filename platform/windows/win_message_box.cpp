/*
 * Lays out and shows the message box. MessageBox always writes caption and text to stderr, and
 * shows the dialog only when a display is available, video starts and SDL is not headless.
 * ShowMessageBox wraps the text to a share of the screen width and cuts it to the lines that fit a
 * share of the screen height. It then measures the result in the dialog font, converts pixels to
 * dialog units and builds a two-item template for RunDialog. MessageBoxProc ends the dialog with
 * IDOK on OK or cancel.
 */
#include "win_message_box.h"

#include "win_dialog_font.h"
#include "win_dialogs.h"
#include "win_video.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace winsub {
namespace {

// In dialog units: the margin round the box and between its parts, the
// button's size, the narrowest box.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
// 2·7 + 2·50 = 114 units: margins on both sides and room for two button widths.
constexpr int kMinWidth = 2 * kMargin + kButtonWidth * 2;
// The box takes at most this part of the screen each way; its lines are no
// narrower than kMinLine pixels, and a text of more lines than fit ends in
// dots.
constexpr float kScreenShare = 0.625f;
constexpr float kMinLine = 200.0f;

// The first font of the dialog font's atlas at the box's point size. Wrapping and measuring both
// use it, so the lines fit the text the way it is sized.
const ImFont& BoxFont()
{
    return *DialogFont(kMessageBoxPoints).atlas->Fonts[0];
}

// Steps over one whole UTF-8 character by skipping continuation bytes (10xxxxxx), so a forced cut
// never splits a multibyte letter. It always advances at least one byte.
const char* NextLetter(const char* at, const char* end)
{
    do
        ++at;
    while (at < end && (static_cast<unsigned char>(*at) & 0xC0) == 0x80);
    return at;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

void WrapParagraph(const ImFont& font, const char* begin, const char* end, float width,
                   std::vector<std::string>& lines)
{
    // An empty paragraph still yields one empty line, so "a\n\nb" keeps its blank middle line.
    if (begin == end)
        lines.emplace_back();
    while (begin < end)
    {
        const char* cut = font.CalcWordWrapPositionA(1.0f, begin, end, width);
        // When not even one letter fits, the wrap position is begin itself. Forcing one letter
        // onto the line keeps the loop moving.
        if (cut <= begin)
            cut = NextLetter(begin, end);
        // Blanks are trimmed from the end of each line and skipped at the start of the next, so a
        // break leaves no spaces at either edge.
        const char* last = cut;
        while (last > begin && IsBlank(last[-1]))
            --last;
        lines.emplace_back(begin, last);
        begin = cut;
        while (begin < end && IsBlank(*begin))
            ++begin;
    }
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

// Rounds up so the text never gets fewer units than its pixels need: 101 px at 6.5 px per unit is
// 15.5, giving 16.
int ToUnits(float pixels, float unit)
{
    return static_cast<int>(std::ceil(pixels / unit));
}

INT_PTR MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        // Escape and closing the window count as OK: it is the only choice.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        {
            EndDialog(box, IDOK);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

} // namespace

std::vector<std::string> WrapMessageText(const std::string& text, float width)
{
    const ImFont& font = BoxFont();
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;)
    {
        // No further '\n' gives npos, clamped to the end. Empty text therefore gives one empty
        // line, and a text ending in '\n' gives a final empty line.
        const std::size_t stop = std::min(text.find('\n', start), text.size());
        WrapParagraph(font, text.data() + start, text.data() + stop, width, lines);
        if (stop == text.size())
            break;
        start = stop + 1;
    }
    return lines;
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption)
{
    const sDialogFont& units = DialogFont(kMessageBoxPoints);
    const ImFont& font = BoxFont();
    const float screenWidth = static_cast<float>(GetSystemMetrics(SM_CXSCREEN));
    const float screenHeight = static_cast<float>(GetSystemMetrics(SM_CYSCREEN));
    std::vector<std::string> lines =
        WrapMessageText(text, std::max(kMinLine, std::floor(screenWidth * kScreenShare)));
    // The vertical pixels other than the text: three margins, the button and one unit of rounding.
    const float frame = (3 * kMargin + kButtonHeight + 1) * units.unitY;
    const std::size_t maxLines =
        static_cast<std::size_t>(std::max(1.0f, (screenHeight * kScreenShare - frame) / font.FontSize));
    if (lines.size() > maxLines)
    {
        lines.resize(maxLines);
        // The last kept line becomes "..." so the cut shows.
        lines.back() = "...";
    }
    const std::string shown = Join(lines);
    // FLT_MAX as the wrap width stops any further wrapping; the lines already fit.
    const ImVec2 size = font.CalcTextSizeA(font.FontSize, FLT_MAX, 0.0f, shown.c_str(), shown.c_str() + shown.size());
    // One unit more each way: the pixels of a unit are rounded.
    const int textWidth = ToUnits(size.x, units.unitX) + 1;
    // At least one font height, so even an empty text gets a line of room.
    const int textHeight = ToUnits(std::max(size.y, font.FontSize), units.unitY) + 1;
    const int width = std::max(kMinWidth, textWidth + 2 * kMargin);
    const int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

    // The text sits at the top-left margin. The OK button sits in the bottom-right corner, kMargin
    // in from both edges.
    const WIN_DIALOG_ITEM items[] = {
        {IDC_STATIC, WC_STATIC, shown.c_str(), SS_LEFT, static_cast<short>(kMargin), static_cast<short>(kMargin),
         static_cast<short>(textWidth), static_cast<short>(textHeight)},
        {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, static_cast<short>(width - kMargin - kButtonWidth),
         static_cast<short>(height - kMargin - kButtonHeight), kButtonWidth, kButtonHeight},
    };
    const WIN_DIALOG_TEMPLATE box{0,
                                  caption.c_str(),
                                  "MS Shell Dlg",
                                  kMessageBoxPoints,
                                  static_cast<short>(width),
                                  static_cast<short>(height),
                                  items,
                                  sizeof(items) / sizeof(items[0])};
    // An owner that is not a window is dropped, leaving the box unowned. The dialog's result is
    // not used.
    RunDialog(box, GetModuleHandle(nullptr), IsWindow(owner) ? owner : nullptr, MessageBoxProc, 0);
    return IDOK;
}

} // namespace winsub

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT)
{
    // The style flags are ignored. A null caption becomes "Error" and null text becomes empty.
    // stderr is flushed so the line appears before the dialog blocks.
    const char* title = caption ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", title, text ? text : "");
    std::fflush(stderr);
    if (winsub::DisplayAvailable() && winsub::EnsureVideo() && !winsub::IsHeadless())
        winsub::ShowMessageBox(owner, text ? text : "", title);
    return IDOK;
}
