/*
 * Turns GUI callbacks into a readable trace: each handler passes a word and its control to Note,
 * which appends "<word> <control name>" to events. The button draw, click, hover and drag handlers
 * also keep the event description they get, and the window draw handler keeps its own, so a test
 * can check both the order of events and the last description.
 */
#pragma once

#include <string>
#include <vector>

#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/window.h"

namespace testgui {

using namespace quorbel::gui;

// Records the events it is bound to, as "<what> <control name>".
struct sRecorder
{
    std::vector<std::string> events;
    // Written only by the four button handlers. WindowDraw keeps its description in windowDesc, so
    // window drawing never overwrites it.
    sEventDesc lastDesc;
    sEventDesc windowDesc;

    void Note(const std::string& what, IControl* control) { events.push_back(what + " " + control->GetName(false)); }

    void ButtonDraw(IButton* b, const sEventDesc& d) { Note("draw", b), lastDesc = d; }
    void ButtonClick(IButton* b, const sEventDesc& d) { Note("click", b), lastDesc = d; }
    void ButtonHover(IButton* b, const sEventDesc& d) { Note("hover", b), lastDesc = d; }
    void ButtonDragged(IButton* b, const sEventDesc& d) { Note("dragged", b), lastDesc = d; }
    // The word comes from the box's checked state at the moment the handler runs.
    void CheckClick(ICheckBox* c, const sEventDesc&) { Note(c->IsChecked() ? "checked" : "cleared", c); }
    void CheckHover(ICheckBox* c, const sEventDesc&) { Note("hover", c); }
    void LabelClick(ILabel* l) { Note("click", l); }
    void ImageDraw(IImage* i) { Note("draw", i); }
    void GroupDraw(IGroupBox* g, const sEventDesc&) { Note("draw", g); }
    void GroupClick(IGroupBox* g, const sEventDesc&) { Note("click", g); }
    void WindowDraw(IWindow* w, const sEventDesc& d) { Note("draw", w), windowDesc = d; }
    void WindowClick(IWindow* w, const sEventDesc&) { Note("click", w); }
    void EditDraw(IEdit* e) { Note("draw", e); }
    // The edit's current text becomes part of the word, so the trace shows what the text was each
    // time the handler fired.
    void EditChanged(IEdit* e) { Note("changed:" + e->GetText(), e); }
    void EditFocused(IEdit* e) { Note("focused", e); }

    void Clear() { events.clear(); }
};

} // namespace testgui
