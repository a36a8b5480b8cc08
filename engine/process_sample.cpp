// The per-sample reverb core: one stereo input sample in, one stereo output
// sample out.
//
// process_block takes the samples of a block in runs of up to 32 and carries
// each run through one stage after the other. A run never crosses a
// coefficient update, a rotation refresh, an unmask hop or the end of the
// history rings, and it is never longer than the shortest delay a stage reads
// back (run_limit), so every delay read sees exactly the value that the
// sample-by-sample order reads. Every value is computed with the operations
// and in the order of that order (plain_path.cpp keeps it as the reference);
// what runs side by side is only what is independent: the samples of a run
// in the stages without feedback inside the run, the 16 lines, the two
// channels of the tone filters.
#include "engine_internal.h"
#include "simd_float4.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace vesperin_engine
{
// clang-format off
const float EARLY_TAP_MS[NUM_EARLY_TAPS] = {
    5.3f, 8.7f, 13.1f, 19.3f, 27.7f, 36.1f, 45.7f, 58.3f, 70.1f, 83.9f, 101.3f, 127.1f
};

// Left-channel gains; the right channel flips the sign of taps 1, 4, 7 and 10.
const float EARLY_TAP_GAINS[NUM_EARLY_TAPS] = {
    0.32f, -0.27f, 0.24f, 0.21f, -0.18f, 0.16f, 0.14f, -0.12f, 0.1f, 0.085f, -0.07f, 0.055f
};
// clang-format on

namespace
{
    constexpr uint32_t MAX_RUN = 32; // the coefficient update period

    float clampf (float x, float low, float high)
    {
        x = x < low ? low : x; // lower bound first
        return x > high ? high : x;
    }

    float sanitize_input (float x)
    {
        return std::isfinite (x) ? clampf (x, -64.0f, 64.0f) : 0.0f;
    }

    /** sanitize_input of n values, four at a time: the same values (the bounds
        are never NaN, and at a bound either order of the compare gives it). */
    void sanitize_inputs (const float* in, float* out, uint32_t n)
    {
        const F4 low = f4_set (-64.0f), high = f4_set (64.0f);
        const F4 infinity = f4_set (INFINITY), zero = f4_set (0.0f);
        uint32_t k = 0;
        for (; k + 4 <= n; k += 4)
        {
            const F4 x = f4_load (in + k);
            f4_store (out + k, f4_select_less (f4_abs (x), infinity, f4_min (f4_max (x, low), high), zero));
        }
        for (; k < n; ++k)
            out[k] = sanitize_input (in[k]);
    }

    float early_tap_gain (uint32_t t, uint32_t ch)
    {
        return (ch == 1 && t % 3 == 1) ? -EARLY_TAP_GAINS[t] : EARLY_TAP_GAINS[t];
    }
} // namespace

void refresh_read_positions (ReverbCore& core)
{
    uint32_t limit = MAX_RUN;
    const auto split = [] (float d, uint32_t& whole, float& fraction)
    {
        whole = static_cast<uint32_t> (d);
        fraction = d - static_cast<float> (whole);
    };

    // the lines are read before they are written: a run must not reach the values it writes
    for (uint32_t i = 0; i < NUM_LINES; ++i)
    {
        split (clampf (core.line_delays[i], 1.0f, max_read_delay (core.lines[i])), core.line_whole[i], core.line_fraction[i]);
        limit = core.line_whole[i] < limit ? core.line_whole[i] : limit;
    }

    // The early lines are written before they are read; the run's writes must
    // not overwrite what its longest tap still reads.
    for (uint32_t ch = 0; ch < 2; ++ch)
    {
        const DelayLine& line = ch == 0 ? core.early_left : core.early_right;
        const float spread = 1.0f + 0.037f * static_cast<float> (ch);
        const float upper = max_read_delay (line);
        uint32_t longest = 0;
        for (uint32_t t = 0; t < NUM_EARLY_TAPS; ++t)
        {
            const float d = clampf (EARLY_TAP_MS[t] * core.profile.early_size * spread * core.sample_rate * 0.001f, 1.0f, upper);
            split (d, core.early_whole[ch][t], core.early_fraction[ch][t]);
            longest = core.early_whole[ch][t] > longest ? core.early_whole[ch][t] : longest;
        }
        const uint32_t room = line.length - longest;
        limit = room < limit ? room : limit;
    }

    for (uint32_t k = 0; k < 2 * NUM_DIFFUSERS; ++k)
    {
        const AllpassDiffuser& d = k < NUM_DIFFUSERS ? core.diffusers_left[k] : core.diffusers_right[k - NUM_DIFFUSERS];
        const auto whole = static_cast<uint32_t> (clampf (d.delay, 1.0f, max_read_delay (d.line)));
        limit = whole < limit ? whole : limit;
    }

    core.run_limit = limit < 1 ? 1 : limit;
}

namespace
{
    /** The per-sample values of a run that come from the smoothed parameters. */
    struct RunParameters
    {
        float predelay[MAX_RUN]; // samples
        float width[MAX_RUN];
        float enabled[MAX_RUN], solo[MAX_RUN], delta[MAX_RUN], bypass[MAX_RUN], amount[MAX_RUN];
        bool steady; // every value the same for the whole run
    };

    /** One step of the parameter smoothing, four fields at a time. */
    void smooth_parameters (ReverbEngine& engine)
    {
        float* current = &engine.current.mode;
        const float* target = &engine.target.mode;
        static_assert (sizeof (ReverbParams) == 16 * sizeof (float), "ReverbParams must be 16 packed floats");

        // continuous fields 1-11: one-pole glide, snapping once within 0.01 %
        const F4 k = f4_set (engine.smoothing_coefficient);
        const F4 one = f4_set (1.0f);
        const F4 tolerance = f4_set (0.0001f);
        for (uint32_t i = 0; i < 12; i += 4)
        {
            const F4 c = f4_load (current + i);
            const F4 t = f4_load (target + i);
            const F4 delta = t - c;
            // |t| is never NaN, so max is fmax here
            const F4 threshold = f4_max (f4_abs (t), one) * tolerance;
            f4_store (current + i, f4_select_less (f4_abs (delta), threshold, t, c + k * delta));
        }

        // switches 12-15: linear 5 ms ramp (the clamp's bounds are never equal to a NaN-free step's)
        const F4 c = f4_load (current + 12);
        const F4 step = f4_min (f4_max (f4_load (target + 12) - c, f4_set (-engine.switch_step)), f4_set (engine.switch_step));
        f4_store (current + 12, c + step);

        // the mode's constants fade through the core's profile instead
        current[0] = target[0];
    }

    void record_parameters (const ReverbEngine& engine, RunParameters& run, uint32_t k)
    {
        const ReverbParams& c = engine.current;
        run.predelay[k] = c.predelay_ms * engine.core.sample_rate * 0.001f;
        run.width[k] = c.width * 0.01f;
        run.enabled[k] = c.enabled;
        run.solo[k] = c.solo;
        run.delta[k] = c.delta;
        run.bypass[k] = c.bypass;
        run.amount[k] = c.amount * 0.01f;
    }

    //==========================================================================
    // Delay lines, a run at a time

    /** The count values that start `back` slots behind the write position,
        oldest first; copied into scratch when they wrap around the buffer end. */
    const float* read_span (const DelayLine& line, uint32_t back, uint32_t count, float* scratch)
    {
        uint32_t start = line.position + line.length - back;
        if (start >= line.length)
            start -= line.length;
        if (start + count <= line.length)
            return line.buffer + start;
        const uint32_t first = line.length - start;
        for (uint32_t k = 0; k < first; ++k)
            scratch[k] = line.buffer[start + k];
        for (uint32_t k = first; k < count; ++k)
            scratch[k] = line.buffer[k - first];
        return scratch;
    }

    /** Stores n values that are already flushed and advances the position. */
    template <uint32_t N>
    void write_span (DelayLine& line, const float* values, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        const uint32_t room = line.length - line.position;
        const uint32_t first = n < room ? n : room;
        float* slot = line.buffer + line.position;
        if (N != 0 && N % 4 == 0 && n < room)
        {
            // a whole run without wrap: plain vector copies (a generic copy loop
            // became a string move, slow to start for so few bytes)
            for (uint32_t k = 0; k < N; k += 4)
                f4_store (slot + k, f4_load (values + k));
            line.position += n;
            return;
        }
        for (uint32_t k = 0; k < first; ++k)
            slot[k] = values[k];
        for (uint32_t k = first; k < n; ++k)
            line.buffer[k - first] = values[k];
        line.position = n < room ? line.position + n : n - room;
    }

    /** out[k] = a + (b - a) f with a the newer and b the older of two neighbours, as delay_read. */
    template <uint32_t N>
    void interpolate_span (const float* span, float fraction, float* out, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        for (uint32_t k = 0; k < n; ++k)
        {
            const float a = span[k + 1];
            const float b = span[k];
            out[k] = a + (b - a) * fraction;
        }
    }

    /** out[k] = flush_denormal (in[k]), four at a time. */
    template <uint32_t N>
    void flush_span (const float* in, float* out, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        const F4 threshold = f4_set (FLUSH_THRESHOLD);
        uint32_t k = 0;
        for (; k + 4 <= n; k += 4)
            f4_store (out + k, f4_flush (f4_load (in + k), threshold));
        for (; k < n; ++k)
            out[k] = flush_denormal (in[k]);
    }

    /** Per channel: pre-delay, early reflections (written before they are read) and the diffusers. */
    template <uint32_t N>
    void process_input_stages (ReverbCore& core, uint32_t ch, const float* x, const RunParameters& run, float* early, float* diffused, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        DelayLine& predelay = ch == 0 ? core.predelay_left : core.predelay_right;
        DelayLine& early_line = ch == 0 ? core.early_left : core.early_right;
        AllpassDiffuser* diffusers = ch == 0 ? core.diffusers_left : core.diffusers_right;

        float p[MAX_RUN] = {}; // every one of the run's n is written below; the compiler cannot tell
        float stored[MAX_RUN];
        float scratch[MAX_RUN + 1];
        const float upper = max_read_delay (predelay);
        const float d = run.predelay[0] < upper ? run.predelay[0] : upper;
        if (run.steady && d >= 1.0f && static_cast<uint32_t> (d) >= n)
        {
            // a constant delay of at least a run: every read is older than the run
            const auto whole = static_cast<uint32_t> (d);
            interpolate_span<N> (read_span (predelay, whole + 1, n + 1, scratch), d - static_cast<float> (whole), p, n);
            flush_span<N> (x, stored, n);
            write_span<N> (predelay, stored, n);
        }
        else
        {
            for (uint32_t k = 0; k < n; ++k)
                p[k] = process_predelay (predelay, x[k], run.predelay[k]);
        }

        flush_span<N> (p, stored, n);
        write_span<N> (early_line, stored, n);

        // The taps summed in order from 0, four samples at a time in registers.
        const float* spans[NUM_EARLY_TAPS];
        float tap_scratch[NUM_EARLY_TAPS][MAX_RUN + 1];
        float gains[NUM_EARLY_TAPS];
        F4 fraction_lanes[NUM_EARLY_TAPS], gain_lanes[NUM_EARLY_TAPS];
        const float* fractions = core.early_fraction[ch];
        for (uint32_t t = 0; t < NUM_EARLY_TAPS; ++t)
        {
            // the position already stands n slots further, after the run's writes
            spans[t] = read_span (early_line, core.early_whole[ch][t] + n, n + 1, tap_scratch[t]);
            gains[t] = early_tap_gain (t, ch);
            fraction_lanes[t] = f4_set (fractions[t]);
            gain_lanes[t] = f4_set (gains[t]);
        }
        uint32_t k = 0;
        for (; k + 4 <= n; k += 4)
        {
            F4 sum = f4_set (0.0f);
            for (uint32_t t = 0; t < NUM_EARLY_TAPS; ++t)
            {
                const F4 a = f4_load (spans[t] + k + 1);
                const F4 b = f4_load (spans[t] + k);
                sum = sum + (a + (b - a) * fraction_lanes[t]) * gain_lanes[t];
            }
            f4_store (early + k, sum);
        }
        for (; k < n; ++k)
        {
            float sum = 0.0f;
            for (uint32_t t = 0; t < NUM_EARLY_TAPS; ++t)
            {
                const float a = spans[t][k + 1];
                const float b = spans[t][k];
                sum += (a + (b - a) * fractions[t]) * gains[t];
            }
            early[k] = sum;
        }

        // Allpass diffusers in series. Their delays are at least a run long,
        // so a run reads only values written before it.
        const float* input = p;
        for (uint32_t d = 0; d < NUM_DIFFUSERS; ++d)
        {
            AllpassDiffuser& diffuser = diffusers[d];
            const float g = core.diffuser_gains[NUM_DIFFUSERS * ch + d];
            const float delay = clampf (diffuser.delay, 1.0f, max_read_delay (diffuser.line));
            const auto whole = static_cast<uint32_t> (delay);
            const float fraction = delay - static_cast<float> (whole);
            const float* span = read_span (diffuser.line, whole + 1, n + 1, scratch);

            float v[MAX_RUN];
            interpolate_span<N> (span, fraction, v, n);
            float feedback[MAX_RUN];
            const F4 gain = f4_set (g);
            const F4 threshold = f4_set (FLUSH_THRESHOLD);
            uint32_t k = 0;
            for (; k + 4 <= n; k += 4)
            {
                const F4 x = f4_load (input + k); // input and diffused are the same array after the first diffuser
                const F4 y = f4_load (v + k) - gain * x;
                f4_store (diffused + k, y);
                f4_store (feedback + k, f4_flush (x + gain * y, threshold));
            }
            for (; k < n; ++k)
            {
                const float x = input[k];
                const float y = v[k] - g * x;
                diffused[k] = y;
                feedback[k] = flush_denormal (x + g * y);
            }
            write_span<N> (diffuser.line, feedback, n);
            input = diffused;
        }
    }

    //==========================================================================
    // Feedback delay network

    struct LateSums
    {
        float left[MAX_RUN], right[MAX_RUN];
    };

    template <uint32_t N>
    void advance_lfos (ReverbCore& core, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        F4 s0 = f4_load (core.lfo_sin), s1 = f4_load (core.lfo_sin + 4);
        F4 c0 = f4_load (core.lfo_cos), c1 = f4_load (core.lfo_cos + 4);
        const F4 ss0 = f4_load (core.lfo_step_sin), ss1 = f4_load (core.lfo_step_sin + 4);
        const F4 sc0 = f4_load (core.lfo_step_cos), sc1 = f4_load (core.lfo_step_cos + 4);

        const auto advance = [&]
        {
            const F4 new_s0 = s0 * sc0 + c0 * ss0;
            const F4 new_s1 = s1 * sc1 + c1 * ss1;
            c0 = c0 * sc0 - s0 * ss0;
            c1 = c1 * sc1 - s1 * ss1;
            s0 = new_s0;
            s1 = new_s1;
        };

        advance();
        // Rotation refresh every 32 samples (a run starts at the one that is due):
        // the half-angle tangent x gives sin and cos.
        if ((core.fdn_counter & 31u) == 0)
        {
            f4_store (core.lfo_sin, s0);
            f4_store (core.lfo_sin + 4, s1);
            for (uint32_t i = 0; i < NUM_LFOS; ++i)
            {
                const float x = 0.25f * core.profile.mod_depth * core.lfo_sin[i];
                core.rotation_sin[i] = 2.0f * x / (1.0f + x * x);
                core.rotation_cos[i] = (1.0f - x * x) / (1.0f + x * x);
            }
        }
        for (uint32_t k = 1; k < n; ++k)
            advance();

        // A run never crosses a multiple of 32 steps, so a multiple of 65536
        // can only be reached by its last step.
        core.fdn_counter += n;
        if ((core.fdn_counter & 0xffffu) == 0)
        {
            f4_store (core.lfo_sin, s0);
            f4_store (core.lfo_sin + 4, s1);
            f4_store (core.lfo_cos, c0);
            f4_store (core.lfo_cos + 4, c1);
            normalise_lfo_phasors (core);
            s0 = f4_load (core.lfo_sin);
            s1 = f4_load (core.lfo_sin + 4);
            c0 = f4_load (core.lfo_cos);
            c1 = f4_load (core.lfo_cos + 4);
        }

        f4_store (core.lfo_sin, s0);
        f4_store (core.lfo_sin + 4, s1);
        f4_store (core.lfo_cos, c0);
        f4_store (core.lfo_cos + 4, c1);
    }

    /** The unnormalised 16-point Walsh-Hadamard transform, in the order of
        the scalar form: spans 1, 2, 4, 8, each butterfly (a, b) -> (a + b, a - b).
        In: vector j holds lines j, j + 4, j + 8, j + 12, so spans 1 and 2 pair
        whole vectors; a transpose then gives vector q = lines 4q .. 4q + 3,
        where spans 4 and 8 pair whole vectors too. Out: that second layout. */
    VESPERIN_FORCE_INLINE void hadamard_16 (F4 (&x)[4])
    {
        for (uint32_t span = 1; span <= 2; span *= 2)
        {
            for (uint32_t j = 0; j < 4; ++j)
            {
                if ((j & span) != 0)
                    continue;
                const F4 a = x[j], b = x[j + span];
                x[j] = a + b;
                x[j + span] = a - b;
            }
        }
        f4_transpose (x[0], x[1], x[2], x[3]);
        for (uint32_t span = 1; span <= 2; span *= 2)
        {
            for (uint32_t q = 0; q < 4; ++q)
            {
                if ((q & span) != 0)
                    continue;
                const F4 a = x[q], b = x[q + span];
                x[q] = a + b;
                x[q + span] = a - b;
            }
        }
    }

    template <uint32_t N>
    void process_network (ReverbCore& core, const float* diffused_left, const float* diffused_right, LateSums& late, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        advance_lfos<N> (core, n);

        // Line reads for the whole run: all of them are older than the run.
        // Padded to whole groups of four samples for the transposes below.
        const uint32_t groups = (n + 3) / 4;
        float reads[NUM_LINES][MAX_RUN];
        float scratch[MAX_RUN + 1];
        for (uint32_t i = 0; i < NUM_LINES; ++i)
        {
            interpolate_span<N> (read_span (core.lines[i], core.line_whole[i] + 1, n + 1, scratch), core.line_fraction[i], reads[i], n);
            for (uint32_t k = n; k < 4 * groups; ++k)
                reads[i][k] = 0.0f;
        }

        // sample-major copies: by_sample[k][4j .. 4j + 3] = lines j, j + 4, j + 8, j + 12 at sample k
        float by_sample[MAX_RUN][NUM_LINES];
        for (uint32_t g = 0; g < groups; ++g)
        {
            for (uint32_t j = 0; j < 4; ++j)
            {
                F4 a = f4_load (reads[j] + 4 * g), b = f4_load (reads[j + 4] + 4 * g);
                F4 c = f4_load (reads[j + 8] + 4 * g), d = f4_load (reads[j + 12] + 4 * g);
                f4_transpose (a, b, c, d);
                f4_store (by_sample[4 * g] + 4 * j, a);
                f4_store (by_sample[4 * g + 1] + 4 * j, b);
                f4_store (by_sample[4 * g + 2] + 4 * j, c);
                f4_store (by_sample[4 * g + 3] + 4 * j, d);
            }
        }

        // Output taps use the undamped reads, summed line by line from 0, four
        // samples at a time in registers (the padding lanes are never used).
        {
            const F4 quarter = f4_set (0.25f);
            for (uint32_t g = 0; g < groups; ++g)
            {
                F4 left = f4_set (0.0f), right = f4_set (0.0f);
                for (uint32_t i = 0; i < NUM_LINES; ++i)
                {
                    const F4 tap = quarter * f4_load (reads[i] + 4 * g);
                    left = (i & 1u) != 0 ? left - tap : left + tap;
                    right = (i & 2u) != 0 ? right - tap : right + tap;
                }
                f4_store (late.left + 4 * g, left);
                f4_store (late.right + 4 * g, right);
            }
        }

        // Per sample, the 16 lines side by side (vector j: lines j, j + 4, j + 8,
        // j + 12): damping, decay, rotation, mix, input.
        const auto gather = [] (const float* v, uint32_t j)
        { return f4_set (v[j], v[j + 4], v[j + 8], v[j + 12]); };
        F4 lowpass[4], gain_low[4], gain_high[4];
        for (uint32_t j = 0; j < 4; ++j)
        {
            lowpass[j] = gather (core.line_lowpass, j);
            gain_low[j] = gather (core.line_gain_low, j);
            gain_high[j] = gather (core.line_gain_high, j);
        }
        // Pair k rotates lines 2k and 2k + 1: vectors 0 and 1 hold the even pairs
        // in lanes 0 .. 3, vectors 2 and 3 the odd ones.
        const float* rc = core.rotation_cos;
        const float* rs = core.rotation_sin;
        const F4 cos_even = f4_set (rc[0], rc[2], rc[4], rc[6]), sin_even = f4_set (rs[0], rs[2], rs[4], rs[6]);
        const F4 cos_odd = f4_set (rc[1], rc[3], rc[5], rc[7]), sin_odd = f4_set (rs[1], rs[3], rs[5], rs[7]);
        const F4 damping = f4_set (core.damping_coefficient);
        const F4 undamped = f4_set (1.0f - core.damping_coefficient);
        const F4 quarter = f4_set (0.25f);
        const F4 threshold = f4_set (FLUSH_THRESHOLD);
        const float input_scale = 0.25f * core.profile.input_gain;

        // The diffused input of each group of four lines, scaled, for the
        // whole run: dL enters negated when bit 2 of the line index is set, dR
        // when bit 3 is.
        float line_inputs[4][MAX_RUN];
        {
            const F4 scale = f4_set (input_scale);
            uint32_t k = 0;
            for (; k + 4 <= n; k += 4)
            {
                const F4 dl = f4_load (diffused_left + k);
                const F4 dr = f4_load (diffused_right + k);
                const F4 negated_dr = f4_negate (dr);
                f4_store (line_inputs[0] + k, scale * (dr + dl));
                f4_store (line_inputs[1] + k, scale * (dr - dl));
                f4_store (line_inputs[2] + k, scale * (negated_dr + dl));
                f4_store (line_inputs[3] + k, scale * (negated_dr - dl));
            }
            for (; k < n; ++k)
            {
                const float dl = diffused_left[k];
                const float dr = diffused_right[k];
                const float inputs[4] = { dr + dl, dr - dl, -dr + dl, -dr - dl };
                for (uint32_t q = 0; q < 4; ++q)
                    line_inputs[q][k] = input_scale * inputs[q];
            }
        }

        float written[MAX_RUN][NUM_LINES]; // sample-major, like by_sample
        for (uint32_t k = 0; k < n; ++k)
        {
            F4 o[4];
            for (uint32_t j = 0; j < 4; ++j)
            {
                const F4 v = f4_load (by_sample[k] + 4 * j);
                lowpass[j] = f4_flush (damping * lowpass[j] + undamped * v, threshold);
                o[j] = gain_low[j] * lowpass[j] + gain_high[j] * (v - lowpass[j]);
            }
            // r_2k = c o_2k - s o_2k+1, r_2k+1 = s o_2k + c o_2k+1
            F4 mixed[4] = { cos_even * o[0] - sin_even * o[1],
                            sin_even * o[0] + cos_even * o[1],
                            cos_odd * o[2] - sin_odd * o[3],
                            sin_odd * o[2] + cos_odd * o[3] };
            hadamard_16 (mixed);

            for (uint32_t q = 0; q < 4; ++q)
                f4_store (written[k] + 4 * q, f4_flush (quarter * mixed[q] + f4_set (line_inputs[q][k]), threshold));
        }
        for (uint32_t j = 0; j < 4; ++j)
        {
            float lanes[4];
            f4_store (lanes, lowpass[j]);
            for (uint32_t lane = 0; lane < 4; ++lane)
                core.line_lowpass[j + 4 * lane] = lanes[lane];
        }
        for (uint32_t k = n; k < 4 * groups; ++k)
            for (uint32_t i = 0; i < NUM_LINES; ++i)
                written[k][i] = 0.0f;

        // back to one series per line
        float writes[NUM_LINES][MAX_RUN];
        for (uint32_t g = 0; g < groups; ++g)
        {
            for (uint32_t q = 0; q < 4; ++q)
            {
                F4 a = f4_load (written[4 * g] + 4 * q), b = f4_load (written[4 * g + 1] + 4 * q);
                F4 c = f4_load (written[4 * g + 2] + 4 * q), d = f4_load (written[4 * g + 3] + 4 * q);
                f4_transpose (a, b, c, d);
                f4_store (writes[4 * q] + 4 * g, a);
                f4_store (writes[4 * q + 1] + 4 * g, b);
                f4_store (writes[4 * q + 2] + 4 * g, c);
                f4_store (writes[4 * q + 3] + 4 * g, d);
            }
        }

        for (uint32_t i = 0; i < NUM_LINES; ++i)
            write_span<N> (core.lines[i], writes[i], n);
    }

    //==========================================================================
    // Tone, both channels side by side in lanes 0 and 1

    /** Tilt, then low cut and high cut (24 dB per octave each), both channels.

        The four sections are skewed by a sample each so that they run side by
        side instead of one after the other, which would chain their latencies:
        at step i, section f filters sample i - f. Vector a holds sections 0
        and 1, vector b sections 2 and 3, each as (left, right). The first and
        last three steps leave the state of the sections without a sample alone. */
    template <uint32_t N>
    void process_tone (ReverbCore& core, const float* wet_left, const float* wet_right, float* out_left, float* out_right, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        const F4 threshold = f4_set (FLUSH_THRESHOLD);
        const F4 k = f4_set (core.tilt_coefficient);
        const F4 one_minus_k = f4_set (1.0f - core.tilt_coefficient);
        const F4 gain_low = f4_set (core.tilt_gain_low);
        const F4 gain_high = f4_set (core.tilt_gain_high);
        F4 tilt_state = f4_set (core.tilt_state_left, core.tilt_state_right, 0.0f, 0.0f);

        Biquad* const f = core.cut_filters; // left 0-3, right 4-7
        const auto pack = [f] (uint32_t first, float Biquad::*field)
        { return f4_set (f[first].*field, f[4 + first].*field, f[first + 1].*field, f[5 + first].*field); };
        const F4 b0_a = pack (0, &Biquad::b0), b1_a = pack (0, &Biquad::b1), b2_a = pack (0, &Biquad::b2);
        const F4 a1_a = pack (0, &Biquad::a1), a2_a = pack (0, &Biquad::a2);
        const F4 b0_b = pack (2, &Biquad::b0), b1_b = pack (2, &Biquad::b1), b2_b = pack (2, &Biquad::b2);
        const F4 a1_b = pack (2, &Biquad::a1), a2_b = pack (2, &Biquad::a2);
        F4 s1_a = pack (0, &Biquad::s1), s2_a = pack (0, &Biquad::s2);
        F4 s1_b = pack (2, &Biquad::s1), s2_b = pack (2, &Biquad::s2);
        F4 y_a = f4_set (0.0f), y_b = f4_set (0.0f);

        const auto section = [threshold] (F4 x, F4 b0, F4 b1, F4 b2, F4 a1, F4 a2, F4& s1, F4& s2)
        {
            const F4 y = b0 * x + s1;
            const F4 new_s1 = b1 * x - a1 * y + s2;
            const F4 new_s2 = b2 * x - a2 * y;
            s1 = f4_flush (new_s1, threshold);
            s2 = f4_flush (new_s2, threshold);
            return f4_flush (y, threshold);
        };

        // One step; `edge` for the first and last three, where some sections have no sample.
        const auto step = [&] (uint32_t i, auto edge)
        {
            constexpr bool at_edge = decltype (edge)::value;
            F4 t = f4_set (0.0f);
            if (! at_edge || i < n)
            {
                const F4 w = f4_set (wet_left[i], wet_right[i], 0.0f, 0.0f);
                tilt_state = f4_flush (k * tilt_state + one_minus_k * w, threshold);
                t = gain_low * tilt_state + gain_high * (w - tilt_state);
            }
            // each section takes what the one before it gave a step earlier
            const F4 x_a = f4_low_halves (t, y_a);
            const F4 x_b = f4_high_low_halves (y_a, y_b);
            if (! at_edge)
            {
                y_a = section (x_a, b0_a, b1_a, b2_a, a1_a, a2_a, s1_a, s2_a);
                y_b = section (x_b, b0_b, b1_b, b2_b, a1_b, a2_b, s1_b, s2_b);
            }
            else
            {
                // section f has a sample when 0 <= i - f < n
                const auto has = [i, n] (uint32_t section_index)
                { return i >= section_index && i - section_index < n; };
                const F4 active_a = f4_lane_mask (has (0), has (0), has (1), has (1));
                const F4 active_b = f4_lane_mask (has (2), has (2), has (3), has (3));
                F4 s1 = s1_a, s2 = s2_a;
                y_a = section (x_a, b0_a, b1_a, b2_a, a1_a, a2_a, s1, s2);
                s1_a = f4_blend (active_a, s1, s1_a);
                s2_a = f4_blend (active_a, s2, s2_a);
                s1 = s1_b;
                s2 = s2_b;
                y_b = section (x_b, b0_b, b1_b, b2_b, a1_b, a2_b, s1, s2);
                s1_b = f4_blend (active_b, s1, s1_b);
                s2_b = f4_blend (active_b, s2, s2_b);
            }
            if (! at_edge || i >= 3)
                f4_store_lanes_2_3 (out_left + i - 3, out_right + i - 3, y_b);
        };
        using Edge = std::true_type;
        using Inside = std::false_type;
        const uint32_t inside_end = n > 3 ? n : 3;
        for (uint32_t i = 0; i < 3; ++i)
            step (i, Edge {});
        for (uint32_t i = 3; i < inside_end; ++i)
            step (i, Inside {});
        for (uint32_t i = inside_end; i < n + 3; ++i)
            step (i, Edge {});

        float lanes[4];
        f4_store (lanes, tilt_state);
        core.tilt_state_left = lanes[0];
        core.tilt_state_right = lanes[1];
        const auto unpack = [&lanes, f] (F4 v, uint32_t first, float Biquad::*field)
        {
            f4_store (lanes, v);
            f[first].*field = lanes[0];
            f[4 + first].*field = lanes[1];
            f[first + 1].*field = lanes[2];
            f[5 + first].*field = lanes[3];
        };
        unpack (s1_a, 0, &Biquad::s1);
        unpack (s2_a, 0, &Biquad::s2);
        unpack (s1_b, 2, &Biquad::s1);
        unpack (s2_b, 2, &Biquad::s2);
    }

    //==========================================================================
    struct MixSwitches
    {
        bool unmask_off; // target says unmask is off
        bool silent_delta; // delta while unmask is off: silence, no ramp
    };

    template <uint32_t N>
    void final_mix (const MixSwitches& m, const RunParameters& run, const float* dry, const float* w, const float* u, float* y, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        // four samples at a time, the same steps per lane as the one-by-one loop below
        const F4 one = f4_set (1.0f);
        const F4 zero = f4_set (0.0f);
        const F4 infinity = f4_set (INFINITY);
        uint32_t k = 0;
        for (; k + 4 <= n; k += 4)
        {
            const F4 e = f4_load (run.enabled + k);
            const F4 amount = f4_load (run.amount + k);
            const F4 delta = f4_load (run.delta + k);
            const F4 bypass = f4_load (run.bypass + k);
            const F4 d = f4_load (dry + k);
            const F4 wk = f4_load (w + k);
            const F4 uk = f4_load (u + k);
            const F4 unmasked = wk + e * (uk - wk);
            const F4 removed = m.unmask_off ? zero : e * (wk - uk);
            const F4 normal = (one - f4_load (run.solo + k)) * d + amount * unmasked;
            F4 out = (one - delta) * normal + delta * amount * removed;
            out = out + bypass * (d - out);
            out = f4_select_equal (bypass, one, d, out); // bit-exact once the ramp has ended
            if (m.silent_delta)
                out = zero;
            out = f4_select_less (f4_abs (out), infinity, out, zero); // not finite: 0
            f4_store (y + k, out);
        }
        for (; k < n; ++k)
        {
            const float e = run.enabled[k];
            const float unmasked = w[k] + e * (u[k] - w[k]);
            const float removed = m.unmask_off ? 0.0f : e * (w[k] - u[k]);
            const float normal = (1.0f - run.solo[k]) * dry[k] + run.amount[k] * unmasked;
            float out = (1.0f - run.delta[k]) * normal + run.delta[k] * run.amount[k] * removed;
            out = out + run.bypass[k] * (dry[k] - out);
            if (run.bypass[k] == 1.0f)
                out = dry[k]; // bit-exact once the ramp has ended
            if (m.silent_delta)
                out = 0.0f;
            if (! std::isfinite (out))
                out = 0.0f;
            y[k] = out;
        }
    }

    /** Rings of the unmask stage for one channel: returns the values of 1024 steps ago, stores this run's. */
    template <uint32_t N>
    void exchange_rings (float* dry_ring, float* wet_ring, float* output_ring, const float* x, const float* o, float* dry, float* w, float* u, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        uint32_t k = 0;
        for (; k + 4 <= n; k += 4)
        {
            f4_store (dry + k, f4_load (dry_ring + k));
            f4_store (w + k, f4_load (wet_ring + k));
            f4_store (u + k, f4_load (output_ring + k));
            f4_store (output_ring + k, f4_set (0.0f));
            f4_store (dry_ring + k, f4_load (x + k));
            f4_store (wet_ring + k, f4_load (o + k));
        }
        for (; k < n; ++k)
        {
            dry[k] = dry_ring[k];
            w[k] = wet_ring[k];
            u[k] = output_ring[k];
            output_ring[k] = 0.0f;
            dry_ring[k] = x[k];
            wet_ring[k] = o[k];
        }
    }

    /** Every stage of a run of n samples after its parameters are known. */
    template <uint32_t N>
    void run_stages (ReverbEngine& engine, const float* x_left, const float* x_right, float* y_left, float* y_right, const RunParameters& run, uint32_t n_given)
    {
        const uint32_t n = N != 0 ? N : n_given; // fixed at compile time for whole runs
        ReverbCore& core = engine.core;
        UnmaskStage& stage = engine.unmask_stage;

        float early_left[MAX_RUN], early_right[MAX_RUN], diffused_left[MAX_RUN], diffused_right[MAX_RUN];
        process_input_stages<N> (core, 0, x_left, run, early_left, diffused_left, n);
        process_input_stages<N> (core, 1, x_right, run, early_right, diffused_right, n);

        LateSums late;
        process_network<N> (core, diffused_left, diffused_right, late, n);

        const ModeProfile& profile = core.profile;
        float wet_left[MAX_RUN], wet_right[MAX_RUN];
        for (uint32_t k = 0; k < n; ++k)
        {
            wet_left[k] = profile.early_level * early_left[k] + profile.late_level * late.left[k];
            wet_right[k] = profile.early_level * early_right[k] + profile.late_level * late.right[k];
        }
        float filtered_left[MAX_RUN], filtered_right[MAX_RUN];
        process_tone<N> (core, wet_left, wet_right, filtered_left, filtered_right, n);

        float o_left[MAX_RUN], o_right[MAX_RUN];
        for (uint32_t k = 0; k < n; ++k)
        {
            const float mid = (filtered_left[k] + filtered_right[k]) * 0.5f;
            const float side = (filtered_left[k] - filtered_right[k]) * 0.5f * run.width[k];
            o_left[k] = mid + side;
            o_right[k] = mid - side;
        }

        // History rings: the values of 1024 steps ago out, this run's in.
        const uint32_t r = stage.ring_index;
        float dry_left[MAX_RUN], w_left[MAX_RUN], u_left[MAX_RUN], dry_right[MAX_RUN], w_right[MAX_RUN], u_right[MAX_RUN];
        exchange_rings<N> (stage.dry_ring_left + r, stage.wet_ring_left + r, stage.output_ring_left + r, x_left, o_left, dry_left, w_left, u_left, n);
        exchange_rings<N> (stage.dry_ring_right + r, stage.wet_ring_right + r, stage.output_ring_right + r, x_right, o_right, dry_right, w_right, u_right, n);
        stage.ring_index = (r + n) & (FRAME_SIZE - 1);
        stage.hop_counter += n;
        if (stage.hop_counter == HOP_SIZE)
        {
            stage.hop_counter = 0;
            // the smoothed unmask values, but the switch as set, not ramped
            ReverbParams hop_params = engine.current;
            hop_params.enabled = engine.target.enabled;
            process_unmask_frame (stage, hop_params, engine.analysis);
        }

        MixSwitches m;
        m.unmask_off = engine.target.enabled < 0.5f;
        m.silent_delta = engine.target.delta >= 0.5f && engine.target.bypass < 0.5f && m.unmask_off;
        final_mix<N> (m, run, dry_left, w_left, u_left, y_left, n);
        final_mix<N> (m, run, dry_right, w_right, u_right, y_right, n);

        // Flushed like the other recursive state: in long silence a decaying peak
        // would otherwise stop on a denormal number (x peak_decay rounds back to
        // itself there) and stay on it. No value here is NaN or a negative zero,
        // so the comparisons are fmax.
        AnalysisSnapshot& a = engine.analysis;
        const auto larger = [] (float p, float q)
        { return p > q ? p : q; };
        // The larger of the two channels first (the same value: larger of
        // non-negative numbers is associative), which keeps it off the chain.
        float input_level[MAX_RUN], output_level[MAX_RUN];
        {
            uint32_t k = 0;
            for (; k + 4 <= n; k += 4)
            {
                f4_store (input_level + k, f4_max (f4_abs (f4_load (x_left + k)), f4_abs (f4_load (x_right + k))));
                f4_store (output_level + k, f4_max (f4_abs (f4_load (y_left + k)), f4_abs (f4_load (y_right + k))));
            }
            for (; k < n; ++k)
            {
                input_level[k] = larger (std::fabs (x_left[k]), std::fabs (x_right[k]));
                output_level[k] = larger (std::fabs (y_left[k]), std::fabs (y_right[k]));
            }
        }
        float input_peak = a.input_peak;
        float output_peak = a.output_peak;
        for (uint32_t k = 0; k < n; ++k)
        {
            input_peak = flush_denormal (larger (input_peak * engine.peak_decay, input_level[k]));
            output_peak = flush_denormal (larger (output_peak * engine.peak_decay, output_level[k]));
        }
        a.input_peak = input_peak;
        a.output_peak = output_peak;
    }

    /** At most max_n samples from the engine's current step; returns how many it took. */
    uint32_t process_run (ReverbEngine& engine, const float* x_left, const float* x_right, float* y_left, float* y_right, uint32_t max_n)
    {
        ReverbCore& core = engine.core;
        UnmaskStage& stage = engine.unmask_stage;

        // With current equal to target bit for bit, a smoothing step changes nothing.
        const bool steady = std::memcmp (&engine.current, &engine.target, sizeof (ReverbParams)) == 0;
        if (! steady)
            smooth_parameters (engine);
        const uint32_t update_phase = engine.update_counter & 31u;
        if (update_phase == 0)
            update_coefficients (core, engine.current, false);

        uint32_t n = max_n;
        const uint32_t limits[] = { core.run_limit,
                                    MAX_RUN - update_phase,
                                    MAX_RUN - (core.fdn_counter & 31u),
                                    HOP_SIZE - stage.hop_counter,
                                    FRAME_SIZE - stage.ring_index };
        for (uint32_t limit : limits)
            n = limit < n ? limit : n;
        engine.update_counter += n;

        RunParameters run;
        run.steady = steady;
        record_parameters (engine, run, 0);
        if (steady)
        {
            // every sample of the run takes the first one's values
            float* const series[] = { run.predelay, run.width, run.enabled, run.solo, run.delta, run.bypass, run.amount };
            for (float* values : series)
            {
                const F4 v = f4_set (values[0]);
                for (uint32_t k = 0; k < MAX_RUN; k += 4)
                    f4_store (values + k, v);
            }
        }
        else
        {
            for (uint32_t k = 1; k < n; ++k)
            {
                smooth_parameters (engine);
                record_parameters (engine, run, k);
            }
        }

        if (n == MAX_RUN)
            run_stages<MAX_RUN> (engine, x_left, x_right, y_left, y_right, run, n);
        else
            run_stages<0> (engine, x_left, x_right, y_left, y_right, run, n);
        return n;
    }
} // namespace

void process_block (ReverbEngine& engine, const float* input_left, const float* input_right, float* output_left, float* output_right, uint32_t num_samples)
{
    uint32_t i = 0;
    while (i < num_samples)
    {
        const uint32_t remaining = num_samples - i;
        const uint32_t max_n = remaining < MAX_RUN ? remaining : MAX_RUN;

        // all inputs of the run are read before any of its outputs is written, so in-place calls work
        float x_left[MAX_RUN], x_right[MAX_RUN];
        sanitize_inputs (input_left + i, x_left, max_n);
        if (input_right != nullptr)
            sanitize_inputs (input_right + i, x_right, max_n);
        else
            std::memcpy (x_right, x_left, sizeof (float) * max_n);

        float y_left[MAX_RUN], y_right[MAX_RUN];
        const uint32_t n = process_run (engine, x_left, x_right, y_left, y_right, max_n);

        if (output_right != nullptr)
        {
            uint32_t k = 0;
            for (; k + 4 <= n; k += 4)
            {
                f4_store (output_left + i + k, f4_load (y_left + k));
                f4_store (output_right + i + k, f4_load (y_right + k));
            }
            for (; k < n; ++k)
            {
                output_left[i + k] = y_left[k];
                output_right[i + k] = y_right[k];
            }
        }
        else
        {
            for (uint32_t k = 0; k < n; ++k)
                output_left[i + k] = (y_left[k] + y_right[k]) * 0.5f;
        }
        i += n;
    }
}

StereoSample process_sample (ReverbEngine& engine, float left, float right)
{
    StereoSample y {};
    process_block (engine, &left, &right, &y.left, &y.right, 1);
    return y;
}
} // namespace vesperin_engine
