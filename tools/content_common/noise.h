#pragma once

#include <vector>

#include "core/types.h"

namespace quorbel::tools {

// Gradient noise on a lattice; with a period the noise tiles (period in
// lattice cells at the first octave, doubled for every further octave).
class cNoise {
public:
    explicit cNoise(u64 seed);

    // About -1..1.
    f32 Sample(f32 x, f32 y, s32 period = 0) const;
    // Sum of octaves with halving amplitude, normalised to about -1..1.
    f32 Fractal(f32 x, f32 y, s32 octaves, s32 period = 0) const;
    // Ridged variant in 0..1 (sharp crests).
    f32 Ridged(f32 x, f32 y, s32 octaves) const;

private:
    f32 Gradient(s32 ix, s32 iy, f32 dx, f32 dy, s32 period) const;

    std::vector<u8> m_Permutation;
};

} // namespace quorbel::tools
