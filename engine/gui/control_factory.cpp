/*
 * Builds each concrete GUI control through one shared helper. Every Create method passes its
 * parent and name to MakeControl, which calls that control's (name, parent) constructor with new
 * and returns the raw pointer. A std::bad_alloc is turned into the engine's cException, so callers
 * handle one exception type. Any other exception a constructor throws passes through unchanged.
 */
#include "gui/control_factory.h"

#include <new>

#include "core/exception.h"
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

namespace quorbel::gui {

namespace {

// T must have a constructor taking the name first and the parent second. The shown constructors
// take cControl*, so the cContainer* passed here must convert to it.
template <class T>
T* MakeControl(cContainer* parent, const std::string& name)
{
    try {
        return new T(name, parent);
    } catch (const std::bad_alloc&) {
        // The request fails as a cException, as the header promises. The message carries the
        // requested name but not the control's kind.
        ThrowException("cControlFactory::CreateControl( %s ) : failed to allocate memory", name.c_str());
    }
}

} // namespace

cButton* cControlFactory::CreateButton(cContainer* parent, const std::string& name) const
{
    return MakeControl<cButton>(parent, name);
}

cLabel* cControlFactory::CreateLabel(cContainer* parent, const std::string& name) const
{
    return MakeControl<cLabel>(parent, name);
}

cCheckBox* cControlFactory::CreateCheckBox(cContainer* parent, const std::string& name) const
{
    return MakeControl<cCheckBox>(parent, name);
}

cEdit* cControlFactory::CreateEdit(cContainer* parent, const std::string& name) const
{
    return MakeControl<cEdit>(parent, name);
}

cImage* cControlFactory::CreateImage(cContainer* parent, const std::string& name) const
{
    return MakeControl<cImage>(parent, name);
}

cGroupBox* cControlFactory::CreateGroupBox(cContainer* parent, const std::string& name) const
{
    return MakeControl<cGroupBox>(parent, name);
}

cScroll* cControlFactory::CreateScroll(cContainer* parent, const std::string& name) const
{
    return MakeControl<cScroll>(parent, name);
}

cListBox* cControlFactory::CreateListBox(cContainer* parent, const std::string& name) const
{
    return MakeControl<cListBox>(parent, name);
}

cRadioGroup* cControlFactory::CreateRadioGroup(cContainer* parent, const std::string& name) const
{
    return MakeControl<cRadioGroup>(parent, name);
}

cSlider* cControlFactory::CreateSlider(cContainer* parent, const std::string& name) const
{
    return MakeControl<cSlider>(parent, name);
}

cComboBox* cControlFactory::CreateComboBox(cContainer* parent, const std::string& name) const
{
    return MakeControl<cComboBox>(parent, name);
}

cTabBox* cControlFactory::CreateTabBox(cContainer* parent, const std::string& name) const
{
    return MakeControl<cTabBox>(parent, name);
}

cPropertyGrid* cControlFactory::CreatePropertyGrid(cContainer* parent, const std::string& name) const
{
    // The Create methods differ only in the type argument. A new control kind needs a declaration
    // in the header, its include here and one forwarding body like this.
    return MakeControl<cPropertyGrid>(parent, name);
}

} // namespace quorbel::gui
