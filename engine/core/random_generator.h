#pragma once

#include "core/types.h"

namespace quorbel {

// Linear congruential generator with the sequence of the Windows C runtime's
// rand(): state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF.
class cRandomGenerator
{
public:
    static constexpr int kMax = 0x7FFF;

    explicit cRandomGenerator(u32 seed = 1) : m_state(seed) {}

    void SetSeed(u32 seed) { m_state = seed; }
    // 0..kMax.
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    u32 m_state;
};

} // namespace quorbel
