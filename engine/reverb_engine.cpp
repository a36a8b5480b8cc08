// Interface, construction, clearing and the coefficient update of the engine.
#include "engine_internal.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

namespace vesperin_engine
{
//==========================================================================
// Constant tables

// clang-format off
const ModeProfile MODE_PROFILES[NUM_MODES] = {
    //  size  diffusion damping high_ratio decay short  early  late   mod   early_size input
    { 1.0f,  0.68f, 6800.0f,  0.65f, 1.15f, 1.0f,  0.28f, 0.76f, 0.19f, 1.0f,  0.28f }, // Hall
    { 0.65f, 0.57f, 5200.0f,  0.5f,  1.27f, 1.0f,  0.44f, 0.7f,  0.08f, 0.68f, 0.3f },  // Chamber
    { 0.37f, 0.4f,  4000.0f,  0.45f, 1.38f, 1.0f,  0.63f, 0.56f, 0.04f, 0.38f, 0.33f }, // Room
    { 0.8f,  0.78f, 10500.0f, 0.8f,  1.05f, 1.0f,  0.1f,  0.88f, 0.29f, 0.46f, 0.27f }, // Plate
    { 0.24f, 0.46f, 7500.0f,  0.7f,  1.13f, 1.0f,  0.76f, 0.38f, 0.03f, 0.22f, 0.35f }, // Ambience
    { 1.65f, 0.73f, 4700.0f,  0.5f,  1.29f, 0.85f, 0.34f, 0.83f, 0.25f, 1.55f, 0.28f }, // Cathedral
};

const float LINE_DELAYS_MS[NUM_LINES] = {
    23.11f, 27.73f, 31.37f, 36.17f, 41.13f, 46.67f, 53.03f, 59.39f,
    65.57f, 71.93f, 78.79f, 85.21f, 92.63f, 99.71f, 107.23f, 113.69f
};

// left 0-3, right 4-7 (each right delay is the left one x 1.071)
const float DIFFUSER_DELAYS_S[2 * NUM_DIFFUSERS] = {
    0.004771f, 0.008113f, 0.012731f, 0.017237f,
    0.005109741f, 0.008689023f, 0.013634901f, 0.018460827f
};

// LFO k starts at phase 3.462 k radians: sin, then cos
const float LFO_INITIAL_PHASES[2][NUM_LFOS] = {
    { 0.0f, -0.314953202f, 0.597848705f, -0.81989182f, 0.958481758f, -0.999512058f, 0.938806427f, -0.782543824f },
    { 1.0f, -0.949107202f, 0.801608961f, -0.572518474f, 0.285153852f, 0.0312353239f, -0.344445194f, 0.622595505f }
};

// 0.13 + 0.0462 k Hz
const float LFO_RATES[NUM_LFOS] = { 0.13f, 0.1762f, 0.2224f, 0.2686f, 0.3148f, 0.361f, 0.4072f, 0.4534f };

// The numeric values equal the fallbacks in PARAM_RANGES. engine_new uses this set without
// sanitize_params, so each entry must already lie in range and mode must be a whole number.
const ReverbParams DEFAULT_PARAMS = {
    0.0f,     // mode: Hall
    50.0f,    // amount
    20.0f,    // predelay_ms
    2.0f,     // decay_s
    100.0f,   // width
    0.0f,     // tilt_db
    80.0f,    // lowcut_hz
    18000.0f, // highcut_hz
    50.0f,    // unmask
    20.0f,    // attack_ms
    250.0f,   // release_ms
    0.0f,     // sensitivity_db
    1.0f,     // enabled
    0.0f,     // solo
    0.0f,     // delta
    0.0f      // bypass
};
// clang-format on

float ReverbParams::*const PARAM_FIELDS[16] = {
    &ReverbParams::mode,
    &ReverbParams::amount,
    &ReverbParams::predelay_ms,
    &ReverbParams::decay_s,
    &ReverbParams::width,
    &ReverbParams::tilt_db,
    &ReverbParams::lowcut_hz,
    &ReverbParams::highcut_hz,
    &ReverbParams::unmask,
    &ReverbParams::attack_ms,
    &ReverbParams::release_ms,
    &ReverbParams::sensitivity_db,
    &ReverbParams::enabled,
    &ReverbParams::solo,
    &ReverbParams::delta,
    &ReverbParams::bypass,
};

//==========================================================================
// Parameters

namespace
{
    // The fallback is stored without clamping, so it must itself lie between low and high.
    struct ParamRange
    {
        float low, high, fallback;
    };

    // numeric fields 0-11: range kept and the value that replaces a non-finite one
    constexpr ParamRange PARAM_RANGES[12] = {
        { 0.0f, 5.0f, 0.0f }, // mode
        { 0.0f, 100.0f, 50.0f }, // amount
        { 0.0f, 1000.0f, 20.0f }, // predelay_ms
        { 0.0f, 30.0f, 2.0f }, // decay_s
        { 0.0f, 200.0f, 100.0f }, // width
        { -12.0f, 12.0f, 0.0f }, // tilt_db
        { 20.0f, 20000.0f, 80.0f }, // lowcut_hz
        { 20.0f, 20000.0f, 18000.0f }, // highcut_hz
        { 0.0f, 100.0f, 50.0f }, // unmask
        { 0.0f, 1000.0f, 20.0f }, // attack_ms
        { 0.0f, 3000.0f, 250.0f }, // release_ms
        { -24.0f, 24.0f, 0.0f }, // sensitivity_db
    };

    // NaN fails both comparisons and comes back unchanged, which is why sanitize_params tests for
    // finite values first.
    float clampf (float x, float low, float high) { return x < low ? low : (x > high ? high : x); }
} // namespace

// Turns caller input into values the rest of the engine can use without further tests. Above all,
// mode ends as a whole number from 0 to 5, because update_coefficients uses it as an index into
// MODE_PROFILES.
ReverbParams sanitize_params (const ReverbParams& params)
{
    ReverbParams out = params;

    for (int i = 0; i < 12; ++i)
    {
        const float v = params.*PARAM_FIELDS[i];
        const auto& range = PARAM_RANGES[i];
        // An infinity takes the fallback, not the nearest limit: a predelay of 5000 becomes 1000,
        // but an infinite one becomes 20.
        out.*PARAM_FIELDS[i] = std::isfinite (v) ? clampf (v, range.low, range.high) : range.fallback;
    }

    // std::round rounds halves away from zero: 2.5 gives 3
    out.mode = std::round (out.mode);

    // on from 0.5 upward; NaN compares false and is off
    for (int i = 12; i < 16; ++i)
        out.*PARAM_FIELDS[i] = params.*PARAM_FIELDS[i] >= 0.5f ? 1.0f : 0.0f;

    return out;
}

//==========================================================================
// Coefficients

void update_coefficients (ReverbCore& core, const ReverbParams& params, bool force)
{
    const float sr = core.sample_rate;
    // The cast relies on mode being sanitized. A mode change needs no "last" value of its own: the
    // new row differs from core.profile, and that alone keeps the update running.
    const ModeProfile& row = MODE_PROFILES[static_cast<uint32_t> (params.mode)];
    const float* row_values = profile_values (row);
    float* values = profile_values (core.profile);

    // Exact comparison of floats works here because the glide below ends by assigning the row's
    // own value.
    bool profile_settled = true;
    for (uint32_t i = 0; i < NUM_PROFILE_VALUES; ++i)
        profile_settled = profile_settled && values[i] == row_values[i];

    // Nothing to do while the profile rests and the four parameters used below are unchanged. This
    // spares the exponentials and the filter design on most calls with steady settings. A
    // parameter newly used below must join this test, or its changes would go unnoticed.
    if (! force && profile_settled
        && core.last_decay_s == params.decay_s
        && core.last_lowcut_hz == params.lowcut_hz
        && core.last_highcut_hz == params.highcut_hz
        && core.last_tilt_db == params.tilt_db)
        return;

    core.last_decay_s = params.decay_s;
    core.last_lowcut_hz = params.lowcut_hz;
    core.last_highcut_hz = params.highcut_hz;
    core.last_tilt_db = params.tilt_db;

    // Mode morph: an 80 ms glide at one update per 32 samples; snaps once close.
    const float c = force ? 1.0f : 1.0f - std::exp (-32.0f / (0.08f * sr));
    // At 48 kHz c is 1 - exp(-32 / 3840) = 0.0083, so each update closes 0.83 % of the remaining
    // gap. With force c is 1 and the step spans the whole gap.
    for (uint32_t i = 0; i < NUM_PROFILE_VALUES; ++i)
    {
        const float d = row_values[i] - values[i];
        // The snap distance is 0.01 % of the target: 0.68 Hz for a damping of 6800 Hz. The floor
        // of 0.01 keeps it above zero, since no distance could be less than a threshold of 0 and a
        // target of 0 would never be snapped to.
        const float threshold = std::fmax (std::fabs (row_values[i]), 0.01f) * 0.0001f;
        if (std::fabs (d) < threshold)
        {
            values[i] = row_values[i];
        }
        else
        {
            const float step = c * d;
            values[i] = values[i] + step;
        }
    }

    // Tested again because the loop may just have snapped the last value. With the old result the
    // line delays would stay fractional, and the next call would return early without rounding
    // them.
    profile_settled = true;
    for (uint32_t i = 0; i < NUM_PROFILE_VALUES; ++i)
        profile_settled = profile_settled && values[i] == row_values[i];

    // From here on the gliding profile is used, not the target row, so everything derived from it
    // moves gradually during a mode change.
    const ModeProfile& p = core.profile;
    const float decay_s = params.decay_s;

    // Hall at 48 kHz gives exp(-2 pi 6800 / 48000) = 0.41. The cap matters at low rates: at 8 kHz
    // the 6800 Hz become 3200 Hz.
    core.damping_coefficient = std::exp (-TWO_PI * std::fmin (p.damping_hz, 0.4f * sr) / sr);

    // Diffuser loops fall by 60 dB within a quarter of the decay time (ln 0.001 = -6.9077549).
    for (uint32_t k = 0; k < 2 * NUM_DIFFUSERS; ++k)
    {
        // Indices 0-3 are left and 4-7 right, the order of DIFFUSER_DELAYS_S. The delays must
        // already have been set by build_core.
        const AllpassDiffuser& diffuser = k < NUM_DIFFUSERS ? core.diffusers_left[k] : core.diffusers_right[k - NUM_DIFFUSERS];
        // The profile's diffusion is the upper limit, and short decays pull the gain below it. For
        // a delay of 229 samples at 48 kHz, a 2 s decay allows 0.94, so Hall keeps 0.68; a 0.05 s
        // decay allows only 0.07. Zero decay is handled apart to avoid dividing by zero.
        core.diffuser_gains[k] = decay_s <= 0.0f
                                     ? 0.0f
                                     : std::fmin (p.diffusion, std::exp (-6.9077549f * diffuser.delay / (sr * decay_s * 0.25f)));
    }

    // Effective decay time; short_decay_scale fades in below 1 s.
    const float t = clampf (2.0f * (1.0f - decay_s), 0.0f, 1.0f);
    // t is 0 from 1 s upward and 1 from 0.5 s downward. Only Cathedral has a short scale other
    // than 1: at 0.75 s, t is 0.5 and the factor is 1 - 0.15 x 0.25 = 0.9625.
    const float decay_time = p.decay_scale * decay_s * (1.0f - (1.0f - p.short_decay_scale) * t * t);

    for (uint32_t i = 0; i < NUM_LINES; ++i)
    {
        const float length = std::fmax (LINE_DELAYS_MS[i] * 0.001f * p.size * sr, 2.0f);
        // fractional only while the profile is still moving
        core.line_delays[i] = profile_settled ? std::round (length) : length;

        // A decay of zero would make the divisors below zero; it means no feedback at all.
        if (decay_s <= 0.0f)
        {
            core.line_gain_low[i] = 0.0f;
            core.line_gain_high[i] = 0.0f;
        }
        else
        {
            // Gain for one pass through the line, chosen so that the level falls by 60 dB in
            // decay_time. Hall with a 2 s decay has 2.3 s, so 1109 samples at 48 kHz give
            // exp(-0.0694) = 0.933. Longer lines get smaller gains, which makes all lines fade at
            // the same rate. The cap holds the gain below 1.
            core.line_gain_low[i] = std::fmin (std::exp (-6.9077549f * core.line_delays[i] / (sr * decay_time)), 0.9997f);
            // The same formula with a shorter time for high frequencies: Hall's ratio of 0.65
            // turns 2.3 s into 1.495 s and 0.933 into 0.899.
            core.line_gain_high[i] = std::fmin (std::exp (-6.9077549f * core.line_delays[i] / (sr * decay_time * p.high_decay_ratio)), 0.9997f);
        }
    }

    // Fourth-order Butterworth low and high cut, as two biquad sections each.
    const float f_low = std::fmin (std::fmax (params.lowcut_hz, 5.0f), 0.45f * sr);
    // The upper bound keeps the corner below half the sample rate, where the design stops being
    // valid. At 8 kHz the default 18000 Hz becomes 3600 Hz; at 48 kHz the bound is 21600 Hz and
    // does not interfere.
    const float f_high = std::fmin (std::fmax (params.highcut_hz, 5.0f), 0.45f * sr);

    // Second-order section from the bilinear transform. q_divisor is 2 Q, so 1.0823922 stands for
    // Q 0.5411961. All coefficients are divided by a0, and a1 and a2 belong to the denominator 1 +
    // a1 z^-1 + a2 z^-2, so a filter loop has to subtract their terms.
    const auto design = [sr] (Biquad& section, float frequency, float q_divisor, bool high_pass)
    {
        const float w = TWO_PI * frequency / sr;
        const float cos_w = std::cos (w);
        const float alpha = std::sin (w) / q_divisor;
        const float a0 = 1.0f + alpha;
        if (high_pass)
        {
            // b0 + b1 + b2 is zero, so a constant input is removed completely.
            section.b0 = (1.0f + cos_w) / 2.0f / a0;
            section.b1 = -(1.0f + cos_w) / a0;
        }
        else
        {
            // The numerator is scaled for a gain of exactly 1 at 0 Hz.
            section.b0 = (1.0f - cos_w) / 2.0f / a0;
            section.b1 = (1.0f - cos_w) / a0;
        }
        section.b2 = section.b0;
        section.a1 = -2.0f * cos_w / a0;
        section.a2 = (1.0f - alpha) / a0;
    };

    for (uint32_t ch = 0; ch < 2; ++ch)
    {
        // Sections 0-3 serve the first channel and 4-7 the second. Only coefficients are
        // rewritten; s1 and s2 keep their contents, so a running filter is not restarted by a
        // parameter change.
        Biquad* filters = core.cut_filters + 4 * ch;
        design (filters[0], f_low, 1.0823922f, true); // Q 0.5411961
        design (filters[1], f_low, 2.613126f, true); // Q 1.3065630
        design (filters[2], f_high, 1.0823922f, false);
        design (filters[3], f_high, 2.613126f, false);
    }

    // Each band moves by half of the tilt (0.11512925 = ln 10 / 20).
    core.tilt_gain_low = std::exp (-0.5f * params.tilt_db * 0.11512925f);
    // The two gains are reciprocal: a tilt of 6 dB gives 0.708 for the low band and 1.413 for the
    // high band, which is 3 dB down and 3 dB up.
    core.tilt_gain_high = std::exp (0.5f * params.tilt_db * 0.11512925f);

    refresh_read_positions (core);
}

//==========================================================================
// Construction, clearing, freeing

namespace
{
    // Start state of the display: both spectra at -100 dB, no reduction and silent peaks.
    // engine_new and engine_clear share it, so a cleared engine reports the same as a new one.
    constexpr AnalysisSnapshot make_start_analysis()
    {
        AnalysisSnapshot a {};
        for (uint32_t j = 0; j < NUM_DISPLAY_BINS; ++j)
        {
            a.dry_db[j] = -100.0f;
            a.wet_db[j] = -100.0f;
            a.reduction_db[j] = 0.0f;
        }
        a.input_peak = 0.0f;
        a.output_peak = 0.0f;
        return a;
    }

    constexpr AnalysisSnapshot START_ANALYSIS = make_start_analysis();

    // Core is ReverbCore or const ReverbCore.
    template <typename Core, typename Fn>
    void for_each_delay_line (Core& core, Fn&& fn)
    {
        // Freeing, zeroing and counting all go through this list. A delay line added to ReverbCore
        // must be added here too, or its buffer would leak and keep old sound after a reset.
        fn (core.predelay_left);
        fn (core.predelay_right);
        fn (core.early_left);
        fn (core.early_right);
        for (auto& d : core.diffusers_left)
            fn (d.line);
        for (auto& d : core.diffusers_right)
            fn (d.line);
        for (auto& line : core.lines)
            fn (line);
    }

    // The cast drops the fraction before 4 spare samples are added: 0.21 s at 48 kHz gives 10080 +
    // 4 = 10084.
    uint32_t truncate_length (float samples) { return static_cast<uint32_t> (samples) + 4; }

    // Also works on a partly built core: lines never reached still hold the null of the zeroed
    // record, and deleting null does nothing. Setting each pointer to null makes a repeated call
    // harmless.
    void release_buffers (ReverbCore& core)
    {
        for_each_delay_line (core, [] (DelayLine& line)
                             {
                delete[] line.buffer;
                line.buffer = nullptr; });
    }

    // The empty parentheses zero the samples, so a new line starts silent. The core owns the
    // buffer until release_buffers. An earlier buffer is not freed here, so the line must not hold
    // one. On failure the length is 0 and the result false.
    bool obtain_buffer (DelayLine& line, uint32_t length)
    {
        line.buffer = new (std::nothrow) float[length]();
        line.length = line.buffer != nullptr ? length : 0;
        line.position = 0;
        return line.buffer != nullptr;
    }

    void zero_line (DelayLine& line)
    {
        std::memset (line.buffer, 0, sizeof (float) * line.length);
        line.position = 0;
    }

    // Shared by build_core and engine_clear, so a reset replays the same modulation as a new
    // engine. The step values depend only on the sample rate and are left alone.
    void restore_lfo_phases (ReverbCore& core)
    {
        for (uint32_t k = 0; k < NUM_LFOS; ++k)
        {
            core.lfo_sin[k] = LFO_INITIAL_PHASES[0][k];
            core.lfo_cos[k] = LFO_INITIAL_PHASES[1][k];
        }
    }

    // Buffers zero-filled, every other member at its start value.
    // The record arrives value-initialised (all zeros).
    bool build_core (ReverbCore& core, float sr)
    {
        core.sample_rate = sr;

        // The chain stops at the first failed allocation and leaves the later lines null. The
        // predelay buffers hold 1.001 s, just above the 1000 ms that sanitize_params permits.
        bool ok = obtain_buffer (core.predelay_left, truncate_length (1.001f * sr))
                  && obtain_buffer (core.predelay_right, truncate_length (1.001f * sr))
                  && obtain_buffer (core.early_left, truncate_length (0.21f * sr))
                  && obtain_buffer (core.early_right, truncate_length (0.21f * sr));

        for (uint32_t k = 0; ok && k < 2 * NUM_DIFFUSERS; ++k)
        {
            AllpassDiffuser& d = k < NUM_DIFFUSERS ? core.diffusers_left[k] : core.diffusers_right[k - NUM_DIFFUSERS];
            // Rounded to whole samples: 0.004771 s at 48 kHz is 229.008 and becomes 229, with a
            // buffer of 232.
            d.delay = std::round (DIFFUSER_DELAYS_S[k] * sr);
            const auto whole = static_cast<uint32_t> (d.delay);
            ok = obtain_buffer (d.line, whole + 3 > 4 ? whole + 3 : 4);
        }

        // room for 1.7 times the table length (above the largest size, 1.65) plus 2 ms
        for (uint32_t i = 0; ok && i < NUM_LINES; ++i)
            ok = obtain_buffer (core.lines[i], truncate_length (LINE_DELAYS_MS[i] * sr * 0.001f * 1.7f + 0.002f * sr));

        if (! ok)
        {
            release_buffers (core);
            return false;
        }

        restore_lfo_phases (core);
        for (uint32_t k = 0; k < NUM_LFOS; ++k)
        {
            // Phase advance per sample in radians. Its sine and cosine are stored once, since the
            // rates never change after construction.
            const float step = TWO_PI * LFO_RATES[k] / sr;
            core.lfo_step_sin[k] = std::sin (step);
            core.lfo_step_cos[k] = std::cos (step);
            // Sine 0 and cosine 1 describe a rotation by no angle.
            core.rotation_sin[k] = 0.0f;
            core.rotation_cos[k] = 1.0f;
        }

        // NaN equals nothing, not even itself, so the comparison in update_coefficients cannot
        // mistake these for values already in use.
        core.last_decay_s = NAN;
        core.last_lowcut_hz = NAN;
        core.last_highcut_hz = NAN;
        core.last_tilt_db = NAN;
        // Hall is also the default mode, so the first update in engine_new finds the profile
        // settled and rounds the line delays at once.
        core.profile = MODE_PROFILES[0];
        // Corner at 1 kHz, or 0.877 at 48 kHz. It depends only on the rate, so update_coefficients
        // leaves it alone.
        core.tilt_coefficient = std::exp (-TWO_PI * 1000.0f / sr);
        core.tilt_gain_low = 1.0f;
        core.tilt_gain_high = 1.0f;
        core.damping_coefficient = 0.0f;
        core.fdn_counter = 0;
        return true;
    }

    // Spectra, rings and per-bin arrays stay at the zeros of the new record.
    void build_unmask_stage (UnmaskStage& stage, float sr)
    {
        float window_sum = 0.0f;
        for (uint32_t n = 0; n < FRAME_SIZE; ++n)
        {
            // Square root of a Hann window, equal to sin(pi n / 1024). The squares of two points
            // 512 apart add up to 1. The period is written out as 1024, so it has to be changed
            // together with FRAME_SIZE.
            stage.window[n] = std::sqrt (0.5f - 0.5f * std::cos (TWO_PI * static_cast<float> (n) / 1024.0f));
            window_sum += stage.window[n];
        }
        // A sine of amplitude 1 centred on a bin has a magnitude of half the window sum, so this
        // factor brings it back to 1.
        stage.norm = 2.0f / window_sum;

        fft_build_plan (stage.fft);

        // Logarithmic scale from 20 Hz (j = 0) to 20 kHz (j = 127), stored as fractional FFT bin
        // positions: 0.43 to 426.7 at 48 kHz.
        for (uint32_t j = 0; j < NUM_DISPLAY_BINS; ++j)
            stage.display_bins[j] = 20.0f * std::pow (1000.0f, static_cast<float> (j) / 127.0f) * 1024.0f / sr;

        stage.ring_index = 0;
        stage.hop_counter = 0;
        stage.sample_rate = sr;
    }
} // namespace

ReverbEngine* engine_new (float sample_rate)
{
    auto* engine = new (std::nothrow) ReverbEngine(); // value-initialised: all zeros
    if (engine == nullptr)
        return nullptr;

    // Must come before update_coefficients, which reads the sample rate and the diffuser delays
    // set here.
    if (! build_core (engine->core, sample_rate))
    {
        // build_core has already released its buffers on failure, so only the record is left to
        // delete.
        delete engine;
        return nullptr;
    }

    update_coefficients (engine->core, DEFAULT_PARAMS, true);
    build_unmask_stage (engine->unmask_stage, sample_rate);

    engine->analysis = START_ANALYSIS;
    engine->current = DEFAULT_PARAMS;
    engine->target = DEFAULT_PARAMS;
    engine->sample_rate = sample_rate;
    // Smoothing with a 20 ms time constant, 0.00104 per sample at 48 kHz. switch_step instead is
    // linear: 1 / 240, so a full change from 0 to 1 takes 240 samples or 5 ms.
    engine->smoothing_coefficient = 1.0f - std::exp (-1.0f / (0.02f * sample_rate));
    engine->switch_step = 1.0f / (0.005f * sample_rate);
    engine->update_counter = 0;
    engine->peak_decay = std::exp (-1.0f / (0.3f * sample_rate));
    engine->initialised = false;
    return engine;
}

void engine_delete (ReverbEngine* engine)
{
    if (engine == nullptr)
        return;
    // Buffers go first, because the record holds the pointers to them.
    release_buffers (engine->core);
    delete engine;
}

// Erases the signal history but keeps all buffers and coefficients, so nothing is allocated or
// freed. Parameters need no reset: clearing initialised makes the next begin_block overwrite them.
void engine_clear (ReverbEngine& engine)
{
    ReverbCore& core = engine.core;
    for_each_delay_line (core, zero_line);
    for (auto& v : core.line_lowpass)
        v = 0.0f;
    for (auto& f : core.cut_filters)
    {
        f.s1 = 0.0f;
        f.s2 = 0.0f;
    }
    core.tilt_state_left = 0.0f;
    core.tilt_state_right = 0.0f;
    restore_lfo_phases (core);
    core.fdn_counter = 0;

    UnmaskStage& stage = engine.unmask_stage;
    // ring is a plain pointer, so the size must be written out; sizeof (ring) would give the size
    // of the pointer.
    for (float* ring : { stage.dry_ring_left, stage.dry_ring_right, stage.wet_ring_left, stage.wet_ring_right, stage.output_ring_left, stage.output_ring_right })
        std::memset (ring, 0, sizeof (float) * FRAME_SIZE);
    stage.ring_index = 0;
    stage.hop_counter = 0;
    std::memset (stage.reduction, 0, sizeof (stage.reduction));
    std::memset (stage.applied_reduction, 0, sizeof (stage.applied_reduction));

    engine.analysis = START_ANALYSIS;
    engine.update_counter = 0;
    engine.initialised = false;
}

// Gate for each block: a false result means that nothing was changed and the block must not be
// processed. Only the left channel pointers are required here.
bool begin_block (ReverbEngine* engine, const float* input_left, const float* output_left, const ReverbParams* params)
{
    if (engine == nullptr || input_left == nullptr || output_left == nullptr || params == nullptr)
        return false;

    engine->target = sanitize_params (*params);

    // A new or reset engine starts exactly at its first block's parameters, with no glide.
    if (! engine->initialised)
    {
        // current must be set before the forced update, which computes the coefficients from it.
        engine->current = engine->target;
        update_coefficients (engine->core, engine->current, true);
        engine->initialised = true;
    }
    return true;
}

// Counts samples, not bytes; multiply by sizeof (float) for the memory used.
uint64_t delay_buffer_floats (const ReverbCore& core)
{
    uint64_t total = 0;
    for_each_delay_line (core, [&total] (const DelayLine& line)
                         { total += line.length; });
    return total;
}
} // namespace vesperin_engine

//==============================================================================
// The C interface

using namespace vesperin_engine;

extern "C"
{
    ReverbEngine* reverb_engine_create (double sample_rate)
    {
        // also refuses NaN, which fails both comparisons
        if (! (sample_rate >= 8000.0 && sample_rate <= 384000.0))
            return nullptr;

        // Narrowed to float only after the range test, so every later division by the rate has a
        // positive, finite divisor.
        return engine_new (static_cast<float> (sample_rate));
    }

    void reverb_engine_free (ReverbEngine* engine)
    {
        engine_delete (engine);
    }

    // When begin_block refuses the arguments, the output buffers are left as they were, not filled
    // with silence.
    void reverb_engine_process (ReverbEngine* engine,
                                const float* input_left,
                                const float* input_right,
                                float* output_left,
                                float* output_right,
                                uint32_t num_samples,
                                const ReverbParams* params)
    {
        if (! begin_block (engine, input_left, output_left, params))
            return;

        process_block (*engine, input_left, input_right, output_left, output_right, num_samples);
    }

    void reverb_engine_reset (ReverbEngine* engine)
    {
        if (engine != nullptr)
            engine_clear (*engine);
    }

    void reverb_engine_copy_analysis (const ReverbEngine* engine, float* destination)
    {
        if (engine == nullptr || destination == nullptr)
            return;
        static_assert (sizeof (AnalysisSnapshot) == 386 * sizeof (float), "AnalysisSnapshot must be 386 packed floats");
        // The assertion (3 x 128 + 2 = 386) rules out padding, so the struct can be copied as a
        // flat array. The destination must have room for all 386 floats.
        std::memcpy (destination, &engine->analysis, sizeof (AnalysisSnapshot));
    }

    int32_t reverb_engine_latency (const ReverbEngine*)
    {
        // Fixed in samples, so its duration varies with the rate: about 21.3 ms at 48 kHz.
        return LATENCY_SAMPLES;
    }
}
