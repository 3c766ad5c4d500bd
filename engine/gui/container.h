#pragma once

#include <array>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "gui/control.h"
#include "gui/painter_source.h"

namespace quorbel::gui {

class cControlFactory;
class IButton;
class ICheckBox;
class IComboBox;
class IEdit;
class IGroupBox;
class IImage;
class ILabel;
class IListBox;
class IPropertyGrid;
class IRadioGroup;
class IScroll;
class ISlider;
class ITabBox;

// Creates and finds named child controls.
class IContainer : public virtual IControl
{
public:
    // The child of that name seen as the interface asked for; null when
    // there is none or it is of another kind.
    virtual IButton* GetButton(const std::string& name) = 0;
    virtual ICheckBox* GetCheckBox(const std::string& name) = 0;
    virtual IEdit* GetEdit(const std::string& name) = 0;
    virtual IImage* GetImage(const std::string& name) = 0;
    virtual ILabel* GetLabel(const std::string& name) = 0;
    virtual IGroupBox* GetGroupBox(const std::string& name) = 0;
    virtual IListBox* GetListBox(const std::string& name) = 0;
    virtual IRadioGroup* GetRadioGroup(const std::string& name) = 0;
    virtual IScroll* GetScroll(const std::string& name) = 0;
    virtual ISlider* GetSlider(const std::string& name) = 0;
    virtual IComboBox* GetComboBox(const std::string& name) = 0;
    virtual ITabBox* GetTabBox(const std::string& name) = 0;
    virtual IPropertyGrid* GetPropertyGrid(const std::string& name) = 0;
    virtual IControl* GetControl(const std::string& name) = 0;
    // How many children of an eControlType this container has created; 0
    // for a value outside the table.
    virtual u32 GetControlCount(u32 type) const = 0;
    // Null when a child of that name exists.
    virtual IButton* CreateButton(const std::string& name) = 0;
    virtual ILabel* CreateLabel(const std::string& name) = 0;
    virtual ICheckBox* CreateCheckBox(const std::string& name) = 0;
    virtual IEdit* CreateEdit(const std::string& name) = 0;
    virtual IScroll* CreateScroll(const std::string& name) = 0;
    virtual IImage* CreateImage(const std::string& name) = 0;
    virtual IGroupBox* CreateGroupBox(const std::string& name) = 0;
    // With an item height of 14.
    virtual IListBox* CreateListBox(const std::string& name) = 0;
    virtual IRadioGroup* CreateRadioGroup(const std::string& name) = 0;
    virtual ISlider* CreateSlider(const std::string& name) = 0;
    virtual IComboBox* CreateComboBox(const std::string& name) = 0;
    virtual ITabBox* CreateTabBox(const std::string& name) = 0;
    virtual IPropertyGrid* CreatePropertyGrid(const std::string& name) = 0;
};

// A control that owns an ordered list of children (creation order) and
// passes updates, drawing and mouse input down to them.
class cContainer : public cControl, public virtual IContainer
{
public:
    using tChildList = std::list<std::unique_ptr<cControl>>;

    cContainer(const std::string& name, cControl* parent);
    ~cContainer() override;

    eControlType GetType() const override { return CONTROL_CONTAINER; }

    // IContainer
    IButton* GetButton(const std::string& name) override;
    ICheckBox* GetCheckBox(const std::string& name) override;
    IEdit* GetEdit(const std::string& name) override;
    IImage* GetImage(const std::string& name) override;
    ILabel* GetLabel(const std::string& name) override;
    IGroupBox* GetGroupBox(const std::string& name) override;
    IListBox* GetListBox(const std::string& name) override;
    IRadioGroup* GetRadioGroup(const std::string& name) override;
    IScroll* GetScroll(const std::string& name) override;
    ISlider* GetSlider(const std::string& name) override;
    IComboBox* GetComboBox(const std::string& name) override;
    ITabBox* GetTabBox(const std::string& name) override;
    IPropertyGrid* GetPropertyGrid(const std::string& name) override;
    IControl* GetControl(const std::string& name) override;
    u32 GetControlCount(u32 type) const override;
    IButton* CreateButton(const std::string& name) override;
    ILabel* CreateLabel(const std::string& name) override;
    ICheckBox* CreateCheckBox(const std::string& name) override;
    IEdit* CreateEdit(const std::string& name) override;
    IScroll* CreateScroll(const std::string& name) override;
    IImage* CreateImage(const std::string& name) override;
    IGroupBox* CreateGroupBox(const std::string& name) override;
    IListBox* CreateListBox(const std::string& name) override;
    IRadioGroup* CreateRadioGroup(const std::string& name) override;
    ISlider* CreateSlider(const std::string& name) override;
    IComboBox* CreateComboBox(const std::string& name) override;
    ITabBox* CreateTabBox(const std::string& name) override;
    IPropertyGrid* CreatePropertyGrid(const std::string& name) override;

    // cControl
    void Update() override;
    void Render() override;
    bool OnMouseDown(const sVector2& cursor) override;
    bool OnMouseUp(const sVector2& cursor) override;
    // u8 16, the count of button children, then their records (the only
    // records Read accepts).
    void Write(IFile* file) override;
    // The child count, then button records only, each with a name no other
    // child has; a refused record leaves no control behind.
    void Read(IFile* file) override;
    void SelfRegister(script::IScript* script) override;
    void SelfUnregister(script::IScript* script) override;
    void DropPress() override;
    // The children's pop-ups; the last drawn is offered the mouse first.
    void RenderPopups() override;
    bool OnPopupMouseDown(const sVector2& cursor) override;
    bool OnPopupMouseUp(const sVector2& cursor) override;

    const tChildList& GetChildren() const { return m_children; }
    // The first child of that exact name, or null.
    cControl* FindChild(const std::string& name) const;

protected:
    void UpdateChildren();
    void RenderChildren();
    // Children first (visible, enabled ones, in list order), then the
    // container's own press and click.
    bool ContainerMouseDown(const sVector2& cursor);
    bool ContainerMouseUp(const sVector2& cursor);
    void UnregisterChildren(script::IScript* script);

    // The create steps shared by every kind: log, refuse a taken name,
    // make the control, count it, bind its painter (when it has one),
    // append it. Null when refused.
    template <class T>
    T* AddChild(const char* kind, const std::string& name,
                T* (cControlFactory::*make)(cContainer* parent, const std::string& name) const,
                std::optional<ePainter> painter);

private:
    // Counts the child, binds its painter and appends it.
    template <class T>
    T* Adopt(std::unique_ptr<T> child, std::optional<ePainter> painter);
    void ReadButton(IFile* file);

    tChildList m_children;
    // The children by name (names are unique within a container).
    std::unordered_map<std::string, cControl*> m_byName;
    std::array<u32, kControlTypeCount> m_counters{};
};

} // namespace quorbel::gui
