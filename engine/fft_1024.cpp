// The 1024-point complex FFT of the unmask stage: iterative radix-2
// decimation in time on interleaved single-precision values, in place.
//
// Spans 1 and 2 run on the interleaved values, two butterflies side by side
// with (re, im) of one complex value next to the other's. The wider spans run
// on a split copy (all real parts, then all imaginary parts), four butterflies
// side by side, which needs no shuffles inside a butterfly; the last pass
// interleaves the values again. Each lane computes exactly the products and
// sums of the scalar butterfly:
//   t = b w:  re = b.re w.re + b.im (-w.im) = b.re w.re - b.im w.im
//             im = b.im w.re + b.re w.im
// (x + (-y) is x - y in IEEE arithmetic, and sums are commutative), with the
// conjugate twiddle of the inverse as a subtraction of the second product.
#include "engine_internal.h"
#include "simd_float4.h"

#include <cmath>
#include <cstring>

namespace vesperin_engine
{
void fft_build_plan (Fft1024& plan)
{
    for (uint32_t n = 0; n < FRAME_SIZE; ++n)
    {
        uint32_t reversed = 0;
        for (uint32_t bit = 0; bit < 10; ++bit)
            reversed |= ((n >> bit) & 1u) << (9 - bit);
        plan.bit_reverse[n] = static_cast<uint16_t> (reversed);
    }

    for (uint32_t k = 0; k < FRAME_SIZE / 2; ++k)
    {
        const float angle = -TWO_PI * static_cast<float> (k) / 1024.0f;
        plan.twiddles[k][0] = std::cos (angle);
        plan.twiddles[k][1] = std::sin (angle);
    }

    uint32_t swaps = 0, fixed = 0;
    for (uint32_t i = 0; i < FRAME_SIZE; ++i)
    {
        if (plan.bit_reverse[i] > i)
        {
            plan.swaps[swaps][0] = static_cast<uint16_t> (i);
            plan.swaps[swaps][1] = plan.bit_reverse[i];
            ++swaps;
        }
        else if (plan.bit_reverse[i] == i)
        {
            plan.fixed_points[fixed++] = static_cast<uint16_t> (i);
        }
    }

    for (uint32_t half = 2; half < FRAME_SIZE; half *= 2)
    {
        const uint32_t stride = FRAME_SIZE / (2 * half);
        for (uint32_t i = 0; i < half; ++i)
        {
            const float* w = plan.twiddles[i * stride];
            plan.stage_real[half - 2 + i] = w[0];
            plan.stage_imag[half - 2 + i] = w[1];
        }
    }
}

namespace
{
    /** t = b w for two complex values (see the top of this file). */
    template <bool inverse>
    F4 twiddle_product (F4 b, F4 w_real, F4 w_imag)
    {
        const F4 straight = b * w_real;
        const F4 crossed = f4_swap_pairs (b) * w_imag;
        return inverse ? straight - crossed : straight + crossed;
    }

    template <bool inverse, uint32_t size>
    void upper_stages (const Fft1024& plan, float* data);

    /** Spans 1 and 2, then the upper stages, on `size` values (1024 or 512). */
    template <bool inverse, uint32_t size>
    void stages (const Fft1024& plan, float* data)
    {
        // Spans 1 and 2 together, on blocks of four values held as (x0, x1) and (x2, x3).
        {
            const float* w0 = plan.twiddles[0];
            const F4 span1_real = f4_set (w0[0], w0[0], w0[0], w0[0]);
            const F4 span1_imag = f4_set (-w0[1], w0[1], -w0[1], w0[1]);
            const float* w1 = plan.twiddles[FRAME_SIZE / 4];
            const F4 span2_real = f4_set (w0[0], w0[0], w1[0], w1[0]);
            const F4 span2_imag = f4_set (-w0[1], w0[1], -w1[1], w1[1]);
            for (uint32_t block = 0; block < size; block += 4)
            {
                float* x = data + 2 * block;
                const F4 p = f4_load (x);
                const F4 q = f4_load (x + 4);
                // span 1: butterflies (x0, x1) and (x2, x3)
                const F4 a1 = f4_low_halves (p, q); // x0, x2
                const F4 b1 = f4_high_halves (p, q); // x1, x3
                const F4 t1 = twiddle_product<inverse> (b1, span1_real, span1_imag);
                const F4 sum1 = a1 + t1; // y0, y2
                const F4 difference1 = a1 - t1; // y1, y3
                // span 2: butterflies (y0, y2) and (y1, y3)
                const F4 a2 = f4_low_halves (sum1, difference1); // y0, y1
                const F4 b2 = f4_high_halves (sum1, difference1); // y2, y3
                const F4 t2 = twiddle_product<inverse> (b2, span2_real, span2_imag);
                f4_store (x, a2 + t2);
                f4_store (x + 4, a2 - t2);
            }
        }
        upper_stages<inverse, size> (plan, data);
    }

    /** Real and imaginary parts of four complex values. */
    struct C4
    {
        F4 re, im;
    };

    /** Four consecutive complex values, interleaved or split (imaginary parts `size` floats after the real ones). */
    template <bool interleaved, uint32_t size>
    VESPERIN_FORCE_INLINE C4 load_c4 (const float* data, uint32_t index)
    {
        if (interleaved)
        {
            const F4 low = f4_load (data + 2 * index);
            const F4 high = f4_load (data + 2 * index + 4);
            return { f4_even_of (low, high), f4_odd_of (low, high) };
        }
        return { f4_load (data + index), f4_load (data + size + index) };
    }

    template <bool interleaved, uint32_t size>
    VESPERIN_FORCE_INLINE void store_c4 (float* data, uint32_t index, C4 x)
    {
        if (interleaved)
        {
            f4_store (data + 2 * index, f4_interleave_low (x.re, x.im));
            f4_store (data + 2 * index + 4, f4_interleave_high (x.re, x.im));
            return;
        }
        f4_store (data + index, x.re);
        f4_store (data + size + index, x.im);
    }

    /** t = b w of four complex values (see the top of this file). */
    template <bool inverse>
    VESPERIN_FORCE_INLINE C4 twiddle_product_split (C4 b, F4 w_re, F4 w_im)
    {
        if (inverse)
            return { b.re * w_re + b.im * w_im, b.im * w_re - b.re * w_im };
        return { b.re * w_re - b.im * w_im, b.im * w_re + b.re * w_im };
    }

    VESPERIN_FORCE_INLINE C4 operator+ (C4 a, C4 b) { return { a.re + b.re, a.im + b.im }; }
    VESPERIN_FORCE_INLINE C4 operator- (C4 a, C4 b) { return { a.re - b.re, a.im - b.im }; }

    /** Spans h and 2h together: four values a quarter block apart pass
        through span h and then span 2h in registers, four butterflies side by
        side. Reads from `in` and writes to `out` (either may be interleaved);
        the pass with the last stage of the inverse also applies its scaling
        of 1/1024. */
    template <bool inverse, bool scaled, uint32_t half, uint32_t size, bool in_interleaved, bool out_interleaved>
    void fused_pass (const Fft1024& plan, const float* in, float* out)
    {
        const float* w_real = plan.stage_real + (half - 2);
        const float* w_imag = plan.stage_imag + (half - 2);
        const float* w2_real = plan.stage_real + (2 * half - 2);
        const float* w2_imag = plan.stage_imag + (2 * half - 2);
        const F4 scale = f4_set (1.0f / 1024.0f);
        for (uint32_t block = 0; block < size; block += 4 * half)
        {
            for (uint32_t i = 0; i < half; i += 4)
            {
                const uint32_t n0 = block + i, n1 = n0 + half, n2 = n1 + half, n3 = n2 + half;
                const F4 wr = f4_load (w_real + i);
                const F4 wi = f4_load (w_imag + i);
                // span h: (x0, x1) and (x2, x3), twiddle i of the stage
                const C4 a0 = load_c4<in_interleaved, size> (in, n0);
                const C4 a2 = load_c4<in_interleaved, size> (in, n2);
                const C4 t1 = twiddle_product_split<inverse> (load_c4<in_interleaved, size> (in, n1), wr, wi);
                const C4 t3 = twiddle_product_split<inverse> (load_c4<in_interleaved, size> (in, n3), wr, wi);
                const C4 y0 = a0 + t1;
                const C4 y1 = a0 - t1;
                const C4 y2 = a2 + t3;
                const C4 y3 = a2 - t3;
                // span 2h: (y0, y2) with twiddle i, (y1, y3) with twiddle i + h
                const C4 u2 = twiddle_product_split<inverse> (y2, f4_load (w2_real + i), f4_load (w2_imag + i));
                const C4 u3 = twiddle_product_split<inverse> (y3, f4_load (w2_real + half + i), f4_load (w2_imag + half + i));
                C4 z0 = y0 + u2, z2 = y0 - u2, z1 = y1 + u3, z3 = y1 - u3;
                if (scaled)
                {
                    z0 = { z0.re * scale, z0.im * scale };
                    z1 = { z1.re * scale, z1.im * scale };
                    z2 = { z2.re * scale, z2.im * scale };
                    z3 = { z3.re * scale, z3.im * scale };
                }
                store_c4<out_interleaved, size> (out, n0, z0);
                store_c4<out_interleaved, size> (out, n2, z2);
                store_c4<out_interleaved, size> (out, n1, z1);
                store_c4<out_interleaved, size> (out, n3, z3);
            }
        }
    }

    /** The last span (256) of the 512-point transform alone, from the split
        copy back to interleaved values, scaled like the fused passes. */
    template <bool inverse>
    void last_pass_512 (const Fft1024& plan, const float* in, float* out)
    {
        const float* w_real = plan.stage_real + (256 - 2);
        const float* w_imag = plan.stage_imag + (256 - 2);
        const F4 scale = f4_set (1.0f / 1024.0f);
        for (uint32_t i = 0; i < 256; i += 4)
        {
            const C4 a = load_c4<false, 512> (in, i);
            const C4 t = twiddle_product_split<inverse> (load_c4<false, 512> (in, i + 256), f4_load (w_real + i), f4_load (w_imag + i));
            C4 sum = a + t, difference = a - t;
            if (inverse)
            {
                sum = { sum.re * scale, sum.im * scale };
                difference = { difference.re * scale, difference.im * scale };
            }
            store_c4<true, 512> (out, i, sum);
            store_c4<true, 512> (out, i + 256, difference);
        }
    }

    /** Spans 4 .. size / 2 through a split copy, then (inverse only) every value times 1/1024. */
    template <bool inverse, uint32_t size>
    void upper_stages (const Fft1024& plan, float* data)
    {
        alignas (16) float split[2 * size];
        fused_pass<inverse, false, 4, size, true, false> (plan, data, split);
        fused_pass<inverse, false, 16, size, false, false> (plan, split, split);
        if (size == 1024)
        {
            fused_pass<inverse, false, 64, size, false, false> (plan, split, split);
            fused_pass<inverse, inverse, 256, size, false, true> (plan, split, data);
        }
        else
        {
            fused_pass<inverse, false, 64, size, false, false> (plan, split, split);
            last_pass_512<inverse> (plan, split, data);
        }
    }
} // namespace

void fft_1024_stages (const Fft1024& plan, float* data, bool inverse)
{
    if (inverse)
        stages<true, 1024> (plan, data);
    else
        stages<false, 1024> (plan, data);
}

void fft_512_stages (const Fft1024& plan, float* data, bool inverse)
{
    if (inverse)
        stages<true, 512> (plan, data);
    else
        stages<false, 512> (plan, data);
}

void fft_1024_upper_stages (const Fft1024& plan, float* data, bool inverse)
{
    if (inverse)
        upper_stages<true, 1024> (plan, data);
    else
        upper_stages<false, 1024> (plan, data);
}

void fft_1024 (const Fft1024& plan, float* data, bool inverse)
{
    // complex values move as whole 8-byte units
    for (const auto& swap : plan.swaps)
    {
        float* a = data + 2 * swap[0];
        float* b = data + 2 * swap[1];
        float held[2];
        std::memcpy (held, a, sizeof (held));
        std::memcpy (a, b, sizeof (held));
        std::memcpy (b, held, sizeof (held));
    }
    fft_1024_stages (plan, data, inverse);
}
} // namespace vesperin_engine
