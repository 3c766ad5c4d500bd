/*
 * Builds a property grid from rows held in an inner container: each added property gets a label
 * named label_ plus its name and, for the four known types, an editor named by the property
 * itself. Editors report back through OnEdit and OnSelectItem, which look the property up by the
 * editor's name, turn its text into the field's type and store it through FieldAt. FieldAt writes
 * only where the installed layout registers a field of that type at that offset. Rows are placed
 * by their index in m_rowOrder and placed again whenever the grid's rectangle changes, while
 * input, popups, updates and press dropping are passed on to the container.
 */
#include "gui/property_grid.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <new>

#include "core/exception.h"
#include "core/log.h"
#include "gui/child_input.h"
#include "gui/combo_box.h"
#include "gui/edit.h"
#include "gui/label.h"
#include "gui/record_io.h"

namespace quorbel::gui {

namespace {

// The leading signed decimal number of the text, saturated to the s32
// range; 0 when the text does not start with one.
s32 ParseInt(const std::string& text)
{
    // Only a leading plus is skipped by hand, since std::from_chars takes a minus sign but not a
    // plus; for example "+7" gives 7, "12ab" gives 12 and "abc" gives 0.
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const bool negative = begin != end && *begin == '-';
    if (begin != end && *begin == '+')
        ++begin;
    s32 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The sign, read before any plus is skipped, picks the limit: "-3000000000" gives the s32
    // minimum and "3000000000" the maximum.
    if (error == std::errc::result_out_of_range)
        return negative ? std::numeric_limits<s32>::min() : std::numeric_limits<s32>::max();
    (void)stop;
    return error == std::errc() ? value : 0;
}

// The leading decimal number of the text, beyond the float range the
// largest float of its sign; 0 when the text does not start with one.
f32 ParseFloat(const std::string& text)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    f32 value = 0.0f;
    // The fixed format reads no exponent, so "1e5" gives 1.
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Without an exponent, a number out of range is too large when a
        // digit before its point is not 0, and too small otherwise.
        const bool negative = *begin == '-';
        const char* digits = negative ? begin + 1 : begin;
        // For example, a 50-digit whole number clamps to the largest float, while a value with
        // only zeros before its point and very many digits after it gives 0.
        const bool large = std::any_of(digits, std::find(digits, stop, '.'), [](char c) { return c != '0'; });
        const f32 magnitude = large ? std::numeric_limits<f32>::max() : 0.0f;
        return negative ? -magnitude : magnitude;
    }
    return error == std::errc() ? value : 0.0f;
}

bool HasEditor(s32 type)
{
    return type >= PROPERTY_BOOL && type <= PROPERTY_STRING;
}

} // namespace

cPropertyGrid::cPropertyGrid(const std::string& name, cControl* parent) : cControl(name, parent)
{
    // A failed allocation of the row container is turned into the engine's own exception.
    try {
        m_rows = std::make_unique<cContainer>("PropertyGrid", this);
    } catch (const std::bad_alloc&) {
        ThrowException("cPropertyGrid::cPropertyGrid : failed to allocate memory for container");
    }
}

cPropertyGrid::~cPropertyGrid() = default;

void cPropertyGrid::SetEventHandler(u32 index, const tPropertyGridHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cPropertyGrid::SetEventHandler : invalid event index %d\n", static_cast<int>(index));
}

bool cPropertyGrid::AddProperty(const std::string& name, s32 type, u16 offset)
{
    if (m_properties.count(name))
        return false;
    // Both names must be free before anything is built.
    const std::string labelName = "label_" + name;
    if (m_rows->FindChild(labelName) || (HasEditor(type) && m_rows->FindChild(name))) {
        LogError("cPropertyGrid::AddProperty : name '%s' is taken by another row\n", name.c_str());
        return false;
    }

    // The label is made first; a type with no editor ends up with the label alone.
    ILabel* label = m_rows->CreateLabel(labelName);
    if (!label)
        return false;
    label->SetCaption(name);

    if (type == PROPERTY_BOOL) {
        IComboBox* combo = m_rows->CreateComboBox(name);
        if (!combo)
            return false;
        // Combo event 2, a selection, goes to OnSelectItem; the two items are appended, so true is
        // item 0 and false item 1.
        combo->SetEventHandler(2, tComboBoxHandler(this, &cPropertyGrid::OnSelectItem));
        combo->GetListBox()->InsertItem("true", -1);
        combo->GetListBox()->InsertItem("false", -1);
    } else if (HasEditor(type)) {
        IEdit* edit = m_rows->CreateEdit(name);
        if (!edit)
            return false;
        // Int and float edits accept numbers only; the second flag passed on is set only for a
        // float.
        if (type != PROPERTY_STRING) {
            edit->SetNumberOnly(true);
            if (auto* box = dynamic_cast<cEdit*>(edit))
                box->SetNumberMarks(true, type == PROPERTY_FLOAT);
        }
        edit->SetEventHandler(1, tEditHandler(this, &cPropertyGrid::OnEdit));
    }
    m_properties[name] = sProperty{type, offset};
    m_rowOrder.push_back(name);
    // The new row takes the last index, below every earlier row.
    PlaceRow(static_cast<u32>(m_rowOrder.size() - 1), name);
    return true;
}

void cPropertyGrid::PlaceRow(u32 index, const std::string& name)
{
    sRect own;
    GetRect(own, false);
    const f32 width = own.right - own.left;
    // For example, in a grid 100 high, row 2 gets upper 68 and lower 52: its label spans 51 to 67,
    // and its editor spans 52 to 68 and ends 16 short of the right edge.
    const f32 upper = own.bottom - own.top - static_cast<f32>(index) * kRowHeight;
    const f32 lower = upper - kRowHeight;
    if (cControl* label = m_rows->FindChild("label_" + name))
        label->SetRect(sRect(kLabelIndent, lower - kLabelDrop, width * 0.5f, upper - kLabelDrop));
    cControl* editor = HasEditor(m_properties.at(name).type) ? m_rows->FindChild(name) : nullptr;
    if (editor)
        editor->SetRect(sRect(width * 0.5f, lower, width - 16.0f, upper));
}

void cPropertyGrid::SetRect(const sRect& rect)
{
    cControl::SetRect(rect);
    // Row positions depend on the grid's size, so each row is placed again in its stored order.
    for (u32 i = 0; i < m_rowOrder.size(); ++i)
        PlaceRow(i, m_rowOrder[i]);
}

void* cPropertyGrid::SetUserData(void* object, const cPropertyLayout& layout)
{
    m_object = object;
    // A null object also drops the layout, so no field matches until a new object is given.
    m_layout = object ? layout : cPropertyLayout();
    return object;
}

const cPropertyGrid::sProperty* cPropertyGrid::FindProperty(const std::string& name, const char* origin) const
{
    const auto found = m_properties.find(name);
    if (found == m_properties.end()) {
        LogError("cPropertyGrid::%s : unknown property '%s'\n", origin, name.c_str());
        return nullptr;
    }
    return &found->second;
}

template <class T>
T* cPropertyGrid::FieldAt(u16 offset) const
{
    // Whether offset holds a T is decided by the layout alone; the object's memory is not
    // inspected.
    if (!m_object || !m_layout.HasField(offset, PropertyTypeOf<T>()))
        return nullptr;
    return reinterpret_cast<T*>(static_cast<u8*>(m_object) + offset);
}

template <class T>
void cPropertyGrid::Store(const std::string& name, const sProperty& property, const T& value) const
{
    if (T* field = FieldAt<T>(property.offset))
        *field = value;
    else
        LogError("cPropertyGrid::Store : property '%s' does not match the object's layout\n", name.c_str());
}

void cPropertyGrid::OnEdit(IEdit* edit)
{
    if (!m_object)
        return;
    // The edit's own name is the key, since the editor was created under the property's name.
    const std::string name = edit->GetName(false);
    const sProperty* property = FindProperty(name, "OnEdit");
    if (!property)
        return;
    std::printf("property: %d : %d\n", static_cast<int>(property->type), static_cast<int>(property->offset));
    const std::string& text = edit->GetText();
    // A bool property has a combo box rather than an edit, so it would land in the default case
    // here.
    switch (property->type) {
    case PROPERTY_INT:
        Store(name, *property, ParseInt(text));
        break;
    case PROPERTY_FLOAT:
        Store(name, *property, ParseFloat(text));
        break;
    case PROPERTY_STRING:
        Store(name, *property, text);
        break;
    default:
        LogError("cPropertyGrid::OnEdit : unhandled property type\n");
        break;
    }
}

void cPropertyGrid::OnSelectItem(IComboBox* combo, const sEventDesc&)
{
    if (!m_object)
        return;
    const std::string name = combo->GetName(false);
    const sProperty* property = FindProperty(name, "OnSelectItem");
    if (!property)
        return;
    if (property->type != PROPERTY_BOOL) {
        LogError("cPropertyGrid::OnSelectItem : unhandled property type\n");
        return;
    }
    // Any text other than exactly "true" stores false.
    Store(name, *property, combo->GetEdit()->GetText() == "true");
}

void cPropertyGrid::Update()
{
    cControl::Update();
    UpdateLive({m_rows.get()});
}

void cPropertyGrid::Render()
{
    // Event 0 draws the grid itself first, so the rows are painted over it.
    m_events.Fire(0, static_cast<IPropertyGrid*>(this), MakeEventDesc());
    m_rows->Render();
}

bool cPropertyGrid::OnMouseDown(const sVector2& cursor)
{
    return CompoundMouseDown(*this, {m_rows.get()}, cursor);
}

bool cPropertyGrid::OnMouseUp(const sVector2& cursor)
{
    return CompoundMouseUp(*this, {m_rows.get()}, cursor);
}

void cPropertyGrid::RenderPopups()
{
    m_rows->RenderPopups();
}

bool cPropertyGrid::OnPopupMouseDown(const sVector2& cursor)
{
    // Popup input reaches the rows only while the grid is live.
    return IsLive(*this) && m_rows->OnPopupMouseDown(cursor);
}

bool cPropertyGrid::OnPopupMouseUp(const sVector2& cursor)
{
    return IsLive(*this) && m_rows->OnPopupMouseUp(cursor);
}

void cPropertyGrid::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_PROPERTYGRID), "cPropertyGrid::Write");
    cControl::Write(file);
}

void cPropertyGrid::DropPress()
{
    cControl::DropPress();
    // Press state is dropped in the grid, then in every row.
    m_rows->DropPress();
}

} // namespace quorbel::gui
