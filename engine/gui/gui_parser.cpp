/*
 * Builds dialogs from the text GUI format. Parse reads the whole file through the engine's file
 * system, and ParseText sets up the tokenizer and the keyword tables, then reads a series of
 * top-level window blocks. Each block reader first creates its control from the quoted name and
 * then runs ParseEntries. ParseEntries sends common properties to m_properties, nested controls to
 * m_controls when the block is a container, and everything else to a per-block lambda. Values the
 * lambda collects are applied once the block is read. Group boxes recurse and count depth in
 * m_nesting, and any error throws, leaving what was already created in place.
 */
#include "gui/gui_parser.h"

#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_system.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/dialog_host.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list_box.h"
#include "gui/radio_group.h"
#include "gui/window.h"
#include "video/renderer.h"
#include "video/texture.h"

namespace quorbel::gui {

namespace {

const char* const kDelimiters =
    "= + - * / += -= *= /= < > <= >= && || == != ++ -- ! , ; ( ) { } [ ] :: : . -> &";

// Windows loaded from text dock at all four screen edges.
constexpr u8 kAllEdges = DOCK_LEFT | DOCK_RIGHT | DOCK_BOTTOM | DOCK_TOP;
// Used when a window block has no dockingThreshold entry.
constexpr f32 kDefaultDockingThreshold = 4.0f;

// Returns exactly GetSize bytes as a string, embedded zero bytes included; a missing file system,
// file or read throws.
std::string ReadWholeFile(const std::string& path)
{
    if (!g_pFileSystem)
        ThrowException("cGUIParser::Parse : no file system to read '%s'", path.c_str());
    tFilePtr file(g_pFileSystem->OpenFile(path.c_str()));
    if (!file)
        ThrowException("cGUIParser::Parse : failed to open file '%s'", path.c_str());
    const u32 size = file->GetSize();
    std::unique_ptr<u8[]> bytes = file->ReadAll();
    if (!bytes)
        ThrowException("cGUIParser::Parse : failed to read file '%s'", path.c_str());
    return std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

} // namespace

cGUIParser::cGUIParser(IDialogHost& host) : m_host(&host) {}

void cGUIParser::Parse(const std::string& file)
{
    ParseText(ReadWholeFile(file), file);
}

void cGUIParser::ParseText(const std::string& text, const std::string& sourceName)
{
    // The tokenizer is set up and the tables refilled on every call, so one parser object can
    // parse several sources in turn.
    GetTokenizer().SetSeparators("");
    AddDelimiter(kDelimiters);
    SetSource(text, sourceName.c_str());
    FillTables();
    // Reset here because a throw from inside group boxes leaves the count raised from an earlier
    // parse.
    m_nesting = 0;
    while (!IsEnd()) {
        // Only a bare window keyword starts a top-level entry; a quoted "window" or any other
        // token is an error.
        if (!TokenIs("window") || !AtKeyword())
            Error("unexpected token '%s'", GetCurrentToken().text.c_str());
        NextToken();
        ParseWindow(m_host);
    }
}

void cGUIParser::FillTables()
{
    m_properties.clear();
    // Each reader is bound to this parser and is called with the control or container being built.
    m_properties.emplace("rect", tPropertyReader(this, &cGUIParser::ParseRect));
    m_properties.emplace("isVisible", tPropertyReader(this, &cGUIParser::ParseVisible));
    m_properties.emplace("isEnabled", tPropertyReader(this, &cGUIParser::ParseEnabled));
    m_properties.emplace("isDragable", tPropertyReader(this, &cGUIParser::ParseDragable));

    m_controls.clear();
    m_controls.emplace("button", tControlReader(this, &cGUIParser::ParseButton));
    m_controls.emplace("check", tControlReader(this, &cGUIParser::ParseCheckBox));
    m_controls.emplace("edit", tControlReader(this, &cGUIParser::ParseEdit));
    m_controls.emplace("image", tControlReader(this, &cGUIParser::ParseImage));
    m_controls.emplace("label", tControlReader(this, &cGUIParser::ParseLabel));
    m_controls.emplace("group", tControlReader(this, &cGUIParser::ParseGroupBox));
    m_controls.emplace("list", tControlReader(this, &cGUIParser::ParseListBox));
    m_controls.emplace("radio", tControlReader(this, &cGUIParser::ParseRadioGroup));
    m_controls.emplace("combo", tControlReader(this, &cGUIParser::ParseComboBox));
}

// Keywords are bare words; a quoted "rect" is a string, not a keyword.
bool cGUIParser::AtKeyword() const
{
    // IsEnd is checked first so the current token is never read past the end.
    return !IsEnd() && GetCurrentToken().kind != TOKEN_STRING;
}

std::string cGUIParser::ParseName()
{
    // A name must be a quoted string; a bare word in its place is an error.
    if (IsEnd() || GetCurrentToken().kind != TOKEN_STRING)
        Error("string expected, found '%s'", GetCurrentToken().text.c_str());
    std::string name = GetCurrentToken().text;
    NextToken();
    // Consumes the opening brace, so each block reader starts at the first entry.
    Expect("{");
    return name;
}

// The value after a keyword: the keyword is the current token.
std::string cGUIParser::ParseStringValue()
{
    // Skips the keyword; ReadString then consumes the value after it.
    NextToken();
    std::string value;
    ReadString(value);
    return value;
}

bool cGUIParser::ParseBoolValue()
{
    NextToken();
    bool value = false;
    ReadBool(value);
    return value;
}

// Reads entries up to the block's "}" (left as the current token): the
// common properties, nested controls when a container is given, and the
// block's own keywords through own(keyword), which returns false for a
// keyword it does not know.
template <class OwnKeyword>
void cGUIParser::ParseEntries(IControl* control, IContainer* container, OwnKeyword own)
{
    for (;;) {
        // Input that ends inside a block is reported with the previous token, since there is no
        // current one.
        if (IsEnd())
            Error("unexpected token '%s'", GetPreviousToken().text.c_str());
        const std::string keyword = GetCurrentToken().text;
        // A quoted token, even "}", is not a keyword and is rejected here before the brace test.
        if (!AtKeyword())
            Error("unexpected token '%s'", keyword.c_str());
        if (keyword == "}")
            return;
        // Common properties are looked up first, so a block's own keyword can never override rect,
        // isVisible, isEnabled or isDragable.
        if (auto property = m_properties.find(keyword); property != m_properties.end()) {
            NextToken();
            property->second(control);
        } else if (auto nested = m_controls.find(keyword); container && nested != m_controls.end()) {
            NextToken();
            nested->second(container);
        } else if (!own(keyword)) {
            Error("unexpected token '%s'", keyword.c_str());
        }
    }
}

void cGUIParser::ParseWindow(IDialogHost* host)
{
    const std::string name = ParseName();
    // Created with an empty rect; a rect entry sets the real one while the entries are read.
    IWindow* window = host->CreateDialog(name, sRect(0.0f, 0.0f, 0.0f, 0.0f));
    // A null window, such as for a name the host refuses, ends the parse with everything made so
    // far left in place.
    if (!window)
        Error("cGUIParser::ParseWindow : failed to create window");

    std::string caption;
    f32 threshold = kDefaultDockingThreshold;
    bool dockable = true;
    // The window is both the control and the container, so it takes properties and nested
    // controls.
    ParseEntries(window, window, [&](const std::string& keyword) {
        if (keyword == "caption")
            caption = ParseStringValue();
        else if (keyword == "dockingThreshold") {
            NextToken();
            ReadFloat(threshold);
        } else if (keyword == "isDockable")
            dockable = ParseBoolValue();
        else
            return false;
        return true;
    });
    // Applied only after the block, so the last caption entry wins and a missing one sets an empty
    // caption.
    window->SetCaption(caption);
    // isDockable false docks at no edge; otherwise all four edges are used, with the threshold
    // that was read or 4.
    window->SetDocking(dockable ? kAllEdges : 0, threshold);
    Expect("}");
}

void cGUIParser::ParseButton(IContainer* container)
{
    const std::string name = ParseName();
    IButton* button = container->CreateButton(name);
    if (!button)
        Error("cGUIParser::ParseButton : failed to create button");
    // ParseCaptionOnly reads through the closing brace, so the caption is set once the whole block
    // is parsed.
    button->SetCaption(ParseCaptionOnly(button));
}

// Entries of a block whose only own keyword is "caption"; its value (empty
// when absent) after the closing "}".
std::string cGUIParser::ParseCaptionOnly(IControl* control)
{
    std::string caption;
    ParseEntries(control, nullptr, [&](const std::string& keyword) {
        if (keyword != "caption")
            return false;
        caption = ParseStringValue();
        return true;
    });
    Expect("}");
    return caption;
}

void cGUIParser::ParseCheckBox(IContainer* container)
{
    const std::string name = ParseName();
    ICheckBox* check = container->CreateCheckBox(name);
    if (!check)
        Error("cGUIParser::ParseCheckBox : failed to create check box");

    std::string caption;
    bool checked = false;
    ParseEntries(check, nullptr, [&](const std::string& keyword) {
        if (keyword == "caption")
            caption = ParseStringValue();
        else if (keyword == "isChecked")
            checked = ParseBoolValue();
        else
            return false;
        return true;
    });
    check->SetCaption(caption);
    check->SetChecked(checked);
    Expect("}");
}

void cGUIParser::ParseEdit(IContainer* container)
{
    const std::string name = ParseName();
    IEdit* edit = container->CreateEdit(name);
    if (!edit)
        Error("cGUIParser::ParseEdit : failed to create edit box");

    std::string text;
    bool textOnly = false, numberOnly = false, multiline = false;
    ParseEntries(edit, nullptr, [&](const std::string& keyword) {
        if (keyword == "text")
            text = ParseStringValue();
        else if (keyword == "isTextOnly")
            textOnly = ParseBoolValue();
        else if (keyword == "isNumberOnly")
            numberOnly = ParseBoolValue();
        else if (keyword == "isMultiline")
            multiline = ParseBoolValue();
        else
            return false;
        return true;
    });
    edit->SetText(text);
    edit->SetTextOnly(textOnly);
    edit->SetNumberOnly(numberOnly);
    edit->SetMultiline(multiline);
    Expect("}");
}

void cGUIParser::ParseLabel(IContainer* container)
{
    const std::string name = ParseName();
    ILabel* label = container->CreateLabel(name);
    if (!label)
        Error("cGUIParser::ParseLabel : failed to create label");
    label->SetCaption(ParseCaptionOnly(label));
}

void cGUIParser::ParseImage(IContainer* container)
{
    const std::string name = ParseName();
    IImage* image = container->CreateImage(name);
    if (!image)
        Error("cGUIParser::ParseImage : failed to create image");

    std::string textureName;
    ParseEntries(image, nullptr, [&](const std::string& keyword) {
        if (keyword != "texture")
            return false;
        textureName = ParseStringValue();
        return true;
    });

    video::ITexture* texture = nullptr;
    // An empty texture name only warns; the image still gets a null texture.
    if (textureName.empty())
        Warning("image '%s' names no texture", name.c_str());
    else if (!g_pRenderer || !(texture = g_pRenderer->CreateTexture(textureName)))
        Warning("image '%s' : failed to load texture '%s'", name.c_str(), textureName.c_str());
    image->SetTexture(texture);
    // The image holds its own reference.
    if (texture)
        texture->Release();
    Expect("}");
}

void cGUIParser::ParseGroupBox(IContainer* container)
{
    // Every level of the dialog's tree is walked recursively, so the depth
    // is bounded here.
    if (m_nesting >= kMaxNesting)
        Error("group boxes nested deeper than %u levels", kMaxNesting);
    // Raised before the block is read, so nested calls see the depth: the first group moves 0 to
    // 1, and the 65th nested group finds 64 and fails.
    ++m_nesting;
    const std::string name = ParseName();
    IGroupBox* group = container->CreateGroupBox(name);
    if (!group)
        Error("cGUIParser::ParseGroupBox : failed to create group box");

    std::string caption;
    // Passing the group as the container lets nested control blocks attach to it.
    ParseEntries(group, group, [&](const std::string& keyword) {
        if (keyword != "caption")
            return false;
        caption = ParseStringValue();
        return true;
    });
    group->SetCaption(caption);
    Expect("}");
    // Reached only when the block parses; after a throw the count stays raised until the next
    // ParseText.
    --m_nesting;
}

void cGUIParser::ParseListBox(IContainer* container)
{
    const std::string name = ParseName();
    IListBox* list = container->CreateListBox(name);
    if (!list)
        Error("cGUIParser::ParseListBox : failed to create list box");

    // A list block accepts only the common properties; every other keyword is an error.
    ParseEntries(list, nullptr, [](const std::string&) { return false; });
    Expect("}");
}

void cGUIParser::ParseRadioGroup(IContainer* container)
{
    const std::string name = ParseName();
    IRadioGroup* radio = container->CreateRadioGroup(name);
    if (!radio)
        Error("cGUIParser::ParseRadioGroup : failed to create radio group");

    std::string caption;
    ParseEntries(radio, nullptr, [&](const std::string& keyword) {
        if (keyword == "caption")
            caption = ParseStringValue();
        else if (keyword == "item")
            ParseRadioItem(radio);
        else
            return false;
        return true;
    });
    radio->SetCaption(caption);
    Expect("}");
}

// item { caption "text" rect ( l, t, r, b ) }, in exactly that order.
void cGUIParser::ParseRadioItem(IRadioGroup* radio)
{
    // Skips the item keyword; any other order of caption and rect is then an error from Expect.
    NextToken();
    Expect("{");
    Expect("caption");
    std::string caption;
    ReadString(caption);
    Expect("rect");
    f32 rect[4] = {};
    ReadVector(rect, 4);
    Expect("}");
    radio->AddItem(caption, sRect(rect[0], rect[1], rect[2], rect[3]));
}

void cGUIParser::ParseComboBox(IContainer* container)
{
    const std::string name = ParseName();
    IComboBox* combo = container->CreateComboBox(name);
    if (!combo)
        Error("cGUIParser::ParseComboBox : failed to create combo box");

    std::vector<std::string> items;
    ParseEntries(combo, nullptr, [&](const std::string& keyword) {
        if (keyword != "items")
            return false;
        ParseComboItems(items);
        return true;
    });
    // Items are inserted only after the whole block, so only the last items block reaches the
    // list.
    IListBox* list = combo->GetListBox();
    for (const std::string& item : items)
        list->InsertItem(item, -1);
    Expect("}");
}

// items { "first", "second" }; the last items block wins.
void cGUIParser::ParseComboItems(std::vector<std::string>& items)
{
    NextToken();
    Expect("{");
    // Cleared so a second items block replaces the first instead of adding to it.
    items.clear();
    // "{ }" gives no items, and a trailing comma before "}" is accepted because the loop checks
    // for "}" again; a missing comma ends the loop and Expect then rejects the next string.
    while (!TokenIs("}")) {
        std::string item;
        ReadString(item);
        items.push_back(std::move(item));
        if (!Accept(","))
            break;
    }
    Expect("}");
}

// Property readers start just after their keyword; the four numbers are read in the order l, t, r,
// b.
void cGUIParser::ParseRect(IControl* control)
{
    f32 rect[4] = {};
    ReadVector(rect, 4);
    control->SetRect(sRect(rect[0], rect[1], rect[2], rect[3]));
}

void cGUIParser::ParseEnabled(IControl* control)
{
    bool value = false;
    ReadBool(value);
    control->SetEnabled(value);
}

void cGUIParser::ParseVisible(IControl* control)
{
    bool value = false;
    ReadBool(value);
    control->SetVisible(value);
}

void cGUIParser::ParseDragable(IControl* control)
{
    bool value = false;
    ReadBool(value);
    control->SetDragable(value);
}

} // namespace quorbel::gui
