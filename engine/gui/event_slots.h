#pragma once

#include <array>
#include <memory>
#include <utility>

#include "core/functor.h"
#include "core/types.h"

namespace quorbel::gui {

// A fixed array of event handlers, each an owned delegate body or empty.
template <class Functor, u32 Count>
class cEventSlots
{
public:
    using tImpl = typename Functor::tImpl;
    static constexpr u32 kCount = Count;

    // Stores a clone of the handler's body (an empty handler empties the
    // slot). False, with nothing changed, for an index not below Count.
    bool Set(u32 index, const Functor& handler)
    {
        if (index >= Count)
            return false;
        const tImpl* body = handler.GetImpl();
        m_slots[index] = body ? std::shared_ptr<tImpl>(body->Clone()) : nullptr;
        return true;
    }

    bool IsSet(u32 index) const { return index < Count && m_slots[index] != nullptr; }

    // Calls the body of the slot; an empty slot is skipped.
    template <class... Args>
    void Fire(u32 index, Args&&... args) const
    {
        if (index >= Count || !m_slots[index])
            return;
        // The handler may replace its own slot: keep its body alive until it returns.
        const std::shared_ptr<tImpl> body = m_slots[index];
        body->Invoke(std::forward<Args>(args)...);
    }

private:
    std::array<std::shared_ptr<tImpl>, Count> m_slots;
};

} // namespace quorbel::gui
