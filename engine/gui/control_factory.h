/*
 * Declares one creation method per control kind. Forward declarations are enough because the
 * methods only take and return pointers, so callers include a concrete control header only where
 * they use its members.
 */
#pragma once

#include <string>

namespace quorbel::gui {

// Keeping only declarations here means any caller that dereferences a result must include that
// control's own header.
class cButton;
class cCheckBox;
class cComboBox;
class cContainer;
class cEdit;
class cGroupBox;
class cImage;
class cLabel;
class cListBox;
class cPropertyGrid;
class cRadioGroup;
class cScroll;
class cSlider;
class cTabBox;

// Makes the concrete controls with their constructors' defaults, one
// operation per kind. Throws cException when memory runs out.
class cControlFactory
{
public:
    // The class has no fields and every method is const, so one factory can be shared and called
    // from anywhere.
    cButton* CreateButton(cContainer* parent, const std::string& name) const;
    cLabel* CreateLabel(cContainer* parent, const std::string& name) const;
    cCheckBox* CreateCheckBox(cContainer* parent, const std::string& name) const;
    cEdit* CreateEdit(cContainer* parent, const std::string& name) const;
    cImage* CreateImage(cContainer* parent, const std::string& name) const;
    cGroupBox* CreateGroupBox(cContainer* parent, const std::string& name) const;
    cScroll* CreateScroll(cContainer* parent, const std::string& name) const;
    cListBox* CreateListBox(cContainer* parent, const std::string& name) const;
    cRadioGroup* CreateRadioGroup(cContainer* parent, const std::string& name) const;
    cSlider* CreateSlider(cContainer* parent, const std::string& name) const;
    cComboBox* CreateComboBox(cContainer* parent, const std::string& name) const;
    cTabBox* CreateTabBox(cContainer* parent, const std::string& name) const;
    cPropertyGrid* CreatePropertyGrid(cContainer* parent, const std::string& name) const;
};

} // namespace quorbel::gui
