// Construction, buffer sizes, sanitising and the coefficient update.
#include "engine_test_support.h"

#include <gtest/gtest.h>

using namespace vesperin_engine;
using namespace engine_test;

namespace
{
// Lists the four left delays first, then the four right ones; the expected vectors below rely on
// that order.
std::vector<uint32_t> diffuser_delays (const ReverbCore& core)
{
    std::vector<uint32_t> d;
    for (const auto& a : core.diffusers_left)
        d.push_back (static_cast<uint32_t> (a.delay));
    for (const auto& a : core.diffusers_right)
        d.push_back (static_cast<uint32_t> (a.delay));
    return d;
}
} // namespace

TEST (EngineConstruction, BufferLengthsAt48k)
{
    auto e = make_engine (48000.0);
    ASSERT_NE (e, nullptr);
    const ReverbCore& core = e->core;

    // The longest pre-delay the sanitising table allows, 1000 ms, is 48000 samples here, so the
    // buffer has 52 samples to spare.
    EXPECT_EQ (core.predelay_left.length, 48052u);
    EXPECT_EQ (core.predelay_right.length, 48052u);
    EXPECT_EQ (core.early_left.length, 10084u);
    EXPECT_EQ (core.early_right.length, 10084u);

    // The right delays are about 7 % longer than the left ones (245 against 229), which keeps the
    // echoes of the two channels apart.
    EXPECT_EQ (diffuser_delays (core), (std::vector<uint32_t> { 229, 389, 611, 827, 245, 417, 654, 886 }));
    for (const auto* group : { core.diffusers_left, core.diffusers_right })
        for (uint32_t k = 0; k < NUM_DIFFUSERS; ++k)
            EXPECT_EQ (group[k].line.length, static_cast<uint32_t> (group[k].delay) + 3);

    const uint32_t expected_lines[NUM_LINES] = { 1985, 2362, 2659, 3051, 3456, 3908, 4427, 4946, 5450, 5969, 6529, 7053, 7658, 8236, 8849, 9377 };
    for (uint32_t i = 0; i < NUM_LINES; ++i)
        EXPECT_EQ (core.lines[i].length, expected_lines[i]) << "line " << i;

    // The sum of everything above: 96104 for pre-delay, 20168 for early, 4282 for the diffusers
    // with their 3 extra samples each, and 85915 for the lines.
    EXPECT_EQ (delay_buffer_floats (core), 206469u);
}

TEST (EngineConstruction, BufferLengthsAtOtherRates)
{
    auto e44 = make_engine (44100.0);
    ASSERT_NE (e44, nullptr);
    EXPECT_EQ (e44->core.predelay_left.length, 44148u);
    EXPECT_EQ (e44->core.early_left.length, 9265u);

    auto e8 = make_engine (8000.0);
    ASSERT_NE (e8, nullptr);
    // Delays scale with the rate and end on whole samples: a sixth of 229 is 38.2 and gives 38, a
    // sixth of 389 is 64.8 and gives 65.
    EXPECT_EQ (diffuser_delays (e8->core), (std::vector<uint32_t> { 38, 65, 102, 138, 41, 70, 109, 148 }));

    auto e384 = make_engine (384000.0);
    ASSERT_NE (e384, nullptr);
    // Eight times the 48 kHz total would be 1651752. The real total is lower, in part because
    // fixed additions such as the diffusers' 3 samples do not grow with the rate.
    EXPECT_EQ (delay_buffer_floats (e384->core), 1651088u);
}

TEST (EngineConstruction, StartValues)
{
    auto e = make_engine (48000.0);
    ASSERT_NE (e, nullptr);
    const UnmaskStage& s = e->unmask_stage;

    // The norm is 2 divided by the window sum checked below: 2 / 651.898 = 0.0030680. A change of
    // window must change both.
    EXPECT_NEAR (s.norm, 0.0030680f, 1e-7f);
    float sum = 0.0f;
    for (float w : s.window)
        sum += w;
    // This is the sum of sin (pi n / 1024) over 1024 points, the square root of a Hann window,
    // which starts at 0 and reaches 1 in the middle.
    EXPECT_NEAR (sum, 651.898f, 0.001f);
    EXPECT_EQ (s.window[0], 0.0f);
    EXPECT_FLOAT_EQ (s.window[512], 1.0f);

    // Display positions are fractional FFT bins. A bin is 48000 / 1024 = 46.875 Hz wide, so
    // 0.42667 is 20 Hz and 426.667 is 20000 Hz.
    EXPECT_NEAR (s.display_bins[0], 0.42667f, 1e-5f);
    EXPECT_NEAR (s.display_bins[127], 426.667f, 1e-3f);

    // Indices are reversed over 10 bits: 1 becomes 512, 3 becomes 512 + 256 = 768, and 1023, all
    // ones, stays as it is.
    EXPECT_EQ (s.fft.bit_reverse[1], 512);
    EXPECT_EQ (s.fft.bit_reverse[3], 768);
    EXPECT_EQ (s.fft.bit_reverse[1023], 1023);

    EXPECT_EQ (e->core.lfo_sin[1], LFO_INITIAL_PHASES[0][1]);
    EXPECT_NEAR (e->core.lfo_sin[1], -0.31495f, 1e-5f);
    EXPECT_NEAR (e->core.lfo_cos[1], -0.94911f, 1e-5f);
    // The oscillator advances by rotating its sine and cosine pair, so the angle of the step pair
    // is the phase added per sample, here for 0.4534 Hz.
    EXPECT_NEAR (std::atan2 (e->core.lfo_step_sin[7], e->core.lfo_step_cos[7]), 2.0 * M_PI * 0.4534 / 48000.0, 1e-9);

    // rate constants: 20 ms smoothing, 5 ms switch ramp, 300 ms peak decay
    EXPECT_NEAR (e->smoothing_coefficient, 1.0 - std::exp (-1.0 / 960.0), 1e-7);
    // The switch ramp is linear, unlike the exponential smoothing above: 5 ms is 240 samples, and
    // each one adds 1/240.
    EXPECT_NEAR (e->switch_step, 1.0 / 240.0, 1e-9);
    EXPECT_NEAR (e->peak_decay, std::exp (-1.0 / 14400.0), 1e-7);
    // Still false after construction, so that the first processed block can take its parameters
    // without a glide.
    EXPECT_FALSE (e->initialised);

    // the construction update holds Hall at the defaults
    EXPECT_EQ (std::memcmp (&e->core.profile, &MODE_PROFILES[0], sizeof (ModeProfile)), 0);
    // The last_ values record what the coefficients were computed from.
    EXPECT_EQ (e->core.last_decay_s, 2.0f);
    EXPECT_EQ (e->core.last_highcut_hz, 18000.0f);
    // 23.11 ms is 1109.28 samples at 48 kHz, so the settled delay is 1109.
    EXPECT_EQ (e->core.line_delays[0], std::round (23.11f * 0.001f * 48000.0f));
}

TEST (EngineConstruction, UnmaskSmoothingCoefficients)
{
    // The coefficient is applied once per hop of 256 samples, not per sample: 20 ms is 960 samples
    // and exp (-256 / 960) = 0.76593.
    EXPECT_NEAR (unmask_smoothing_coefficient (20.0f, 48000.0f), 0.76593f, 1e-5f);
    EXPECT_NEAR (unmask_smoothing_coefficient (250.0f, 48000.0f), 0.97889f, 1e-5f);
    // A time of 0 ms must give exactly 0, which means no smoothing at all.
    EXPECT_EQ (unmask_smoothing_coefficient (0.0f, 48000.0f), 0.0f);
}

TEST (EngineConstruction, SanitisingTable)
{
    const float inf = INFINITY;
    const float nan = NAN;
    struct Case
    {
        // An index into PARAM_FIELDS, the array of member pointers through which the test reaches
        // any parameter by number.
        int field;
        float in, out;
    };
    // Finite values clamp to their range, while NaN and infinities in the continuous fields fall
    // back to the default and not to the nearest limit. Field 0 rounds halves upwards, 2.5 to 3
    // and 4.5 to 5. Fields 12 to 15 are switches with a threshold at 0.5, so there +inf gives 1
    // and NaN gives 0.
    const Case cases[] = {
        { 0, 2.5f, 3.0f },
        { 0, 4.49f, 4.0f },
        { 0, -3.0f, 0.0f },
        { 0, 7.0f, 5.0f },
        { 0, nan, 0.0f },
        { 0, 0.49f, 0.0f },
        { 0, 0.5f, 1.0f },
        { 0, 4.5f, 5.0f },
        { 0, inf, 0.0f },
        { 1, 150.0f, 100.0f },
        { 1, inf, 50.0f },
        { 1, -1.0f, 0.0f },
        { 2, nan, 20.0f },
        { 2, 5000.0f, 1000.0f },
        { 3, -inf, 2.0f },
        { 3, 31.0f, 30.0f },
        { 4, 250.0f, 200.0f },
        { 4, nan, 100.0f },
        { 5, -inf, 0.0f },
        { 5, -13.0f, -12.0f },
        { 6, 5.0f, 20.0f },
        { 6, nan, 80.0f },
        { 7, 30000.0f, 20000.0f },
        { 7, inf, 18000.0f },
        { 8, nan, 50.0f },
        { 9, nan, 20.0f },
        { 9, 1001.0f, 1000.0f },
        { 10, 2500.0f, 2500.0f },
        { 10, 4000.0f, 3000.0f },
        { 10, nan, 250.0f },
        { 11, -30.0f, -24.0f },
        { 11, inf, 0.0f },
        { 12, 0.49f, 0.0f },
        { 12, 0.5f, 1.0f },
        { 12, nan, 0.0f },
        { 12, inf, 1.0f },
        { 12, -inf, 0.0f },
        { 13, 7.0f, 1.0f },
        { 14, -0.5f, 0.0f },
        { 15, 0.5f, 1.0f },
    };

    for (const auto& c : cases)
    {
        ReverbParams p = defaults();
        p.*PARAM_FIELDS[c.field] = c.in;
        const ReverbParams s = sanitize_params (p);
        // Exact comparison also catches a NaN that gets through, because NaN equals nothing.
        EXPECT_EQ (s.*PARAM_FIELDS[c.field], c.out) << "field " << c.field << " input " << c.in;
        // every other field is untouched
        for (int f = 0; f < 16; ++f)
        {
            if (f != c.field)
            {
                EXPECT_EQ (s.*PARAM_FIELDS[f], DEFAULT_PARAMS.*PARAM_FIELDS[f]);
            }
        }
    }
}

namespace
{
ReverbCore& fresh_core (EnginePtr& e) { return e->core; }
} // namespace

TEST (CoefficientUpdate, ZeroDecayStopsRecirculation)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    p.decay_s = 0.0f;
    // The gain formula divides by the decay time, so zero needs its own result: gains of exactly
    // 0, with nothing fed back. The last argument forces the update without gliding.
    update_coefficients (fresh_core (e), p, true);
    for (uint32_t i = 0; i < NUM_LINES; ++i)
    {
        EXPECT_EQ (e->core.line_gain_low[i], 0.0f);
        EXPECT_EQ (e->core.line_gain_high[i], 0.0f);
    }
    for (float g : e->core.diffuser_gains)
        EXPECT_EQ (g, 0.0f);
}

TEST (CoefficientUpdate, DecayTimesAndGains)
{
    auto e = make_engine (48000.0);
    ReverbCore& core = e->core;
    // Solves the gain formula for T, with -6.9077549 as ln (0.001), the 60 dB point. It reads the
    // current delay on each call because a mode change moves the delays as well.
    const auto line_decay_time = [&core] (uint32_t i)
    {
        // invert gain = exp(ln(0.001) x delay / (sr x T))
        return -6.9077549 * core.line_delays[i] / (48000.0 * std::log (core.line_gain_low[i]));
    };

    ReverbParams p = defaults();
    p.mode = 5; // Cathedral
    p.decay_s = 0.5f;
    update_coefficients (core, p, true);
    // The line's decay time is the set decay times the mode's factors: 0.548 s here, against 0.575
    // s for Hall below.
    EXPECT_NEAR (line_decay_time (3), 1.29 * 0.5 * 0.85, 1e-4);

    p.mode = 0; // Hall
    update_coefficients (core, p, true);
    EXPECT_NEAR (line_decay_time (3), 1.15 * 0.5, 1e-4);

    p.decay_s = 3.0f;
    update_coefficients (core, p, true);
    // The tolerance is wider than above because the gain is now close to 1, where its logarithm
    // magnifies float rounding.
    EXPECT_NEAR (line_decay_time (0), 1.15 * 3.0, 1e-3);
    // the high band decays in high_decay_ratio of the time
    EXPECT_NEAR (std::log (core.line_gain_high[0]) / std::log (core.line_gain_low[0]), 1.0 / 0.65, 1e-4);

    // diffuser gains: capped by the mode's diffusion, else 60 dB in a quarter of the decay
    p.decay_s = 30.0f;
    // A quarter of 30 s would allow gains above 0.98 even for the longest diffuser, so the cap of
    // 0.68 decides for all of them.
    update_coefficients (core, p, true);
    for (float g : core.diffuser_gains)
        EXPECT_EQ (g, 0.68f);
    p.decay_s = 0.1f;
    update_coefficients (core, p, true);
    // Here the formula decides: a quarter of 0.1 s is 1200 samples, and exp (-6.9077549 x 229 /
    // 1200) is about 0.268, below the cap.
    EXPECT_NEAR (core.diffuser_gains[0], std::exp (-6.9077549 * 229.0 / (48000.0 * 0.1 * 0.25)), 1e-5);

    // no line gain exceeds 0.9997, not even at the longest decay
    for (int mode = 0; mode < 6; ++mode)
    {
        p.mode = static_cast<float> (mode);
        p.decay_s = 30.0f;
        update_coefficients (core, p, true);
        // These gains sit in a feedback loop, where a value of 1 or more would never die away.
        for (float g : core.line_gain_low)
            EXPECT_LE (g, 0.9997f);
        for (float g : core.line_gain_high)
            EXPECT_LE (g, 0.9997f);
    }
}

TEST (CoefficientUpdate, CutFilterDesignFrequencies)
{
    // the magnitude of a biquad pair at frequency f
    const auto response = [] (const Biquad* sections, double f, double sr)
    {
        double gain = 1.0;
        for (int n = 0; n < 2; ++n)
        {
            const Biquad& b = sections[n];
            const double w = 2.0 * M_PI * f / sr;
            const double c1 = std::cos (w), s1 = std::sin (w), c2 = std::cos (2 * w), s2 = std::sin (2 * w);
            // On the unit circle a delay of n samples is cos (n w) - j sin (n w), hence the minus
            // signs on the imaginary parts. The leading denominator coefficient is normalised to
            // 1.
            const double nr = b.b0 + b.b1 * c1 + b.b2 * c2, ni = -(b.b1 * s1 + b.b2 * s2);
            const double dr = 1.0 + b.a1 * c1 + b.a2 * c2, di = -(b.a1 * s1 + b.a2 * s2);
            gain *= std::sqrt ((nr * nr + ni * ni) / (dr * dr + di * di));
        }
        return gain;
    };

    struct Case
    {
        double rate;
        float lowcut, highcut;
        double expected_low, expected_high;
    };
    // A corner above 0.45 of the rate is pulled down to that limit, which stays below half the
    // rate. At 8000 Hz the limit is 3600 Hz, for the low cut and the high cut alike.
    const Case cases[] = {
        { 48000.0, 80.0f, 18000.0f, 80.0, 18000.0 },
        { 44100.0, 20.0f, 20000.0f, 20.0, 19845.0 }, // 0.45 x sr
        { 8000.0, 20.0f, 5000.0f, 20.0, 3600.0 },
        { 8000.0, 4000.0f, 20.0f, 3600.0, 20.0 },
    };

    for (const auto& c : cases)
    {
        auto e = make_engine (c.rate);
        ReverbParams p = defaults();
        p.lowcut_hz = c.lowcut;
        p.highcut_hz = c.highcut;
        update_coefficients (e->core, p, true);
        // a fourth-order Butterworth is 3 dB down at its corner
        EXPECT_NEAR (response (e->core.cut_filters, c.expected_low, c.rate), std::sqrt (0.5), 1e-3) << c.rate;
        // Sections 0 and 1 are the low cut, 2 and 3 the high cut, and 4 to 7 repeat them for the
        // right channel.
        EXPECT_NEAR (response (e->core.cut_filters + 2, c.expected_high, c.rate), std::sqrt (0.5), 1e-3) << c.rate;
        // the right channel has the same design
        EXPECT_EQ (std::memcmp (e->core.cut_filters, e->core.cut_filters + 4, 4 * sizeof (Biquad)), 0);
    }
}

TEST (CoefficientUpdate, TiltGains)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    p.tilt_db = 6.0f;
    update_coefficients (e->core, p, true);
    // The tilt is split evenly around the middle: 6 dB gives -3 dB below (0.708) and +3 dB above
    // (1.413).
    EXPECT_NEAR (e->core.tilt_gain_low, std::pow (10.0, -6.0 / 40.0), 1e-6);
    EXPECT_NEAR (e->core.tilt_gain_high, std::pow (10.0, 6.0 / 40.0), 1e-6);
}

TEST (CoefficientUpdate, ModeMorphIsFractionalUntilSettled)
{
    auto e = make_engine();
    ReverbCore& core = e->core;
    ReverbParams p = defaults();
    p.mode = 2; // Room

    // Without the force flag the profile moves only part of the way to Room, so the delays derived
    // from it fall between whole samples.
    update_coefficients (core, p, false);
    bool fractional = false;
    for (float d : core.line_delays)
        fractional = fractional || d != std::round (d);
    EXPECT_TRUE (fractional);

    int updates = 1;
    // The loop ends only on a bitwise match, so the glide has to snap onto its row at last and not
    // merely approach it. The limit of 10000 keeps a failure from hanging the test.
    while (std::memcmp (&core.profile, &MODE_PROFILES[2], sizeof (ModeProfile)) != 0 && updates < 10000)
    {
        update_coefficients (core, p, false);
        ++updates;
    }
    EXPECT_LT (updates, 10000);
    for (float d : core.line_delays)
        EXPECT_EQ (d, std::round (d));
    // Room scales the delays by 0.37: 410.4 samples, settled at 410.
    EXPECT_EQ (core.line_delays[0], std::round (23.11f * 0.001f * 0.37f * 48000.0f));

    // a forced update lands on the row, or within one step of it, and the next snaps
    p.mode = 4;
    update_coefficients (core, p, true);
    update_coefficients (core, p, false);
    EXPECT_EQ (std::memcmp (&core.profile, &MODE_PROFILES[4], sizeof (ModeProfile)), 0);
}

TEST (CoefficientUpdate, EarlyExitOnlyWhenNothingRelevantChanged)
{
    auto e = make_engine();
    ReverbCore& core = e->core;
    ReverbParams p = defaults();
    update_coefficients (core, p, true);

    // poison a coefficient: only a recomputation would restore it
    const auto poisoned_update = [&core] (const ReverbParams& params)
    {
        core.damping_coefficient = -1.0f;
        update_coefficients (core, params, false);
        return core.damping_coefficient != -1.0f;
    };

    // Changes every parameter except the five that feed the coefficients, so this update has to
    // take the early exit.
    ReverbParams q = p;
    q.amount = 10.0f;
    q.predelay_ms = 300.0f;
    q.width = 0.0f;
    q.unmask = 100.0f;
    q.attack_ms = 1.0f;
    q.release_ms = 1.0f;
    q.sensitivity_db = 10.0f;
    q.enabled = 0.0f;
    q.solo = 1.0f;
    q.delta = 1.0f;
    q.bypass = 1.0f;
    EXPECT_FALSE (poisoned_update (q));

    // Mode, decay, tilt, low cut and high cut, each changed alone. A field that gains influence on
    // the coefficients belongs in this list and not in the block above.
    for (int field : { 0, 3, 5, 6, 7 })
    {
        ReverbParams r = p;
        r.*PARAM_FIELDS[field] = field == 0 ? 1.0f : r.*PARAM_FIELDS[field] + 1.0f;
        EXPECT_TRUE (poisoned_update (r)) << "field " << field;
        // Brings the engine back to p, so that one field's change does not carry over into the
        // next check.
        update_coefficients (core, p, true);
    }
}
