// Four floats processed side by side: SSE2 where the compiler targets it (every
// x86-64 processor), plain per-lane code elsewhere or when VESPERIN_NO_SIMD is
// defined. Every operation is the IEEE single-precision operation of each
// lane, so both forms give the same bits as the scalar code they replace.
#pragma once

#include <cstdint>

#if ! defined(VESPERIN_NO_SIMD) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define VESPERIN_SSE2 1
#include <emmintrin.h>
#else
#define VESPERIN_SSE2 0
#include <cmath>
#include <cstring>
#endif

// For the small helpers of the inner loops that the compiler would otherwise call.
#if defined(__GNUC__) || defined(__clang__)
#define VESPERIN_FORCE_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
#define VESPERIN_FORCE_INLINE __forceinline
#else
#define VESPERIN_FORCE_INLINE inline
#endif

namespace vesperin_engine
{
#if VESPERIN_SSE2
struct F4
{
    __m128 v;
};

inline F4 f4_load (const float* p) { return { _mm_loadu_ps (p) }; }
inline void f4_store (float* p, F4 a) { _mm_storeu_ps (p, a.v); }
inline F4 f4_set (float x) { return { _mm_set1_ps (x) }; }
inline F4 f4_set (float a, float b, float c, float d) { return { _mm_setr_ps (a, b, c, d) }; }
inline F4 operator+ (F4 a, F4 b) { return { _mm_add_ps (a.v, b.v) }; }
inline F4 operator- (F4 a, F4 b) { return { _mm_sub_ps (a.v, b.v) }; }
inline F4 operator* (F4 a, F4 b) { return { _mm_mul_ps (a.v, b.v) }; }
inline F4 operator/ (F4 a, F4 b) { return { _mm_div_ps (a.v, b.v) }; }
inline F4 f4_sqrt (F4 a) { return { _mm_sqrt_ps (a.v) }; }
/** Lanes (0, 1, 2, 3) -> (1, 0, 3, 2): swaps the real and imaginary parts of two complex values. */
inline F4 f4_swap_pairs (F4 a) { return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (2, 3, 0, 1)) }; }
/** (a0, a1, b0, b1) */
inline F4 f4_low_halves (F4 a, F4 b) { return { _mm_movelh_ps (a.v, b.v) }; }
/** (a2, a3, b2, b3) */
inline F4 f4_high_halves (F4 a, F4 b) { return { _mm_movehl_ps (b.v, a.v) }; }
/** (a2, a3, b0, b1) */
inline F4 f4_high_low_halves (F4 a, F4 b) { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (1, 0, 3, 2)) }; }
/** All ones in the lanes that are set, zeros elsewhere: a mask for f4_blend. */
inline F4 f4_lane_mask (bool a, bool b, bool c, bool d)
{
    return { _mm_castsi128_ps (_mm_setr_epi32 (-static_cast<int> (a), -static_cast<int> (b), -static_cast<int> (c), -static_cast<int> (d))) };
}
/** a where the mask lane is all ones, else b */
inline F4 f4_blend (F4 mask, F4 a, F4 b) { return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) }; }
/** 0 where |x| < threshold, else x (also for NaN), as flush_denormal does. */
inline F4 f4_flush (F4 x, F4 threshold)
{
    // For a positive threshold and a magnitude (sign cleared), the integer
    // order of the bits is the float order, NaN above everything: the same
    // result as a float compare, with a shorter latency on the feedback paths.
    const __m128i magnitude = _mm_castps_si128 (_mm_andnot_ps (_mm_set1_ps (-0.0f), x.v));
    const __m128i largest_flushed = _mm_sub_epi32 (_mm_castps_si128 (threshold.v), _mm_set1_epi32 (1));
    return { _mm_and_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (magnitude, largest_flushed)), x.v) };
}
/** a < b ? x : y, per lane */
inline F4 f4_select_less (F4 a, F4 b, F4 x, F4 y)
{
    const __m128 m = _mm_cmplt_ps (a.v, b.v);
    return { _mm_or_ps (_mm_and_ps (m, x.v), _mm_andnot_ps (m, y.v)) };
}
/** a == b ? x : y, per lane */
inline F4 f4_select_equal (F4 a, F4 b, F4 x, F4 y)
{
    const __m128 m = _mm_cmpeq_ps (a.v, b.v);
    return { _mm_or_ps (_mm_and_ps (m, x.v), _mm_andnot_ps (m, y.v)) };
}
/** a > b ? a : b; the same as fmax for numbers that are not NaN and not both zero */
inline F4 f4_max (F4 a, F4 b) { return { _mm_max_ps (a.v, b.v) }; }
/** a < b ? a : b */
inline F4 f4_min (F4 a, F4 b) { return { _mm_min_ps (a.v, b.v) }; }
inline F4 f4_abs (F4 a) { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
/** -a: the sign flipped, as unary minus */
inline F4 f4_negate (F4 a) { return { _mm_xor_ps (_mm_set1_ps (-0.0f), a.v) }; }
/** (a0, b0, a1, b1) */
inline F4 f4_interleave_low (F4 a, F4 b) { return { _mm_unpacklo_ps (a.v, b.v) }; }
/** (a2, b2, a3, b3) */
inline F4 f4_interleave_high (F4 a, F4 b) { return { _mm_unpackhi_ps (a.v, b.v) }; }
/** Lanes 2 and 3 to p[0], p[1]. */
inline void f4_store_high2 (float* p, F4 a) { _mm_storeh_pi (reinterpret_cast<__m64*> (p), a.v); }
/** Lane 2 to *p, lane 3 to *q. */
inline void f4_store_lanes_2_3 (float* p, float* q, F4 a)
{
    const __m128 high = _mm_movehl_ps (a.v, a.v);
    _mm_store_ss (p, high);
    _mm_store_ss (q, _mm_shuffle_ps (high, high, _MM_SHUFFLE (1, 1, 1, 1)));
}
/** (a0, a2, b0, b2) */
inline F4 f4_even_of (F4 a, F4 b) { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0)) }; }
/** (a1, a3, b1, b3) */
inline F4 f4_odd_of (F4 a, F4 b) { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1)) }; }
/** Rows become columns. */
inline void f4_transpose (F4& a, F4& b, F4& c, F4& d) { _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v); }
/** Lanes 0 and 1 to p[0], p[1]. */
inline void f4_store2 (float* p, F4 a) { _mm_store_sd (reinterpret_cast<double*> (p), _mm_castps_pd (a.v)); }
/** (3, 2, 1, 0) */
inline F4 f4_reverse (F4 a) { return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (0, 1, 2, 3)) }; }
/** For positive normal x: the mantissa m in [1, 2) and the unbiased exponent e (as a float), x = m 2^e. */
inline F4 f4_split_exponent (F4 x, F4& exponent)
{
    const __m128i bits = _mm_castps_si128 (x.v);
    exponent = { _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127))) };
    return { _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f800000))) };
}
/** Nearest whole number, ties to even (the default rounding mode). */
inline F4 f4_round (F4 x) { return { _mm_cvtepi32_ps (_mm_cvtps_epi32 (x.v)) }; }
/** For x in [0, 2^31): the whole parts (truncated, as a cast to an integer) to
    whole[0..3], and x minus them. */
inline F4 f4_split_whole (F4 x, uint32_t* whole)
{
    const __m128i truncated = _mm_cvttps_epi32 (x.v);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (whole), truncated);
    return { _mm_sub_ps (x.v, _mm_cvtepi32_ps (truncated)) };
}
/** 2^n for whole n in [-126, 127]. */
inline F4 f4_power_of_two (F4 n)
{
    return { _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (_mm_cvtps_epi32 (n.v), _mm_set1_epi32 (127)), 23)) };
}
#else
struct F4
{
    float v[4];
};

inline F4 f4_load (const float* p)
{
    F4 r;
    std::memcpy (r.v, p, sizeof (r.v));
    return r;
}
inline void f4_store (float* p, F4 a) { std::memcpy (p, a.v, sizeof (a.v)); }
inline F4 f4_set (float x) { return { { x, x, x, x } }; }
inline F4 f4_set (float a, float b, float c, float d) { return { { a, b, c, d } }; }
inline F4 operator+ (F4 a, F4 b) { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
inline F4 operator- (F4 a, F4 b) { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
inline F4 operator* (F4 a, F4 b) { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }
inline F4 operator/ (F4 a, F4 b) { return { { a.v[0] / b.v[0], a.v[1] / b.v[1], a.v[2] / b.v[2], a.v[3] / b.v[3] } }; }
inline F4 f4_sqrt (F4 a) { return { { std::sqrt (a.v[0]), std::sqrt (a.v[1]), std::sqrt (a.v[2]), std::sqrt (a.v[3]) } }; }
inline F4 f4_swap_pairs (F4 a) { return { { a.v[1], a.v[0], a.v[3], a.v[2] } }; }
inline F4 f4_low_halves (F4 a, F4 b) { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }
inline F4 f4_high_halves (F4 a, F4 b) { return { { a.v[2], a.v[3], b.v[2], b.v[3] } }; }
inline F4 f4_high_low_halves (F4 a, F4 b) { return { { a.v[2], a.v[3], b.v[0], b.v[1] } }; }
inline F4 f4_lane_mask (bool a, bool b, bool c, bool d)
{
    const bool set[4] = { a, b, c, d };
    F4 r;
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t bits = set[i] ? 0xffffffffu : 0u;
        std::memcpy (&r.v[i], &bits, sizeof (bits));
    }
    return r;
}
inline F4 f4_blend (F4 mask, F4 a, F4 b)
{
    F4 r;
    for (int i = 0; i < 4; ++i)
    {
        uint32_t m, x, y;
        std::memcpy (&m, &mask.v[i], sizeof (m));
        std::memcpy (&x, &a.v[i], sizeof (x));
        std::memcpy (&y, &b.v[i], sizeof (y));
        const uint32_t bits = (m & x) | (~m & y);
        std::memcpy (&r.v[i], &bits, sizeof (bits));
    }
    return r;
}
inline F4 f4_flush (F4 x, F4 threshold)
{
    F4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (x.v[i] < threshold.v[i] && x.v[i] > -threshold.v[i]) ? 0.0f : x.v[i];
    return r;
}
inline F4 f4_select_less (F4 a, F4 b, F4 x, F4 y)
{
    F4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = a.v[i] < b.v[i] ? x.v[i] : y.v[i];
    return r;
}
inline F4 f4_select_equal (F4 a, F4 b, F4 x, F4 y)
{
    F4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = a.v[i] == b.v[i] ? x.v[i] : y.v[i];
    return r;
}
inline F4 f4_max (F4 a, F4 b) { return { { a.v[0] > b.v[0] ? a.v[0] : b.v[0], a.v[1] > b.v[1] ? a.v[1] : b.v[1], a.v[2] > b.v[2] ? a.v[2] : b.v[2], a.v[3] > b.v[3] ? a.v[3] : b.v[3] } }; }
inline F4 f4_min (F4 a, F4 b) { return { { a.v[0] < b.v[0] ? a.v[0] : b.v[0], a.v[1] < b.v[1] ? a.v[1] : b.v[1], a.v[2] < b.v[2] ? a.v[2] : b.v[2], a.v[3] < b.v[3] ? a.v[3] : b.v[3] } }; }
inline F4 f4_abs (F4 a) { return { { std::fabs (a.v[0]), std::fabs (a.v[1]), std::fabs (a.v[2]), std::fabs (a.v[3]) } }; }
inline F4 f4_negate (F4 a) { return { { -a.v[0], -a.v[1], -a.v[2], -a.v[3] } }; }
inline F4 f4_interleave_low (F4 a, F4 b) { return { { a.v[0], b.v[0], a.v[1], b.v[1] } }; }
inline F4 f4_interleave_high (F4 a, F4 b) { return { { a.v[2], b.v[2], a.v[3], b.v[3] } }; }
inline void f4_store_high2 (float* p, F4 a)
{
    p[0] = a.v[2];
    p[1] = a.v[3];
}
inline void f4_store_lanes_2_3 (float* p, float* q, F4 a)
{
    *p = a.v[2];
    *q = a.v[3];
}
inline F4 f4_even_of (F4 a, F4 b) { return { { a.v[0], a.v[2], b.v[0], b.v[2] } }; }
inline F4 f4_odd_of (F4 a, F4 b) { return { { a.v[1], a.v[3], b.v[1], b.v[3] } }; }
inline void f4_transpose (F4& a, F4& b, F4& c, F4& d)
{
    const F4 r[4] = { a, b, c, d };
    F4* out[4] = { &a, &b, &c, &d };
    for (int i = 0; i < 4; ++i)
        *out[i] = { { r[0].v[i], r[1].v[i], r[2].v[i], r[3].v[i] } };
}
inline void f4_store2 (float* p, F4 a)
{
    p[0] = a.v[0];
    p[1] = a.v[1];
}
inline F4 f4_reverse (F4 a) { return { { a.v[3], a.v[2], a.v[1], a.v[0] } }; }
inline F4 f4_split_exponent (F4 x, F4& exponent)
{
    F4 m;
    for (int i = 0; i < 4; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, &x.v[i], sizeof (bits));
        exponent.v[i] = static_cast<float> (static_cast<int32_t> (bits >> 23) - 127);
        bits = (bits & 0x007fffffu) | 0x3f800000u;
        std::memcpy (&m.v[i], &bits, sizeof (bits));
    }
    return m;
}
inline F4 f4_round (F4 x) { return { { std::nearbyint (x.v[0]), std::nearbyint (x.v[1]), std::nearbyint (x.v[2]), std::nearbyint (x.v[3]) } }; }
inline F4 f4_split_whole (F4 x, uint32_t* whole)
{
    F4 r;
    for (int i = 0; i < 4; ++i)
    {
        whole[i] = static_cast<uint32_t> (x.v[i]);
        r.v[i] = x.v[i] - static_cast<float> (whole[i]);
    }
    return r;
}
inline F4 f4_power_of_two (F4 n)
{
    F4 r;
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t bits = static_cast<uint32_t> (static_cast<int32_t> (n.v[i]) + 127) << 23;
        std::memcpy (&r.v[i], &bits, sizeof (bits));
    }
    return r;
}
#endif
} // namespace vesperin_engine
