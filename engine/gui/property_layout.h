#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "core/types.h"

namespace quorbel::gui {

// Kinds of property a property grid edits.
enum ePropertyType : s32
{
    PROPERTY_BOOL = 0,
    PROPERTY_INT = 1, // s32
    PROPERTY_FLOAT = 2, // f32
    PROPERTY_STRING = 3, // std::string
};

// The property type of a field type; -1 for a type the grid cannot edit.
template <class T>
constexpr s32 PropertyTypeOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return PROPERTY_BOOL;
    else if constexpr (std::is_same_v<T, s32>)
        return PROPERTY_INT;
    else if constexpr (std::is_same_v<T, f32>)
        return PROPERTY_FLOAT;
    else if constexpr (std::is_same_v<T, std::string>)
        return PROPERTY_STRING;
    else
        return -1;
}

// The fields of an edited object that a property grid may write: the
// object's size and, for each field, its offset and type. The grid writes
// a field only when the layout holds one of that type at that offset.
class cPropertyLayout
{
public:
    // No object: no field can be written.
    cPropertyLayout() = default;
    explicit cPropertyLayout(u32 objectSize) : m_objectSize(objectSize) {}

    template <class Object>
    static cPropertyLayout Of()
    {
        return cPropertyLayout(static_cast<u32>(sizeof(Object)));
    }

    // Registers a field of type T (bool, s32, f32 or std::string). A field
    // that leaves the object, is misaligned or overlaps another is refused
    // (false).
    template <class T>
    bool AddField(u16 offset)
    {
        static_assert(PropertyTypeOf<T>() >= 0, "the property grid cannot edit this type");
        return Add({offset, static_cast<u16>(sizeof(T)), PropertyTypeOf<T>()}, alignof(T));
    }

    bool HasField(u16 offset, s32 type) const;
    u32 GetObjectSize() const { return m_objectSize; }

private:
    struct sField
    {
        u16 offset;
        u16 size;
        s32 type;
    };

    bool Add(const sField& field, u32 alignment);

    u32 m_objectSize = 0;
    std::vector<sField> m_fields;
};

} // namespace quorbel::gui
