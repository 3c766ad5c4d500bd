#pragma once

#include <vector>

#include "core/types.h"

namespace quorbel::script {

// Script memory, frames and objects hold 32-bit slots. Objects that such a
// slot refers to (function definitions, types) are entered here and named by
// a handle: index + 1, 0 for none. Handles are never reused, so a handle of a
// destroyed object resolves to null instead of to a stranger.
template <class T>
class cHandleTable
{
public:
    static cHandleTable& Instance()
    {
        static cHandleTable table;
        return table;
    }

    u32 Add(T* object)
    {
        m_entries.push_back(object);
        return static_cast<u32>(m_entries.size());
    }

    void Remove(u32 handle)
    {
        if (handle != 0 && handle <= m_entries.size())
            m_entries[handle - 1] = nullptr;
    }

    // The handle of a live object; 0 when the table doesn't hold it.
    u32 Find(const T* object) const
    {
        for (std::size_t i = m_entries.size(); object && i > 0; --i)
            if (m_entries[i - 1] == object)
                return static_cast<u32>(i);
        return 0;
    }

    T* Get(u32 handle) const
    {
        if (handle == 0 || handle > m_entries.size())
            return nullptr;
        return m_entries[handle - 1];
    }

private:
    cHandleTable() = default;

    std::vector<T*> m_entries;
};

} // namespace quorbel::script
