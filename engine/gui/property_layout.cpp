/*
 * Checks fields as they are registered and looks up, by offset, whether one of a given type is
 * there.
 */
#include "gui/property_layout.h"

namespace quorbel::gui {

bool cPropertyLayout::Add(const sField& field, u32 alignment)
{
    // Summing in u32 keeps offset plus size from wrapping; a default layout, sized 0, refuses
    // every field.
    const u32 end = static_cast<u32>(field.offset) + field.size;
    if (end > m_objectSize || field.offset % alignment != 0)
        return false;
    for (const sField& other : m_fields) {
        const u32 otherEnd = static_cast<u32>(other.offset) + other.size;
        if (field.offset < otherEnd && other.offset < end)
            return false;
    }
    m_fields.push_back(field);
    return true;
}

bool cPropertyLayout::HasField(u16 offset, s32 type) const
{
    for (const sField& field : m_fields) {
        if (field.offset == offset)
            return field.type == type;
    }
    return false;
}

} // namespace quorbel::gui
