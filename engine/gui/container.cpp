/*
 * Owns a container's child controls and routes work to them. Children live in a list of owning
 * pointers kept in creation order, mirrored by a name map used for lookups and for refusing
 * duplicate names, plus per-type creation counters. Create calls go through AddChild and binary
 * reading goes through ReadButton; both end in Adopt, the one place where the list, map and
 * counters grow. Update, render, mouse, press-dropping and script registration walk the list front
 * to back, while the pop-up mouse handlers walk it back to front. Only button children survive a
 * Write and Read round trip.
 */
#include "gui/container.h"

#include <algorithm>

#include "core/exception.h"
#include "core/file.h"
#include "core/log.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/control_factory.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list_box.h"
#include "gui/property_grid.h"
#include "gui/radio_group.h"
#include "gui/record_io.h"
#include "gui/scroll.h"
#include "gui/slider.h"
#include "gui/tab_box.h"

namespace quorbel::gui {

namespace {

// Null both when no child has the name and when the child is not an I, so GetButton on a label's
// name returns null.
template <class I>
I* FindAs(const cContainer& container, const std::string& name)
{
    return dynamic_cast<I*>(container.FindChild(name));
}

// Only visible, enabled controls are updated and offered mouse input by the container.
bool IsLive(const cControl& control)
{
    return control.IsVisible() && control.IsEnabled();
}

// The binary reader accepts button records only.
bool IsButtonRecord(const cControl& control)
{
    // Both tests must pass: the type byte alone could match another class, and the cast makes sure
    // the record written is a cButton's, the only kind ReadButton rebuilds.
    return control.GetType() == CONTROL_BUTTON && dynamic_cast<const cButton*>(&control) != nullptr;
}

// Type byte, name length, flags, rectangle, state, caption length and the
// two button bytes.
constexpr u32 kButtonRecordMinSize = 1 + 4 + 1 + 16 + 2 + 4 + 1 + 1;

} // namespace

cContainer::cContainer(const std::string& name, cControl* parent) : cControl(name, parent) {}

// Each child's map entry is erased before the child is destroyed, so the map never points at a
// destroyed control; children are destroyed in creation order.
cContainer::~cContainer()
{
    while (!m_children.empty()) {
        m_byName.erase(m_children.front()->GetName(false));
        m_children.pop_front();
    }
}

template <class T>
T* cContainer::AddChild(const char* kind, const std::string& name,
                        T* (cControlFactory::*make)(cContainer* parent, const std::string& name) const,
                        std::optional<ePainter> painter)
{
    // The log line is left open; "succeeded" or the error message finishes it.
    Log("Creating %s '%s::%s'... ", kind, GetName(false).c_str(), name.c_str());
    // A taken name is refused before the factory runs, so no control is made for it.
    if (FindChild(name)) {
        LogError("control with the same name found\n");
        return nullptr;
    }
    // The factory's raw result is wrapped at once, so the new control is owned from here on and
    // ends up in the list.
    T* result = Adopt(std::unique_ptr<T>((cControlFactory().*make)(this, name)), painter);
    Log("succeeded\n");
    return result;
}

template <class T>
T* cContainer::Adopt(std::unique_ptr<T> child, std::optional<ePainter> painter)
{
    // The type is read while the pointer is still held here, before it moves into the list.
    const u32 type = child->GetType();
    if (painter)
        BindPainter(child.get(), *painter);
    T* result = child.get();
    // Keyed by the child's own name, not its path; callers check that the name is free first,
    // because emplace would keep an older entry and ignore this one.
    m_byName.emplace(result->GetName(false), result);
    m_children.push_back(std::move(child));
    // A type of 18 or more is still added as a child but is not counted.
    if (type < kControlTypeCount)
        ++m_counters[type];
    return result;
}

cControl* cContainer::FindChild(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

IButton* cContainer::GetButton(const std::string& name)
{
    return FindAs<IButton>(*this, name);
}

ICheckBox* cContainer::GetCheckBox(const std::string& name)
{
    return FindAs<ICheckBox>(*this, name);
}

IEdit* cContainer::GetEdit(const std::string& name)
{
    return FindAs<IEdit>(*this, name);
}

IImage* cContainer::GetImage(const std::string& name)
{
    return FindAs<IImage>(*this, name);
}

ILabel* cContainer::GetLabel(const std::string& name)
{
    return FindAs<ILabel>(*this, name);
}

IGroupBox* cContainer::GetGroupBox(const std::string& name)
{
    return FindAs<IGroupBox>(*this, name);
}

IListBox* cContainer::GetListBox(const std::string& name)
{
    return FindAs<IListBox>(*this, name);
}

IRadioGroup* cContainer::GetRadioGroup(const std::string& name)
{
    return FindAs<IRadioGroup>(*this, name);
}

IScroll* cContainer::GetScroll(const std::string& name)
{
    return FindAs<IScroll>(*this, name);
}

ISlider* cContainer::GetSlider(const std::string& name)
{
    return FindAs<ISlider>(*this, name);
}

IComboBox* cContainer::GetComboBox(const std::string& name)
{
    return FindAs<IComboBox>(*this, name);
}

ITabBox* cContainer::GetTabBox(const std::string& name)
{
    return FindAs<ITabBox>(*this, name);
}

IPropertyGrid* cContainer::GetPropertyGrid(const std::string& name)
{
    return FindAs<IPropertyGrid>(*this, name);
}

IControl* cContainer::GetControl(const std::string& name)
{
    return FindChild(name);
}

u32 cContainer::GetControlCount(u32 type) const
{
    // E.g. after two CreateButton calls GetControlCount(CONTROL_BUTTON) is 2; buttons read from a
    // file count too, since ReadButton also goes through Adopt. A type of 18 or more gives 0
    // instead of reading past the table.
    return type < kControlTypeCount ? m_counters[type] : 0;
}

IButton* cContainer::CreateButton(const std::string& name)
{
    return AddChild("button", name, &cControlFactory::CreateButton, PAINTER_BUTTON);
}

ILabel* cContainer::CreateLabel(const std::string& name)
{
    return AddChild("label", name, &cControlFactory::CreateLabel, PAINTER_LABEL);
}

ICheckBox* cContainer::CreateCheckBox(const std::string& name)
{
    return AddChild("check box", name, &cControlFactory::CreateCheckBox, PAINTER_CHECK_BOX);
}

IEdit* cContainer::CreateEdit(const std::string& name)
{
    return AddChild("edit", name, &cControlFactory::CreateEdit, PAINTER_EDIT);
}

IImage* cContainer::CreateImage(const std::string& name)
{
    return AddChild("image", name, &cControlFactory::CreateImage, PAINTER_IMAGE);
}

IGroupBox* cContainer::CreateGroupBox(const std::string& name)
{
    return AddChild("group box", name, &cControlFactory::CreateGroupBox, PAINTER_GROUP_BOX);
}

IScroll* cContainer::CreateScroll(const std::string& name)
{
    return AddChild("scroll", name, &cControlFactory::CreateScroll, PAINTER_SCROLL);
}

IListBox* cContainer::CreateListBox(const std::string& name)
{
    cListBox* list = AddChild("list box", name, &cControlFactory::CreateListBox, PAINTER_LIST_BOX);
    // Set only when the create succeeded; a refused name returns null.
    if (list)
        list->SetItemHeight(14.0f);
    return list;
}

IRadioGroup* cContainer::CreateRadioGroup(const std::string& name)
{
    return AddChild("radio group", name, &cControlFactory::CreateRadioGroup, PAINTER_RADIO_GROUP);
}

ISlider* cContainer::CreateSlider(const std::string& name)
{
    return AddChild("slider", name, &cControlFactory::CreateSlider, PAINTER_SLIDER);
}

IComboBox* cContainer::CreateComboBox(const std::string& name)
{
    // Drawn through its own children.
    return AddChild("combo box", name, &cControlFactory::CreateComboBox, std::nullopt);
}

ITabBox* cContainer::CreateTabBox(const std::string& name)
{
    return AddChild("tab box", name, &cControlFactory::CreateTabBox, PAINTER_TAB_BOX);
}

IPropertyGrid* cContainer::CreatePropertyGrid(const std::string& name)
{
    return AddChild("property grid", name, &cControlFactory::CreatePropertyGrid, PAINTER_PROPERTY_GRID);
}

void cContainer::Update()
{
    // A disabled container skips its children and its own hover and drag step.
    if (!IsEnabled())
        return;
    // Children are updated before the container's own hover and drag step.
    UpdateChildren();
    cControl::Update();
}

void cContainer::UpdateChildren()
{
    for (const auto& child : m_children) {
        if (IsLive(*child))
            child->Update();
    }
}

void cContainer::Render()
{
    RenderChildren();
}

void cContainer::RenderChildren()
{
    // A hidden container draws none of its children, whatever their own flags say.
    if (!IsVisible())
        return;
    for (const auto& child : m_children) {
        if (child->IsVisible())
            child->Render();
    }
}

bool cContainer::OnMouseDown(const sVector2& cursor)
{
    return ContainerMouseDown(cursor);
}

bool cContainer::OnMouseUp(const sVector2& cursor)
{
    return ContainerMouseUp(cursor);
}

bool cContainer::ContainerMouseDown(const sVector2& cursor)
{
    // A hidden or disabled container takes no press, for itself or for its children.
    if (!IsLive(*this))
        return false;
    // The first live child in creation order that takes the press wins; the container presses
    // itself only when no child did.
    for (const auto& child : m_children) {
        if (IsLive(*child) && child->OnMouseDown(cursor))
            return true;
    }
    return cControl::OnMouseDown(cursor);
}

bool cContainer::ContainerMouseUp(const sVector2& cursor)
{
    if (!IsLive(*this)) {
        // Dropping the press here clears the whole subtree, so no child stays pressed after a
        // release it never saw.
        DropPress();
        return false;
    }
    // The release reaches every control: those it is not offered to drop
    // their press, so nothing keeps following the mouse.
    bool handled = false;
    for (const auto& child : m_children) {
        if (!handled && IsLive(*child))
            handled = child->OnMouseUp(cursor);
        else
            child->DropPress();
    }
    // When a child took the release, the container's own press is dropped rather than checked for
    // a click.
    if (handled) {
        cControl::DropPress();
        return true;
    }
    return cControl::OnMouseUp(cursor);
}

void cContainer::Write(IFile* file)
{
    static const char* const origin = "cContainer::Write";
    // Only button records can be read back, so only buttons are written.
    u32 count = 0;
    // The count comes before the records in the file, so it is taken first with the same test the
    // writing loop uses.
    for (const auto& child : m_children)
        count += IsButtonRecord(*child) ? 1 : 0;
    // Read starts at the count that follows this byte.
    WriteRecordValue(file, static_cast<u8>(CONTROL_CONTAINER), origin);
    WriteRecordValue(file, count, origin);
    for (const auto& child : m_children) {
        if (IsButtonRecord(*child))
            child->Write(file);
    }
}

void cContainer::Read(IFile* file)
{
    static const char* const origin = "cContainer::ReadFromFile";
    const u32 count = ReadRecordValue<u32>(file, origin);
    const s32 position = file->Tell();
    // Bytes from the current position to the end; a negative Tell counts as nothing left, and a
    // position past the size gives 0 rather than a wrapped value.
    const u32 left = position < 0 ? 0 : file->GetSize() - std::min(file->GetSize(), static_cast<u32>(position));
    // Each button record takes at least 30 bytes, so 100 bytes left allow at most 3 records; a
    // count of 4 is refused before any control is made.
    if (count > left / kButtonRecordMinSize)
        ThrowException("%s : %u controls do not fit in the %u bytes left of '%s'", origin, count, left,
                       file->GetName());
    for (u32 i = 0; i < count; ++i) {
        // Records before a bad type byte have already been adopted and stay.
        if (ReadRecordValue<u8>(file, origin) != CONTROL_BUTTON)
            ThrowException("cContainer::ReadFromFile : unknown control");
        ReadButton(file);
    }
}

// The button reads its record, name included, before it joins the
// children, so any name the writer wrote (the empty one too) is taken once.
void cContainer::ReadButton(IFile* file)
{
    // Made with an empty name; button->Read stores the real one from the record.
    std::unique_ptr<cButton> button(cControlFactory().CreateButton(this, std::string()));
    button->Read(file);
    const std::string name = button->GetName(false);
    // On a duplicate the exception unwinds through the unique_ptr, which destroys the button, so
    // nothing is added.
    if (FindChild(name))
        ThrowException("cContainer::ReadFromFile : control '%s' found twice", name.c_str());
    Log("Creating button '%s::%s'... ", GetName(false).c_str(), name.c_str());
    // Read buttons get the button painter and are counted like created ones.
    Adopt(std::move(button), PAINTER_BUTTON);
    Log("succeeded\n");
}

void cContainer::SelfRegister(script::IScript* script)
{
    // A null script is logged and nothing is registered.
    if (!script) {
        LogError("cContainer::SelfRegister : NULL pointer to script\n");
        return;
    }
    for (const auto& child : m_children)
        child->SelfRegister(script);
}

void cContainer::SelfUnregister(script::IScript* script)
{
    if (!script) {
        LogError("cContainer::SelfRegister : NULL pointer to script\n");
        return;
    }
    UnregisterChildren(script);
}

void cContainer::UnregisterChildren(script::IScript* script)
{
    if (!script)
        return;
    for (const auto& child : m_children)
        child->SelfUnregister(script);
}

void cContainer::DropPress()
{
    // Recursive: a child container passes the drop on to its own children.
    cControl::DropPress();
    for (const auto& child : m_children)
        child->DropPress();
}

void cContainer::RenderPopups()
{
    if (!IsVisible())
        return;
    for (const auto& child : m_children) {
        if (child->IsVisible())
            child->RenderPopups();
    }
}

bool cContainer::OnPopupMouseDown(const sVector2& cursor)
{
    if (!IsLive(*this))
        return false;
    // Back to front: the last child in the list is drawn last, so it is offered the press first.
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child) {
        if (IsLive(**child) && (*child)->OnPopupMouseDown(cursor))
            return true;
    }
    return false;
}

bool cContainer::OnPopupMouseUp(const sVector2& cursor)
{
    if (!IsLive(*this))
        return false;
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child) {
        if (IsLive(**child) && (*child)->OnPopupMouseUp(cursor))
            return true;
    }
    return false;
}

} // namespace quorbel::gui
