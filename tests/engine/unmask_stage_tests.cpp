// The FFT, the reduction targets and smoothing, resynthesis and the display spectra.
#include "engine_test_support.h"
#include "log_exp4.h"

#include <complex>

#include <gtest/gtest.h>

using namespace vesperin_engine;
using namespace engine_test;

namespace
{
// Checks the transform, the unmask stage and the vector maths against slower reference
// calculations and worked values. Most stage tests write straight into the dry and wet rings, call
// process_unmask_frame once or more, and then read the magnitudes, reductions, output rings or
// display spectra it leaves. Reduction carries over from one frame to the next, so the order of
// calls within a test matters. No state passes between tests, since engines and plans are local to
// them.
std::vector<std::complex<double>> dft (const std::vector<float>& data, bool inverse)
{
    std::vector<std::complex<double>> out (FRAME_SIZE);
    const double sign = inverse ? 1.0 : -1.0;
    for (uint32_t k = 0; k < FRAME_SIZE; ++k)
    {
        std::complex<double> sum = 0.0;
        // Samples are interleaved as real, imaginary. Taking k * n modulo the frame size keeps the
        // angle within one turn, so the reference does not lose precision at large products.
        for (uint32_t n = 0; n < FRAME_SIZE; ++n)
            sum += std::complex<double> (data[2 * n], data[2 * n + 1]) * std::polar (1.0, sign * 2.0 * M_PI * double (k * n % FRAME_SIZE) / FRAME_SIZE);
        // The inverse carries the whole 1 / FRAME_SIZE factor and the forward sum is unscaled.
        // fft_1024 is held to the same convention.
        out[k] = inverse ? sum / double (FRAME_SIZE) : sum;
    }
    return out;
}

// Hands the parameters to the engine through a call with a sample count of 0. A test that then
// drives process_sample directly needs this, because process_sample takes no parameters.
void initialise (ReverbEngine* e, const ReverbParams& p)
{
    float unused = 0.0f;
    reverb_engine_process (e, &unused, nullptr, &unused, nullptr, 0, &p);
}
} // namespace

TEST (Fft1024, MatchesDoublePrecisionDft)
{
    Fft1024 plan;
    fft_build_plan (plan);
    const auto input = noise (2 * FRAME_SIZE, 30);

    for (bool inverse : { false, true })
    {
        // The transform works in place, so each direction starts from a fresh copy and input stays
        // intact for the reference.
        std::vector<float> data = input;
        fft_1024 (plan, data.data(), inverse);
        const auto expected = dft (input, inverse);
        double largest = 0.0, error = 0.0;
        for (uint32_t k = 0; k < FRAME_SIZE; ++k)
        {
            // The error is measured against the largest bin of the whole spectrum. Dividing bin by
            // bin would blow up rounding noise wherever a bin happens to lie near zero.
            largest = std::max (largest, std::abs (expected[k]));
            error = std::max (error, std::abs (expected[k] - std::complex<double> (data[2 * k], data[2 * k + 1])));
        }
        EXPECT_LT (error / largest, 2e-6) << (inverse ? "inverse" : "forward");
    }
}

TEST (Fft1024, RoundTripRestoresTheInput)
{
    Fft1024 plan;
    fft_build_plan (plan);
    const auto input = noise (2 * FRAME_SIZE, 31);
    std::vector<float> data = input;
    fft_1024 (plan, data.data(), false);
    // No scaling is applied between or after the two calls, so this also pins the 1 / FRAME_SIZE
    // factor to the inverse.
    fft_1024 (plan, data.data(), true);
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_NEAR (data[i], input[i], 2e-6f) << i;

    // a single impulse transforms to a flat spectrum
    std::vector<float> delta (2 * FRAME_SIZE, 0.0f);
    delta[0] = 1.0f;
    fft_1024 (plan, delta.data(), false);
    for (uint32_t k = 0; k < FRAME_SIZE; ++k)
    {
        // Exact equality is possible here because the butterflies only add zeros to the 1 or
        // multiply zeros by twiddle factors.
        ASSERT_EQ (delta[2 * k], 1.0f);
        ASSERT_EQ (delta[2 * k + 1], 0.0f);
    }
}

TEST (UnmaskStage, WorkedTargets)
{
    const float d25 = std::pow (10.0f, -25.0f / 20.0f);
    const float d47 = std::pow (10.0f, -47.5f / 20.0f);
    EXPECT_NEAR (d25, 0.056234f, 1e-6f);
    // The arguments are dry level, wet level, unmask amount and sensitivity, and the result is in
    // dB. A dry level of -25 dB over no reverb asks for 11.998 dB at amount 50, a wet level equal
    // to the dry one lowers that to 7.058, and a dry level of -47.5 dB gives 5.986.
    EXPECT_NEAR (unmask_target (d25, 0.0f, 50.0f, 0.0f), 11.998f, 5e-4f);
    EXPECT_NEAR (unmask_target (d25, d25, 50.0f, 0.0f), 7.058f, 5e-4f);
    EXPECT_NEAR (unmask_target (d47, 0.0f, 50.0f, 0.0f), 5.986f, 5e-4f);

    // silence contributes nothing at any sensitivity; unmask 0 removes nothing
    for (float sensitivity : { -24.0f, 0.0f, 24.0f })
        EXPECT_EQ (unmask_target (0.0f, 0.3f, 100.0f, sensitivity), 0.0f);
    EXPECT_EQ (unmask_target (1.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    // at most 24 dB, never reached
    const float loud = unmask_target (10.0f, 0.0f, 100.0f, 24.0f);
    // The limit is approached but must stay strictly below 24, even for a dry level of 10 with
    // amount and sensitivity at their highest tested values.
    EXPECT_LT (loud, 24.0f);
    EXPECT_GT (loud, 23.99f);
}

TEST (UnmaskStage, BinCentredSineReadsItsAmplitude)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    UnmaskStage& s = e->unmask_stage;
    // Bin 64 means 64 whole cycles per frame, 16 samples each. The ring therefore holds a seamless
    // sine, and the magnitude does not depend on where in the ring the frame begins.
    const uint32_t bin = 64;
    const float amplitude = 0.5f;
    // ch selects a case, not a channel: 0 puts the sine on both sides, 1 on the left only.
    for (int ch = 0; ch < 2; ++ch)
    {
        for (uint32_t n = 0; n < FRAME_SIZE; ++n)
        {
            const float x = amplitude * static_cast<float> (std::sin (2.0 * M_PI * bin * n / FRAME_SIZE));
            s.dry_ring_left[n] = x;
            s.dry_ring_right[n] = ch == 0 ? x : 0.0f;
        }
        process_unmask_frame (s, p, e->analysis);
        // The two channels combine as the root of their mean power. With both at 0.5 the result is
        // 0.5; with the right silent it is sqrt (0.25 / 2), about 0.354.
        const float expected = ch == 0 ? amplitude : amplitude / std::sqrt (2.0f);
        EXPECT_NEAR (s.dry_magnitude[bin], expected, 1e-4f) << ch;
    }
}

TEST (UnmaskStage, AttackAndReleaseSmoothTheReduction)
{
    auto e = make_engine();
    UnmaskStage& s = e->unmask_stage;
    ReverbParams p = defaults();
    p.unmask = 100.0f;

    // a loud dry frame with no reverb: every bin rises towards its target
    const auto x = noise (FRAME_SIZE, 32);
    std::copy (x.begin(), x.end(), s.dry_ring_left);
    std::copy (x.begin(), x.end(), s.dry_ring_right);

    const float a = unmask_smoothing_coefficient (p.attack_ms, 48000.0f);
    process_unmask_frame (s, p, e->analysis);
    // The target is worked out after the frame because it needs the magnitudes that the frame has
    // just measured.
    const float target = unmask_target (s.dry_magnitude[100], s.wet_magnitude[100], p.unmask, p.sensitivity_db);
    EXPECT_GT (target, 10.0f);
    // Reduction starts at 0 and keeps the share a of its old value each hop, which leaves (1 - a)
    // of the target after the first.
    EXPECT_FLOAT_EQ (s.reduction[100], (1.0f - a) * target);
    // The applied curve is the smoothed reduction blurred over neighbouring bins with weights 1/4,
    // 1/2, 1/4. Bin 0 has no lower neighbour and stands in for it, so its own weight becomes 3/4.
    EXPECT_EQ (s.applied_reduction[100], 0.25f * s.reduction[99] + 0.5f * s.reduction[100] + 0.25f * s.reduction[101]);
    EXPECT_EQ (s.applied_reduction[0], 0.25f * s.reduction[0] + 0.5f * s.reduction[0] + 0.25f * s.reduction[1]);

    // attack 0 jumps to the target in one hop
    p.attack_ms = 0.0f;
    // The rings have not changed, so the magnitudes and the target computed above still hold for
    // this frame.
    process_unmask_frame (s, p, e->analysis);
    EXPECT_EQ (s.reduction[100], target);

    // unmask off: targets 0, the display shows no reduction at once, the reduction releases
    p.enabled = 0.0f;
    const float c = unmask_smoothing_coefficient (p.release_ms, 48000.0f);
    process_unmask_frame (s, p, e->analysis);
    // With a target of 0, one release hop leaves the share c of the previous reduction, which the
    // attack-0 frame had set to exactly target.
    EXPECT_FLOAT_EQ (s.reduction[100], target * c);
    for (float r : e->analysis.reduction_db)
        EXPECT_EQ (r, 0.0f);
    p.release_ms = 0.0f;
    process_unmask_frame (s, p, e->analysis);
    EXPECT_EQ (s.reduction[100], 0.0f);
}

TEST (UnmaskStage, ReleasedReductionFlushesToZero)
{
    auto e = make_engine();
    UnmaskStage& s = e->unmask_stage;
    ReverbParams p = defaults();
    for (float& r : s.reduction)
        r = 1.00001e-25f;
    // Bin 7 is the control: an ordinary value must only be scaled by the release coefficient, not
    // flushed.
    s.reduction[7] = 1.0f;
    process_unmask_frame (s, p, e->analysis); // silent frame: every target is 0
    for (uint32_t k = 0; k < NUM_BINS; ++k)
    {
        if (k != 7)
        {
            ASSERT_EQ (s.reduction[k], 0.0f) << k;
        }
    }
    EXPECT_FLOAT_EQ (s.reduction[7], unmask_smoothing_coefficient (p.release_ms, 48000.0f));
}

TEST (UnmaskStage, DisplaySpectraFloorsAndBins)
{
    // The display reaches 20 kHz. That lies below half the rate at 48000 but above it at 32000, so
    // the two rates take different branches below.
    for (double rate : { 48000.0, 32000.0 })
    {
        auto e = make_engine (rate);
        UnmaskStage& s = e->unmask_stage;
        ReverbParams p = defaults();

        // silence: dry and wet at their -100 dB floor, no reduction
        process_unmask_frame (s, p, e->analysis);
        for (uint32_t j = 0; j < 128; ++j)
        {
            EXPECT_EQ (e->analysis.dry_db[j], -100.0f);
            EXPECT_EQ (e->analysis.wet_db[j], -100.0f);
            EXPECT_EQ (e->analysis.reduction_db[j], 0.0f);
        }

        // a quiet reverb under a loud dry signal: the reduced wet level never goes below -100
        const auto dry = noise (FRAME_SIZE, 33, 30.0f);
        // A level of 1e-4 is -80 dB, and close to 24 dB of reduction would take it to about -104,
        // under the display floor.
        const auto wet = noise (FRAME_SIZE, 34, 1e-4f);
        std::copy (dry.begin(), dry.end(), s.dry_ring_left);
        std::copy (dry.begin(), dry.end(), s.dry_ring_right);
        std::copy (wet.begin(), wet.end(), s.wet_ring_left);
        std::copy (wet.begin(), wet.end(), s.wet_ring_right);
        p.unmask = 100.0f;
        // Without attack smoothing the single frame below already shows the full reduction.
        p.attack_ms = 0.0f;
        process_unmask_frame (s, p, e->analysis);
        for (uint32_t j = 0; j < 128; ++j)
        {
            EXPECT_GE (e->analysis.wet_db[j], -100.0f);
            EXPECT_GT (e->analysis.reduction_db[j], 10.0f);
        }

        // above half the rate the display repeats bin 512 (the logarithm is
        // the stage's own, accurate far below 0.01 dB)
        if (rate == 32000.0)
        {
            // The lower bound 0.00001 is the -100 dB floor, since 20 log10 (1e-5) = -100.
            const float last = 20.0f * std::log10 (std::fmax (s.dry_magnitude[512], 0.00001f));
            for (uint32_t j = 0; j < 128; ++j)
            {
                // Display point j stands for 20 * 1000^(j / 127) Hz, from 20 Hz up to 20 kHz.
                // Points 123 to 127 lie above 16000 Hz.
                if (20.0 * std::pow (1000.0, j / 127.0) > 16000.0)
                {
                    EXPECT_NEAR (e->analysis.dry_db[j], last, 1e-4f) << j;
                    EXPECT_EQ (e->analysis.dry_db[j], e->analysis.dry_db[127]) << j;
                }
            }
        }
        else
        {
            // 20 kHz lies between bins 426 and 427
            const float f = s.display_bins[127] - 426.0f;
            const float d = s.dry_magnitude[426] + (s.dry_magnitude[427] - s.dry_magnitude[426]) * f;
            EXPECT_NEAR (e->analysis.dry_db[127], 20.0f * std::log10 (d), 1e-4f);
        }
    }
}

TEST (UnmaskStage, OutputRingsReproduceTheReverbWithoutReduction)
{
    for (float enabled : { 0.0f, 1.0f })
    {
        auto e = make_engine();
        ReverbParams p = defaults();
        p.enabled = enabled;
        p.unmask = 0.0f; // with the stage on, nothing is reduced either
        initialise (e.get(), p);

        const auto x = noise (24000, 35);
        // The right channel gets the same noise backwards, so the two inputs differ.
        double error = 0.0, level = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const UnmaskStage& s = e->unmask_stage;
            const uint32_t r = s.ring_index;
            // Both rings are read at the same slot before process_sample runs, which pairs a
            // reverb sample with its own resynthesised value.
            const float w = s.wet_ring_right[r], u = s.output_ring_right[r];
            // The first 2048 samples are left out, so the comparison starts only after the
            // overlapping frames have filled up.
            if (i >= 2 * FRAME_SIZE)
            {
                error = std::max (error, double (std::fabs (u - w)));
                level = std::max (level, double (std::fabs (w)));
            }
            process_sample (*e, x[i], x[x.size() - 1 - i]);
        }
        // Guards the next check: with a silent reverb the relative limit would say nothing.
        EXPECT_GT (level, 0.01);
        EXPECT_LT (error, level * 1e-5) << "enabled " << enabled;
    }
}

TEST (UnmaskStage, FrameUsesTheOldestSampleFirst)
{
    auto e = make_engine();
    UnmaskStage& s = e->unmask_stage;
    ReverbParams p = defaults();
    p.enabled = 0.0f;
    // a single wet sample in the slot written just before the hop lands back in that slot
    s.ring_index = 300;
    s.wet_ring_left[299] = 1.0f;
    process_unmask_frame (s, p, e->analysis);
    // frame position 1023, window w[1023] squared x 0.5
    const float w = s.window[1023];
    EXPECT_NEAR (s.output_ring_left[299], w * w * 0.5f, 1e-6f);
    EXPECT_NEAR (s.output_ring_left[298], 0.0f, 1e-6f);
}

TEST (UnmaskStage, VectorLogarithmAndExponentialAreAccurate)
{
    // levels from the -100 dB floor up to far beyond full scale, gains over every reduction and beyond
    double worst_db = 0.0, worst_gain = 0.0;
    // The step is a ratio, so every decade of level gets the same number of test points.
    for (double x = 1e-5; x < 1e7; x *= 1.0007)
    {
        float lanes[4];
        const auto xf = static_cast<float> (x);
        f4_store (lanes, f4_log10 (f4_set (xf, xf * 1.1f, xf * 1.3f, xf * 1.7f)));
        const double factors[4] = { 1.0, 1.1, 1.3, 1.7 };
        // The reference multiplies by the same float factors as the lanes, so rounding of the
        // inputs is not counted as an error of the logarithm.
        for (int i = 0; i < 4; ++i)
            worst_db = std::max (worst_db, std::fabs (20.0 * lanes[i] - 20.0 * std::log10 (static_cast<double> (xf * static_cast<float> (factors[i])))));
    }
    // The range stays just inside the exponents whose results are normal finite floats, roughly
    // -87.3 to 88.7.
    for (double x = -87.0; x < 88.0; x += 0.0013)
    {
        float lanes[4];
        const auto xf = static_cast<float> (x);
        f4_store (lanes, f4_exp (f4_set (xf)));
        worst_gain = std::max (worst_gain, std::fabs (lanes[0] / std::exp (static_cast<double> (xf)) - 1.0));
    }
    EXPECT_LT (worst_db, 1e-5) << "log10, in dB";
    EXPECT_LT (worst_gain, 1e-6) << "exp, relative";
    float one[4];
    f4_store (one, f4_log10 (f4_set (1.0f)));
    // These two points must be exact: a level of 1 reads 0 dB and an exponent of 0 gives a gain of
    // 1.
    EXPECT_EQ (one[0], 0.0f);
    f4_store (one, f4_exp (f4_set (0.0f)));
    EXPECT_EQ (one[0], 1.0f);
}
