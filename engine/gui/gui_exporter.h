#pragma once

#include <string>
#include <vector>

namespace quorbel::gui {

class cContainer;
class cControl;
class cWindow;

// Writes dialogs as text that cGUIParser reads back. Labels, buttons,
// check boxes, radio groups, combo boxes, edits, group boxes and list
// boxes are written; other kinds are left out. Numbers are written in the
// "C" locale; strings are escaped, and a double quote (which the format
// cannot hold) is left out with a warning. A dialog the reader could not
// take back (a rectangle or docking threshold that is not finite, group
// boxes nested deeper than the reader goes) is refused with a cException
// naming the control.
class cGUIExporter
{
public:
    // The windows from the top of the stack down; not owned.
    explicit cGUIExporter(std::vector<cWindow*> windows);

    // Replaces the file with the text, whole or not at all; throws cException
    // naming the file and the system's reason when it cannot.
    void Export(const std::string& file);
    // The text Export writes.
    std::string ExportText();

private:
    void ExportWindow(const cWindow& window);
    void ExportChildren(const cContainer& container);
    void ExportChild(const cControl& child);
    void ExportLabel(const cControl& control);
    void ExportButton(const cControl& control);
    void ExportCheckBox(const cControl& control);
    void ExportRadioGroup(const cControl& control);
    void ExportComboBox(const cControl& control);
    void ExportEdit(const cControl& control);
    void ExportGroupBox(const cControl& control);
    void ExportListBox(const cControl& control);

    // Header, rectangle, one quoted property, the state lines, the close.
    void ExportWithOneLine(const char* keyword, const cControl& control, const char* property,
                           const std::string& value);
    // The header line and the rectangle with the given separator.
    void BeginChild(const char* keyword, const cControl& control, const char* rectTabs);
    // The isEnabled and isVisible lines; visibleEnd ends the second one.
    void WriteStateLines(const cControl& control, const char* tabs, const char* visibleEnd);
    void Line(const std::string& text);
    std::string Quoted(const std::string& text);

    std::vector<cWindow*> m_windows;
    std::string m_text;
    std::string m_indentation;
};

} // namespace quorbel::gui
