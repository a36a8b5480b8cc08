// The per-sample core as heard: latency, the audition mixes, width, input
// limits, switch ramps and stability.
#include "engine_test_support.h"

#include <gtest/gtest.h>

using namespace vesperin_engine;
using namespace engine_test;

namespace
{
/** Runs one process_sample step and returns the ring values it mixes. */
struct StepView
{
    float dry, w, u;
    StereoSample y;
};

// Reads the slots at ring_index before the step, because those are the values the step mixes and
// process_sample then moves the rings on. Only the left channel is recorded.
StepView step_left (ReverbEngine& e, float x_left, float x_right)
{
    const UnmaskStage& s = e.unmask_stage;
    const uint32_t r = s.ring_index;
    StepView v { s.dry_ring_left[r], s.wet_ring_left[r], s.output_ring_left[r], {} };
    v.y = process_sample (e, x_left, x_right);
    return v;
}

// An empty block makes the parameters current at once, with no glide. The dummy sample is needed
// because a null left pointer would make the engine ignore the call.
void initialise (ReverbEngine* e, const ReverbParams& p)
{
    float unused = 0.0f;
    reverb_engine_process (e, &unused, nullptr, &unused, nullptr, 0, &p);
}
} // namespace

TEST (EngineMix, FirstFrameIsSilentWhereGuaranteed)
{
    struct Case
    {
        double rate;
        float predelay_ms, enabled;
    };
    const Case cases[] = {
        { 48000.0, 20.0f, 1.0f }, // defaults: the reverb starts after the first frame
        { 48000.0, 0.0f, 0.0f }, // unmask off: the output rings are not heard
        { 8000.0, 0.0f, 0.0f },
        { 384000.0, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto e = make_engine (c.rate);
        ReverbParams p = defaults();
        p.predelay_ms = c.predelay_ms;
        p.enabled = c.enabled;
        // 1100 samples reach 76 past the first frame, enough for the last check to see the dry
        // signal arrive.
        const auto x = noise (1100, 9, 10.0f);
        const Stereo out = run (e.get(), x, x, p, 100);
        EXPECT_EQ (max_abs (out.left, 0, 1024), 0.0f) << c.rate;
        EXPECT_EQ (max_abs (out.right, 0, 1024), 0.0f) << c.rate;
        EXPECT_GT (max_abs (out.left, 1024), 0.0f) << c.rate;
    }
}

TEST (EngineMix, FirstFrameIsNearSilentWhileUnmaskReduces)
{
    // Without pre-delay the reverb starts inside the first frame; the resynthesis
    // spreads a reduced frame's energy over that frame, so tiny values can lead
    // the reverb, but nothing of the signal itself comes early.
    for (double rate : { 8000.0, 48000.0 })
    {
        auto e = make_engine (rate);
        ReverbParams p = defaults();
        p.predelay_ms = 0.0f;
        // Full unmask with a 0 ms attack lets the reduction act without smoothing, the strongest
        // case for energy spreading ahead of the reverb.
        p.unmask = 100.0f;
        p.attack_ms = 0.0f;
        const auto x = noise (4096, 22);
        const Stereo out = run (e.get(), x, x, p);
        EXPECT_LT (max_abs (out.left, 0, 1024), 1e-2f) << rate;
        EXPECT_GT (max_abs (out.left, 1024), 0.1f) << rate;
    }
}

TEST (EngineMix, AmountZeroDelaysTheSanitisedInputExactly)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    p.amount = 0.0f;
    auto left = noise (5000, 10, 80.0f); // beyond the +-64 input limit
    auto right = noise (5000, 11);
    left[1500] = NAN;
    right[1600] = INFINITY;
    left[1700] = -INFINITY;
    const Stereo out = run (e.get(), left, right, p, 128);

    // The engine's input rule restated: non-finite samples become 0 and the rest clamp to +-64, so
    // 80 turns into 64.
    const auto sanitised = [] (float x)
    { return std::isfinite (x) ? std::fmin (std::fmax (x, -64.0f), 64.0f) : 0.0f; };
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_EQ (out.left[i], 0.0f);
    for (size_t i = 1024; i < left.size(); ++i)
    {
        // Exact equality needs a dry gain of exactly 1 and a reverb part that adds exactly 0 at
        // amount 0.
        ASSERT_EQ (out.left[i], sanitised (left[i - 1024])) << i;
        ASSERT_EQ (out.right[i], sanitised (right[i - 1024])) << i;
    }
}

TEST (EngineMix, BypassIsBitExactAfterItsRamp)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    const auto x = noise (12000, 12);
    const auto xr = noise (12000, 13);
    std::vector<float> ol (x.size()), orr (x.size());
    reverb_engine_process (e.get(), x.data(), xr.data(), ol.data(), orr.data(), 4000, &p);

    p.bypass = 1.0f;
    // a flip takes 0.005 x sr steps plus at most one (241 at 48 kHz)
    reverb_engine_process (e.get(), x.data() + 4000, xr.data() + 4000, ol.data() + 4000, orr.data() + 4000, 240, &p);
    // 240 additions of a rounded 1/240 fall just short of 1, so the switch completes on the 241st
    // sample.
    EXPECT_LT (e->current.bypass, 1.0f);
    reverb_engine_process (e.get(), x.data() + 4240, xr.data() + 4240, ol.data() + 4240, orr.data() + 4240, 1, &p);
    EXPECT_EQ (e->current.bypass, 1.0f);

    reverb_engine_process (e.get(), x.data() + 4241, xr.data() + 4241, ol.data() + 4241, orr.data() + 4241, 12000 - 4241, &p);
    // Starts at 4240, the sample on which the ramp reaches 1, so the switch value moves before the
    // mix of that sample is computed.
    for (size_t i = 4240; i < x.size(); ++i)
    {
        ASSERT_EQ (ol[i], x[i - 1024]) << i;
        ASSERT_EQ (orr[i], xr[i - 1024]) << i;
    }
}

TEST (EngineMix, DeltaWhileUnmaskIsOffIsSilentAtOnce)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    p.enabled = 0.0f;
    const auto x = noise (8000, 14);
    std::vector<float> ol (x.size()), orr (x.size());
    reverb_engine_process (e.get(), x.data(), nullptr, ol.data(), orr.data(), 3000, &p);
    EXPECT_GT (max_abs (ol, 1024, 3000), 0.0f);

    // Delta plays what unmask removed, and with unmask off nothing is removed, so silence has to
    // begin with the very first sample of this block and not after a ramp.
    p.delta = 1.0f;
    reverb_engine_process (e.get(), x.data() + 3000, nullptr, ol.data() + 3000, orr.data() + 3000, 5000, &p);
    EXPECT_EQ (max_abs (ol, 3000), 0.0f);
    EXPECT_EQ (max_abs (orr, 3000), 0.0f);

    // bypass overrides the silence
    p.bypass = 1.0f;
    reverb_engine_process (e.get(), x.data(), nullptr, ol.data(), orr.data(), 2000, &p);
    // Looks from sample 1000 on, well past the 241 samples the bypass ramp takes.
    EXPECT_GT (max_abs (ol, 1000, 2000), 0.0f);
}

TEST (EngineMix, DeltaWithUnmaskOnIsTheRemovedReverb)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    p.delta = 1.0f;
    p.amount = 70.0f;
    p.unmask = 100.0f;
    // Without this the amount would glide from its start value, and the constant factor of 0.7
    // below would not hold from the first sample.
    initialise (e.get(), p);

    const auto x = noise (20000, 15);
    float largest = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const StepView v = step_left (*e, x[i], -x[i]);
        // no dry part, and exactly amount/100 x (before - after unmask)
        ASSERT_EQ (v.y.left, (70.0f * 0.01f) * (v.w - v.u)) << i;
        largest = std::fmax (largest, std::fabs (v.y.left));
    }
    // The equation above would also hold if both rings were identical, so this makes sure that the
    // test compared something.
    EXPECT_GT (largest, 0.0f); // something was removed
}

TEST (EngineMix, SoloRemovesTheDryPart)
{
    const auto left = noise (8000, 16);
    const auto right = noise (8000, 17);

    ReverbParams p = defaults();
    p.solo = 1.0f;
    p.amount = 0.0f;
    auto silent = make_engine();
    // Solo takes away the dry part and amount 0 the reverb, which leaves nothing to hear.
    const Stereo none = run (silent.get(), left, right, p);
    EXPECT_EQ (max_abs (none.left), 0.0f);
    EXPECT_EQ (max_abs (none.right), 0.0f);

    p.amount = 100.0f;
    auto solo = make_engine();
    const Stereo wet = run (solo.get(), left, right, p);
    ReverbParams q = p;
    q.solo = 0.0f;
    auto mixed = make_engine();
    const Stereo full = run (mixed.get(), left, right, q);
    // The two runs differ only in solo, so their difference is the input delayed by 1024 samples.
    // A tolerance is needed because adding the dry part and subtracting the reverb again rounds.
    for (size_t i = 1024; i < left.size(); ++i)
        ASSERT_NEAR (full.left[i] - wet.left[i], left[i - 1024], 1e-5f) << i;
}

TEST (EngineMix, WidthZeroMakesTheReverbMono)
{
    const auto left = noise (10000, 18);
    const auto right = noise (10000, 19);
    ReverbParams p = defaults();
    p.solo = 1.0f;
    p.amount = 100.0f;

    p.width = 0.0f;
    auto narrow = make_engine();
    const Stereo mono = run (narrow.get(), left, right, p);
    // With no side signal both channels come from the same mid value, so they have to match bit
    // for bit and not just closely.
    EXPECT_TRUE (bit_equal (mono.left, mono.right));
    EXPECT_GT (max_abs (mono.left), 0.0f);

    // width 100 keeps two different channels
    p.width = 100.0f;
    auto normal = make_engine();
    const Stereo wide = run (normal.get(), left, right, p);
    EXPECT_FALSE (bit_equal (wide.left, wide.right));
}

TEST (EngineMix, InputsAreSanitisedForTheMeter)
{
    auto e = make_engine();
    const float in[4] = { NAN, 100.0f, -INFINITY, -100.0f };
    float out[4];
    reverb_engine_process (e.get(), in, nullptr, out, nullptr, 1, &DEFAULT_PARAMS);
    EXPECT_EQ (e->analysis.input_peak, 0.0f);
    EXPECT_EQ (e->unmask_stage.dry_ring_left[0], 0.0f);
    // Left receives 100 and right -100. The rings keep the signs, while the meter takes the
    // magnitude after clamping, hence 64.
    reverb_engine_process (e.get(), in + 1, in + 3, out, out + 1, 1, &DEFAULT_PARAMS);
    EXPECT_EQ (e->analysis.input_peak, 64.0f);
    EXPECT_EQ (e->unmask_stage.dry_ring_left[1], 64.0f);
    EXPECT_EQ (e->unmask_stage.dry_ring_right[1], -64.0f);

    // the peak decays with a 300 ms time constant
    std::vector<float> silence (14400, 0.0f);
    std::vector<float> sink (silence.size());
    reverb_engine_process (e.get(), silence.data(), nullptr, sink.data(), nullptr, 14400, &DEFAULT_PARAMS);
    // 14400 samples are exactly one time constant at 48 kHz, so the peak falls to 64 / e, about
    // 23.5.
    EXPECT_NEAR (e->analysis.input_peak, 64.0 * std::exp (-1.0), 1e-2);
}

TEST (EngineMix, FractionalPreDelayInterpolates)
{
    struct Case
    {
        float samples, weight_now, weight_1, weight_2;
    };
    // D = 0 passes the input; below 1 sample a fade to the previous input; above, interpolation
    const Case cases[] = { { 0.0f, 1.0f, 0.0f, 0.0f }, { 0.25f, 0.75f, 0.25f, 0.0f }, { 1.5f, 0.0f, 0.5f, 0.5f } };
    for (const auto& c : cases)
    {
        auto e = make_engine (48000.0);
        ReverbParams p = defaults();
        // At 48 kHz one millisecond is 48 samples, so this turns the wanted delay in samples into
        // the parameter's unit.
        p.predelay_ms = c.samples / 48.0f;
        initialise (e.get(), p);
        const float x[3] = { 0.5f, -2.0f, 3.0f }; // x(t - 2), x(t - 1), x(t)
        for (float v : x)
            process_sample (*e, v, v);
        // the early line was written with this step's pre-delayed sample
        const DelayLine& early = e->core.early_left;
        // The write position has already moved on, so the newest value lies one behind it. For a
        // delay of 1.5 that is 0.5 x -2 + 0.5 x 0.5 = -0.75.
        const float p_now = early.buffer[early.position - 1];
        EXPECT_NEAR (p_now, c.weight_now * x[2] + c.weight_1 * x[1] + c.weight_2 * x[0], 1e-5f) << c.samples;
    }
}

TEST (EngineMix, ParametersGlideAndSnap)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    initialise (e.get(), p);

    p.amount = 100.0f;
    p.lowcut_hz = 80.005f; // within 0.01 %: jumps
    p.mode = 4.0f;
    // Writing the target directly lets the test look at one single step of the glide.
    e->target = sanitize_params (p);
    process_sample (*e, 0.0f, 0.0f);
    // One step covers the same fraction of the remaining distance each time, here from 50 towards
    // 100.
    EXPECT_EQ (e->current.amount, 50.0f + e->smoothing_coefficient * 50.0f);
    EXPECT_EQ (e->current.lowcut_hz, 80.005f);
    EXPECT_EQ (e->current.mode, 4.0f); // at once; its constants glide in the profile
    // After one step the profile has left the Hall row and not yet reached row 4.
    EXPECT_NE (e->core.profile.size, MODE_PROFILES[4].size);
    EXPECT_NE (e->core.profile.size, MODE_PROFILES[0].size);
}

TEST (EngineMix, DecayedPeaksFlushToZero)
{
    // in silence x peak_decay would round back to the same denormal number for ever
    auto e = make_engine();
    initialise (e.get(), defaults());
    // One decay step of about 0.99993 takes this to 0.99994e-25. That is far above the denormal
    // range of a float, so the zero has to come from a threshold and not from underflow.
    e->analysis.input_peak = 1.00001e-25f;
    e->analysis.output_peak = 1.00001e-25f;
    process_sample (*e, 0.0f, 0.0f);
    EXPECT_EQ (e->analysis.input_peak, 0.0f);
    EXPECT_EQ (e->analysis.output_peak, 0.0f);
}

TEST (EngineMix, EveryModeStaysBoundedAtLongestDecay)
{
    const size_t n = 48000 * 2;
    const auto burst = noise (n, 20);
    // A spike at the input limit of 64 is the strongest single sample that can enter the network.
    const auto spike = impulse (n, 64.0f);
    for (int mode = 0; mode < 6; ++mode)
    {
        for (const auto* input : { &spike, &burst })
        {
            auto e = make_engine();
            // Everything that adds energy is at its limit: decay, amount, width and tilt at their
            // largest and both cut filters wide open.
            ReverbParams p = defaults();
            p.mode = static_cast<float> (mode);
            p.decay_s = 30.0f;
            p.amount = 100.0f;
            p.width = 200.0f;
            p.tilt_db = 12.0f;
            p.lowcut_hz = 20.0f;
            p.highcut_hz = 20000.0f;
            const Stereo out = run (e.get(), *input, *input, p, 512);
            float peak = 0.0f;
            for (size_t i = 0; i < n; ++i)
            {
                ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << mode << " " << i;
                peak = std::fmax (peak, std::fmax (std::fabs (out.left[i]), std::fabs (out.right[i])));
            }
            EXPECT_LT (peak, 1000.0f) << "mode " << mode;
            EXPECT_GT (peak, 0.0f);
            // the network must still ring at the end of a 30 s decay
            EXPECT_GT (max_abs (out.left, n - 4800), 1e-4f) << "mode " << mode;
        }
    }
}

TEST (EngineMix, HostileInputsAndParametersStayFinite)
{
    const float specials[] = { NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3.4e38f, -3.4e38f, 0.0f, 1e-30f, -7.5f, 0.5f, 4.5f, 1e6f };
    // A fixed seed makes the engine's random sequence the same on each run, so a failure can be
    // repeated.
    std::mt19937 rng (21);
    std::uniform_int_distribution<size_t> pick (0, std::size (specials) - 1);

    for (double rate : { 8000.0, 48000.0, 384000.0 })
    {
        // One engine serves all 300 blocks, because a NaN that enters a feedback line would
        // circulate and show up in later blocks.
        auto e = make_engine (rate);
        std::vector<float> left (300), right (300);
        for (int block = 0; block < 300; ++block)
        {
            ReverbParams p = defaults();
            // Each field has a one in three chance of a special value, so blocks mix extreme and
            // default parameters.
            for (int f = 0; f < 16; ++f)
                if (rng() % 3 == 0)
                    p.*PARAM_FIELDS[f] = specials[pick (rng)];
            // Both buffers are filled anew for each block, since the call below overwrites them
            // with its output.
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = rng() % 4 == 0 ? specials[pick (rng)] : 1.0f;
                right[i] = rng() % 4 == 0 ? specials[pick (rng)] : -1.0f;
            }
            reverb_engine_process (e.get(), left.data(), right.data(), left.data(), right.data(), 300, &p);
            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << rate << " block " << block;
            float a[386];
            reverb_engine_copy_analysis (e.get(), a);
            for (float v : a)
                ASSERT_TRUE (std::isfinite (v));
        }
    }
}
