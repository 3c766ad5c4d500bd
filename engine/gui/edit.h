#pragma once

#include <string>

#include "core/functor.h"
#include "gui/control.h"
#include "gui/event_slots.h"

namespace quorbel::gui {

class IEdit;

// Edit box events: 0 draw, 1 text changed, 2 focused (clicked).
using tEditHandler = cFunctor<void, tTypeList<IEdit*>>;

class IEdit : public virtual IControl
{
public:
    virtual const std::string& GetText() const = 0;
    // Replaces the text; fires nothing.
    virtual void SetText(const std::string& text) = 0;
    virtual void SetTextOnly(bool textOnly) = 0;
    virtual void SetMultiline(bool multiline) = 0;
    virtual void SetNumberOnly(bool numberOnly) = 0;
    virtual void SetEventHandler(u32 index, const tEditHandler& handler) = 0;
    virtual bool IsTextOnly() const = 0;
    virtual bool IsNumberOnly() const = 0;
    virtual bool IsMultiline() const = 0;
};

// A text field: takes its window's keyboard focus when clicked; text is
// added and removed at the end only.
class cEdit : public cControl, public virtual IEdit
{
public:
    static constexpr u32 kEventCount = 3;

    cEdit(const std::string& name, cControl* parent) : cControl(name, parent) {}

    eControlType GetType() const override { return CONTROL_EDIT; }

    // IEdit
    const std::string& GetText() const override { return m_text; }
    void SetText(const std::string& text) override { m_text = text; }
    void SetTextOnly(bool textOnly) override { m_textOnly = textOnly ? 1 : 0; }
    void SetMultiline(bool multiline) override { m_multiline = multiline ? 1 : 0; }
    void SetNumberOnly(bool numberOnly) override { m_numberOnly = numberOnly ? 1 : 0; }
    void SetEventHandler(u32 index, const tEditHandler& handler) override;
    bool IsTextOnly() const override { return m_textOnly != 0; }
    bool IsNumberOnly() const override { return m_numberOnly != 0; }
    bool IsMultiline() const override { return m_multiline != 0; }

    // What a number-only edit box takes besides digits: a sign ('-' or
    // '+') as the first character, and one decimal point. Neither at first.
    void SetNumberMarks(bool sign, bool decimalPoint);

    // cControl
    // Keeps the focused bit; never shows the hovered one.
    void Update() override;
    void Render() override;
    // Takes the window's focus; throws when the edit box is in no window.
    void OnClick() override;
    // Printable characters (0x20 to 0x7E) that pass the filters are appended.
    bool OnChar(char character) override;
    // Tab, Enter and Backspace.
    bool OnKeyDown(eKeyCode key) override;
    // u8 8 and the control record.
    void Write(IFile* file) override;

private:
    bool Accepts(char character) const;
    bool IsNumberMark(char character) const;
    void Append(char character);
    void Fire(u32 index);

    std::string m_text;
    u8 m_textOnly = 0;
    u8 m_numberOnly = 0;
    u8 m_multiline = 0;
    bool m_numberSign = false;
    bool m_numberPoint = false;
    cEventSlots<tEditHandler, kEventCount> m_events;
};

} // namespace quorbel::gui
