// Base-10 logarithm and natural exponential of four floats at a time, for the
// unmask stage's per-bin levels and gains. Accurate to a few units in the
// last place (about 3e-7 relative), far finer than the 0.01 dB the display and
// the reductions need, and the same on every target (no library calls).
#pragma once

#include "simd_float4.h"

namespace vesperin_engine
{
/** log10(x) for positive normal x. */
VESPERIN_FORCE_INLINE F4 f4_log10 (F4 x)
{
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172
    F4 e;
    F4 m = f4_split_exponent (x, e);
    const F4 one = f4_set (1.0f);
    const F4 large = f4_select_less (f4_set (1.41421356f), m, one, f4_set (0.0f));
    m = m * (one - f4_set (0.5f) * large);
    e = e + large;
    const F4 s = (m - one) / (m + one);
    const F4 s2 = s * s;
    // 2 (s + s^3/3 + s^5/5 + s^7/7 + s^9/9): the next term is below 3e-9 of the result
    const F4 series = f4_set (2.0f / 9.0f) * s2 + f4_set (2.0f / 7.0f);
    const F4 p = ((series * s2 + f4_set (2.0f / 5.0f)) * s2 + f4_set (2.0f / 3.0f)) * s2 + f4_set (2.0f);
    const F4 ln_m = p * s;
    // log10 x = e log10(2) + ln(m) log10(e); log10(2) split so e log10(2) is exact in its upper part
    return e * f4_set (0.30102539f) + (e * f4_set (4.60503898e-6f) + ln_m * f4_set (0.43429448f));
}

/** exp(x), x clamped to [-87, 88] so the result stays a normal finite float. */
VESPERIN_FORCE_INLINE F4 f4_exp (F4 x)
{
    x = f4_max (f4_min (x, f4_set (88.0f)), f4_set (-87.0f));
    const F4 n = f4_round (x * f4_set (1.44269504f));
    // r = x - n ln 2 in two parts, |r| <= 0.35
    const F4 r = (x - n * f4_set (0.693145752f)) - n * f4_set (1.42860682e-6f);
    // Taylor series to r^7: the rest is below 5e-9 of the result
    F4 p = f4_set (1.0f / 5040.0f) * r + f4_set (1.0f / 720.0f);
    p = p * r + f4_set (1.0f / 120.0f);
    p = p * r + f4_set (1.0f / 24.0f);
    p = p * r + f4_set (1.0f / 6.0f);
    p = p * r + f4_set (0.5f);
    p = p * r + f4_set (1.0f);
    p = p * r + f4_set (1.0f);
    return p * f4_power_of_two (n);
}
} // namespace vesperin_engine
