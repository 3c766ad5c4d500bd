#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/functor.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/event_slots.h"
#include "gui/property_layout.h"

namespace quorbel::gui {

class IComboBox;
class IEdit;
class IPropertyGrid;

// Property grid events: 0 draw.
using tPropertyGridHandler = cFunctor<void, tTypeList<IPropertyGrid*, const sEventDesc&>>;

class IPropertyGrid : public virtual IControl
{
public:
    virtual void SetEventHandler(u32 index, const tPropertyGridHandler& handler) = 0;
    virtual void SetColumnWidth(f32 width) = 0;
    virtual f32 GetColumnWidth() const = 0;
    virtual u32 GetPropertyCount() const = 0;
    // A row for the field of that type (ePropertyType) at offset in the
    // edited object: a label with the name and an editor named name (a
    // true/false combo box for a bool, an edit box otherwise; a label only
    // for an unknown type). False, with nothing built, for a name already
    // used.
    virtual bool AddProperty(const std::string& name, s32 type, u16 offset) = 0;
    // The object whose fields the rows edit, with its layout; a field is
    // written only when the layout registers it with the row's type. Null
    // stops editing. Returns the object.
    virtual void* SetUserData(void* object, const cPropertyLayout& layout) = 0;
};

// Rows of a label and an editor, one per property of an object in memory;
// every change made in an editor is written into the object's field.
class cPropertyGrid : public cControl, public virtual IPropertyGrid
{
public:
    static constexpr u32 kEventCount = 1;
    static constexpr f32 kRowHeight = 16.0f;
    // Labels start this far right of the grid's left edge, clear of its frame.
    static constexpr f32 kLabelIndent = 6.0f;
    // A label is printed from its rectangle's lower edge, and its letters
    // start a pixel above that: set this much lower, they fill the row up to
    // one free pixel under the row's line.
    static constexpr f32 kLabelDrop = 1.0f;

    cPropertyGrid(const std::string& name, cControl* parent);
    ~cPropertyGrid() override;

    eControlType GetType() const override { return CONTROL_PROPERTYGRID; }

    // IPropertyGrid
    void SetEventHandler(u32 index, const tPropertyGridHandler& handler) override;
    void SetColumnWidth(f32 width) override { m_columnWidth = width; }
    f32 GetColumnWidth() const override { return m_columnWidth; }
    u32 GetPropertyCount() const override { return static_cast<u32>(m_properties.size()); }
    bool AddProperty(const std::string& name, s32 type, u16 offset) override;
    void* SetUserData(void* object, const cPropertyLayout& layout) override;

    // IControl: the rows follow the grid's new size.
    void SetRect(const sRect& rect) override;

    // cControl
    void Update() override;
    void Render() override;
    bool OnMouseDown(const sVector2& cursor) override;
    bool OnMouseUp(const sVector2& cursor) override;
    void RenderPopups() override;
    bool OnPopupMouseDown(const sVector2& cursor) override;
    bool OnPopupMouseUp(const sVector2& cursor) override;
    // u8 17 and the control record.
    void Write(IFile* file) override;
    void DropPress() override;

    // The inner container that holds the rows.
    cContainer* GetRows() const { return m_rows.get(); }

private:
    struct sProperty
    {
        s32 type;
        u16 offset;
    };

    // Row index runs down from the grid's upper edge (y grows upwards), the
    // first row right under it: row i fills the band under the skin's i-th
    // row line, its label in the left half, its editor in the right.
    void PlaceRow(u32 index, const std::string& name);
    void OnEdit(IEdit* edit);
    void OnSelectItem(IComboBox* combo, const sEventDesc& desc);
    const sProperty* FindProperty(const std::string& name, const char* origin) const;
    // The field at offset seen as T, or null when the layout has no such
    // field (or there is no object).
    template <class T>
    T* FieldAt(u16 offset) const;
    template <class T>
    void Store(const std::string& name, const sProperty& property, const T& value) const;

    void* m_object = nullptr;
    cPropertyLayout m_layout;
    std::unique_ptr<cContainer> m_rows;
    std::map<std::string, sProperty> m_properties;
    // The property names in the order of their rows.
    std::vector<std::string> m_rowOrder;
    cEventSlots<tPropertyGridHandler, kEventCount> m_events;
    f32 m_columnWidth = 0.0f;
};

} // namespace quorbel::gui
