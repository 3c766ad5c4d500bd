/*
 * Loads GUI text files into the fake host and checks the result: every control kind with its
 * properties, defaults, and the order of the file, errors located by file name and line, the
 * nesting limit for group boxes, partial builds kept after an error, and texture loading for
 * images. Each test writes its text into the temporary folder, loads it through the fixture, and
 * inspects the host and the captured log. cTextureRenderer serves a single reference-counted
 * texture, so tests can count the references that images take and give back.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/gui_parser.h"
#include "gui/list_box.h"
#include "gui/radio_group.h"
#include "gui_formats_fixture.h"
#include "support/recording_renderer.h"

namespace testgui {
namespace {

using namespace quorbel::gui;

// Installed as the engine's renderer while it lives. Knows one texture
// file; hands out a new reference per request.
class cTextureRenderer : public quorbeltest::cRecordingRenderer
{
public:
    using cRecordingRenderer::CreateTexture;
    // A single texture instance, so every image that asks for the same file shares it and its
    // reference count.
    cFakeTexture texture;

    video::ITexture2D* CreateTexture(const std::string& file) override
    {
        // Any other file fails, which makes the loader warn and leave the image without a texture.
        if (file != "logo.tga")
            return nullptr;
        // One reference per request; the image is expected to give it back when it is destroyed.
        texture.AddRef();
        return &texture;
    }
};

// Used whole by the kind test and cut at every length by the cut test; it holds a comment, a
// fractional coordinate, and nested groups.
const char* const kEveryKind = R"(// every kind of control
window "main" {
    rect ( 10, 20, 310, 220.5 )
    caption "Main"
    dockingThreshold 8
    isDragable true
    button "ok" { rect ( 1, 2, 3, 4 ) caption "OK" isEnabled false }
    check "sound" { caption "Sound" isChecked 1 }
    edit "name" { text "Bob" isTextOnly true isNumberOnly false isMultiline true }
    label "title" { caption "Title" isVisible false }
    image "logo" { texture "logo.tga" rect ( 0, 0, 8, 8 ) }
    group "box" {
        caption "Box"
        button "inner" { caption "Inner" }
        group "deeper" { label "leaf" { caption "Leaf" } }
    }
    list "files" { rect ( 5, 5, 50, 50 ) isDragable 1 }
    radio "speed" {
        caption "Speed"
        item { caption "Slow" rect ( 0, 0, 10, 10 ) }
        item { caption "Fast" rect ( 0, 12, 10, 22 ) }
    }
    combo "mode" { items { "low", "high" } }
}
window "second" { }
)";

TEST_F(cGuiFormatsTest, ParserBuildsEveryKindOfControl)
{
    cTextureRenderer renderer;
    const bool loaded = LoadText(kEveryKind);
    ASSERT_TRUE(loaded) << log;
    ASSERT_EQ(host.windows.size(), 2u);

    cWindow* main = host.Window("main");
    ASSERT_NE(main, nullptr);
    sRect rect;
    EXPECT_EQ(main->GetRect(rect, false), sRect(10, 20, 310, 220.5f));
    EXPECT_EQ(main->GetCaption(), "Main");
    EXPECT_EQ(main->GetDockingThreshold(), 8.0f);
    EXPECT_TRUE(main->IsDragable());
    const std::vector<std::string> order = {"ok", "sound", "name", "title", "logo", "files", "speed", "mode"};
    std::vector<std::string> names;
    for (const auto& child : main->GetChildren())
        names.push_back(child->GetName(false));
    // "box" is taken out before the comparison, so only the order of the other children is checked
    // against the file.
    names.erase(std::find(names.begin(), names.end(), "box"));
    EXPECT_EQ(names, order);

    IButton* ok = main->GetButton("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetCaption(), "OK");
    EXPECT_EQ(ok->GetRect(rect, false), sRect(1, 2, 3, 4));
    EXPECT_FALSE(ok->IsEnabled());
    ASSERT_NE(main->GetCheckBox("sound"), nullptr);
    EXPECT_TRUE(main->GetCheckBox("sound")->IsChecked());
    EXPECT_EQ(main->GetCheckBox("sound")->GetCaption(), "Sound");
    IEdit* edit = main->GetEdit("name");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetText(), "Bob");
    EXPECT_TRUE(edit->IsTextOnly());
    EXPECT_FALSE(edit->IsNumberOnly());
    EXPECT_TRUE(edit->IsMultiline());
    ASSERT_NE(main->GetLabel("title"), nullptr);
    EXPECT_FALSE(main->GetLabel("title")->IsVisible());
    ASSERT_NE(main->GetImage("logo"), nullptr);
    EXPECT_EQ(main->GetImage("logo")->GetTexture(), &renderer.texture);
    // The image holds the only reference beside the renderer's own.
    EXPECT_EQ(renderer.texture.references, 2);

    IGroupBox* box = main->GetGroupBox("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCaption(), "Box");
    ASSERT_NE(box->GetButton("inner"), nullptr);
    ASSERT_NE(box->GetGroupBox("deeper"), nullptr);
    EXPECT_EQ(box->GetGroupBox("deeper")->GetLabel("leaf")->GetCaption(), "Leaf");
    // The button inside the group is not found from the window, because lookups reach direct
    // children only.
    EXPECT_EQ(main->GetButton("inner"), nullptr);

    ASSERT_NE(main->GetListBox("files"), nullptr);
    EXPECT_TRUE(main->GetListBox("files")->IsDragable());
    IRadioGroup* speed = main->GetRadioGroup("speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->GetCaption(), "Speed");
    ASSERT_EQ(speed->GetItemCount(), 2u);
    // Item indices start at zero, so 1 is the second item, "Fast".
    EXPECT_EQ(speed->GetItemCaption(1), "Fast");
    EXPECT_EQ(speed->GetItemRect(rect, 1, false), sRect(0, 12, 10, 22));
    IComboBox* mode = main->GetComboBox("mode");
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->GetListBox()->GetItemCount(), 2u);
    EXPECT_EQ(mode->GetListBox()->GetItemText(1), "high");

    // Destroying the windows drops the image's reference, leaving only the renderer's own.
    LoggedBy([&] { host.windows.clear(); });
    EXPECT_EQ(renderer.texture.references, 1);
}

TEST_F(cGuiFormatsTest, ParserDefaultsAndFileOrder)
{
    // A property given twice keeps its last value, and properties may come after child controls.
    ASSERT_TRUE(LoadText(R"(
window "a" {
    button "first" { caption "one" rect ( 1, 1, 2, 2 ) caption "two" }
    isVisible false
    button "second" { }
}
window "b" { isDockable false dockingThreshold 2.5 }
)")) << log;
    cWindow* a = host.Window("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetCaption(), "");
    // A window that states neither value gets a docking threshold of 4 and all four docking edges.
    EXPECT_EQ(a->GetDockingThreshold(), 4.0f);
    for (u8 edge : {DOCK_LEFT, DOCK_RIGHT, DOCK_BOTTOM, DOCK_TOP})
        EXPECT_TRUE(a->TestDockFlags(edge)) << int(edge);
    EXPECT_FALSE(a->IsVisible());
    ASSERT_NE(a->GetButton("first"), nullptr);
    EXPECT_EQ(a->GetButton("first")->GetCaption(), "two");
    ASSERT_NE(a->GetButton("second"), nullptr);
    EXPECT_EQ(a->GetButton("second")->GetCaption(), "");

    cWindow* b = host.Window("b");
    ASSERT_NE(b, nullptr);
    // isDockable false clears all four edges at once.
    EXPECT_FALSE(b->TestDockFlags(DOCK_LEFT | DOCK_RIGHT | DOCK_BOTTOM | DOCK_TOP));
    EXPECT_EQ(b->GetDockingThreshold(), 2.5f);
}

TEST_F(cGuiFormatsTest, EmptyFileLoadsNothing)
{
    // Empty text and text that is only a comment load successfully and create nothing.
    EXPECT_TRUE(LoadText("")) << log;
    EXPECT_TRUE(LoadText("  // only a comment\n")) << log;
    EXPECT_TRUE(host.windows.empty());
}

TEST_F(cGuiFormatsTest, ParserErrorsNameFileAndLine)
{
    struct sCase
    {
        const char* text;
        const char* error;
    };
    // Lines count from 1 at the start of the text; duplicate names in one container make each
    // Parse function report that creation failed.
    const sCase cases[] = {
        {"button \"b\" { }", "dialogs.gui( 1 ) error : unexpected token 'button'"},
        {"window main { }", "dialogs.gui( 1 ) error : string expected, found 'main'"},
        {"window \"w\"\n caption", "dialogs.gui( 2 ) error : expected '{' found 'caption'"},
        {"window \"w\" {\n caption 5 }", "dialogs.gui( 2 ) error : string expected, found '5'"},
        {"window \"w\" {\n\n button \"b\" { button \"c\" { } } }", "dialogs.gui( 3 ) error : unexpected token 'button'"},
        {"window \"w\" { list \"l\" {\n caption \"x\" } }", "dialogs.gui( 2 ) error : unexpected token 'caption'"},
        {"window \"w\" { radio \"r\" {\n item { rect ( 0, 0, 1, 1 ) caption \"x\" } } }",
         "dialogs.gui( 2 ) error : expected 'caption' found 'rect'"},
        {"window \"w\" { \"rect\" }", "dialogs.gui( 1 ) error : unexpected token 'rect'"},
        {"window \"w\" {\n button \"b\" {\n caption \"x\"", "dialogs.gui( 3 ) error : unexpected token 'x'"},
        {"window \"w\" { isEnabled maybe }", "dialogs.gui( 1 ) error : boolean expected, found 'maybe'"},
        {"window \"w\" { rect 1 }", "dialogs.gui( 1 ) error : '(' expected before vector, found '1'"},
        {"window \"w\" { caption \"open }", "dialogs.gui( 1 ) error : unexpected end of file, missing \"."},
        {"window \"w\" { }\nwindow \"w\" { }", "dialogs.gui( 2 ) error : cGUIParser::ParseWindow : failed to create window"},
        {"window \"w\" { button \"b\" { }\n button \"b\" { } }",
         "dialogs.gui( 2 ) error : cGUIParser::ParseButton : failed to create button"},
        {"window \"w\" { check \"b\" { }\n check \"b\" { } }",
         "dialogs.gui( 2 ) error : cGUIParser::ParseCheckBox : failed to create check box"},
        {"window \"w\" { edit \"b\" { }\n edit \"b\" { } }",
         "dialogs.gui( 2 ) error : cGUIParser::ParseEdit : failed to create edit box"},
        {"window \"w\" { label \"b\" { }\n label \"b\" { } }",
         "dialogs.gui( 2 ) error : cGUIParser::ParseLabel : failed to create label"},
        {"window \"w\" { image \"b\" { }\n image \"b\" { } }",
         "dialogs.gui( 2 ) error : cGUIParser::ParseImage : failed to create image"},
        {"window \"w\" { group \"b\" { }\n group \"b\" { } }",
         "dialogs.gui( 2 ) error : cGUIParser::ParseGroupBox : failed to create group box"},
        {"window \"w\" { list \"b\" { }\n list \"b\" { } }",
         "dialogs.gui( 2 ) error : cGUIParser::ParseListBox : failed to create list box"},
        {"window \"w\" { radio \"b\" { }\n radio \"b\" { } }",
         "dialogs.gui( 2 ) error : cGUIParser::ParseRadioGroup : failed to create radio group"},
        {"window \"w\" { combo \"b\" { }\n combo \"b\" { } }",
         "dialogs.gui( 2 ) error : cGUIParser::ParseComboBox : failed to create combo box"},
        {"window \"w\" { combo \"b\" { items {\n \"a\" \"b\" } } }", "dialogs.gui( 2 ) error : expected '}' found 'b'"},
    };
    for (const sCase& c : cases) {
        // The host is cleared first, so windows left by an earlier case cannot clash by name.
        Clear(host);
        EXPECT_FALSE(LoadText(c.text)) << c.text;
        // The loader's prefix and the trailing newline are part of the expected line.
        EXPECT_NE(log.find(std::string("cGUIManager::LoadGUI : ") + c.error + "\n"), std::string::npos)
            << c.text << "\nlog: " << log;
    }
}

TEST_F(cGuiFormatsTest, EveryCutOfTheFixtureLoadsOrIsRefusedWithALocatedError)
{
    const std::string text = kEveryKind;
    // Every prefix from the empty one up to one character short of the whole text.
    for (size_t size = 0; size < text.size(); ++size) {
        Clear(host);
        // A cut that happens to be complete may load; any cut that is refused must name the file
        // and a line.
        if (!LoadText(text.substr(0, size))) {
            EXPECT_NE(log.find("cGUIManager::LoadGUI : dialogs.gui( "), std::string::npos) << size << ": " << log;
        }
    }
}

// Window "w" holding group boxes "g" nested one per line, a button
// innermost.
std::string NestedGroups(u32 depth)
{
    std::string text = "window \"w\" {\n";
    for (u32 i = 0; i < depth; ++i)
        text += "group \"g\" {\n";
    text += "button \"b\" { }\n";
    text.append(depth, '}');
    return text + "}\n";
}

TEST_F(cGuiFormatsTest, GroupBoxesNestToAFixedDepth)
{
    const u32 limit = cGUIParser::kMaxNesting;
    ASSERT_TRUE(LoadText(NestedGroups(limit))) << log;
    IContainer* inner = host.Window("w");
    // Descends one group box per level, stopping early if any level is missing.
    for (u32 i = 0; i < limit && inner; ++i)
        inner = inner->GetGroupBox("g");
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->GetButton("b"), nullptr);

    // The group one level too deep is on line limit + 2.
    const std::string error = "cGUIManager::LoadGUI : dialogs.gui( " + std::to_string(limit + 2) +
                              " ) error : group boxes nested deeper than " + std::to_string(limit) + " levels\n";
    // A far deeper file gets the same error on the same line, so the error is raised at the first
    // level past the limit.
    for (const u32 depth : {limit + 1, 100000u}) {
        Clear(host);
        EXPECT_FALSE(LoadText(NestedGroups(depth))) << depth;
        EXPECT_NE(log.find(error), std::string::npos) << depth << "\nlog: " << log.substr(log.size() - 300);
        // What was built stays.
        EXPECT_NE(host.Window("w"), nullptr) << depth;
    }
}

TEST_F(cGuiFormatsTest, WhatWasBuiltBeforeAnErrorStays)
{
    // "oops" is an unknown token in the second window, after its button was already built.
    EXPECT_FALSE(LoadText("window \"a\" { button \"ok\" { } }\nwindow \"b\" { button \"ok\" { } oops }"));
    ASSERT_EQ(host.windows.size(), 2u);
    EXPECT_NE(host.Window("a")->GetButton("ok"), nullptr);
    EXPECT_NE(host.Window("b")->GetButton("ok"), nullptr);
}

TEST_F(cGuiFormatsTest, MissingTextFileIsRefused)
{
    // The file was never written.
    EXPECT_FALSE(Load("absent.gui"));
    EXPECT_NE(log.find("cGUIManager::LoadGUI : cGUIParser::Parse : failed to open file 'absent.gui'"), std::string::npos)
        << log;
}

TEST_F(cGuiFormatsTest, ImageWithoutItsTextureIsWarnedAbout)
{
    bool loaded = false;
    {
        // The renderer is scoped, so it is gone before the second load below.
        cTextureRenderer renderer;
        loaded = LoadText("window \"w\" {\n image \"gone\" { texture \"gone.tga\" }\n image \"bare\" { } }");
    }
    ASSERT_TRUE(loaded) << log;
    EXPECT_EQ(host.Window("w")->GetImage("gone")->GetTexture(), nullptr);
    EXPECT_EQ(host.Window("w")->GetImage("bare")->GetTexture(), nullptr);
    EXPECT_NE(log.find("dialogs.gui( 2 ) warning : image 'gone' : failed to load texture 'gone.tga'"), std::string::npos)
        << log;
    EXPECT_NE(log.find("dialogs.gui( 3 ) warning : image 'bare' names no texture"), std::string::npos) << log;

    // Without a renderer the image is made all the same.
    EXPECT_TRUE(LoadText("window \"x\" { image \"i\" { texture \"logo.tga\" } }")) << log;
    EXPECT_EQ(host.Window("x")->GetImage("i")->GetTexture(), nullptr);
}

TEST_F(cGuiFormatsTest, RectWithTooManyNumbersKeepsFourWithAWarning)
{
    // The fifth number is dropped with a warning, and parsing continues to the caption.
    ASSERT_TRUE(LoadText("window \"w\" { rect ( 1, 2, 3, 4, 5 ) caption \"c\" }")) << log;
    sRect rect;
    EXPECT_EQ(host.Window("w")->GetRect(rect, false), sRect(1, 2, 3, 4));
    EXPECT_EQ(host.Window("w")->GetCaption(), "c");
    EXPECT_NE(log.find("warning : vector overflow"), std::string::npos) << log;
}

} // namespace
} // namespace testgui
