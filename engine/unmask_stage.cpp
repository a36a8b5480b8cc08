// The spectral unmask stage: lowers the reverb in the bins the dry signal
// occupies, resynthesises it by overlap-add, and writes the display spectra.
#include "engine_internal.h"
#include "log_exp4.h"
#include "simd_float4.h"

#include <cmath>

namespace vesperin_engine
{
float unmask_smoothing_coefficient (float time_ms, float sample_rate)
{
    // non-positive times jump straight to the target
    return time_ms > 0.0f ? std::exp (-256.0f / (time_ms * sample_rate * 0.001f)) : 0.0f;
}

float unmask_target (float d, float w, float unmask, float sensitivity_db)
{
    // dry bins at -70 - sensitivity dB count for nothing, from -25 - sensitivity dB fully
    float level = (20.0f * std::log10 (std::fmax (d, 0.00001f)) + sensitivity_db + 70.0f) / 45.0f;
    level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    return d / (0.7f * w + d + 0.00001f) * level * (unmask * 0.01f * 24.0f);
}

namespace
{
    /** fmax for numbers that are not NaN: the magnitudes and levels here never are. */
    float larger (float a, float b) { return a > b ? a : b; }

    /** f4_log10 of one value, so every bin takes the same logarithm. */
    float log10_of (float x)
    {
        float lanes[4];
        f4_store (lanes, f4_log10 (f4_set (x)));
        return lanes[0];
    }

    /** unmask_target with the unmask scale worked out once per hop. */
    float target_db (float d, float w, float unmask_scale, float sensitivity_db)
    {
        float level = (20.0f * log10_of (larger (d, 0.00001f)) + sensitivity_db + 70.0f) / 45.0f;
        level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
        return d / (0.7f * w + d + 0.00001f) * level * unmask_scale;
    }

    /** Rising follows the attack, falling (and equal) the release. Released to
        nothing, the reduction would otherwise settle on a denormal number
        (x c rounds back to x there) and slow every later hop. */
    float smooth_reduction (float previous, float target, float attack, float release)
    {
        const float smoothed = previous < target ? previous * attack + (1.0f - attack) * target
                                                 : previous * release + (1.0f - release) * target;
        return flush_denormal (smoothed);
    }

    /** The windowed frame, stored straight into bit-reversed order, so the
        forward transform can skip its permutation. */
    void load_frame (const UnmaskStage& stage, const float* ring, float* spectrum, uint32_t r)
    {
        const uint16_t* reversed = stage.fft.bit_reverse;
        if ((r & 3u) != 0)
        {
            for (uint32_t j = 0; j < FRAME_SIZE; ++j)
            {
                const uint32_t q = (r + j) & (FRAME_SIZE - 1);
                float* slot = spectrum + 2 * reversed[j];
                slot[0] = ring[q] * stage.window[j];
                slot[1] = 0.0f;
            }
            return;
        }

        // Samples 4m .. 4m + 3 land at reversed(4m) + 0, 512, 256 and 768.
        const F4 zero = f4_set (0.0f);
        for (uint32_t j = 0; j < FRAME_SIZE; j += 4)
        {
            const F4 windowed = f4_load (ring + ((r + j) & (FRAME_SIZE - 1))) * f4_load (stage.window + j);
            float* base = spectrum + 2 * reversed[j];
            const F4 low = f4_interleave_low (windowed, zero);
            const F4 high = f4_interleave_high (windowed, zero);
            f4_store2 (base, low);
            f4_store_high2 (base + 2 * 512, low);
            f4_store2 (base + 2 * 256, high);
            f4_store_high2 (base + 2 * 768, high);
        }
    }

    /** The forward transform of a windowed frame. Its values are real, so the
        first two stages need only the real products: the imaginary products
        they skip are all products with a zero, whose sums differ at most in
        the sign of a zero result. Four blocks of four go side by side: the
        block at bit-reversed position 4m holds the frame samples j0, j0 + 512,
        j0 + 256 and j0 + 768, j0 being the reversal of 4m. */
    void forward_transform (const UnmaskStage& stage, const float* ring, float* spectrum, uint32_t r)
    {
        const Fft1024& plan = stage.fft;
        if ((r & 3u) != 0)
        {
            load_frame (stage, ring, spectrum, r);
            fft_1024_stages (plan, spectrum, false);
            return;
        }

        const F4 w0 = f4_set (plan.twiddles[0][0]); // span 1 and the first butterfly of span 2
        const F4 w_real = f4_set (plan.twiddles[256][0]); // the second butterfly of span 2
        const F4 w_imag = f4_set (plan.twiddles[256][1]);
        const F4 zero = f4_set (0.0f);
        const auto windowed = [&] (uint32_t j)
        { return f4_load (ring + ((r + j) & (FRAME_SIZE - 1))) * f4_load (stage.window + j); };

        for (uint32_t j0 = 0; j0 < FRAME_SIZE / 4; j0 += 4)
        {
            const F4 x0 = windowed (j0);
            const F4 x1 = windowed (j0 + 512);
            const F4 x2 = windowed (j0 + 256);
            const F4 x3 = windowed (j0 + 768);
            // span 1: (x0, x1) and (x2, x3)
            const F4 t1 = x1 * w0;
            const F4 t3 = x3 * w0;
            const F4 y0 = x0 + t1;
            const F4 y1 = x0 - t1;
            const F4 y2 = x2 + t3;
            const F4 y3 = x2 - t3;
            // span 2: (y0, y2) and (y1, y3)
            const F4 u2 = y2 * w0;
            const F4 u3_real = y3 * w_real;
            const F4 u3_imag = y3 * w_imag;
            F4 a0 = y0 + u2, a1 = zero, a2 = y1 + u3_real, a3 = u3_imag;
            F4 b0 = y0 - u2, b1 = zero, b2 = y1 - u3_real, b3 = zero - u3_imag;
            f4_transpose (a0, a1, a2, a3);
            f4_transpose (b0, b1, b2, b3);
            const F4 first[4] = { a0, a1, a2, a3 };
            const F4 second[4] = { b0, b1, b2, b3 };
            for (uint32_t q = 0; q < 4; ++q)
            {
                float* block = spectrum + 2 * plan.bit_reverse[j0 + q];
                f4_store (block, first[q]);
                f4_store (block + 4, second[q]);
            }
        }
        fft_1024_upper_stages (plan, spectrum, false);
    }

    /** Position of complex value n < 512 in 9-bit bit-reversed order. */
    uint32_t reversed_512 (const Fft1024& plan, uint32_t n) { return plan.bit_reverse[n] >> 1u; }

    /** The forward transform of a windowed real frame as a 512-point complex
        transform of z[n] = x[2n] + i x[2n + 1], split into bins 0 .. 512 of
        the 1024-point spectrum:
          X[k] = E + W^k O,  X[512 - k] = conj (E - W^k O),
          E = (Z[k] + conj Z[512 - k]) / 2,  O = (Z[k] - conj Z[512 - k]) / 2i,
        W = e^(-2 pi i / 1024). Each channel has a transform of its own. Only
        the reverb takes it: its rounding differs from the complex transform's,
        and under a tone 100 dB louder that moved dry display values near the
        floor by up to 0.02 dB; the reverb's values move far less. */
    void forward_transform_real (const UnmaskStage& stage, const float* ring, float* spectrum, uint32_t r)
    {
        const Fft1024& plan = stage.fft;
        if ((r & 3u) != 0)
        {
            for (uint32_t n = 0; n < FRAME_SIZE / 2; ++n)
            {
                float* slot = spectrum + 2 * reversed_512 (plan, n);
                slot[0] = ring[(r + 2 * n) & (FRAME_SIZE - 1)] * stage.window[2 * n];
                slot[1] = ring[(r + 2 * n + 1) & (FRAME_SIZE - 1)] * stage.window[2 * n + 1];
            }
        }
        else
        {
            // z[4m] .. z[4m + 3] land at reversed(4m) + 0, 256, 128 and 384.
            for (uint32_t j = 0; j < FRAME_SIZE; j += 8)
            {
                const F4 a = f4_load (ring + ((r + j) & (FRAME_SIZE - 1))) * f4_load (stage.window + j);
                const F4 b = f4_load (ring + ((r + j + 4) & (FRAME_SIZE - 1))) * f4_load (stage.window + j + 4);
                float* base = spectrum + 2 * reversed_512 (plan, j / 2);
                f4_store2 (base, a);
                f4_store_high2 (base + 2 * 256, a);
                f4_store2 (base + 2 * 128, b);
                f4_store_high2 (base + 2 * 384, b);
            }
        }
        fft_512_stages (plan, spectrum, false);

        float* z = spectrum;
        const float re0 = z[0], im0 = z[1];
        z[0] = re0 + im0;
        z[1] = 0.0f;
        z[2 * 512] = re0 - im0;
        z[2 * 512 + 1] = 0.0f;
        z[2 * 256 + 1] = -z[2 * 256 + 1]; // W^256 = -i: X[256] = conj Z[256]

        // bins k .. k + 3 with their mirrors 512 - k .. 509 - k, the same steps per lane as the loop after it
        uint32_t k = 1;
        const F4 half = f4_set (0.5f);
        for (; k + 4 <= 256; k += 4)
        {
            float* p = z + 2 * k;
            float* q = z + 2 * (509 - k); // mirrors of k + 3 .. k, in that order
            const F4 p0 = f4_load (p), p1 = f4_load (p + 4);
            const F4 q0 = f4_load (q), q1 = f4_load (q + 4);
            const F4 w0 = f4_load (plan.twiddles[k]), w1 = f4_load (plan.twiddles[k + 2]);
            const F4 p_re = f4_even_of (p0, p1), p_im = f4_odd_of (p0, p1);
            const F4 q_re = f4_reverse (f4_even_of (q0, q1)), q_im = f4_reverse (f4_odd_of (q0, q1));
            const F4 c = f4_even_of (w0, w1), s = f4_odd_of (w0, w1);
            const F4 e_re = half * (p_re + q_re), e_im = half * (p_im - q_im);
            const F4 o_re = half * (p_im + q_im), o_im = half * (q_re - p_re);
            const F4 t_re = c * o_re - s * o_im, t_im = c * o_im + s * o_re;
            const F4 new_p_re = e_re + t_re, new_p_im = e_im + t_im;
            const F4 new_q_re = f4_reverse (e_re - t_re), new_q_im = f4_reverse (t_im - e_im);
            f4_store (p, f4_interleave_low (new_p_re, new_p_im));
            f4_store (p + 4, f4_interleave_high (new_p_re, new_p_im));
            f4_store (q, f4_interleave_low (new_q_re, new_q_im));
            f4_store (q + 4, f4_interleave_high (new_q_re, new_q_im));
        }
        for (; k < 256; ++k)
        {
            float* p = z + 2 * k;
            float* q = z + 2 * (512 - k);
            const float c = plan.twiddles[k][0], s = plan.twiddles[k][1];
            const float e_re = 0.5f * (p[0] + q[0]), e_im = 0.5f * (p[1] - q[1]);
            const float o_re = 0.5f * (p[1] + q[1]), o_im = 0.5f * (q[0] - p[0]);
            const float t_re = c * o_re - s * o_im, t_im = c * o_im + s * o_re;
            p[0] = e_re + t_re;
            p[1] = e_im + t_im;
            q[0] = e_re - t_re;
            q[1] = t_im - e_im;
        }
    }

    /** Bins 0 .. 512 times their gains, packed for the 512-point inverse as
        Z[k] = E + i O, E = X[k] + conj X[512 - k], O = (X[k] - conj X[512 - k]) conj W^k
        (the factor 1/2 of both is part of the inverse's scaling), in
        bit-reversed order; then the inverse, whose complex value n holds the
        frame samples 2n and 2n + 1. */
    void inverse_transform (const Fft1024& plan, const float* gains, const float* spectrum, float* frame)
    {
        {
            const float g0 = gains[0], g512 = gains[512];
            const float a_re = spectrum[0] * g0, a_im = spectrum[1] * g0;
            const float b_re = spectrum[2 * 512] * g512, b_im = spectrum[2 * 512 + 1] * g512;
            // W^0 = 1
            const float e_re = a_re + b_re, e_im = a_im - b_im;
            const float o_re = a_re - b_re, o_im = a_im + b_im;
            frame[0] = e_re - o_im;
            frame[1] = e_im + o_re;
            const float g = gains[256];
            float* slot = frame + 2 * reversed_512 (plan, 256);
            slot[0] = 2.0f * spectrum[2 * 256] * g; // W^256 = -i: Z[256] = 2 conj X[256]
            slot[1] = -2.0f * spectrum[2 * 256 + 1] * g;
        }
        // bins k .. k + 3 with their mirrors 512 - k .. 509 - k, the same steps per lane as the loop after it
        uint32_t k = 1;
        for (; k + 4 <= 256; k += 4)
        {
            const float* p = spectrum + 2 * k;
            const float* q = spectrum + 2 * (509 - k); // mirrors of k + 3 .. k, in that order
            const F4 p0 = f4_load (p), p1 = f4_load (p + 4);
            const F4 q0 = f4_load (q), q1 = f4_load (q + 4);
            const F4 w0 = f4_load (plan.twiddles[k]), w1 = f4_load (plan.twiddles[k + 2]);
            const F4 gp = f4_load (gains + k), gq = f4_reverse (f4_load (gains + 509 - k));
            const F4 a_re = f4_even_of (p0, p1) * gp, a_im = f4_odd_of (p0, p1) * gp;
            const F4 b_re = f4_reverse (f4_even_of (q0, q1)) * gq, b_im = f4_reverse (f4_odd_of (q0, q1)) * gq;
            const F4 c = f4_even_of (w0, w1), s = f4_odd_of (w0, w1);
            const F4 e_re = a_re + b_re, e_im = a_im - b_im;
            const F4 d_re = a_re - b_re, d_im = a_im + b_im;
            const F4 o_re = d_re * c + d_im * s, o_im = d_im * c - d_re * s;
            const F4 zk_re = e_re - o_im, zk_im = e_im + o_re;
            const F4 zq_re = e_re + o_im, zq_im = o_re - e_im;
            const F4 zk_low = f4_interleave_low (zk_re, zk_im), zk_high = f4_interleave_high (zk_re, zk_im);
            const F4 zq_low = f4_interleave_low (zq_re, zq_im), zq_high = f4_interleave_high (zq_re, zq_im);
            f4_store2 (frame + 2 * reversed_512 (plan, k), zk_low);
            f4_store_high2 (frame + 2 * reversed_512 (plan, k + 1), zk_low);
            f4_store2 (frame + 2 * reversed_512 (plan, k + 2), zk_high);
            f4_store_high2 (frame + 2 * reversed_512 (plan, k + 3), zk_high);
            f4_store2 (frame + 2 * reversed_512 (plan, 512 - k), zq_low);
            f4_store_high2 (frame + 2 * reversed_512 (plan, 511 - k), zq_low);
            f4_store2 (frame + 2 * reversed_512 (plan, 510 - k), zq_high);
            f4_store_high2 (frame + 2 * reversed_512 (plan, 509 - k), zq_high);
        }
        for (; k < 256; ++k)
        {
            const float* p = spectrum + 2 * k;
            const float* q = spectrum + 2 * (512 - k);
            const float gp = gains[k], gq = gains[512 - k];
            const float a_re = p[0] * gp, a_im = p[1] * gp;
            const float b_re = q[0] * gq, b_im = q[1] * gq;
            const float c = plan.twiddles[k][0], s = plan.twiddles[k][1];
            const float e_re = a_re + b_re, e_im = a_im - b_im;
            const float d_re = a_re - b_re, d_im = a_im + b_im;
            const float o_re = d_re * c + d_im * s, o_im = d_im * c - d_re * s;
            float* zk = frame + 2 * reversed_512 (plan, k);
            float* zq = frame + 2 * reversed_512 (plan, 512 - k);
            zk[0] = e_re - o_im;
            zk[1] = e_im + o_re;
            zq[0] = e_re + o_im;
            zq[1] = o_re - e_im;
        }
        fft_512_stages (plan, frame, true);
    }

    float power (const float* spectrum, uint32_t k)
    {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        return re * re + im * im;
    }

    /** Power of bins k .. k + 3: re re + im im each. */
    F4 power4 (const float* spectrum, uint32_t k)
    {
        const F4 v0 = f4_load (spectrum + 2 * k);
        const F4 v1 = f4_load (spectrum + 2 * k + 4);
        const F4 re = f4_even_of (v0, v1);
        const F4 im = f4_odd_of (v0, v1);
        return re * re + im * im;
    }

    /** sqrt(0.5 (left + right)) x norm for bins 0 .. 512 */
    void magnitudes (const float* left, const float* right, float norm, float* out)
    {
        const F4 half = f4_set (0.5f);
        const F4 scale = f4_set (norm);
        for (uint32_t k = 0; k + 4 <= NUM_BINS; k += 4)
            f4_store (out + k, f4_sqrt (half * (power4 (left, k) + power4 (right, k))) * scale);
        const uint32_t last = NUM_BINS - 1;
        out[last] = std::sqrt (0.5f * (power (left, last) + power (right, last))) * norm;
    }

    /** ring[(r + j) mod 1024] += frame[j] w[j] 0.5, four values at a time
        (r is a multiple of four on the hop grid; other starts go one by one). */
    void overlap_add (const UnmaskStage& stage, const float* frame, float* ring, uint32_t r)
    {
        if ((r & 3u) != 0)
        {
            for (uint32_t j = 0; j < FRAME_SIZE; ++j)
            {
                const uint32_t q = (r + j) & (FRAME_SIZE - 1);
                ring[q] += frame[j] * stage.window[j] * 0.5f;
            }
            return;
        }
        const F4 half = f4_set (0.5f);
        for (uint32_t j = 0; j < FRAME_SIZE; j += 4)
        {
            float* slot = ring + ((r + j) & (FRAME_SIZE - 1));
            f4_store (slot, f4_load (slot) + f4_load (frame + j) * f4_load (stage.window + j) * half);
        }
    }
} // namespace

void process_unmask_frame (UnmaskStage& stage, const ReverbParams& params, AnalysisSnapshot& snapshot)
{
    const uint32_t r = stage.ring_index; // the oldest sample
    const float sr = stage.sample_rate;
    const bool enabled = params.enabled >= 0.5f;

    forward_transform (stage, stage.dry_ring_left, stage.dry_spectrum_left, r);
    forward_transform_real (stage, stage.wet_ring_left, stage.wet_spectrum_left, r);
    forward_transform (stage, stage.dry_ring_right, stage.dry_spectrum_right, r);
    forward_transform_real (stage, stage.wet_ring_right, stage.wet_spectrum_right, r);

    const float unmask_scale = params.unmask * 0.01f * 24.0f;
    const float attack = unmask_smoothing_coefficient (params.attack_ms, sr);
    const float release = unmask_smoothing_coefficient (params.release_ms, sr);

    // One power mean of both channels, so the reduction is the same left and right.
    magnitudes (stage.dry_spectrum_left, stage.dry_spectrum_right, stage.norm, stage.dry_magnitude);
    magnitudes (stage.wet_spectrum_left, stage.wet_spectrum_right, stage.norm, stage.wet_magnitude);

    // Targets and attack/release smoothing four bins at a time, the same
    // steps per bin as smooth_reduction below.
    {
        const F4 zero = f4_set (0.0f), one = f4_set (1.0f);
        const F4 sensitivity = f4_set (params.sensitivity_db), scale = f4_set (unmask_scale);
        const F4 a = f4_set (attack), one_minus_a = f4_set (1.0f - attack);
        const F4 c = f4_set (release), one_minus_c = f4_set (1.0f - release);
        const F4 threshold = f4_set (FLUSH_THRESHOLD);
        for (uint32_t k = 0; k + 4 <= NUM_BINS; k += 4)
        {
            F4 target = zero;
            if (enabled)
            {
                const F4 d = f4_load (stage.dry_magnitude + k);
                const F4 log_d = f4_log10 (f4_max (d, f4_set (0.00001f)));
                F4 level = (f4_set (20.0f) * log_d + sensitivity + f4_set (70.0f)) / f4_set (45.0f);
                level = f4_select_less (level, zero, zero, f4_select_less (one, level, one, level));
                target = d / (f4_set (0.7f) * f4_load (stage.wet_magnitude + k) + d + f4_set (0.00001f)) * level * scale;
            }
            const F4 previous = f4_load (stage.reduction + k);
            const F4 rising = previous * a + one_minus_a * target;
            const F4 falling = previous * c + one_minus_c * target;
            f4_store (stage.reduction + k, f4_flush (f4_select_less (previous, target, rising, falling), threshold));
        }
        const uint32_t last = NUM_BINS - 1;
        const float target = enabled ? target_db (stage.dry_magnitude[last], stage.wet_magnitude[last], unmask_scale, params.sensitivity_db) : 0.0f;
        stage.reduction[last] = smooth_reduction (stage.reduction[last], target, attack, release);
    }

    // 1-2-1 spread across neighbouring bins; the edge bins repeat themselves.
    const auto spread = [&stage] (uint32_t k)
    {
        const float below = stage.reduction[k == 0 ? 0 : k - 1];
        const float above = stage.reduction[k == NUM_BINS - 1 ? NUM_BINS - 1 : k + 1];
        stage.applied_reduction[k] = 0.25f * below + 0.5f * stage.reduction[k] + 0.25f * above;
    };
    spread (0);
    uint32_t k = 1;
    for (; k + 4 <= NUM_BINS - 1; k += 4)
    {
        const F4 below = f4_load (stage.reduction + k - 1);
        const F4 above = f4_load (stage.reduction + k + 1);
        f4_store (stage.applied_reduction + k, f4_set (0.25f) * below + f4_set (0.5f) * f4_load (stage.reduction + k) + f4_set (0.25f) * above);
    }
    for (; k < NUM_BINS; ++k)
        spread (k);

    // 10^(-G/20) for bins 0 .. 512, applied as the inverse transforms pack the reverb spectra.
    float gains[NUM_BINS];
    for (k = 0; k < FRAME_SIZE / 2; k += 4)
        f4_store (gains + k, f4_exp (f4_set (-0.115129255f) * f4_load (stage.applied_reduction + k)));
    {
        float lanes[4];
        f4_store (lanes, f4_exp (f4_set (-0.115129255f * stage.applied_reduction[FRAME_SIZE / 2])));
        gains[FRAME_SIZE / 2] = lanes[0];
    }

    // the display spectra: interpolated between bins, then four logarithms at a time
    float display_dry[NUM_DISPLAY_BINS], display_wet[NUM_DISPLAY_BINS], display_reduction[NUM_DISPLAY_BINS];
    for (uint32_t j = 0; j < NUM_DISPLAY_BINS; j += 4)
    {
        // positions clamped to 0 .. 512 and split into bin and fraction, four at a time
        const F4 zero = f4_set (0.0f), top = f4_set (512.0f);
        F4 pos = f4_load (stage.display_bins + j);
        pos = f4_select_less (pos, zero, zero, pos);
        pos = f4_select_less (top, pos, top, pos);
        uint32_t bins[4];
        float fractions[4];
        f4_store (fractions, f4_split_whole (pos, bins));
        for (uint32_t lane = 0; lane < 4; ++lane)
        {
            const uint32_t i = bins[lane];
            const uint32_t i1 = (i < 511 ? i : 511) + 1;
            const float f = fractions[lane];
            display_dry[j + lane] = interpolate_bins (stage.dry_magnitude, i, i1, f);
            display_wet[j + lane] = interpolate_bins (stage.wet_magnitude, i, i1, f);
            display_reduction[j + lane] = enabled ? interpolate_bins (stage.applied_reduction, i, i1, f) : 0.0f;
        }
    }
    {
        const F4 floor_magnitude = f4_set (0.00001f), twenty = f4_set (20.0f);
        for (uint32_t j = 0; j < NUM_DISPLAY_BINS; j += 4)
        {
            const F4 g = f4_load (display_reduction + j);
            f4_store (snapshot.dry_db + j, twenty * f4_log10 (f4_max (f4_load (display_dry + j), floor_magnitude)));
            f4_store (snapshot.reduction_db + j, g);
            // magnitudes are measured before the reduction
            const F4 wet_db = twenty * f4_log10 (f4_max (f4_load (display_wet + j), floor_magnitude)) - g;
            f4_store (snapshot.wet_db + j, f4_max (wet_db, f4_set (-100.0f)));
        }
    }

    alignas (16) float frame[FRAME_SIZE];
    inverse_transform (stage.fft, gains, stage.wet_spectrum_left, frame);
    overlap_add (stage, frame, stage.output_ring_left, r);
    inverse_transform (stage.fft, gains, stage.wet_spectrum_right, frame);
    overlap_add (stage, frame, stage.output_ring_right, r);
}
} // namespace vesperin_engine
