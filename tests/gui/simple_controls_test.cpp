/*
 * Exercises buttons, check boxes, labels, group boxes, thumbs and images placed in a 400 by 400
 * window at its origin. Input is fed through the window's mouse handlers and the fixture's Frame
 * and MoveMouse. Events go to sRecorder as short strings, so each test checks both control state
 * and the order in which events fired. Texture tests count references on fakes to check that
 * controls take and return exactly one reference each.
 */
#include <memory>

#include <gtest/gtest.h>

#include "gui_fakes.h"
#include "gui_recorder.h"

namespace testgui {
namespace {

// One window at (0, 0)-(400, 400) and a control at (10, 10)-(110, 40).
class SimpleControlTest : public cWindowTest
{
protected:
    void SetUp() override
    {
        cWindowTest::SetUp();
        window->SetRect(sRect(0, 0, 400, 400));
    }

    template <class T, class Create>
    T* Place(Create create)
    {
        T* control = Make<T>(create);
        // Window and control rects coincide in origin, so (50, 20) on screen is inside this rect.
        control->SetRect(sRect(10, 10, 110, 40));
        return control;
    }
    void Click()
    {
        // The cursor is moved onto the control before the press and release at the same point.
        MoveMouse(50, 20);
        window->OnMouseDown(sVector2(50, 20));
        window->OnMouseUp(sVector2(50, 20));
    }

    sRecorder recorder;
};

TEST_F(SimpleControlTest, ToggleModeButtonIsDrawnDownWhileToggled)
{
    auto* button = Place<cButton>([&] { return window->CreateButton("b"); });
    button->SetToggleMode(true);
    Click();
    // This frame has the cursor away from the button, so the down look comes from the toggle and
    // not from hovering.
    Frame(300, 300);
    EXPECT_TRUE(button->TestState(CONTROL_STATE_DOWN));
    Click();
    Frame(300, 300);
    EXPECT_FALSE(button->TestState(CONTROL_STATE_DOWN));
}

TEST_F(SimpleControlTest, PlainButtonIsDownOnlyWhilePressedAndHovered)
{
    auto* button = Place<cButton>([&] { return window->CreateButton("b"); });
    button->SetEventHandler(1, tButtonHandler(&recorder, &sRecorder::ButtonClick));
    button->SetEventHandler(2, tButtonHandler(&recorder, &sRecorder::ButtonHover));
    MoveMouse(50, 20);
    window->OnMouseDown(sVector2(50, 20));
    Frame(50, 20);
    EXPECT_TRUE(button->TestState(CONTROL_STATE_DOWN));
    // While the button is still held, moving off it clears the down look, and moving back restores
    // it before the release.
    Frame(300, 300);
    EXPECT_FALSE(button->TestState(CONTROL_STATE_DOWN));
    Frame(50, 20);
    window->OnMouseUp(sVector2(50, 20));
    Frame(50, 20);
    EXPECT_FALSE(button->TestState(CONTROL_STATE_DOWN));
    EXPECT_TRUE(button->IsToggled()); // flipped by the click all the same
    // One press and release yields a single click, although the cursor left and returned while the
    // button was held.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"hover b", "hover b", "click b", "hover b"}));
}

TEST_F(SimpleControlTest, CheckBoxFlipsBeforeItsClickEvent)
{
    auto* check = Place<cCheckBox>([&] { return window->CreateCheckBox("c"); });
    check->SetEventHandler(1, tCheckBoxHandler(&recorder, &sRecorder::CheckClick));
    check->SetEventHandler(2, tCheckBoxHandler(&recorder, &sRecorder::CheckHover));
    Click();
    Click();
    Frame(50, 20);
    EXPECT_FALSE(check->IsChecked());
    EXPECT_FALSE(check->TestState(CONTROL_STATE_DOWN));
    // The first click's handler already sees the box checked and the second sees it cleared, so
    // the flip happens before the event.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"checked c", "cleared c", "hover c"}));
    check->SetChecked(true);
    EXPECT_TRUE(check->IsChecked());
}

TEST_F(SimpleControlTest, LabelAndGroupBoxFireTheirClicks)
{
    auto* label = Place<cLabel>([&] { return window->CreateLabel("l"); });
    label->SetEventHandler(1, tLabelHandler(&recorder, &sRecorder::LabelClick));
    Click();
    // Hiding the label lets the next click, on the same rect, reach the group box instead.
    label->SetVisible(false);
    auto* group = Place<cGroupBox>([&] { return window->CreateGroupBox("g"); });
    // Event 0 of the group box fires during Render, which is why draw comes after both clicks.
    group->SetEventHandler(0, tGroupBoxHandler(&recorder, &sRecorder::GroupDraw));
    group->SetEventHandler(1, tGroupBoxHandler(&recorder, &sRecorder::GroupClick));
    group->SetCaption("Options");
    Click();
    window->Render();
    EXPECT_EQ(group->GetCaption(), "Options");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"click l", "click g", "draw g"}));
}

TEST_F(SimpleControlTest, ThumbTravelsTheWholeTrackForTheWholeRange)
{
    auto vertical = std::make_unique<cThumb>("thumb", nullptr);
    vertical->SetRect(sRect(0, 16, 20, 32));
    const sRect track(0, 16, 20, 216); // 200 long: the 16-pixel thumb's top travels 184
    struct sCase
    {
        f32 position, range, top;
    } cases[] = {{100, 100, 16}, {0, 100, 200}, {25, 100, 154}, {50, 0, 16}};
    for (const sCase& c : cases) {
        vertical->SetThumbPosition(track, c.position, c.range);
        sRect rect;
        vertical->GetRect(rect, false);
        EXPECT_EQ(rect, sRect(0, c.top, 20, c.top + 16)) << c.position << " of " << c.range;
        f32 read = -1.0f;
        EXPECT_TRUE(vertical->ReadThumbPosition(track, c.range, read));
        // Reading inverts the placement and gives 0 when the range is 0.
        EXPECT_FLOAT_EQ(read, c.range != 0.0f ? c.position : 0.0f);
    }

    auto horizontal = std::make_unique<cThumb>("thumb", nullptr);
    horizontal->SetHorizontal(true);
    horizontal->SetRect(sRect(0, 5, 10, 15));
    horizontal->SetThumbPosition(sRect(0, 0, 100, 20), 25, 100);
    sRect rect;
    // A horizontal thumb works the same way along x: 90 pixels of travel × (1 − 0.25) = 67.5, with
    // its width of 10 and its y kept.
    EXPECT_EQ(horizontal->GetRect(rect, false), sRect(67.5f, 5, 77.5f, 15));

    // A track no longer than the thumb: the thumb sits at its start and
    // reads no value.
    horizontal->SetThumbPosition(sRect(30, 0, 35, 20), 25, 100);
    // The track is 5 wide, shorter than the 10-wide thumb.
    EXPECT_EQ(horizontal->GetRect(rect, false), sRect(30, 5, 40, 15));
    f32 kept = 7.0f;
    EXPECT_FALSE(horizontal->ReadThumbPosition(sRect(30, 0, 35, 20), 100, kept));
    EXPECT_EQ(kept, 7.0f);
    EXPECT_EQ(horizontal->GetType(), CONTROL_BUTTON);
    // These are destroyed inside LoggedBy because releasing controls writes to the log.
    LoggedBy([&] {
        vertical.reset();
        horizontal.reset();
    });
}

TEST_F(SimpleControlTest, ImageAndButtonHoldOneReferenceToTheirTexture)
{
    cFakeTexture a, b;
    auto* image = Place<cImage>([&] { return window->CreateImage("i"); });
    auto* button = Place<cButton>([&] { return window->CreateButton("b"); });
    image->SetTexture(&a);
    image->SetTexture(&a);
    button->SetTexture(&a);
    // Each fake starts with one reference of its own. Setting a on the image twice adds only one,
    // and the button adds another, making 3.
    EXPECT_EQ(a.references, 3);
    image->SetTexture(&b);
    EXPECT_EQ(a.references, 2);
    EXPECT_EQ(b.references, 2);
    EXPECT_EQ(image->GetTexture(), &b);
    image->SetTexture(nullptr); // no picture
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(b.references, 1);
    // Destroying the window destroys its button, which gives back its reference to a.
    LoggedBy([&] { window.reset(); }); // the button gives its reference back
    EXPECT_EQ(a.references, 1);
}

TEST_F(SimpleControlTest, ButtonLogsItsRelease)
{
    LoggedBy([&] { window->CreateButton("ok"); });
    EXPECT_EQ(LoggedBy([&] { window.reset(); }), "Releasing 'ok' button...\n");
}

} // namespace
} // namespace testgui
