#pragma once

#include <string>

#include "core/types.h"

namespace quorbel::script {

class cTypeDef;

// The head of every script object: the handle of its class's type and the
// "size" field. Host classes registered as scripts' objects derive from it.
class cObject
{
public:
    cObject() = default;
    explicit cObject(const cTypeDef* type);

    // The object's class, through the first word; null when unset.
    const cTypeDef* GetType() const;
    // Name of the object's type ("" when unset).
    const std::string& GetTypeName() const;
    // Stores the type's size through size and returns it.
    s32 GetTypeSize(s32& size) const;

private:
    u32 m_typeHandle = 0;
    s32 m_size = 0;
};

static_assert(sizeof(cObject) == 8, "an object header is two 32-bit words");

} // namespace quorbel::script
