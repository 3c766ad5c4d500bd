/*
 * Exercises the event-handler slots shared by the window and its child controls. It covers
 * out-of-range indices, copying of delegates, a handler that empties its own slot while running,
 * and the draw order of Render. Handlers are delegates built from the recorder and one of its
 * member functions, and each call appends an "<event> <name>" string to recorder.events. LoggedBy
 * runs a callable and returns what was logged, and the error messages are compared against that
 * text. The fixture gives the window a 400 by 400 rect before each test.
 */
#include <functional>

#include <gtest/gtest.h>

#include "gui_fakes.h"
#include "gui_recorder.h"

namespace testgui {
namespace {

class EventTest : public cWindowTest
{
protected:
    void SetUp() override
    {
        cWindowTest::SetUp();
        window->SetRect(sRect(0, 0, 400, 400));
    }

    sRecorder recorder;
};

TEST_F(EventTest, BadIndexLogsTheClassMessageAndKeepsTheHandlers)
{
    IButton* button = Make<IButton>([&] { return window->CreateButton("b"); });
    ICheckBox* check = Make<ICheckBox>([&] { return window->CreateCheckBox("c"); });
    ILabel* label = Make<ILabel>([&] { return window->CreateLabel("l"); });
    IImage* image = Make<IImage>([&] { return window->CreateImage("i"); });
    IGroupBox* group = Make<IGroupBox>([&] { return window->CreateGroupBox("g"); });
    IEdit* edit = Make<IEdit>([&] { return window->CreateEdit("e"); });

    // Each kind of control logs under its own class name with its name in parentheses, and each
    // message is matched in full. An all-ones unsigned index is logged as -1.
    struct sCase
    {
        std::function<void()> set;
        const char* message;
    } cases[] = {
        {[&] { window->SetEventHandler(2, tWindowHandler()); },
         "cWindow::SetEventHandler( main )::SetEventHandler : invalid event index 2\n"},
        {[&] { button->SetEventHandler(4, tButtonHandler()); },
         "cButton( b )::SetEventHandler : invalid event index 4\n"},
        {[&] { check->SetEventHandler(3, tCheckBoxHandler()); },
         "cCheckBox( c )::SetEventHandler : invalid event index 3\n"},
        {[&] { label->SetEventHandler(2, tLabelHandler()); }, "cLabel( l )::SetEventHandler : invalid event index 2\n"},
        {[&] { image->SetEventHandler(1, tImageHandler()); }, "cImage( i )::SetEventHandler : inavlid event index 1\n"},
        {[&] { group->SetEventHandler(2, tGroupBoxHandler()); },
         "cGroupBox::SetEventHandler( g )::SetEventHandler : invalid event index 2\n"},
        {[&] { edit->SetEventHandler(3, tEditHandler()); }, "cEdit( e )::SetEventHandler : invalid event index 3"},
        {[&] { button->SetEventHandler(0xFFFFFFFFu, tButtonHandler()); },
         "cButton( b )::SetEventHandler : invalid event index -1\n"},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(LoggedBy(c.set), c.message);

    // The last valid index still works, and a bad index did not empty it.
    button->SetEventHandler(3, tButtonHandler(&recorder, &sRecorder::ButtonDragged));
    // The bad call comes after the good one, so it must leave slot 3 as it was for the drag below
    // to reach the recorder.
    LoggedBy([&] { button->SetEventHandler(4, tButtonHandler()); });
    // OnDrag is on the concrete cButton, hence the cast. Render then fires the image's slot 0 draw
    // handler, giving the second event.
    dynamic_cast<cButton*>(button)->OnDrag();
    image->SetEventHandler(0, tImageHandler(&recorder, &sRecorder::ImageDraw));
    window->Render();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"dragged b", "draw i"}));
}

TEST_F(EventTest, SettingAHandlerKeepsACopyOfItsOwn)
{
    IButton* button = Make<IButton>([&] { return window->CreateButton("b"); });
    {
        tButtonHandler handler(&recorder, &sRecorder::ButtonDraw);
        // SetEventHandler has to keep its own copy, because this delegate is destroyed at the
        // closing brace, before Render calls it.
        button->SetEventHandler(0, handler);
    } // the caller's delegate is gone
    window->Render();
    button->SetEventHandler(0, tButtonHandler()); // an empty delegate empties the slot
    window->Render();
    // Only one draw is recorded, because the second Render finds slot 0 empty.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"draw b"});
}

// A body that empties its own slot and then uses its own fields; the
// sanitizer reports it if the body was deleted mid-call.
class cSelfEmptyingBody : public tButtonHandler::tImpl
{
public:
    // calls points at the test's counter, which outlives every click.
    explicit cSelfEmptyingBody(int* calls) : m_calls(calls) {}

    void Invoke(IButton* button, const sEventDesc&) override
    {
        // Emptying slot 1 from inside Invoke removes this body from its slot, yet the lines after
        // it still read and write the body's fields. The button must therefore keep the running
        // body alive until Invoke returns.
        button->SetEventHandler(1, tButtonHandler());
        ++m_runs;
        *m_calls += m_runs;
    }
    // The copy takes m_runs and the counter pointer with it, so a cloned body adds to the same
    // counter.
    cSelfEmptyingBody* Clone() const override { return new cSelfEmptyingBody(*this); }

private:
    int* m_calls;
    int m_runs = 0;
};

TEST_F(EventTest, HandlerMayReplaceItsOwnSlotWhileRunning)
{
    auto* button = Make<cButton>([&] { return window->CreateButton("b"); });
    int calls = 0;
    button->SetEventHandler(1, tButtonHandler(new cSelfEmptyingBody(&calls)));
    button->OnClick();
    button->OnClick(); // the slot is empty now
    // The first click runs the body once: m_runs becomes 1 and calls becomes 1. The second click
    // finds slot 1 empty, so calls stays at 1.
    EXPECT_EQ(calls, 1);
}

TEST_F(EventTest, WindowDrawsWithZeroDescriptionThenItsVisibleChildren)
{
    window->SetEventHandler(0, tWindowHandler(&recorder, &sRecorder::WindowDraw));
    IButton* a = Make<IButton>([&] { return window->CreateButton("a"); });
    IButton* b = Make<IButton>([&] { return window->CreateButton("b"); });
    a->SetEventHandler(0, tButtonHandler(&recorder, &sRecorder::ButtonDraw));
    b->SetEventHandler(0, tButtonHandler(&recorder, &sRecorder::ButtonDraw));
    // The mouse is moved away from the origin, so a description taken from it would not be zero,
    // yet the window draw must still report 0, 0, 0.
    MoveMouse(50, 60);
    // Seeded with 9s, so the checks below prove the window draw handler overwrote every field with
    // zero.
    recorder.windowDesc = sEventDesc{9, 9, 9};
    window->Render();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"draw main", "draw a", "draw b"}));
    EXPECT_EQ(recorder.windowDesc.x, 0.0f);
    EXPECT_EQ(recorder.windowDesc.y, 0.0f);
    EXPECT_EQ(recorder.windowDesc.t, 0.0f);

    recorder.Clear();
    // A hidden child is skipped by Render. A hidden window draws nothing at all, not even through
    // its own handler, so only the first Render adds events.
    b->SetVisible(false);
    window->Render();
    window->SetVisible(false);
    window->Render();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"draw main", "draw a"}));
}

} // namespace
} // namespace testgui
