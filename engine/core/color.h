#pragma once

#include <cmath>

#include "core/types.h"

namespace quorbel {

// Four 8-bit channels, red, green, blue, alpha, in that order in memory.
struct sColor
{
    u8 r = 0, g = 0, b = 0, a = 0;

    sColor() = default;
    constexpr sColor(u8 red, u8 green, u8 blue, u8 alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Each value is clamped to 0..1 (NaN gives 0) and scaled by 255, truncated.
    sColor(f32 red, f32 green, f32 blue, f32 alpha)
        : r(FromFloat(red)), g(FromFloat(green)), b(FromFloat(blue)), a(FromFloat(alpha))
    {
    }

    static u8 FromFloat(f32 value)
    {
        if (!(value > 0.0f))
            return 0;
        if (value > 1.0f)
            value = 1.0f;
        return static_cast<u8>(value * 255.0f);
    }

    bool operator==(const sColor&) const = default;
};

static_assert(sizeof(sColor) == 4);

} // namespace quorbel
