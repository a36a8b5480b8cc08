// The plain scalar signal path, kept as the reference that the optimised path
// in process_sample.cpp, unmask_stage.cpp and fft_1024.cpp must reproduce bit
// for bit. It is the straightforward per-sample form of every step; the
// agreement tests run both and compare. Not used by reverb_engine_process.
#include "engine_internal.h"

#include <cmath>

namespace vesperin_engine::plain
{
void fft_1024 (const Fft1024& plan, float* data, bool inverse)
{
    for (uint32_t i = 0; i < FRAME_SIZE; ++i)
    {
        const uint32_t j = plan.bit_reverse[i];
        if (j > i)
        {
            const float re = data[2 * i];
            const float im = data[2 * i + 1];
            data[2 * i] = data[2 * j];
            data[2 * i + 1] = data[2 * j + 1];
            data[2 * j] = re;
            data[2 * j + 1] = im;
        }
    }

    // the inverse uses the conjugate twiddles
    const float sign = inverse ? -1.0f : 1.0f;

    for (uint32_t len = 2; len <= FRAME_SIZE; len *= 2)
    {
        const uint32_t half = len / 2;
        const uint32_t stride = FRAME_SIZE / len;
        for (uint32_t block = 0; block < FRAME_SIZE; block += len)
        {
            for (uint32_t i = 0; i < half; ++i)
            {
                const float w_re = plan.twiddles[i * stride][0];
                const float w_im = sign * plan.twiddles[i * stride][1];
                float* a = data + 2 * (block + i);
                float* b = data + 2 * (block + i + half);
                // complex product t = b w, real part then imaginary part as written
                const float t_re = b[0] * w_re - b[1] * w_im;
                const float t_im = b[0] * w_im + b[1] * w_re;
                const float a_re = a[0];
                const float a_im = a[1];
                b[0] = a_re - t_re;
                b[1] = a_im - t_im;
                a[0] = a_re + t_re;
                a[1] = a_im + t_im;
            }
        }
    }

    if (inverse)
    {
        const float scale = 1.0f / 1024.0f;
        for (uint32_t i = 0; i < 2 * FRAME_SIZE; ++i)
            data[i] *= scale;
    }
}

namespace
{
    void load_frame (const UnmaskStage& stage, const float* ring, float* spectrum, uint32_t r)
    {
        for (uint32_t j = 0; j < FRAME_SIZE; ++j)
        {
            const uint32_t q = (r + j) & (FRAME_SIZE - 1);
            spectrum[2 * j] = ring[q] * stage.window[j];
            spectrum[2 * j + 1] = 0.0f;
        }
    }

    float power (const float* spectrum, uint32_t k)
    {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        return re * re + im * im;
    }

    void apply_gain (float* spectrum, uint32_t k, float g)
    {
        spectrum[2 * k] *= g;
        spectrum[2 * k + 1] *= g;
    }

    void overlap_add (const UnmaskStage& stage, const float* frame, float* ring, uint32_t r)
    {
        for (uint32_t j = 0; j < FRAME_SIZE; ++j)
        {
            const uint32_t q = (r + j) & (FRAME_SIZE - 1);
            ring[q] += frame[2 * j] * stage.window[j] * 0.5f;
        }
    }
} // namespace

void process_unmask_frame (UnmaskStage& stage, const ReverbParams& params, AnalysisSnapshot& snapshot)
{
    const uint32_t r = stage.ring_index; // the oldest sample
    const float sr = stage.sample_rate;
    const bool enabled = params.enabled >= 0.5f;

    load_frame (stage, stage.dry_ring_left, stage.dry_spectrum_left, r);
    plain::fft_1024 (stage.fft, stage.dry_spectrum_left, false);
    load_frame (stage, stage.wet_ring_left, stage.wet_spectrum_left, r);
    plain::fft_1024 (stage.fft, stage.wet_spectrum_left, false);
    load_frame (stage, stage.dry_ring_right, stage.dry_spectrum_right, r);
    plain::fft_1024 (stage.fft, stage.dry_spectrum_right, false);
    load_frame (stage, stage.wet_ring_right, stage.wet_spectrum_right, r);
    plain::fft_1024 (stage.fft, stage.wet_spectrum_right, false);

    const float attack = unmask_smoothing_coefficient (params.attack_ms, sr);
    const float release = unmask_smoothing_coefficient (params.release_ms, sr);

    // One power mean of both channels, so the reduction is the same left and right.
    for (uint32_t k = 0; k < NUM_BINS; ++k)
    {
        stage.dry_magnitude[k] = std::sqrt (0.5f * (power (stage.dry_spectrum_left, k) + power (stage.dry_spectrum_right, k))) * stage.norm;
        stage.wet_magnitude[k] = std::sqrt (0.5f * (power (stage.wet_spectrum_left, k) + power (stage.wet_spectrum_right, k))) * stage.norm;
    }

    for (uint32_t k = 0; k < NUM_BINS; ++k)
    {
        const float target = enabled ? unmask_target (stage.dry_magnitude[k], stage.wet_magnitude[k], params.unmask, params.sensitivity_db)
                                     : 0.0f;
        const float previous = stage.reduction[k];
        // rising follows the attack, falling (and equal) the release
        const float smoothed = previous < target ? previous * attack + (1.0f - attack) * target
                                                 : previous * release + (1.0f - release) * target;
        // Released to nothing, the reduction would otherwise settle on a denormal
        // number (x c rounds back to x there) and slow every later hop.
        stage.reduction[k] = flush_denormal (smoothed);
    }

    // 1-2-1 spread across neighbouring bins; the edge bins repeat themselves.
    for (uint32_t k = 0; k < NUM_BINS; ++k)
    {
        const float below = stage.reduction[k == 0 ? 0 : k - 1];
        const float above = stage.reduction[k == NUM_BINS - 1 ? NUM_BINS - 1 : k + 1];
        const float g_db = 0.25f * below + 0.5f * stage.reduction[k] + 0.25f * above;
        stage.applied_reduction[k] = g_db;

        // 10^(-G/20); the mirrored bin keeps the spectrum conjugate-symmetric
        const float g = std::exp (-0.115129255f * g_db);
        apply_gain (stage.wet_spectrum_left, k, g);
        apply_gain (stage.wet_spectrum_right, k, g);
        if (k != 0 && k != FRAME_SIZE / 2)
        {
            apply_gain (stage.wet_spectrum_left, FRAME_SIZE - k, g);
            apply_gain (stage.wet_spectrum_right, FRAME_SIZE - k, g);
        }
    }

    for (uint32_t j = 0; j < NUM_DISPLAY_BINS; ++j)
    {
        float pos = stage.display_bins[j];
        pos = pos < 0.0f ? 0.0f : (pos > 512.0f ? 512.0f : pos);
        const auto i = static_cast<uint32_t> (pos);
        const uint32_t i1 = (i < 511 ? i : 511) + 1;
        const float f = pos - static_cast<float> (i);

        const float d = interpolate_bins (stage.dry_magnitude, i, i1, f);
        const float w = interpolate_bins (stage.wet_magnitude, i, i1, f);
        const float g = interpolate_bins (stage.applied_reduction, i, i1, f);

        snapshot.dry_db[j] = 20.0f * std::log10 (std::fmax (d, 0.00001f));
        snapshot.reduction_db[j] = enabled ? g : 0.0f;
        // magnitudes are measured before the reduction
        snapshot.wet_db[j] = std::fmax (20.0f * std::log10 (std::fmax (w, 0.00001f)) - snapshot.reduction_db[j], -100.0f);
    }

    plain::fft_1024 (stage.fft, stage.wet_spectrum_left, true);
    overlap_add (stage, stage.wet_spectrum_left, stage.output_ring_left, r);
    plain::fft_1024 (stage.fft, stage.wet_spectrum_right, true);
    overlap_add (stage, stage.wet_spectrum_right, stage.output_ring_right, r);
}

namespace
{
    float clampf (float x, float low, float high)
    {
        x = x < low ? low : x; // lower bound first
        return x > high ? high : x;
    }

    float sanitize_input (float x)
    {
        return std::isfinite (x) ? clampf (x, -64.0f, 64.0f) : 0.0f;
    }

    void smooth_parameters (ReverbEngine& engine)
    {
        ReverbParams& current = engine.current;
        const ReverbParams& target = engine.target;

        // continuous fields 1-11: one-pole glide, snapping once within 0.01 %
        for (int i = 1; i < 12; ++i)
        {
            float& c = current.*PARAM_FIELDS[i];
            const float t = target.*PARAM_FIELDS[i];
            const float delta = t - c;
            if (std::fabs (delta) < std::fmax (std::fabs (t), 1.0f) * 0.0001f)
                c = t;
            else
                c += engine.smoothing_coefficient * delta;
        }

        // switches 12-15: linear 5 ms ramp
        for (int i = 12; i < 16; ++i)
        {
            float& c = current.*PARAM_FIELDS[i];
            const float t = target.*PARAM_FIELDS[i];
            c += clampf (t - c, -engine.switch_step, engine.switch_step);
        }

        // the mode's constants fade through the core's profile instead
        current.mode = target.mode;
    }

    float process_early (DelayLine& line, float p, float early_size, float sr, uint32_t ch)
    {
        delay_write (line, p);
        const float spread = 1.0f + 0.037f * static_cast<float> (ch);
        const float upper = max_read_delay (line);
        float sum = 0.0f;
        for (uint32_t t = 0; t < NUM_EARLY_TAPS; ++t)
        {
            const float d = clampf (EARLY_TAP_MS[t] * early_size * spread * sr * 0.001f, 1.0f, upper);
            const float gain = (ch == 1 && t % 3 == 1) ? -EARLY_TAP_GAINS[t] : EARLY_TAP_GAINS[t];
            sum += delay_read (line, d) * gain;
        }
        return sum;
    }

    /** In-place unnormalised 16-point Walsh-Hadamard transform, natural (Sylvester) order.
            Float sums depend on their order, so the order is fixed here: four radix-2
            stages with spans 1, 2, 4, 8; each butterfly maps (a, b) to (a + b, a - b),
            a being the element with the lower index. */
    void hadamard_16 (float* x)
    {
        for (uint32_t span = 1; span < NUM_LINES; span *= 2)
        {
            for (uint32_t block = 0; block < NUM_LINES; block += 2 * span)
            {
                for (uint32_t i = block; i < block + span; ++i)
                {
                    const float a = x[i];
                    const float b = x[i + span];
                    x[i] = a + b;
                    x[i + span] = a - b;
                }
            }
        }
    }

    struct LateSum
    {
        float left, right;
    };

    LateSum process_network (ReverbCore& core, float diffused_left, float diffused_right)
    {
        // Advance the LFO phasors by one complex multiplication each.
        for (uint32_t k = 0; k < NUM_LFOS; ++k)
        {
            const float s = core.lfo_sin[k];
            const float c = core.lfo_cos[k];
            core.lfo_sin[k] = s * core.lfo_step_cos[k] + c * core.lfo_step_sin[k];
            core.lfo_cos[k] = c * core.lfo_step_cos[k] - s * core.lfo_step_sin[k];
        }

        // All sixteen reads happen before any line is written.
        float outputs[NUM_LINES];
        float late_left = 0.0f;
        float late_right = 0.0f;
        const float damping = core.damping_coefficient;
        for (uint32_t i = 0; i < NUM_LINES; ++i)
        {
            const DelayLine& line = core.lines[i];
            const float v = delay_read (line, clampf (core.line_delays[i], 1.0f, max_read_delay (line)));
            const float lp = flush_denormal (damping * core.line_lowpass[i] + (1.0f - damping) * v);
            core.line_lowpass[i] = lp;
            outputs[i] = core.line_gain_low[i] * lp + core.line_gain_high[i] * (v - lp);

            // output taps use the undamped read
            const float tap = 0.25f * v;
            late_left = (i & 1u) != 0 ? late_left - tap : late_left + tap;
            late_right = (i & 2u) != 0 ? late_right - tap : late_right + tap;
        }

        // Rotation refresh every 32 samples: half-angle tangent x gives sin and cos.
        if ((core.fdn_counter & 31u) == 0)
        {
            for (uint32_t k = 0; k < NUM_LFOS; ++k)
            {
                const float x = 0.25f * core.profile.mod_depth * core.lfo_sin[k];
                core.rotation_sin[k] = 2.0f * x / (1.0f + x * x);
                core.rotation_cos[k] = (1.0f - x * x) / (1.0f + x * x);
            }
        }

        // Pair rotations, then the Hadamard mix: 0.25 x H x R is orthogonal.
        float mixed[NUM_LINES];
        for (uint32_t k = 0; k < NUM_LFOS; ++k)
        {
            const float c = core.rotation_cos[k];
            const float s = core.rotation_sin[k];
            const float a = outputs[2 * k];
            const float b = outputs[2 * k + 1];
            mixed[2 * k] = c * a - s * b;
            mixed[2 * k + 1] = s * a + c * b;
        }
        hadamard_16 (mixed);

        const float input_scale = 0.25f * core.profile.input_gain;
        for (uint32_t i = 0; i < NUM_LINES; ++i)
        {
            // dL enters negated when bit 2 of i is set, dR when bit 3 is
            const float r = (i & 8u) != 0 ? -diffused_right : diffused_right;
            const float input = (i & 4u) != 0 ? r - diffused_left : r + diffused_left;
            delay_write (core.lines[i], 0.25f * mixed[i] + input_scale * input);
        }

        core.fdn_counter += 1;
        if ((core.fdn_counter & 0xffffu) == 0)
            normalise_lfo_phasors (core);

        return { late_left, late_right };
    }

    /** Tilt, then low cut and high cut (24 dB per octave each). */
    float process_tone (ReverbCore& core, float wet, float& tilt_state, Biquad* filters)
    {
        const float k = core.tilt_coefficient;
        const float lp = flush_denormal (k * tilt_state + (1.0f - k) * wet);
        tilt_state = lp;
        float y = core.tilt_gain_low * lp + core.tilt_gain_high * (wet - lp);
        for (uint32_t n = 0; n < 4; ++n)
            y = biquad_process (filters[n], y);
        return y;
    }

    struct MixSwitches
    {
        float enabled, solo, delta, bypass, amount;
        bool unmask_off; // target says unmask is off
        bool silent_delta; // delta while unmask is off: silence, no ramp
    };

    float final_mix (const MixSwitches& m, float dry, float w, float u)
    {
        const float unmasked = w + m.enabled * (u - w);
        const float removed = m.unmask_off ? 0.0f : m.enabled * (w - u);
        const float normal = (1.0f - m.solo) * dry + m.amount * unmasked;
        float y = (1.0f - m.delta) * normal + m.delta * m.amount * removed;
        y = y + m.bypass * (dry - y);
        if (m.bypass == 1.0f)
            y = dry; // bit-exact once the ramp has ended
        if (m.silent_delta)
            y = 0.0f;
        if (! std::isfinite (y))
            y = 0.0f;
        return y;
    }
} // namespace

StereoSample process_sample (ReverbEngine& engine, float left, float right)
{
    ReverbCore& core = engine.core;
    UnmaskStage& stage = engine.unmask_stage;
    const float sr = core.sample_rate;

    const float x_left = sanitize_input (left);
    const float x_right = sanitize_input (right);

    smooth_parameters (engine);

    if ((engine.update_counter & 31u) == 0)
        update_coefficients (core, engine.current, false);
    engine.update_counter += 1;

    const float predelay = engine.current.predelay_ms * sr * 0.001f;
    const float width = engine.current.width * 0.01f;
    const ModeProfile& profile = core.profile;

    // pre-delay, early reflections and diffusion, left channel then right
    const float p_left = process_predelay (core.predelay_left, x_left, predelay);
    const float er_left = process_early (core.early_left, p_left, profile.early_size, sr, 0);
    float d_left = p_left;
    for (uint32_t n = 0; n < NUM_DIFFUSERS; ++n)
        d_left = allpass_process (core.diffusers_left[n], d_left, core.diffuser_gains[n]);

    const float p_right = process_predelay (core.predelay_right, x_right, predelay);
    const float er_right = process_early (core.early_right, p_right, profile.early_size, sr, 1);
    float d_right = p_right;
    for (uint32_t n = 0; n < NUM_DIFFUSERS; ++n)
        d_right = allpass_process (core.diffusers_right[n], d_right, core.diffuser_gains[NUM_DIFFUSERS + n]);

    const LateSum late = process_network (core, d_left, d_right);

    const float wet_left = profile.early_level * er_left + profile.late_level * late.left;
    const float wet_right = profile.early_level * er_right + profile.late_level * late.right;

    const float f_left = process_tone (core, wet_left, core.tilt_state_left, core.cut_filters);
    const float f_right = process_tone (core, wet_right, core.tilt_state_right, core.cut_filters + 4);

    const float mid = (f_left + f_right) * 0.5f;
    const float side = (f_left - f_right) * 0.5f * width;
    const float o_left = mid + side;
    const float o_right = mid - side;

    // History rings: read the values of 1024 steps ago, then store this step's.
    const uint32_t r = stage.ring_index;
    const float dry_left = stage.dry_ring_left[r];
    const float w_left = stage.wet_ring_left[r];
    const float u_left = stage.output_ring_left[r];
    stage.output_ring_left[r] = 0.0f;
    stage.dry_ring_left[r] = x_left;
    stage.wet_ring_left[r] = o_left;

    const float dry_right = stage.dry_ring_right[r];
    const float w_right = stage.wet_ring_right[r];
    const float u_right = stage.output_ring_right[r];
    stage.output_ring_right[r] = 0.0f;
    stage.dry_ring_right[r] = x_right;
    stage.wet_ring_right[r] = o_right;

    stage.ring_index = (r + 1) & (FRAME_SIZE - 1);
    stage.hop_counter += 1;
    if (stage.hop_counter == HOP_SIZE)
    {
        stage.hop_counter = 0;
        // the smoothed unmask values, but the switch as set, not ramped
        ReverbParams hop_params = engine.current;
        hop_params.enabled = engine.target.enabled;
        plain::process_unmask_frame (stage, hop_params, engine.analysis);
    }

    MixSwitches m;
    m.enabled = engine.current.enabled;
    m.solo = engine.current.solo;
    m.delta = engine.current.delta;
    m.bypass = engine.current.bypass;
    m.amount = engine.current.amount * 0.01f;
    m.unmask_off = engine.target.enabled < 0.5f;
    m.silent_delta = engine.target.delta >= 0.5f && engine.target.bypass < 0.5f && m.unmask_off;

    const float y_left = final_mix (m, dry_left, w_left, u_left);
    const float y_right = final_mix (m, dry_right, w_right, u_right);

    // Flushed like the other recursive state: in long silence a decaying peak
    // would otherwise stop on a denormal number (x peak_decay rounds back to
    // itself there) and stay on it.
    AnalysisSnapshot& a = engine.analysis;
    a.input_peak = flush_denormal (std::fmax (std::fmax (a.input_peak * engine.peak_decay, std::fabs (x_left)), std::fabs (x_right)));
    a.output_peak = flush_denormal (std::fmax (std::fmax (a.output_peak * engine.peak_decay, std::fabs (y_left)), std::fabs (y_right)));

    return { y_left, y_right };
}

void process (ReverbEngine* engine,
              const float* input_left,
              const float* input_right,
              float* output_left,
              float* output_right,
              uint32_t num_samples,
              const ReverbParams* params)
{
    if (! begin_block (engine, input_left, output_left, params))
        return;

    for (uint32_t i = 0; i < num_samples; ++i)
    {
        const float x_left = input_left[i];
        const float x_right = input_right != nullptr ? input_right[i] : x_left;
        const StereoSample y = process_sample (*engine, x_left, x_right);

        if (output_right != nullptr)
        {
            output_left[i] = y.left;
            output_right[i] = y.right;
        }
        else
        {
            output_left[i] = (y.left + y.right) * 0.5f;
        }
    }
}
} // namespace vesperin_engine::plain
