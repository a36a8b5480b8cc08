// The spectral unmask stage: lowers the reverb in the bins the dry signal
// occupies, resynthesises it by overlap-add, and writes the display spectra.
#include "engine_internal.h"
#include "log_exp4.h"
#include "simd_float4.h"

#include <cmath>
#include <cstring>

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

    /** Two windowed real frames as one complex frame, a in the real and b in
        the imaginary parts, stored straight into bit-reversed order so the
        transform can skip its permutation. */
    void load_pair (const UnmaskStage& stage, const float* ring_a, const float* ring_b, float* spectrum, uint32_t r)
    {
        const uint16_t* reversed = stage.fft.bit_reverse;
        if ((r & 3u) != 0)
        {
            for (uint32_t j = 0; j < FRAME_SIZE; ++j)
            {
                const uint32_t q = (r + j) & (FRAME_SIZE - 1);
                float* slot = spectrum + 2 * reversed[j];
                slot[0] = ring_a[q] * stage.window[j];
                slot[1] = ring_b[q] * stage.window[j];
            }
            return;
        }

        // Samples 4m .. 4m + 3 land at reversed(4m) + 0, 512, 256 and 768.
        for (uint32_t j = 0; j < FRAME_SIZE; j += 4)
        {
            const uint32_t q = (r + j) & (FRAME_SIZE - 1);
            const F4 w = f4_load (stage.window + j);
            const F4 a = f4_load (ring_a + q) * w;
            const F4 b = f4_load (ring_b + q) * w;
            float* base = spectrum + 2 * reversed[j];
            const F4 low = f4_interleave_low (a, b);
            const F4 high = f4_interleave_high (a, b);
            f4_store2 (base, low);
            f4_store_high2 (base + 2 * 512, low);
            f4_store2 (base + 2 * 256, high);
            f4_store_high2 (base + 2 * 768, high);
        }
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

    /** sqrt(0.5 (|L_k|^2 + |R_k|^2)) x norm for bins 0 .. 512, from the
        transform Z of L + i R: |L_k|^2 + |R_k|^2 = (|Z_k|^2 + |Z_(N-k)|^2) / 2,
        so the two spectra need not be separated. */
    void magnitudes (const float* packed, float norm, float* out)
    {
        const auto one = [&] (uint32_t k)
        { out[k] = std::sqrt (0.25f * (power (packed, k) + power (packed, (FRAME_SIZE - k) & (FRAME_SIZE - 1)))) * norm; };
        const F4 quarter = f4_set (0.25f);
        const F4 scale = f4_set (norm);
        one (0);
        uint32_t k = 1;
        for (; k + 4 <= FRAME_SIZE / 2; k += 4) // bins k .. k + 3 and their mirrors N - k - 3 .. N - k
            f4_store (out + k, f4_sqrt (quarter * (power4 (packed, k) + f4_reverse (power4 (packed, FRAME_SIZE - k - 3)))) * scale);
        for (; k < NUM_BINS; ++k)
            one (k);
    }

    /** Multiplies every bin of the packed reverb spectrum by its gain and
        puts the bins into bit-reversed order in the same pass, ready for the
        inverse transform's stages. The gains are real and mirror-symmetric,
        so both packed channels take exactly their own gains. */
    void apply_gains_reversed (const Fft1024& plan, const float* gains, float* spectrum)
    {
        for (const auto& swap : plan.swaps)
        {
            const uint32_t i = swap[0], j = swap[1];
            const F4 at_i = f4_load2 (spectrum + 2 * i), at_j = f4_load2 (spectrum + 2 * j);
            f4_store2 (spectrum + 2 * i, at_j * f4_set (gains[j]));
            f4_store2 (spectrum + 2 * j, at_i * f4_set (gains[i]));
        }
        for (const uint16_t i : plan.fixed_points)
            f4_store2 (spectrum + 2 * i, f4_load2 (spectrum + 2 * i) * f4_set (gains[i]));
    }

    /** left[(r + j) mod 1024] += Re(frame[j]) w[j] 0.5 and right[..] the same
        with Im, four values at a time (r is a multiple of four on the hop
        grid; other starts go one by one). */
    void overlap_add (const UnmaskStage& stage, const float* frame, float* left, float* right, uint32_t r, bool mono)
    {
        const uint32_t imag = mono ? 0 : 1; // a mono reverb comes out the same in both channels, bit for bit
        if ((r & 3u) != 0)
        {
            for (uint32_t j = 0; j < FRAME_SIZE; ++j)
            {
                const uint32_t q = (r + j) & (FRAME_SIZE - 1);
                left[q] += frame[2 * j] * stage.window[j] * 0.5f;
                right[q] += frame[2 * j + imag] * stage.window[j] * 0.5f;
            }
            return;
        }
        const F4 half = f4_set (0.5f);
        for (uint32_t j = 0; j < FRAME_SIZE; j += 4)
        {
            const uint32_t q = (r + j) & (FRAME_SIZE - 1);
            const F4 v0 = f4_load (frame + 2 * j), v1 = f4_load (frame + 2 * j + 4);
            const F4 w = f4_load (stage.window + j);
            f4_store (left + q, f4_load (left + q) + f4_even_of (v0, v1) * w * half);
            const F4 im = mono ? f4_even_of (v0, v1) : f4_odd_of (v0, v1);
            f4_store (right + q, f4_load (right + q) + im * w * half);
        }
    }

    float interpolate (const float* values, uint32_t i, uint32_t i1, float f)
    {
        return values[i] + (values[i1] - values[i]) * f;
    }
} // namespace

void process_unmask_frame (UnmaskStage& stage, const ReverbParams& params, AnalysisSnapshot& snapshot)
{
    const uint32_t r = stage.ring_index; // the oldest sample
    const float sr = stage.sample_rate;
    const bool enabled = params.enabled >= 0.5f;

    // Two real frames per complex transform: dry left + i dry right and wet
    // left + i wet right. The right-channel work areas are not needed.
    float* const dry = stage.dry_spectrum_left;
    float* const wet = stage.wet_spectrum_left;
    const bool mono = std::memcmp (stage.wet_ring_left, stage.wet_ring_right, sizeof (stage.wet_ring_left)) == 0;
    load_pair (stage, stage.dry_ring_left, stage.dry_ring_right, dry, r);
    fft_1024_stages (stage.fft, dry, false);
    load_pair (stage, stage.wet_ring_left, stage.wet_ring_right, wet, r);
    fft_1024_stages (stage.fft, wet, false);

    const float unmask_scale = params.unmask * 0.01f * 24.0f;
    const float attack = unmask_smoothing_coefficient (params.attack_ms, sr);
    const float release = unmask_smoothing_coefficient (params.release_ms, sr);

    // One power mean of both channels, so the reduction is the same left and right.
    magnitudes (dry, stage.norm, stage.dry_magnitude);
    magnitudes (wet, stage.norm, stage.wet_magnitude);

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

    // 10^(-G/20); the mirrored bin keeps the spectrum conjugate-symmetric.
    // The gains are applied just before the inverse transforms: nothing in between reads the reverb spectra.
    float gains[FRAME_SIZE];
    for (k = 0; k < FRAME_SIZE / 2; k += 4)
        f4_store (gains + k, f4_exp (f4_set (-0.115129255f) * f4_load (stage.applied_reduction + k)));
    {
        float lanes[4];
        f4_store (lanes, f4_exp (f4_set (-0.115129255f * stage.applied_reduction[FRAME_SIZE / 2])));
        gains[FRAME_SIZE / 2] = lanes[0];
    }
    for (k = 1; k + 4 <= FRAME_SIZE / 2; k += 4) // bins k .. k + 3 to N - k - 3 .. N - k
        f4_store (gains + FRAME_SIZE - k - 3, f4_reverse (f4_load (gains + k)));
    for (; k < FRAME_SIZE / 2; ++k)
        gains[FRAME_SIZE - k] = gains[k];

    // the display spectra: interpolated between bins, then four logarithms at a time
    float display_dry[NUM_DISPLAY_BINS], display_wet[NUM_DISPLAY_BINS], display_reduction[NUM_DISPLAY_BINS];
    for (uint32_t j = 0; j < NUM_DISPLAY_BINS; ++j)
    {
        float pos = stage.display_bins[j];
        pos = pos < 0.0f ? 0.0f : (pos > 512.0f ? 512.0f : pos);
        const auto i = static_cast<uint32_t> (pos);
        const uint32_t i1 = (i < 511 ? i : 511) + 1;
        const float f = pos - static_cast<float> (i);

        display_dry[j] = interpolate (stage.dry_magnitude, i, i1, f);
        display_wet[j] = interpolate (stage.wet_magnitude, i, i1, f);
        display_reduction[j] = enabled ? interpolate (stage.applied_reduction, i, i1, f) : 0.0f;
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

    // Both reverb outputs are real: one inverse transform gives left in the
    // real and right in the imaginary parts. When both reverb channels are the
    // same (width 0), the real part serves both, so they stay identical.
    apply_gains_reversed (stage.fft, gains, wet);
    fft_1024_stages (stage.fft, wet, true);
    overlap_add (stage, wet, stage.output_ring_left, stage.output_ring_right, r, mono);
}
} // namespace vesperin_engine
