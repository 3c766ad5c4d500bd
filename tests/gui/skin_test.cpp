/*
 * Tests cGUISkin's painters by drawing one control or piece at a time and comparing the recorded
 * renderer calls against lines built by Quad. Quads drawn while a picture is bound with SetTexture
 * show their texture as null. Pictures drawn directly show their name. Only filters the call list
 * by prefix, so a test can check one kind of call. Fonts come from the fixture: 10 pixels high, 6
 * per character, named caption or text. That lets expected caption positions be worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list_box.h"
#include "gui/property_grid.h"
#include "gui/radio_group.h"
#include "gui/scroll.h"
#include "gui/slider.h"
#include "gui/tab_box.h"
#include "skin_fixture.h"

namespace testgui {
namespace {

using Lines = std::vector<std::string>;

// %g drops trailing zeros, giving "16", "0.25" and "-17" as they appear in the recorded lines.
std::string Num(f32 value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// The call line of one quad; alpha as the byte the colour holds.
std::string Quad(const std::string& texture, sRect r, sRect uv, const std::string& rgba)
{
    return "RenderRect2D " + texture + " (" + Num(r.left) + ", " + Num(r.top) + ", " + Num(r.right) + ", " +
           Num(r.bottom) + ") (" + Num(uv.left) + ", " + Num(uv.top) + ", " + Num(uv.right) + ", " +
           Num(uv.bottom) + ") (" + rgba + ")";
}

Lines Only(const Lines& lines, const std::string& prefix)
{
    Lines out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return out;
}

class SkinTest : public cSkinTest
{
protected:
    void SetUp() override
    {
        cSkinTest::SetUp();
        // Each test starts with a loaded skin and an empty call list.
        LoadSkin();
    }

    template <class T, class Create>
    T* Child(Create create, const sRect& rect)
    {
        T* control = Make<T>(create);
        control->SetRect(rect);
        return control;
    }
    static sEventDesc At(f32 t)
    {
        // Only the time is set. The painters read it as the time since hovering began.
        sEventDesc desc;
        desc.t = t;
        return desc;
    }
};

TEST_F(SkinTest, LoadsFourteenTexturesThenTwoFontsAndReleasesThemAll)
{
    renderer.calls.clear();
    gui::cGUISkin fresh(&renderer);
    fresh.LoadTextures();
    fresh.LoadFonts();
    // Tabs.tga is requested twice, once for each of the two tab entries, and the test expects both
    // entries to hold the same texture.
    const Lines expected = {
        "CreateTexture Background.tga", "CreateTexture Button.tga",      "CreateTexture ButtonSmall.tga",
        "CreateTexture CheckRadio.tga", "CreateTexture Cursors.tga",     "CreateTexture GroupBox.tga",
        "CreateTexture Lowered.tga",    "CreateTexture Tabs.tga",        "CreateTexture Window.tga",
        "CreateTexture Pannel.tga",     "CreateTexture Slider.tga",      "CreateTexture SliderThumb.tga",
        "CreateTexture Down.tga",       "CreateTexture Tabs.tga",
        "CreateFont data/fonts/default/RadioStars_18.fnt", "CreateFont data/fonts/default/Cambria_14.fnt",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(fresh.GetTexture(gui::cGUISkin::TEXTURE_TABS), fresh.GetTexture(gui::cGUISkin::TEXTURE_TAB_BUTTON));
    for (u32 i = 0; i < gui::cGUISkin::TEXTURE_COUNT; ++i)
        EXPECT_EQ(fresh.GetTexture(static_cast<gui::cGUISkin::eTexture>(i))->GetClamp(), 2) << i;
    EXPECT_EQ(fresh.GetFont(gui::cGUISkin::FONT_CAPTION)->GetColor(), sColor(u8(255), u8(255), u8(255), u8(255)));
    EXPECT_EQ(fresh.GetFont(gui::cGUISkin::FONT_TEXT)->GetColor(), sColor(u8(255), u8(255), u8(255), u8(229)));

    renderer.calls.clear();
    fresh.Release();
    skin.Release();
    // Releasing both skins gives back every texture. Each font started at one reference, so each
    // is also released exactly once.
    EXPECT_TRUE(renderer.Unreleased().empty());
    for (const auto& font : renderer.fonts)
        EXPECT_EQ(font->references, 0);
    EXPECT_EQ(fresh.GetTexture(gui::cGUISkin::TEXTURE_BACKGROUND), nullptr);
}

TEST_F(SkinTest, MissingFilesLeaveNullEntriesThatPaintersPassOn)
{
    skin.Release();
    // Loading carries on past a missing file, and that entry stays null.
    renderer.missingFiles.insert("data/textures/gui/default/CheckRadio.tga");
    LoadSkin();
    ICheckBox* box = Child<ICheckBox>([&] { return window->CreateCheckBox("c"); }, sRect(10, 10, 26, 26));
    skin.DrawCheckBox(box, At(0));
    // The unchecked box uses the lower-left quarter, v 0.5 to 1. Alpha 178 is 0.7 of 255 at hover
    // time 0.
    EXPECT_EQ(Only(Calls(), "RenderRect2D"), Lines{Quad("null", {10, 10, 26, 26}, {0, 0.5f, 0.5f, 1}, "255, 255, 255, 178")});
}

TEST_F(SkinTest, WindowIsBackgroundThenEightFrameQuadsAndItsCaption)
{
    window->SetRect(sRect(10, 20, 210, 170));
    window->SetCaption("Setup");
    // For the rect (10, 20)-(210, 170), the background fills the 16-pixel inset (26, 36)-(194,
    // 154) and is drawn directly.
    skin.DrawWindow(window.get(), At(0));
    const std::string white = "255, 255, 255, 255";
    // The corners come first, then the left and right edges, then the bottom and top edges. Each
    // edge samples a single texel line, with equal bounds on one axis, stretched over its length.
    const Lines expected = {
        Quad("Background.tga", {26, 36, 194, 154}, {0, 0, 1, 1}, white),
        "SetTexture Window.tga 0",
        Quad("null", {10, 20, 26, 36}, {0, 0, 0.25f, 0.5f}, white),
        Quad("null", {194, 20, 210, 36}, {0.25f, 0, 0.5f, 0.5f}, white),
        Quad("null", {10, 154, 26, 170}, {0, 0.5f, 0.25f, 1}, white),
        Quad("null", {194, 154, 210, 170}, {0.25f, 0.5f, 0.5f, 1}, white),
        Quad("null", {10, 36, 26, 154}, {0, 0.5f, 0.25f, 0.5f}, white),
        Quad("null", {194, 36, 210, 154}, {0.25f, 0.5f, 0.5f, 0.5f}, white),
        Quad("null", {26, 154, 194, 170}, {0.25f, 0.5f, 0.25f, 1}, white),
        Quad("null", {26, 20, 194, 36}, {0.25f, 0, 0.25f, 0.5f}, white),
        "SetTexture null 0",
        "Printf caption 30 152 \"Setup\"",
    };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(SkinTest, ButtonIsANineSliceBodyWithPictureAndCentredCaption)
{
    window->SetRect(sRect(100, 200, 300, 400));
    IButton* button = Child<IButton>([&] { return window->CreateButton("ok"); }, sRect(10, 20, 70, 44));
    button->SetCaption("OK");
    skin.DrawButton(button, At(0));
    // Absolute (110, 220, 170, 244); caption 12 wide, 10 high.
    const std::string c = "255, 255, 255, 178";
    // The centre is drawn first, then the 16 by 8 corners, then the edges. The caption is centred
    // at x = 110 + (60 − 12) / 2 = 134 and y = 220 + (24 − 10) / 2 = 227.
    const Lines up = {
        "SetTexture Button.tga 0",
        Quad("null", {126, 228, 154, 236}, {0.75f, 0.25f, 0.75f, 0.25f}, c),
        Quad("null", {110, 220, 126, 228}, {0.5f, 0, 0.75f, 0.25f}, c),
        Quad("null", {154, 220, 170, 228}, {0.75f, 0, 1, 0.25f}, c),
        Quad("null", {110, 236, 126, 244}, {0.5f, 0.25f, 0.75f, 0.5f}, c),
        Quad("null", {154, 236, 170, 244}, {0.75f, 0.25f, 1, 0.5f}, c),
        Quad("null", {110, 228, 126, 236}, {0.5f, 0.25f, 0.75f, 0.25f}, c),
        Quad("null", {154, 228, 170, 236}, {0.75f, 0.25f, 1, 0.25f}, c),
        Quad("null", {126, 236, 154, 244}, {0.75f, 0.25f, 0.75f, 0.5f}, c),
        Quad("null", {126, 220, 154, 228}, {0.75f, 0, 0.75f, 0.25f}, c),
        "SetTexture null 0",
        "Print text 134 227 \"OK\"",
    };
    EXPECT_EQ(Calls(), up);

    // Down: the lower half of the picture, a darker picture, the caption one lower.
    video::ITexture2D* picture = renderer.CreateTexture(std::string("picture"));
    button->SetTexture(picture);
    // The button holds its own reference, so the test's reference is dropped at once.
    picture->Release();
    renderer.calls.clear();
    dynamic_cast<cControl*>(button)->SetState(CONTROL_STATE_DOWN, true);
    skin.DrawButton(button, At(0));
    const Lines calls = Calls();
    ASSERT_EQ(calls.size(), 13u);
    // The down look samples v 0.5 to 0.75. The picture is drawn after the frame is unbound and
    // tinted 191, and the caption moves to y 226.
    EXPECT_EQ(calls[2], Quad("null", {110, 220, 126, 228}, {0.5f, 0.5f, 0.75f, 0.75f}, c));
    EXPECT_EQ(calls[11], Quad("picture", {110, 220, 170, 244}, {0, 0, 1, 1}, "191, 191, 191, 255"));
    EXPECT_EQ(calls[12], "Print text 134 226 \"OK\"");
}

TEST_F(SkinTest, HoverAlphaGrowsFromPointSevenToOneOverTime)
{
    IButton* button = Child<IButton>([&] { return window->CreateButton("b"); }, sRect(0, 0, 40, 20));
    auto* control = dynamic_cast<cControl*>(button);
    struct sCase
    {
        bool hovered;
        f32 t;
        f32 alpha;
    };
    // When not hovered, alpha stays at 0.7. When hovered it rises by 0.3 over t from 0 to 120: 0.7
    // + 0.3 × 40 / 120 = 0.8 at 40, and it stops at 1.
    const sCase cases[] = {{false, 500, 0.7f}, {true, 0, 0.7f}, {true, 40, 0.8f}, {true, 120, 1.0f}, {true, 1000, 1.0f}};
    for (const sCase& c : cases) {
        control->SetState(CONTROL_STATE_HOVERED, c.hovered);
        EXPECT_FLOAT_EQ(gui::cGUISkin::HoverAlpha(*button, At(c.t)), c.alpha) << c.hovered << " " << c.t;
    }
    renderer.calls.clear();
    // The last case left the button hovered, so at t 120 its centre is opaque. Its 8 by 8 corners
    // leave (8, 8)-(32, 12) for the centre.
    skin.DrawSmallButton(button, At(120));
    EXPECT_EQ(Calls()[1], Quad("null", {8, 8, 32, 12}, {0.5f, 0.25f, 0.5f, 0.25f}, "255, 255, 255, 255"));
}

// The painter bound at creation brightens a hovered button frame by frame.
TEST_F(SkinTest, BoundButtonBrightensWhileTheCursorStaysOnIt)
{
    // The painter source is set only while the button is created, so only that button is bound to
    // the skin.
    SetPainterSource(&skin);
    Child<IButton>([&] { return window->CreateButton("b"); }, sRect(10, 10, 50, 30));
    SetPainterSource(nullptr);
    const auto alphaAt = [&](f32 time, f32 x) {
        engine.time = time;
        MoveMouse(x, 20);
        window->Update();
        renderer.calls.clear();
        window->Render();
        // Call 1 is the centre quad, and its last field is the alpha.
        const std::string centre = Calls()[1];
        return centre.substr(centre.rfind(", ") + 2);
    };
    // Hovering starts at 1000, giving 0.7, shown as 178. At 1100 it is 0.7 + 0.3 × 100 / 120 =
    // 0.95, shown as 242, and at 1200 it is full. Leaving at 1300 resets it, and returning at 1400
    // starts again from 0.7.
    EXPECT_EQ(alphaAt(1000, 30), "178)");
    EXPECT_EQ(alphaAt(1100, 30), "242)");
    EXPECT_EQ(alphaAt(1200, 30), "255)");
    EXPECT_EQ(alphaAt(1300, 90), "178)");
    EXPECT_EQ(alphaAt(1400, 30), "178)");
}

TEST_F(SkinTest, TabAndSmallButtonsDifferInBodyAndCaption)
{
    IButton* button = Child<IButton>([&] { return window->CreateButton("b"); }, sRect(0, 0, 60, 30));
    button->SetCaption("Tab");
    skin.DrawTabButton(button, At(0));
    Lines calls = Calls();
    EXPECT_EQ(calls.front(), "SetTexture Tabs.tga 0");
    // "Tab" is 18 wide, so it is centred at x (60 − 18) / 2 = 21.
    EXPECT_EQ(calls.back(), "Print text 21 8 \"Tab\"");

    renderer.calls.clear();
    skin.DrawSmallButton(button, At(0));
    calls = Calls();
    EXPECT_EQ(calls.front(), "SetTexture ButtonSmall.tga 0");
    // The small button's corners are 8 by 8 from the top-left of ButtonSmall.tga, and no caption
    // is printed.
    EXPECT_EQ(calls[2], Quad("null", {0, 0, 8, 8}, {0, 0, 0.5f, 0.25f}, "255, 255, 255, 178"));
    EXPECT_EQ(calls.back(), "SetTexture null 0");
    EXPECT_TRUE(Only(calls, "Print").empty());
}

TEST_F(SkinTest, CheckBoxAndRadioItemsUseTheirQuarterOfThePicture)
{
    ICheckBox* box = Child<ICheckBox>([&] { return window->CreateCheckBox("c"); }, sRect(10, 10, 26, 26));
    box->SetCaption("Sound");
    box->SetChecked(true);
    skin.DrawCheckBox(box, At(0));
    // The checked box takes the upper-left quarter and is drawn directly. Its caption starts 2
    // pixels right of the box, at 28.
    EXPECT_EQ(Calls(), (Lines{Quad("CheckRadio.tga", {10, 10, 26, 26}, {0, 0, 0.5f, 0.5f}, "255, 255, 255, 178"),
                              "Print text 28 11 \"Sound\""}));

    renderer.calls.clear();
    skin.DrawRadioItem(sRect(0, 0, 16, 16), "A", true);
    skin.DrawRadioItem(sRect(0, 20, 16, 36), "B", false);
    // A selected radio item uses the upper-right quarter and an unselected one the lower-right,
    // both at full alpha.
    EXPECT_EQ(Only(Calls(), "RenderRect2D"),
              (Lines{Quad("CheckRadio.tga", {0, 0, 16, 16}, {0.5f, 0, 1, 0.5f}, "255, 255, 255, 255"),
                     Quad("CheckRadio.tga", {0, 20, 16, 36}, {0.5f, 0.5f, 1, 1}, "255, 255, 255, 255")}));
}

TEST_F(SkinTest, EditShowsTheEndOfALongTextWithItsCaretInsideTheScissor)
{
    IEdit* edit = Child<IEdit>([&] { return window->CreateEdit("e"); }, sRect(0, 0, 50, 20));
    edit->SetText("abc");
    skin.DrawEdit(edit);
    Lines calls = Calls();
    EXPECT_EQ(calls.front(), "SetTexture Lowered.tga 0");
    EXPECT_EQ(calls[1], Quad("null", {8, 8, 42, 12}, {0.5f, 0.5f, 0.5f, 0.5f}, "255, 255, 255, 255"));
    // Unfocused, there is no caret. The text sits at x 2 inside a scissor inset 2 on each side,
    // and y 5 centres the 10-pixel font in the 20-pixel box.
    EXPECT_EQ(Lines(calls.end() - 3, calls.end()),
              (Lines{"SetScissor true (2, 0, 48, 20)", "Print text 2 5 \"abc\"", "SetScissor false (0, 0, 0, 0)"}));

    // Ten characters and the caret are 66 wide in a box 50 wide: shifted
    // left by 19 so the caret ends 1 pixel inside the right edge.
    dynamic_cast<cControl*>(edit)->SetState(CONTROL_STATE_FOCUSED, true);
    edit->SetText("0123456789");
    renderer.calls.clear();
    skin.DrawEdit(edit);
    // With the caret, the printed string is 11 characters, 66 wide. -17 + 66 = 49, one pixel
    // inside the right edge at 50.
    EXPECT_EQ(Only(Calls(), "Print"), Lines{"Print text -17 5 \"0123456789_\""});
}

TEST_F(SkinTest, ListBoxRowsFollowTheItemHeightAndOnlyASelectionIsHighlighted)
{
    IListBox* list = Child<IListBox>([&] { return window->CreateListBox("l"); }, sRect(0, 0, 100, 100));
    list->SetItemHeight(20);
    list->InsertItem("first", -1);
    list->InsertItem("second", -1);
    video::ITexture2D* icon = renderer.CreateTexture(std::string("icon"));
    list->SetItemObject(1, icon);
    icon->Release();
    renderer.calls.clear();
    skin.DrawListBox(list);
    const Lines noSelection = Calls();
    EXPECT_EQ(Only(noSelection, "RenderRect2D Background"), Lines{});
    // Row 0 spans y 80 to 100 and row 1 spans 60 to 80, with text 5 into each row. Item 1's text
    // starts at x 16, past its 14-pixel icon at x 2.
    EXPECT_EQ(Only(noSelection, "Print"), (Lines{"Print text 2 85 \"first\"", "Print text 16 65 \"second\""}));
    EXPECT_EQ(Only(noSelection, "RenderRect2D icon"), Lines{Quad("icon", {2, 60, 16, 74}, {0, 0, 1, 1}, "255, 255, 255, 255")});
    EXPECT_EQ(Only(noSelection, "SetScissor"),
              (Lines{"SetScissor true (2, 2, 98, 98)", "SetScissor false (0, 0, 0, 0)"}));

    list->SetSelectedItem(1);
    renderer.calls.clear();
    skin.DrawListBox(list);
    // The selected row is highlighted with Background.tga tinted 229, inset 1 from the box's
    // sides.
    EXPECT_EQ(Only(Calls(), "RenderRect2D Background"),
              Lines{Quad("Background.tga", {1, 60, 99, 80}, {0, 0, 1, 1}, "229, 229, 229, 255")});
}

TEST_F(SkinTest, GroupFrameLeavesRoomForItsCaptionOnTheUpperEdge)
{
    skin.DrawGroupFrame(sRect(0, 0, 100, 50), "");
    Lines calls = Calls();
    ASSERT_EQ(calls.size(), 11u);
    EXPECT_EQ(calls[0], "SetTexture GroupBox.tga 0");
    EXPECT_EQ(calls[7], Quad("null", {4, 46, 96, 50}, {0.5f, 0.5f, 0.5f, 1}, "255, 255, 255, 255"));
    EXPECT_EQ(calls[9], "SetTexture null 0");
    // An empty caption still gets its Printf.
    EXPECT_EQ(calls[10], "Printf text 6 45 \"\"");

    renderer.calls.clear();
    skin.DrawGroupFrame(sRect(0, 0, 100, 50), "Sound"); // 30 wide
    calls = Calls();
    // The 30-wide caption printed at x 6 moves that edge's start from 4 to 38.
    EXPECT_EQ(calls[7], Quad("null", {38, 46, 96, 50}, {0.5f, 0.5f, 0.5f, 1}, "255, 255, 255, 255"));
    EXPECT_EQ(calls[10], "Printf text 6 45 \"Sound\"");
}

TEST_F(SkinTest, ImageWithoutAPictureDrawsNothing)
{
    IImage* image = Child<IImage>([&] { return window->CreateImage("i"); }, sRect(5, 5, 37, 37));
    skin.DrawImage(image);
    // With no picture there are no calls at all, not even a bind.
    EXPECT_TRUE(Calls().empty());
    video::ITexture2D* picture = renderer.CreateTexture(std::string("picture"));
    image->SetTexture(picture);
    picture->Release();
    renderer.calls.clear();
    skin.DrawImage(image);
    EXPECT_EQ(Calls(), Lines{Quad("picture", {5, 5, 37, 37}, {0, 0, 1, 1}, "255, 255, 255, 255")});
}

TEST_F(SkinTest, WithoutTheTextFontFramesAndBoxesStillDraw)
{
    skin.Release();
    renderer.missingFonts.insert("data/fonts/default/Cambria_14.fnt");
    LoadSkin();
    ILabel* label = Child<ILabel>([&] { return window->CreateLabel("l"); }, sRect(0, 0, 50, 20));
    label->SetCaption("hello");
    ICheckBox* box = Child<ICheckBox>([&] { return window->CreateCheckBox("c"); }, sRect(0, 0, 16, 16));
    IEdit* edit = Child<IEdit>([&] { return window->CreateEdit("e"); }, sRect(0, 0, 50, 20));
    edit->SetText("x");
    skin.DrawLabel(label);
    skin.DrawCheckBox(box, At(0));
    skin.DrawEdit(edit);
    skin.DrawGroupFrame(sRect(0, 0, 100, 50), "caption");
    const Lines calls = Calls();
    EXPECT_TRUE(Only(calls, "Print").empty());
    // The count is the check box's 1 quad, the edit's 9 and the frame's 8; the label draws nothing
    // without its font.
    EXPECT_EQ(Only(calls, "RenderRect2D").size(), 1u + 9u + 8u);
    // The frame's unbind is last because its caption print is skipped.
    EXPECT_EQ(calls.back(), "SetTexture null 0");
}

TEST_F(SkinTest, SliderAndPropertyGridPieces)
{
    ISlider* slider = Child<ISlider>([&] { return window->CreateSlider("s"); }, sRect(0, 0, 100, 10));
    skin.DrawSlider(slider, At(0));
    const std::string c = "255, 255, 255, 178";
    // The slider is two 4-wide caps and a stretched middle that samples one texel column.
    EXPECT_EQ(Calls(), (Lines{"SetTexture Slider.tga 0", Quad("null", {0, 0, 4, 10}, {0, 0, 0.5f, 1}, c),
                              Quad("null", {4, 0, 96, 10}, {0.5f, 0, 0.5f, 1}, c),
                              Quad("null", {96, 0, 100, 10}, {0.5f, 0, 1, 1}, c), "SetTexture null 0"}));

    renderer.calls.clear();
    IPropertyGrid* grid = Child<IPropertyGrid>([&] { return window->CreatePropertyGrid("p"); }, sRect(0, 0, 200, 100));
    LoggedBy([&] {
        grid->AddProperty("a", PROPERTY_INT, 0);
        grid->AddProperty("b", PROPERTY_INT, 4);
    });
    skin.DrawPropertyGrid(grid, At(0));
    const std::string white = "255, 255, 255, 255";
    // These are drawn directly from GroupBox.tga: a divider at x 100 to 104, half of the 200
    // width, then horizontal lines at y 96 to 100 and 80 to 84.
    EXPECT_EQ(Only(Calls(), "RenderRect2D GroupBox"),
              (Lines{Quad("GroupBox.tga", {100, 0, 104, 99}, {0, 0.5f, 0.5f, 0.5f}, white),
                     Quad("GroupBox.tga", {1, 96, 101, 100}, {0.5f, 0.5f, 0.5f, 1}, white),
                     Quad("GroupBox.tga", {1, 80, 101, 84}, {0.5f, 0.5f, 0.5f, 1}, white)}));
}

// Every kind of control in one window, drawn through the bindings the skin
// makes: each picture bound on stage 0 is unbound again.
TEST_F(SkinTest, EveryBoundPainterUnbindsWhatItBinds)
{
    SetPainterSource(&skin);
    window->SetRect(sRect(0, 0, 400, 300));
    // The window existed before the painter source was set, so it is bound by hand.
    skin.BindPainter(window.get(), PAINTER_WINDOW);
    LoggedBy([&] {
        window->CreateButton("b")->SetRect(sRect(10, 10, 80, 30));
        window->CreateLabel("lb")->SetRect(sRect(10, 40, 80, 50));
        window->CreateCheckBox("ck")->SetRect(sRect(10, 60, 26, 76));
        window->CreateEdit("e")->SetRect(sRect(10, 80, 80, 100));
        window->CreateGroupBox("g")->SetRect(sRect(100, 10, 200, 80));
        window->CreateScroll("s")->SetRect(sRect(210, 10, 226, 120));
        window->CreateListBox("l")->SetRect(sRect(230, 10, 300, 80));
        IRadioGroup* radio = window->CreateRadioGroup("r");
        radio->SetRect(sRect(10, 120, 100, 180));
        radio->AddItem("one", sRect(4, 4, 20, 20));
        window->CreateSlider("v")->SetRect(sRect(10, 190, 100, 200));
        window->CreateComboBox("c")->SetRect(sRect(120, 190, 200, 210));
        ITabBox* tabs = window->CreateTabBox("t");
        tabs->SetRect(sRect(120, 100, 200, 180));
        tabs->AddTab("page");
        window->CreatePropertyGrid("p")->AddProperty("x", PROPERTY_INT, 0);
    });
    window->Render();
    SetPainterSource(nullptr);

    const Lines binds = Only(Calls(), "SetTexture");
    ASSERT_FALSE(binds.empty());
    // Bind lines must alternate between a picture and stage 0 unbound. The ASSERT stops an odd
    // count before it reads past the end.
    for (size_t i = 0; i < binds.size(); i += 2) {
        EXPECT_NE(binds[i], "SetTexture null 0") << i;
        ASSERT_LT(i + 1, binds.size());
        EXPECT_EQ(binds[i + 1], "SetTexture null 0") << i;
    }
    const Lines calls = Calls();
    const auto drawn = [&](const std::string& what) {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& line) { return line.find(what) != std::string::npos; });
    };
    // Each of these pictures has to appear in at least one recorded line from the controls drawn
    // above.
    for (const char* what : {"Window.tga", "Button.tga", "CheckRadio.tga", "Lowered.tga", "GroupBox.tga",
                             "ButtonSmall.tga", "Slider.tga", "SliderThumb.tga", "Down.tga", "Tabs.tga"})
        EXPECT_TRUE(drawn(what)) << what;
}

} // namespace
} // namespace testgui
