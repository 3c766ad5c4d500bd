#pragma once

#include <string>
#include <vector>

#include "gui/combo_box.h"
#include "gui/list_box.h"
#include "gui/painter_source.h"
#include "gui/property_grid.h"
#include "gui/radio_group.h"
#include "gui/scroll.h"
#include "gui/slider.h"
#include "gui/tab_box.h"
#include "gui_fakes.h"

namespace testgui {

using namespace quorbel::gui;

// A window over the whole 800 by 600 screen, driven by mouse moves,
// presses, releases and frames.
class cCompoundTest : public cWindowTest
{
protected:
    void SetUp() override
    {
        cWindowTest::SetUp();
        window->SetRect(sRect(0, 0, 800, 600));
    }

    void Click(f32 x, f32 y)
    {
        Press(x, y);
        Release(x, y);
    }
    // A press, a frame that starts the drag, a frame at each further point
    // and the release at the last one.
    void Drag(f32 x, f32 y, const std::vector<sVector2>& path)
    {
        Press(x, y);
        Frame(x, y);
        for (const sVector2& point : path)
            Frame(point.x, point.y);
        const sVector2 end = path.empty() ? sVector2(x, y) : path.back();
        Release(end.x, end.y);
    }
};

// Records what the compound controls report, as "<what> <detail>".
struct sCompoundRecorder
{
    std::vector<std::string> events;

    void Scrolled(IScroll* s) { events.push_back("scrolled " + std::to_string(s->GetPosition())); }
    void SliderChanged(ISlider* s, const sEventDesc&) { events.push_back("slid " + std::to_string(s->GetPosition())); }
    void ListSelected(IListBox* l) { events.push_back("selected " + std::to_string(l->GetSelectedItem())); }
    void ListInserted(IListBox* l) { events.push_back("inserted " + std::to_string(l->GetLastInsertedItem())); }
    void ListMissed(IListBox*) { events.push_back("missed"); }
    void ComboPicked(IComboBox* c, const sEventDesc&) { events.push_back("picked " + c->GetEdit()->GetText()); }
    void ButtonClicked(IButton* b, const sEventDesc&) { events.push_back("clicked " + b->GetName(false)); }
    void RadioChanged(IRadioGroup* r, const sEventDesc&)
    {
        events.push_back("changed " + std::to_string(r->GetSelectedItem()));
    }
    void RadioClicked(IRadioGroup*, const sEventDesc&) { events.push_back("group click"); }
    void TabClicked(ITabBox*, const sEventDesc&) { events.push_back("box click"); }

    void Clear() { events.clear(); }
};

} // namespace testgui
