// The per-sample reverb core: one stereo input sample in, one stereo output sample out.
#include "engine_internal.h"

#include <cmath>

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

    float process_predelay (DelayLine& line, float x, float d)
    {
        float p;
        if (d < 1.0f)
        {
            // fade between the current and the previous input, so 0 means no delay
            p = d * delay_read (line, 1.0f) + (1.0f - d) * x;
        }
        else
        {
            const float upper = max_read_delay (line);
            p = delay_read (line, d < upper ? d : upper);
        }
        delay_write (line, x);
        return p;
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
        {
            // keep the phasors on the unit circle
            for (uint32_t k = 0; k < NUM_LFOS; ++k)
            {
                const float s = core.lfo_sin[k];
                const float c = core.lfo_cos[k];
                const float magnitude = std::sqrt (s * s + c * c);
                core.lfo_sin[k] = s / magnitude;
                core.lfo_cos[k] = c / magnitude;
            }
        }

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
        process_unmask_frame (stage, hop_params, engine.analysis);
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
} // namespace vesperin_engine
