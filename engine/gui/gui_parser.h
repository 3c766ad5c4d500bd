#pragma once

#include <map>
#include <vector>
#include <string>

#include "core/functor.h"
#include "core/parser.h"
#include "gui/container.h"

namespace quorbel::gui {

class IDialogHost;
class IRadioGroup;
class IWindow;

// Builds dialogs from a text GUI file of nested blocks:
//   window "name" { rect ( l, t, r, b ) caption "text" button "ok" { ... } }
// Every error throws cException located as "<file>( <line> ) error : ...";
// what was built before the error stays.
class cGUIParser : public cParser
{
public:
    using tPropertyReader = cFunctor<void, tTypeList<IControl*>>;
    using tControlReader = cFunctor<void, tTypeList<IContainer*>>;

    // Group boxes nested deeper than this are an error.
    static constexpr u32 kMaxNesting = 64;

    explicit cGUIParser(IDialogHost& host);

    // Reads the file through the engine's file system (archives included).
    void Parse(const std::string& file);
    // Parses text already in memory; errors name the source.
    void ParseText(const std::string& text, const std::string& sourceName);

    void ParseWindow(IDialogHost* host);
    void ParseButton(IContainer* container);
    void ParseCheckBox(IContainer* container);
    void ParseEdit(IContainer* container);
    void ParseLabel(IContainer* container);
    void ParseImage(IContainer* container);
    void ParseGroupBox(IContainer* container);
    void ParseListBox(IContainer* container);
    void ParseRadioGroup(IContainer* container);
    void ParseComboBox(IContainer* container);

    void ParseRect(IControl* control);
    void ParseEnabled(IControl* control);
    void ParseVisible(IControl* control);
    void ParseDragable(IControl* control);

private:
    template <class OwnKeyword>
    void ParseEntries(IControl* control, IContainer* container, OwnKeyword own);
    std::string ParseName();
    std::string ParseCaptionOnly(IControl* control);
    std::string ParseStringValue();
    bool ParseBoolValue();
    void ParseRadioItem(IRadioGroup* radio);
    void ParseComboItems(std::vector<std::string>& items);
    void FillTables();
    bool AtKeyword() const;

    IDialogHost* m_host;
    // Group boxes open around the current entry.
    u32 m_nesting = 0;
    std::map<std::string, tPropertyReader> m_properties;
    std::map<std::string, tControlReader> m_controls;
};

} // namespace quorbel::gui
