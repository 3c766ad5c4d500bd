/*
 * Drives a scroll bar and a slider through cCompoundTest's Click, Drag and Frame helpers, which
 * take screen coordinates. Thumb and button rects are read back relative to their control. Each
 * fixture wires event 1 to sCompoundRecorder, which records position changes. The tests then
 * compare the recorded list to show which actions report a change and which stay silent.
 */
#include <gtest/gtest.h>

#include "compound_fixture.h"

namespace testgui {
namespace {

// A scroll bar at (100, 100)-(120, 300): "decrease" (100, 100)-(120, 116),
// "increase" (100, 284)-(120, 300), track 16 to 184 (168 long) for a
// 16-pixel thumb, whose top travels 152.
class ScrollTest : public cCompoundTest
{
protected:
    void SetUp() override
    {
        cCompoundTest::SetUp();
        scroll = Make<cScroll>([&] { return window->CreateScroll("s"); });
        ASSERT_NE(scroll, nullptr);
        scroll->SetRect(sRect(100, 100, 120, 300));
        // Each change of position made by the buttons or the thumb is recorded as "scrolled"
        // followed by the new value.
        scroll->SetEventHandler(1, tScrollHandler(&recorder, &sCompoundRecorder::Scrolled));
    }
    // GetRect with false gives the rect relative to the scroll, as the layout checks expect.
    sRect ThumbRect()
    {
        sRect rect;
        return scroll->GetThumb()->GetRect(rect, false);
    }

    cScroll* scroll = nullptr;
    sCompoundRecorder recorder;
};

TEST_F(ScrollTest, LayoutPutsTheButtonsAtTheEndsAndTheThumbAtTheTrackStart)
{
    sRect rect;
    EXPECT_EQ(scroll->GetDecreaseButton()->GetRect(rect, false), sRect(0, 0, 20, 16));
    EXPECT_EQ(scroll->GetIncreaseButton()->GetRect(rect, false), sRect(0, 184, 20, 200));
    EXPECT_EQ(ThumbRect(), sRect(0, 16, 20, 32));
    EXPECT_EQ(scroll->GetTrack(), sRect(0, 16, 20, 184));
    EXPECT_EQ(scroll->GetDecreaseButton()->GetName(true), "main::s::decrease");
}

TEST_F(ScrollTest, ButtonsStepThePositionInsideTheRange)
{
    scroll->SetRange(10);
    scroll->SetStep(3);
    scroll->SetPosition(9);
    // 9 plus the step of 3 is 12, which is held to the range of 10. The top button raises the
    // position.
    Click(110, 108); // decrease: 9 + 3, clamped
    EXPECT_EQ(scroll->GetPosition(), 10);
    // Nothing changes here, so no event is recorded.
    Click(110, 108); // already at the range
    EXPECT_EQ(scroll->GetPosition(), 10);
    Click(110, 292); // increase takes a step away
    EXPECT_EQ(scroll->GetPosition(), 7);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"scrolled 10.000000", "scrolled 7.000000"}));
}

TEST_F(ScrollTest, SetPositionClampsAndPlacesTheThumb)
{
    scroll->SetRange(100);
    struct sCase
    {
        f32 asked, kept, thumbTop;
    } cases[] = {{-5, 0, 168}, {250, 100, 16}, {50, 50, 92}};
    for (const sCase& c : cases) {
        scroll->SetPosition(c.asked);
        EXPECT_EQ(scroll->GetPosition(), c.kept) << c.asked;
        EXPECT_EQ(ThumbRect().top, c.thumbTop) << c.asked;
    }
    // A smaller range pulls the position in.
    scroll->SetRange(20);
    EXPECT_EQ(scroll->GetPosition(), 20);
    // Neither SetPosition nor SetRange records an event.
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ScrollTest, DraggedThumbReachesBothEndsOfTheRange)
{
    scroll->SetRange(100);
    scroll->SetPosition(0); // thumb at the track's end: absolute top 268
    // 276 is the middle of the thumb at 268 to 284. Dragging to 200 lifts the thumb 76, to top 92
    // and position 50. Dragging to -500 pins it at the track start, position 100.
    Drag(110, 276, {{110, 200}, {110, -500}});
    EXPECT_EQ(ThumbRect(), sRect(0, 16, 20, 32));
    EXPECT_EQ(scroll->GetPosition(), 100);

    // With position 100 the thumb spans 116 to 132 in screen coordinates, so 124 grabs it. Any
    // point below the track pins it at 168.
    Drag(110, 124, {{110, 900}});
    EXPECT_EQ(ThumbRect(), sRect(0, 168, 20, 184));
    EXPECT_EQ(scroll->GetPosition(), 0);

    // Moved along the track: 76 pixels of 152 is half the range.
    Drag(110, 276, {{110, 200}});
    EXPECT_FLOAT_EQ(scroll->GetPosition(), 50);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"scrolled 50.000000", "scrolled 100.000000",
                                                         "scrolled 0.000000", "scrolled 50.000000"}));
}

TEST_F(ScrollTest, PositionSetInCodeSurvivesTheFollowingFrames)
{
    scroll->SetRange(100);
    scroll->SetPosition(37.3f);
    Frame(110, 200);
    Frame(110, 200);
    // A press on the thumb that does not move it changes nothing either.
    const f32 thumbMiddle = 100 + ThumbRect().top + 8;
    // A press and release that does not move the thumb leaves the value set in code exactly as it
    // was.
    Drag(110, thumbMiddle, {{110, thumbMiddle}});
    EXPECT_EQ(scroll->GetPosition(), 37.3f);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ScrollTest, TrackWithoutRoomKeepsThePositionAndTheThumbAtTheStart)
{
    // Height 32 leaves 32 − 16 − 16 = 0 pixels of track. Height 40 leaves 8, which is less than
    // the 16-pixel thumb.
    for (f32 height : {32.0f, 40.0f}) { // a zero-length track, then one shorter than the thumb
        scroll->SetRect(sRect(100, 100, 120, 100 + height));
        scroll->SetRange(10);
        scroll->SetPosition(5);
        EXPECT_EQ(ThumbRect().top, 16) << height;
        // 124 is the thumb's middle. Dragging it both ways moves neither the thumb nor the value.
        Drag(110, 124, {{110, 110}, {110, 300}});
        EXPECT_EQ(scroll->GetPosition(), 5) << height;
        EXPECT_EQ(ThumbRect().top, 16) << height;
    }
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ScrollTest, BadEventIndexIsRefusedWithItsMessage)
{
    EXPECT_EQ(LoggedBy([&] { scroll->SetEventHandler(2, tScrollHandler()); }),
              "cScroll( s )::SetEventHandler : invalid event index 2\n");
}

// A slider at (50, 50)-(250, 70) with a 10 by 20 thumb: the track is the
// whole slider, the thumb's left travels 190.
class SliderTest : public cCompoundTest
{
protected:
    void SetUp() override
    {
        cCompoundTest::SetUp();
        slider = Make<cSlider>([&] { return window->CreateSlider("v"); });
        ASSERT_NE(slider, nullptr);
        slider->SetRect(sRect(50, 50, 250, 70));
        slider->GetThumb()->SetRect(sRect(0, 0, 10, 20));
        slider->SetRange(100);
        // Setting the position equal to the range puts the thumb's left at 0. The slider therefore
        // runs from the range at its left end to 0 at its right.
        slider->SetPosition(100);
        slider->SetEventHandler(1, tSliderHandler(&recorder, &sCompoundRecorder::SliderChanged));
    }
    sRect ThumbRect()
    {
        sRect rect;
        return slider->GetThumb()->GetRect(rect, false);
    }

    cSlider* slider = nullptr;
    sCompoundRecorder recorder;
};

TEST_F(SliderTest, RangeAtTheLeftAndZeroAtTheRightEnd)
{
    EXPECT_EQ(slider->GetTrack(), sRect(0, 0, 200, 20));
    EXPECT_EQ(ThumbRect(), sRect(0, 0, 10, 20));
    // 55 is the thumb's middle. Moving to 150 shifts it 95 of 190 pixels, which is half the range.
    // x 900 pins it at 190 even though y 75 lies below the slider.
    Drag(55, 60, {{150, 60}, {900, 75}});
    EXPECT_EQ(ThumbRect(), sRect(190, 0, 200, 20));
    EXPECT_EQ(slider->GetPosition(), 0);
    // One event in each frame in which the value changed.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"slid " + std::to_string(100.0f * 95.0f / 190.0f), "slid 0.000000"}));
}

TEST_F(SliderTest, OnlyDraggingReportsChanges)
{
    // Unlike the scroll, the slider does not clamp a position set in code.
    slider->SetPosition(-5); // stored as given
    EXPECT_EQ(slider->GetPosition(), -5);
    slider->SetPosition(40);
    Frame(100, 60);
    Frame(120, 60);
    // Position 40 puts the thumb's left at 190 × (1 − 0.4) = 114, so 55 + 114 is its middle on
    // screen.
    Drag(55 + 114, 60, {{55 + 114, 60}}); // pressed, not moved
    EXPECT_EQ(slider->GetPosition(), 40);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(LoggedBy([&] { slider->SetEventHandler(2, tSliderHandler()); }),
              "cSlider( v )::SetEventHandler : invalid event index 2\n");
}

} // namespace
} // namespace testgui
