/*
 * Tests how a window container creates, names, finds, counts and orders its child controls, and
 * how it passes mouse presses, updates and drawing to them. Each test uses the cWindowTest
 * fixture's window, whose name path is main. Control creation is wrapped in LoggedBy so the
 * creation log can be compared or dropped. Button handlers write into the fixture's recorder, so
 * an expected event list shows which child took a click or was drawn.
 */
#include <gtest/gtest.h>

#include "gui_fakes.h"
#include "gui_recorder.h"

namespace testgui {
namespace {

// Adds a recorder that the button handlers attached in these tests write their events to.
class ContainerTest : public cWindowTest
{
protected:
    sRecorder recorder;
};

TEST_F(ContainerTest, CreateLogsAndRefusesATakenName)
{
    IButton* first = nullptr;
    IButton* second = nullptr;
    EXPECT_EQ(LoggedBy([&] { first = window->CreateButton("ok"); }), "Creating button 'main::ok'... succeeded\n");
    EXPECT_EQ(LoggedBy([&] { second = window->CreateButton("ok"); }),
              "Creating button 'main::ok'... control with the same name found\n");
    // The refused second button comes back null and leaves one button and one child, so a failed
    // create adds nothing to the container.
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(window->GetControlCount(CONTROL_BUTTON), 1u);
    EXPECT_EQ(window->GetChildren().size(), 1u);

    // A name taken by another kind is refused too.
    EXPECT_EQ(LoggedBy([&] { EXPECT_EQ(window->CreateLabel("ok"), nullptr); }),
              "Creating label 'main::ok'... control with the same name found\n");
}

TEST_F(ContainerTest, EveryKindIsCreatedFoundAndCounted)
{
    std::string log = LoggedBy([&] {
        window->CreateButton("button");
        window->CreateLabel("label");
        window->CreateCheckBox("check");
        window->CreateEdit("edit");
        window->CreateImage("image");
        window->CreateGroupBox("group");
    });
    EXPECT_EQ(log, "Creating button 'main::button'... succeeded\n"
                   "Creating label 'main::label'... succeeded\n"
                   "Creating check box 'main::check'... succeeded\n"
                   "Creating edit 'main::edit'... succeeded\n"
                   "Creating image 'main::image'... succeeded\n"
                   "Creating group box 'main::group'... succeeded\n");

    EXPECT_NE(window->GetButton("button"), nullptr);
    EXPECT_NE(window->GetLabel("label"), nullptr);
    EXPECT_NE(window->GetCheckBox("check"), nullptr);
    EXPECT_NE(window->GetEdit("edit"), nullptr);
    EXPECT_NE(window->GetImage("image"), nullptr);
    EXPECT_NE(window->GetGroupBox("group"), nullptr);
    EXPECT_EQ(window->GetControl("edit")->GetType(), CONTROL_EDIT);

    // Names are whole and case-sensitive; a name of another kind is not that kind.
    EXPECT_EQ(window->GetButton("Button"), nullptr);
    EXPECT_EQ(window->GetButton("butto"), nullptr);
    EXPECT_EQ(window->GetButton("label"), nullptr);
    EXPECT_EQ(window->GetControl("missing"), nullptr);

    // Six entries are one, one for each kind created above, and every other type is zero; the loop
    // checks all kControlTypeCount types in turn.
    const u32 expected[kControlTypeCount] = {0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0};
    for (u32 type = 0; type < kControlTypeCount; ++type)
        EXPECT_EQ(window->GetControlCount(type), expected[type]) << type;
    // Type values past the table, up to the largest u32, still report a count of zero rather than
    // reading outside it.
    for (u32 type : {18u, 255u, 0xFFFFFFFFu})
        EXPECT_EQ(window->GetControlCount(type), 0u) << type;
}

TEST_F(ContainerTest, NamesAreUniquePerContainerOnly)
{
    LoggedBy([&] {
        // The group box is a container of its own, so its inner button may reuse the window's name
        // ok. It gets the path main::box::ok, and each container's lookup returns only its own
        // child.
        IGroupBox* group = window->CreateGroupBox("box");
        ASSERT_NE(group, nullptr);
        EXPECT_NE(window->CreateButton("ok"), nullptr);
        IButton* inner = group->CreateButton("ok");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->GetName(true), "main::box::ok");
        EXPECT_NE(window->GetButton("ok"), inner);
        EXPECT_EQ(group->GetButton("ok"), inner);
    });
}

TEST_F(ContainerTest, ManyChildrenAreFoundByExactNameAndKeptInCreationOrder)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        // 7919 and 300 share no factor, so i from 0 to 299 yields each of b0 to b299 once, in
        // scrambled order: i = 1 gives b119, and i = 3 gives b57 and B57. Every third i adds an
        // upper-case twin, giving 400 names in all.
        names.push_back("b" + std::to_string((i * 7919) % 300));
        if (i % 3 == 0)
            names.push_back("B" + std::to_string((i * 7919) % 300));
    }
    std::vector<IControl*> made;
    LoggedBy([&] {
        for (const std::string& name : names)
            made.push_back(window->CreateButton(name));
        // Taken names stay taken however many children there are.
        EXPECT_EQ(window->CreateLabel(names.back()), nullptr);
        EXPECT_EQ(window->CreateLabel(names.front()), nullptr);
    });
    ASSERT_EQ(window->GetChildren().size(), names.size());
    auto child = window->GetChildren().begin();
    // Children stay in creation order, and each name, searched among 400 siblings, finds exactly
    // the button made for it.
    for (size_t i = 0; i < names.size(); ++i, ++child) {
        ASSERT_NE(made[i], nullptr) << names[i];
        EXPECT_EQ(child->get(), made[i]) << names[i];
        EXPECT_EQ(window->GetControl(names[i]), made[i]) << names[i];
    }
    // b300 is never made because the remainder stops at 299. B1 is absent because B names come
    // only from multiples of 3, whose remainders mod 300 are multiples of 3 too.
    EXPECT_EQ(window->GetControl("b300"), nullptr);
    EXPECT_EQ(window->GetControl("B1"), nullptr);
}

TEST_F(ContainerTest, MouseDownGoesToTheFirstTakerOnly)
{
    window->SetRect(sRect(0, 0, 400, 400));
    cButton* a = nullptr;
    cButton* b = nullptr;
    LoggedBy([&] {
        a = dynamic_cast<cButton*>(window->CreateButton("a"));
        b = dynamic_cast<cButton*>(window->CreateButton("b"));
    });
    a->SetRect(sRect(10, 10, 100, 100));
    b->SetRect(sRect(50, 50, 150, 150)); // overlaps a
    a->SetEventHandler(1, tButtonHandler(&recorder, &sRecorder::ButtonClick));
    b->SetEventHandler(1, tButtonHandler(&recorder, &sRecorder::ButtonClick));

    // The point (60, 60) lies in both buttons. a, created first, takes the press, and neither b
    // nor the window is pressed, so the release clicks a alone.
    EXPECT_TRUE(window->OnMouseDown(sVector2(60, 60)));
    EXPECT_TRUE(a->IsPressed());
    EXPECT_FALSE(b->IsPressed());
    EXPECT_FALSE(window->IsPressed());
    EXPECT_TRUE(window->OnMouseUp(sVector2(60, 60)));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"click a"});

    // A hidden first child is skipped: the one below it takes the click.
    recorder.Clear();
    a->SetVisible(false);
    window->OnMouseDown(sVector2(60, 60));
    window->OnMouseUp(sVector2(60, 60));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"click b"});

    // Outside every child the window takes it.
    EXPECT_TRUE(window->OnMouseDown(sVector2(300, 300)));
    EXPECT_TRUE(window->IsPressed());
}

TEST_F(ContainerTest, DisabledChildrenAreNotUpdatedButStillDrawn)
{
    cButton* button = nullptr;
    LoggedBy([&] { button = dynamic_cast<cButton*>(window->CreateButton("b")); });
    window->SetRect(sRect(0, 0, 400, 400));
    button->SetRect(sRect(0, 0, 100, 100));
    button->SetEventHandler(0, tButtonHandler(&recorder, &sRecorder::ButtonDraw));
    button->SetEventHandler(2, tButtonHandler(&recorder, &sRecorder::ButtonHover));
    // With the button disabled, Update reaches no hover handler, yet Render still calls its draw
    // handler. The window under the cursor at (50, 50) is hovered itself.
    button->SetEnabled(false);
    MoveMouse(50, 50);
    window->Update();
    window->Render();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"draw b"});
    EXPECT_TRUE(window->TestState(CONTROL_STATE_HOVERED));
}

} // namespace
} // namespace testgui
