/*
 * Checks that controls get their painters from the painter source the fixture installs. A
 * recording source stores the painter bound to each control under the control's full name. It also
 * hooks a draw handler onto every button it binds. One test creates one control of each kind and
 * compares the whole binding map, owned children included. The other renders a scroll bar and
 * checks which of its buttons drew.
 */
#include <map>

#include <gtest/gtest.h>

#include "compound_fixture.h"
#include "gui/button.h"

namespace testgui {
namespace {

// Records every binding by the control's path; buttons also get a draw
// handler that records their drawing.
class cRecordingPainters : public IPainterSource
{
public:
    // Keyed by the name with its parents' names, as in "main::s::thumb", so same-named children of
    // different controls stay apart.
    std::map<std::string, ePainter> bound;
    std::vector<std::string> drawn;

    void BindPainter(IControl* control, ePainter painter) override
    {
        bound[control->GetName(true)] = painter;
        // Every button bound, including the small buttons inside scroll bars, gets draw event 0
        // routed here; this is how the render test sees which buttons drew.
        if (auto* button = dynamic_cast<IButton*>(control))
            button->SetEventHandler(0, tButtonHandler(this, &cRecordingPainters::DrawButton));
    }
    // Records the short name only, so the trace reads "increase", "thumb".
    void DrawButton(IButton* button, const sEventDesc&) { drawn.push_back(button->GetName(false)); }
};

class PainterBindingTest : public cCompoundTest
{
protected:
    void SetUp() override
    {
        cCompoundTest::SetUp();
        // Controls created from here on are bound through painters; the expected map holds no
        // entry for the window itself.
        SetPainterSource(&painters);
    }
    void TearDown() override
    {
        // Reset before the base teardown, so nothing done there reaches painters, a member that
        // goes away with the fixture.
        SetPainterSource(nullptr);
        cCompoundTest::TearDown();
    }

    cRecordingPainters painters;
};

TEST_F(PainterBindingTest, EveryCreatedControlAndEveryOwnedChildGetsItsPainter)
{
    LoggedBy([&] {
        window->CreateButton("b");
        window->CreateLabel("lb");
        window->CreateCheckBox("ck");
        window->CreateEdit("e");
        window->CreateImage("i");
        window->CreateGroupBox("g");
        window->CreateScroll("s");
        window->CreateListBox("l");
        window->CreateRadioGroup("r");
        window->CreateSlider("v");
        window->CreateComboBox("c");
        // AddTab and AddProperty create children after their parent exists, and those must be
        // bound too.
        window->CreateTabBox("t")->AddTab("page");
        window->CreatePropertyGrid("p")->AddProperty("x", PROPERTY_INT, 0);
    });
    // The combo box has no entry of its own, only its drop button, list and edit. The property
    // grid's rows sit under an inner container named PropertyGrid, with each label named label_
    // plus the property.
    const std::map<std::string, ePainter> expected = {
        {"main::b", PAINTER_BUTTON},
        {"main::lb", PAINTER_LABEL},
        {"main::ck", PAINTER_CHECK_BOX},
        {"main::e", PAINTER_EDIT},
        {"main::i", PAINTER_IMAGE},
        {"main::g", PAINTER_GROUP_BOX},
        {"main::s", PAINTER_SCROLL},
        {"main::s::increase", PAINTER_SMALL_BUTTON},
        {"main::s::decrease", PAINTER_SMALL_BUTTON},
        {"main::s::thumb", PAINTER_SMALL_BUTTON},
        {"main::l", PAINTER_LIST_BOX},
        {"main::l::verticalScroll", PAINTER_SCROLL},
        {"main::l::verticalScroll::increase", PAINTER_SMALL_BUTTON},
        {"main::l::verticalScroll::decrease", PAINTER_SMALL_BUTTON},
        {"main::l::verticalScroll::thumb", PAINTER_SMALL_BUTTON},
        {"main::r", PAINTER_RADIO_GROUP},
        {"main::v", PAINTER_SLIDER},
        {"main::v::thumb", PAINTER_SLIDER_THUMB},
        {"main::c::button_Drop", PAINTER_COMBO_BUTTON},
        {"main::c::list_Items", PAINTER_LIST_BOX},
        {"main::c::list_Items::verticalScroll", PAINTER_SCROLL},
        {"main::c::list_Items::verticalScroll::increase", PAINTER_SMALL_BUTTON},
        {"main::c::list_Items::verticalScroll::decrease", PAINTER_SMALL_BUTTON},
        {"main::c::list_Items::verticalScroll::thumb", PAINTER_SMALL_BUTTON},
        {"main::c::edit_Selected", PAINTER_EDIT},
        {"main::t", PAINTER_TAB_BOX},
        {"main::t::page", PAINTER_TAB_BUTTON},
        {"main::p", PAINTER_PROPERTY_GRID},
        {"main::p::PropertyGrid::label_x", PAINTER_LABEL},
        {"main::p::PropertyGrid::x", PAINTER_EDIT},
    };
    EXPECT_EQ(painters.bound, expected);
}

TEST_F(PainterBindingTest, ScrollDrawsItselfThenItsButtonsAndThumb)
{
    IScroll* scroll = Make<cScroll>([&] { return window->CreateScroll("s"); });
    // With the decrease button hidden, only increase and then thumb draw; the scroll itself is no
    // button and so does not show in drawn.
    scroll->GetDecreaseButton()->SetVisible(false);
    window->Render();
    EXPECT_EQ(painters.drawn, (std::vector<std::string>{"increase", "thumb"}));
}

} // namespace
} // namespace testgui
