/*
 * Turns windows into the text format the GUI parser reads. ExportText walks each non-null window
 * and writes its properties, then recurses through its children, choosing one writer per supported
 * control type. Output builds up in m_text, while m_indentation holds one tab per open container.
 * Export builds the whole text first and then writes it through a file replacement that is
 * committed only after the write succeeds.
 */
#include "gui/gui_exporter.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_replacement.h"
#include "core/log.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/gui_parser.h"
#include "gui/label.h"
#include "gui/list_box.h"
#include "gui/radio_group.h"
#include "gui/window.h"

namespace quorbel::gui {

namespace {

// "%2.4f" without the locale.
std::string Number(f32 value)
{
    // The largest finite f32 takes about 45 characters in fixed form with four decimals, so 64
    // bytes are enough.
    char buffer[64];
    // to_chars ignores the locale, so 1.5 always becomes "1.5000", even where the decimal
    // separator is a comma.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 4);
    if (result.ec != std::errc())
        return "0.0000";
    return std::string(buffer, result.ptr);
}

std::string Bool(bool value)
{
    return value ? "true" : "false";
}

bool IsFinite(const sRect& rect)
{
    return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
           std::isfinite(rect.bottom);
}

// The reader takes numbers only: infinity and NaN cannot be written.
std::string RectText(const sRect& rect, const std::string& owner)
{
    // Checked here rather than in Number so the error can name the owner; otherwise to_chars would
    // write inf or nan as text.
    if (!IsFinite(rect))
        ThrowException("cGUIExporter::Export : the rectangle of %s is not finite", owner.c_str());
    return "( " + Number(rect.left) + ", " + Number(rect.top) + ", " + Number(rect.right) + ", " +
           Number(rect.bottom) + " )";
}

std::string Named(const cControl& control)
{
    return "'" + control.GetName(true) + "'";
}

sRect RelativeRect(const IControl& control)
{
    sRect rect;
    control.GetRect(rect, false);
    return rect;
}

// The escapes the tokenizer turns back into their characters.
const char* EscapeOf(char c)
{
    switch (c) {
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\v': return "\\v";
    // An embedded null character in a std::string is written as an escape instead of ending the
    // string.
    case '\0': return "\\0";
    default: return nullptr;
    }
}

template <class I>
const I& As(const cControl& control)
{
    // A reference dynamic_cast throws std::bad_cast when the control does not implement I.
    return dynamic_cast<const I&>(control);
}

} // namespace

cGUIExporter::cGUIExporter(std::vector<cWindow*> windows) : m_windows(std::move(windows)) {}

void cGUIExporter::Export(const std::string& file)
{
    const std::string text = ExportText();
    // The old file stays unless the whole new text reached the disk.
    std::optional<cFileReplacement> output;
    try {
        output.emplace(file);
    } catch (const cException& e) {
        ThrowException("cGUIExporter::Export : failed to open file '%s' : %s", file.c_str(),
                       cFileReplacement::ReasonOf(e).c_str());
    }
    try {
        const u32 size = static_cast<u32>(text.size());
        output->GetFile()->Write(text.data(), 1, size);
        output->Commit();
    } catch (const cException& e) {
        ThrowException("cGUIExporter::Export : %s", e.GetMessage());
    }
}

std::string cGUIExporter::ExportText()
{
    // Both buffers are cleared, so a second call on the same exporter starts fresh even after
    // m_text was moved out or an earlier call threw.
    m_text.clear();
    m_indentation.clear();
    for (const cWindow* window : m_windows) {
        if (window)
            ExportWindow(*window);
    }
    return std::move(m_text);
}

void cGUIExporter::Line(const std::string& text)
{
    m_text += text;
}

// Between double quotes, escaped; a double quote cannot be written.
std::string cGUIExporter::Quoted(const std::string& text)
{
    std::string result = "\"";
    // Quotes are dropped rather than escaped, and one warning is logged per string however many
    // were removed. For example, a"b is written as "ab".
    bool dropped = false;
    for (const char c : text) {
        if (c == '"')
            dropped = true;
        else if (const char* escape = EscapeOf(c))
            result += escape;
        else
            result += c;
    }
    if (dropped)
        LogError("cGUIExporter::Export : double quote left out of '%s'\n", text.c_str());
    return result + "\"";
}

void cGUIExporter::ExportWindow(const cWindow& window)
{
    Line("window " + Quoted(window.GetName(false)) + " {\n");
    Line("\trect\t" + RectText(RelativeRect(window), Named(window)) + "\n");
    Line("\tcaption\t" + Quoted(window.GetCaption()) + "\n");
    const f32 threshold = window.GetDockingThreshold();
    if (!std::isfinite(threshold))
        ThrowException("cGUIExporter::Export : the docking threshold of %s is not finite", Named(window).c_str());
    Line("\tdockingThreshold\t" + Number(threshold) + "\n");
    Line("\tisDockable\t" + Bool(window.TestDockFlags(DOCK_LEFT | DOCK_RIGHT | DOCK_BOTTOM | DOCK_TOP)) + "\n");
    Line("\tisDragable\t" + Bool(window.IsDragable()) + "\n");
    Line("\tisEnabled\t" + Bool(window.IsEnabled()) + "\n");
    Line("\tisVisible\t" + Bool(window.IsVisible()) + "\n");
    ExportChildren(window);
    Line("}\n");
}

void cGUIExporter::ExportChildren(const cContainer& container)
{
    // One tab is added before the children and removed after them. If an exception is thrown in
    // between, the extra tab stays until the next ExportText clears it.
    m_indentation += '\t';
    for (const auto& child : container.GetChildren())
        ExportChild(*child);
    m_indentation.pop_back();
}

void cGUIExporter::ExportChild(const cControl& child)
{
    switch (child.GetType()) {
    case CONTROL_LABEL: ExportLabel(child); break;
    case CONTROL_BUTTON: ExportButton(child); break;
    case CONTROL_CHECKBOX: ExportCheckBox(child); break;
    case CONTROL_RADIOGROUP: ExportRadioGroup(child); break;
    case CONTROL_COMBOBOX: ExportComboBox(child); break;
    case CONTROL_EDIT: ExportEdit(child); break;
    case CONTROL_GROUPBOX: ExportGroupBox(child); break;
    case CONTROL_LISTBOX: ExportListBox(child); break;
    // Skipped kinds produce no message, and their children are not visited either.
    default: break; // scroll bars, images, sliders, tab boxes, property grids
    }
}

void cGUIExporter::BeginChild(const char* keyword, const cControl& control, const char* rectTabs)
{
    const std::string& in = m_indentation;
    // Each child starts with a blank line. Its header sits at the parent's indentation, and its
    // own lines go one tab deeper.
    Line("\n" + in + keyword + " " + Quoted(control.GetName(false)) + " {\n");
    Line(in + "\trect" + rectTabs + RectText(RelativeRect(control), Named(control)) + "\n");
}

void cGUIExporter::WriteStateLines(const cControl& control, const char* tabs, const char* visibleEnd)
{
    const std::string& in = m_indentation;
    Line(in + "\tisEnabled" + tabs + Bool(control.IsEnabled()) + "\n");
    Line(in + "\tisVisible" + tabs + Bool(control.IsVisible()) + visibleEnd);
}

void cGUIExporter::ExportLabel(const cControl& control)
{
    ExportWithOneLine("label", control, "caption", As<ILabel>(control).GetCaption());
}

void cGUIExporter::ExportButton(const cControl& control)
{
    ExportWithOneLine("button", control, "caption", As<IButton>(control).GetCaption());
}

void cGUIExporter::ExportWithOneLine(const char* keyword, const cControl& control, const char* property,
                                     const std::string& value)
{
    BeginChild(keyword, control, "\t\t");
    Line(m_indentation + "\t" + property + "\t\t" + Quoted(value) + "\n");
    WriteStateLines(control, "\t\t", "\n");
    Line(m_indentation + "}\n");
}

void cGUIExporter::ExportCheckBox(const cControl& control)
{
    const auto& check = As<ICheckBox>(control);
    BeginChild("check", control, "\t\t");
    Line(m_indentation + "\tcaption\t\t" + Quoted(check.GetCaption()) + "\n");
    Line(m_indentation + "\tisChecked\t\t" + Bool(check.IsChecked()) + "\n");
    WriteStateLines(control, "\t\t", "\n");
    Line(m_indentation + "}\n");
}

void cGUIExporter::ExportRadioGroup(const cControl& control)
{
    const auto& radio = As<IRadioGroup>(control);
    const std::string& in = m_indentation;
    BeginChild("radio", control, "\t\t");
    Line(in + "\tcaption\t\t" + Quoted(radio.GetCaption()) + "\n");
    WriteStateLines(control, "\t\t", "\n\n");
    // Item lines use the radio's indentation, not one deeper. With in = "\t", the header is
    // "\titem {" and the caption line starts with three tabs.
    for (u32 i = 0; i < radio.GetItemCount(); ++i) {
        sRect rect;
        radio.GetItemRect(rect, i, false);
        Line(in + "item {\n");
        Line(in + "\t\tcaption\t\t" + Quoted(radio.GetItemCaption(i)) + "\n");
        Line(in + "\t\trect\t\t" + RectText(rect, "item " + std::to_string(i) + " of " + Named(control)) + "\n");
        Line(in + "}\n\n");
    }
    Line(in + "}\n");
}

void cGUIExporter::ExportComboBox(const cControl& control)
{
    // The list is reached through the combo's own face, which is not const.
    auto& combo = const_cast<IComboBox&>(As<IComboBox>(control));
    const IListBox* list = combo.GetListBox();
    const std::string& in = m_indentation;
    BeginChild("combo", control, "\t\t");
    WriteStateLines(control, "\t\t", "\n\n");
    Line(in + "\titems {\n");
    Line(in + "\t\t");
    // Items are joined on one line; "a" and "b" become "a", "b". A combo with no list box still
    // writes an empty items block.
    for (u32 i = 0; list && i < list->GetItemCount(); ++i)
        Line((i ? ", " : "") + Quoted(list->GetItemText(i)));
    // The tab comes after the newline, so the closing brace lands at the radio-style depth of in
    // plus one tab.
    Line("\n\t" + in + "}\n");
    Line(in + "}\n");
}

void cGUIExporter::ExportEdit(const cControl& control)
{
    ExportWithOneLine("edit", control, "text", As<IEdit>(control).GetText());
}

void cGUIExporter::ExportGroupBox(const cControl& control)
{
    // One tab of indentation per open container: the window's, then one
    // per group box around this one. The reader refuses deeper nesting.
    if (m_indentation.size() > cGUIParser::kMaxNesting)
        ThrowException("cGUIExporter::Export : group boxes nested deeper than %u levels at %s",
                       cGUIParser::kMaxNesting, Named(control).c_str());
    BeginChild("group", control, "\t");
    Line(m_indentation + "\tcaption\t" + Quoted(As<IGroupBox>(control).GetCaption()) + "\n");
    WriteStateLines(control, "\t", "\n");
    // cGroupBox derives from cContainer, so its children are written one tab deeper, between its
    // state lines and its closing brace.
    if (const auto* container = dynamic_cast<const cContainer*>(&control))
        ExportChildren(*container);
    Line(m_indentation + "}\n");
}

void cGUIExporter::ExportListBox(const cControl& control)
{
    // List boxes write only their rectangle and state; their items are not exported.
    BeginChild("list", control, "\t\t");
    WriteStateLines(control, "\t\t", "\n");
    Line(m_indentation + "}\n");
}

} // namespace quorbel::gui
