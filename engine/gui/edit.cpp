/*
 * Gives the edit box its behaviour. Characters and keys are filtered and appended to the end of
 * the text, and each change fires handler 1. Drawing fires handler 0, and a click fires handler 2
 * after taking the window's focus. Saving writes the edit's type byte ahead of the common control
 * record.
 */
#include "gui/edit.h"

#include "core/log.h"
#include "gui/record_io.h"
#include "gui/window.h"

namespace quorbel::gui {

namespace {

bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void cEdit::SetEventHandler(u32 index, const tEditHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cEdit( %s )::SetEventHandler : invalid event index %d", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cEdit::Fire(u32 index)
{
    m_events.Fire(index, static_cast<IEdit*>(this));
}

void cEdit::Update()
{
    // The focused bit is read before the base update, which may rewrite the state. Afterwards the
    // whole state word is reset to just that bit, so hover and every other bit are dropped.
    const bool focused = TestState(CONTROL_STATE_FOCUSED);
    cControl::Update();
    SetStateWord(focused ? CONTROL_STATE_FOCUSED : 0);
}

void cEdit::Render()
{
    Fire(0);
}

void cEdit::OnClick()
{
    // Focus moves before handler 2 runs, so the handler already sees this edit as the window's
    // focused control. The focused state bit is set only after the handler returns.
    GetParentWindow()->SetFocusedControl(this);
    Fire(2);
    SetState(CONTROL_STATE_FOCUSED, true);
}

bool cEdit::Accepts(char character) const
{
    const auto c = static_cast<unsigned char>(character);
    // Control characters, delete (0x7F) and bytes of other code pages are refused.
    if (c < 0x20 || c >= 0x7F)
        return false;
    // Both filters can be on at once. Text-only together with number-only refuses every character,
    // since no letter is a digit or number mark.
    return (!m_textOnly || IsLetter(c)) && (!m_numberOnly || IsDigit(c) || IsNumberMark(c));
}

void cEdit::SetNumberMarks(bool sign, bool decimalPoint)
{
    m_numberSign = sign;
    m_numberPoint = decimalPoint;
}

bool cEdit::IsNumberMark(char c) const
{
    if (c == '-' || c == '+')
        return m_numberSign && m_text.empty();
    return c == '.' && m_numberPoint && m_text.find('.') == std::string::npos;
}

void cEdit::Append(char character)
{
    m_text.push_back(character);
    Fire(1);
}

bool cEdit::OnChar(char character)
{
    if (Accepts(character))
        Append(character);
    return true;
}

bool cEdit::OnKeyDown(eKeyCode key)
{
    const bool filtered = m_textOnly || m_numberOnly;
    switch (key) {
    case KEY_TAB:
        if (!filtered)
            Append('\t');
        break;
    case KEY_ENTER:
        if (m_multiline && !filtered)
            Append('\n');
        break;
    case KEY_BACKSPACE:
        // Backspace on empty text removes nothing but still fires handler 1.
        if (!m_text.empty())
            m_text.pop_back();
        Fire(1);
        break;
    default:
        break;
    }
    return true;
}

void cEdit::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_EDIT), "cEdit::Write");
    cControl::Write(file);
}

} // namespace quorbel::gui
