/*
 * Tests one button's mouse handling inside a window: hover at the edges of its rectangle, the
 * event description handlers receive, the click rules, and dragging and resizing in whole steps.
 * The Press, Release and Frame helpers work in absolute screen coordinates, while the button's
 * rectangle is kept relative to the window, so expected values switch between the two spaces. A
 * drag begins on the first frame after a press and moves on the frames after it.
 */
#include <gtest/gtest.h>

#include "gui_fakes.h"
#include "gui_recorder.h"

namespace testgui {
namespace {

// A window at (100, 200)-(500, 600) with one button at (10, 20)-(110, 60)
// inside it, so the button's absolute rectangle is (110, 220)-(210, 260).
class ControlTest : public cWindowTest
{
protected:
    void SetUp() override
    {
        cWindowTest::SetUp();
        window->SetRect(sRect(100, 200, 500, 600));
        // Slot 1 records clicks as "click ok" and slot 3 records drag moves as "dragged ok".
        button = Make<cButton>([&] { return window->CreateButton("ok"); });
        ASSERT_NE(button, nullptr);
        button->SetRect(sRect(10, 20, 110, 60));
        button->SetEventHandler(1, tButtonHandler(&recorder, &sRecorder::ButtonClick));
        button->SetEventHandler(3, tButtonHandler(&recorder, &sRecorder::ButtonDragged));
    }

    // Reads the rectangle relative to the window (false), the same space SetRect takes, e.g. (10,
    // 20, 110, 60) before any drag.
    sRect ButtonRect() const
    {
        sRect rect;
        return button->GetRect(rect, false);
    }

    cButton* button = nullptr;
    sRecorder recorder;
};

TEST_F(ControlTest, HoverNeedsTheCursorStrictlyInside)
{
    struct sCase
    {
        f32 x, y;
        bool hovered;
    } cases[] = {
        {110, 240, false}, {111, 240, true},  {210, 240, false}, {209.5f, 240, true},
        {150, 220, false}, {150, 221, true},  {150, 260, false}, {150, 259, true},
        {109, 240, false}, {150, 261, false},
    };
    // Every edge of (110, 220)-(210, 260) counts as outside: x = 110 or 210 and y = 220 or 260
    // give no hover, while one pixel in, or 209.5, does.
    for (const sCase& c : cases) {
        Frame(c.x, c.y);
        EXPECT_EQ(button->TestState(CONTROL_STATE_HOVERED), c.hovered) << c.x << ", " << c.y;
    }
}

TEST_F(ControlTest, AbsoluteRectangleAndNamePathFollowTheParents)
{
    sRect absolute;
    EXPECT_EQ(button->GetRect(absolute, true), sRect(110, 220, 210, 260));
    EXPECT_EQ(button->GetName(true), "main::ok");
    EXPECT_EQ(button->GetName(false), "ok");
    EXPECT_EQ(window->GetName(true), "main");
}

TEST_F(ControlTest, EventDescriptionMeasuresFromTheCornerAndTheHoverStart)
{
    button->SetEventHandler(2, tButtonHandler(&recorder, &sRecorder::ButtonHover));
    // Hover starts at time 1000, so the first hover frame reports t = 0. At time 1040, (131, 251)
    // gives x = 131 - 110 = 21 and y = 251 - 220 = 31 from the button's corner, and t = 40.
    engine.time = 1000.0f;
    Frame(130, 250);
    EXPECT_FLOAT_EQ(recorder.lastDesc.t, 0.0f);
    engine.time = 1040.0f;
    Frame(131, 251);
    EXPECT_FLOAT_EQ(recorder.lastDesc.x, 21.0f);
    EXPECT_FLOAT_EQ(recorder.lastDesc.y, 31.0f);
    EXPECT_FLOAT_EQ(recorder.lastDesc.t, 40.0f);
    Frame(50, 50); // leaving resets the hover clock
    // A t above 1040 shows the clock no longer counts from 1000 once the cursor has left.
    EXPECT_GT(button->MakeEventDesc().t, 1040.0f);
}

TEST_F(ControlTest, PressAndReleaseInsideClicksOnce)
{
    EXPECT_TRUE(Press(150, 240));
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(Release(151, 241));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(recorder.events, std::vector<std::string>{"click ok"});
}

TEST_F(ControlTest, ReleaseOutsideDropsThePressWithoutClick)
{
    ASSERT_TRUE(Press(150, 240));
    Frame(300, 400);
    Release(300, 400);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(recorder.events.empty());

    // A press outside followed by a release inside does not click either.
    Press(300, 400);
    // The release over the button finds no press of its own, since the press at (300, 400) landed
    // outside it.
    Release(150, 240);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ControlTest, DragMovesInWholeStepsAndDropsTheRemainder)
{
    button->SetDragable(true);
    button->SetDragStep(8.0f);
    ASSERT_TRUE(Press(150, 240));
    Frame(150, 240); // the drag begins: nothing moves
    std::vector<f32> lefts;
    // Each frame moves 3 pixels: 3 and 6 stay below the step of 8, and 9 moves the button one
    // step, from 10 to 18, discarding the leftover pixel.
    for (int i = 1; i <= 3; ++i) {
        Frame(150.0f + 3.0f * i, 240);
        lefts.push_back(ButtonRect().left);
    }
    EXPECT_EQ(lefts, (std::vector<f32>{10, 10, 18}));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"dragged ok"});
    // The ninth pixel was dropped with the step: one more pixel moves nothing.
    Frame(160, 240);
    EXPECT_EQ(ButtonRect().left, 18.0f);
    EXPECT_EQ(ButtonRect().right, 118.0f);
}

TEST_F(ControlTest, EachDragStartsWithoutTheLastDragsRemainder)
{
    button->SetDragable(true);
    button->SetDragStep(8.0f);
    Press(150, 240);
    Frame(150, 240);
    Frame(156, 240); // 6 pixels pending
    Release(156, 240);
    Press(156, 240);
    Frame(156, 240);
    Frame(159, 240); // 3 more: below the step for this drag
    // Had the 6 pixels carried over, 6 + 3 = 9 would have moved one step; left stays at 10
    // instead.
    EXPECT_EQ(ButtonRect().left, 10.0f);
}

TEST_F(ControlTest, DragStepBelowOneMovesWholePixels)
{
    button->SetDragable(true);
    for (f32 step : {0.5f, 0.0f, -3.0f}) {
        button->SetRect(sRect(10, 20, 110, 60));
        button->SetDragStep(step);
        Press(150, 240);
        Frame(150, 240);
        Frame(153.7f, 238);
        // With a step of 0.5, 0 or below, the move of (3.7, -2) shifts the rectangle by whole
        // pixels, (3, -2), from (10, 20, 110, 60) to (13, 18, 113, 58).
        EXPECT_EQ(ButtonRect(), sRect(13, 18, 113, 58)) << step;
        Release(153.7f, 238);
    }
}

TEST_F(ControlTest, ResizeGripChangesOnlyRightAndTop)
{
    button->SetDragable(true);
    button->SetResizable(true);
    // The grip is the absolute square (194, 220)-(210, 236).
    Press(200, 225);
    Frame(200, 225);
    Frame(205, 228);
    // Moving (5, 3) from inside the grip adds 5 to right and 3 to top, 110 to 115 and 20 to 23,
    // while left and bottom stay put.
    EXPECT_EQ(ButtonRect(), sRect(10, 23, 115, 60));
    Release(205, 228);

    // Anywhere else the whole control moves.
    Press(150, 250);
    Frame(150, 250);
    Frame(145, 252);
    // Outside the grip, a move of (-5, 2) shifts all four sides of (10, 23, 115, 60) alike.
    EXPECT_EQ(ButtonRect(), sRect(5, 25, 110, 62));
}

TEST_F(ControlTest, HiddenOrDisabledControlsDropThePressAndTakeNoClick)
{
    button->SetDragable(true);
    ASSERT_TRUE(Press(150, 240));
    Frame(150, 240);
    // Disabling mid-drag clears the press at once, so enabling again does not bring the drag back,
    // and the release clicks nothing.
    button->SetEnabled(false);
    EXPECT_FALSE(button->IsPressed());
    button->SetEnabled(true);
    Frame(170, 240); // no press, no drag
    EXPECT_EQ(ButtonRect().left, 10.0f);
    EXPECT_FALSE(Release(170, 240));
    EXPECT_TRUE(recorder.events.empty());

    // Hidden or disabled controls are not offered the mouse.
    button->SetVisible(false);
    EXPECT_FALSE(button->OnMouseDown(sVector2(150, 240)));
    button->SetVisible(true);
    button->SetEnabled(false);
    Press(150, 240); // the window behind takes it
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(ControlTest, HidingTheParentEndsTheChildsDrag)
{
    button->SetDragable(true);
    ASSERT_TRUE(Press(150, 240));
    // Hiding the window clears its child's press as well, so the later frames move nothing.
    window->SetVisible(false);
    EXPECT_FALSE(button->IsPressed());
    window->SetVisible(true);
    Frame(150, 240);
    Frame(180, 240);
    EXPECT_EQ(ButtonRect().left, 10.0f);
}

} // namespace
} // namespace testgui
