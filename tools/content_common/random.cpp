/*
 * Advances the single 64-bit state in Next and maps its output onto float and integer ranges.
 */
#include "content_common/random.h"

namespace quorbel::tools {

u64 cRandom::Next()
{
    m_State ^= m_State >> 12;
    m_State ^= m_State << 25;
    m_State ^= m_State >> 27;
    return m_State * 0x2545F4914F6CDD1Dull;
}

f32 cRandom::Float(f32 lo, f32 hi)
{
    // The top 24 bits over 2^24 give a unit value in [0, 1).
    const f32 unit = static_cast<f32>(Next() >> 40) / static_cast<f32>(1ull << 24);
    return lo + (hi - lo) * unit;
}

s32 cRandom::Int(s32 lo, s32 hi)
{
    const u64 span = static_cast<u64>(static_cast<s64>(hi) - lo + 1);
    return static_cast<s32>(lo + static_cast<s64>(Next() % span));
}

} // namespace quorbel::tools
