#pragma once

#include "core/types.h"

namespace quorbel::tools {

// Small deterministic generator (xorshift64*), the same sequence everywhere.
class cRandom {
public:
    explicit cRandom(u64 seed) : m_State(seed ? seed : 0x9E3779B97F4A7C15ull) {}

    u64 Next();
    // Uniform in [lo, hi).
    f32 Float(f32 lo = 0.0f, f32 hi = 1.0f);
    // Uniform in [lo, hi].
    s32 Int(s32 lo, s32 hi);

private:
    u64 m_State;
};

} // namespace quorbel::tools
