#pragma once

#include <string>

namespace quorbel::gui {

class cButton;
class cCheckBox;
class cContainer;
class cEdit;
class cGroupBox;
class cImage;
class cLabel;

// Makes the concrete controls with their constructors' defaults, one
// operation per kind. Throws cException when memory runs out.
class cControlFactory
{
public:
    cButton* CreateButton(cContainer* parent, const std::string& name) const;
    cLabel* CreateLabel(cContainer* parent, const std::string& name) const;
    cCheckBox* CreateCheckBox(cContainer* parent, const std::string& name) const;
    cEdit* CreateEdit(cContainer* parent, const std::string& name) const;
    cImage* CreateImage(cContainer* parent, const std::string& name) const;
    cGroupBox* CreateGroupBox(cContainer* parent, const std::string& name) const;
};

} // namespace quorbel::gui
