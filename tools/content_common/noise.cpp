/*
 * Builds a seeded permutation table once in the constructor and answers 2D gradient-noise queries
 * from it without changing it afterwards. Sample finds the lattice cell around a point, asks
 * Gradient for each corner's hashed unit gradient dotted with the offset to that corner, and
 * blends the four with a smoothed weight. Fractal and Ridged sum Sample over octaves, doubling the
 * frequency and halving the weight each time, then divide by the weight total.
 */
#include "content_common/noise.h"

#include <cmath>
#include <numeric>

#include "content_common/random.h"

namespace quorbel::tools {

namespace {

// Quintic smoothstep with zero first and second derivatives at 0 and 1, so neighbouring cells join
// without creases; t = 0.5 gives 0.5.
f32 Fade(f32 t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
f32 Lerp(f32 a, f32 b, f32 t) { return a + (b - a) * t; }

// C++ % keeps the dividend's sign, so -1 with period 4 gives r = -1 and then 3; a period of 0 or
// less means no wrapping.
s32 Wrap(s32 value, s32 period)
{
    if (period <= 0)
        return value;
    const s32 r = value % period;
    return r < 0 ? r + period : r;
}

} // namespace

// A Fisher-Yates shuffle of 0..255 driven by cRandom, so one seed always gives one table; entries
// 256..511 repeat the first 256 so the two-level lookup in Gradient needs no extra wrap.
cNoise::cNoise(u64 seed) : m_Permutation(512)
{
    std::vector<u8> base(256);
    std::iota(base.begin(), base.end(), 0);
    cRandom random(seed);
    for (s32 i = 255; i > 0; --i) {
        const s32 j = random.Int(0, i);
        std::swap(base[i], base[j]);
    }
    for (s32 i = 0; i < 512; ++i)
        m_Permutation[i] = base[i & 255];
}

f32 cNoise::Gradient(s32 ix, s32 iy, f32 dx, f32 dy, s32 period) const
{
    const s32 x = Wrap(ix, period) & 255;
    const s32 y = Wrap(iy, period) & 255;
    const u8 hash = m_Permutation[m_Permutation[x] + y];
    // The hash picks one of 256 evenly spaced directions around a full turn.
    const f32 angle = static_cast<f32>(hash) * (6.2831853f / 256.0f);
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

f32 cNoise::Sample(f32 x, f32 y, s32 period) const
{
    const f32 fx = std::floor(x), fy = std::floor(y);
    const s32 ix = static_cast<s32>(fx), iy = static_cast<s32>(fy);
    // Floor keeps dx and dy in [0, 1) for negative input too: x = -0.25 gives ix = -1 and dx =
    // 0.75.
    const f32 dx = x - fx, dy = y - fy;
    const f32 n00 = Gradient(ix, iy, dx, dy, period);
    const f32 n10 = Gradient(ix + 1, iy, dx - 1.0f, dy, period);
    const f32 n01 = Gradient(ix, iy + 1, dx, dy - 1.0f, period);
    const f32 n11 = Gradient(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f, period);
    const f32 u = Fade(dx), v = Fade(dy);
    return Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v) * 1.41f;
}

f32 cNoise::Fractal(f32 x, f32 y, s32 octaves, s32 period) const
{
    f32 sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (s32 i = 0; i < octaves; ++i) {
        sum += Sample(x, y, period) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
        // The period doubles with the frequency, so a period given in first-octave cells still
        // tiles.
        period *= 2;
    }
    return sum / total;
}

f32 cNoise::Ridged(f32 x, f32 y, s32 octaves) const
{
    f32 sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (s32 i = 0; i < octaves; ++i) {
        // Folding at zero turns zero crossings into crests of 1, and squaring narrows them.
        const f32 ridge = 1.0f - std::fabs(Sample(x, y));
        sum += ridge * ridge * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
    }
    return sum / total;
}

} // namespace quorbel::tools
