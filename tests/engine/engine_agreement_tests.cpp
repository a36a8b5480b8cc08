// The optimised signal path against the plain per-sample one, whatever the
// signal, the parameters, the block sizes and the rate. The optimised unmask
// hop takes its base-10 logarithms and exponentials from polynomials four at a
// time, so where those are heard the outputs agree within 1e-6 of full scale
// (also for inputs far beyond it) and every analysis value within
// 0.01 dB. The reverb's spectra come from a real transform (a 512-point
// complex one and a split), rounded otherwise than the complex 1024-point
// transform: its magnitudes agree within 0.01 dB. Everything else is the same
// arithmetic: the complex transform, the dry magnitudes, the reverb network's
// state everywhere, and the outputs with the unmask switched off agree bit for
// bit (zeros may differ in sign).
#include "engine_test_support.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

using namespace vesperin_engine;
using namespace engine_test;

namespace
{
/** Equal as numbers (so +0 equals -0), or both NaN. */
bool same_value (float a, float b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

/** Index of the first disagreement, or -1. */
long first_difference (const float* a, const float* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (! same_value (a[i], b[i]))
            return static_cast<long> (i);
    return -1;
}

constexpr float OUTPUT_TOLERANCE = 1e-6f; // of full scale
constexpr float ANALYSIS_TOLERANCE_DB = 0.01f;

/** Index of the first pair further apart than tolerance, or -1. Non-finite
    values must match exactly. */
long first_distant (const float* a, const float* b, size_t n, float tolerance)
{
    for (size_t i = 0; i < n; ++i)
        if (! same_value (a[i], b[i]) && ! (std::fabs (a[i] - b[i]) <= tolerance))
            return static_cast<long> (i);
    return -1;
}

/** Index of the first pair of magnitudes further apart than tolerance_db
    (compared above the display floor of 1e-5), or -1. */
long first_distant_db (const float* a, const float* b, size_t n, float tolerance_db)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float a_db = 20.0f * std::log10 (std::fmax (a[i], 0.00001f));
        const float b_db = 20.0f * std::log10 (std::fmax (b[i], 0.00001f));
        if (! (std::fabs (a_db - b_db) <= tolerance_db))
            return static_cast<long> (i);
    }
    return -1;
}

/** What one block gets: its parameters and its size. */
struct BlockPlan
{
    ReverbParams params;
    uint32_t size;
};

using Planner = std::function<BlockPlan (uint32_t block_index, uint64_t sample_index)>;

enum class Layout
{
    stereo,
    mono_in,
    mono_out
};

struct Scenario
{
    std::string name;
    std::vector<float> left, right;
    Planner plan;
    Layout layout = Layout::stereo;
    uint64_t reset_at = UINT64_MAX; // reset both engines before the block that starts here or later
    bool exact_output = false; // the unmask hop is never heard: outputs bit for bit
};

/** Runs the scenario through both paths and reports the first disagreement. */
void expect_agreement (const Scenario& s, double rate)
{
    auto fast = make_engine (rate);
    auto reference = make_engine (rate);
    ASSERT_NE (fast, nullptr);
    ASSERT_NE (reference, nullptr);

    const size_t total = s.left.size();
    std::vector<float> fast_left (total), fast_right (total), ref_left (total), ref_right (total);
    float fast_analysis[386], ref_analysis[386];
    bool was_reset = false;
    float max_output_deviation = 0.0f, max_analysis_deviation = 0.0f;

    uint64_t start = 0;
    for (uint32_t block = 0; start < total; ++block)
    {
        if (! was_reset && start >= s.reset_at)
        {
            reverb_engine_reset (fast.get());
            reverb_engine_reset (reference.get());
            was_reset = true;
        }

        BlockPlan plan = s.plan (block, start);
        const auto n = static_cast<uint32_t> (std::min<uint64_t> (plan.size, total - start));
        const float* in_left = s.left.data() + start;
        const float* in_right = s.layout == Layout::mono_in ? nullptr : s.right.data() + start;
        const bool stereo_out = s.layout != Layout::mono_out;

        reverb_engine_process (fast.get(), in_left, in_right, fast_left.data() + start, stereo_out ? fast_right.data() + start : nullptr, n, &plan.params);
        plain::process (reference.get(), in_left, in_right, ref_left.data() + start, stereo_out ? ref_right.data() + start : nullptr, n, &plan.params);

        const float tolerance = s.exact_output ? 0.0f : OUTPUT_TOLERANCE;
        const long left_diff = first_distant (fast_left.data() + start, ref_left.data() + start, n, tolerance);
        ASSERT_EQ (left_diff, -1) << s.name << " at " << rate << " Hz: left sample " << start + static_cast<uint64_t> (left_diff)
                                  << " is " << fast_left[start + static_cast<uint64_t> (left_diff)] << ", plain path " << ref_left[start + static_cast<uint64_t> (left_diff)];
        const long right_diff = first_distant (fast_right.data() + start, ref_right.data() + start, n, tolerance);
        ASSERT_EQ (right_diff, -1) << s.name << " at " << rate << " Hz: right sample " << start + static_cast<uint64_t> (right_diff)
                                   << " is " << fast_right[start + static_cast<uint64_t> (right_diff)] << ", plain path " << ref_right[start + static_cast<uint64_t> (right_diff)];
        for (size_t i = 0; i < n; ++i)
        {
            max_output_deviation = std::max (max_output_deviation, std::fabs (fast_left[start + i] - ref_left[start + i]));
            max_output_deviation = std::max (max_output_deviation, std::fabs (fast_right[start + i] - ref_right[start + i]));
        }

        reverb_engine_copy_analysis (fast.get(), fast_analysis);
        reverb_engine_copy_analysis (reference.get(), ref_analysis);
        const long analysis_diff = first_distant (fast_analysis, ref_analysis, 384, ANALYSIS_TOLERANCE_DB);
        ASSERT_EQ (analysis_diff, -1) << s.name << " at " << rate << " Hz: analysis value " << analysis_diff << " after the block ending at sample " << start + n
                                      << " is " << fast_analysis[std::max (analysis_diff, 0L)] << " dB, plain path " << ref_analysis[std::max (analysis_diff, 0L)];
        for (size_t i = 0; i < 384; ++i)
            if (! same_value (fast_analysis[i], ref_analysis[i]))
                max_analysis_deviation = std::max (max_analysis_deviation, std::fabs (fast_analysis[i] - ref_analysis[i]));
        EXPECT_EQ (fast_analysis[384], ref_analysis[384]) << s.name << ": input peak";
        EXPECT_TRUE (first_distant (fast_analysis + 385, ref_analysis + 385, 1, tolerance) == -1) << s.name << ": output peak";

        start += n;
    }

    // the smoothed parameters and the network state end up the same as well
    EXPECT_EQ (first_difference (&fast->current.mode, &reference->current.mode, 16), -1) << s.name;
    EXPECT_EQ (first_difference (fast->core.line_lowpass, reference->core.line_lowpass, NUM_LINES), -1) << s.name;
    EXPECT_EQ (first_distant (fast->unmask_stage.reduction, reference->unmask_stage.reduction, NUM_BINS, ANALYSIS_TOLERANCE_DB), -1) << s.name;
    EXPECT_EQ (fast->core.fdn_counter, reference->core.fdn_counter) << s.name;
    EXPECT_EQ (fast->unmask_stage.ring_index, reference->unmask_stage.ring_index) << s.name;
    std::printf ("%-26s %6.0f Hz: largest output deviation %.3g of full scale, largest analysis deviation %.3g dB\n", s.name.c_str(), rate, max_output_deviation, max_analysis_deviation);
}

std::vector<float> impulses (size_t n, uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<size_t> gap (1, 3000);
    std::uniform_real_distribution<float> height (-100.0f, 100.0f);
    std::vector<float> v (n, 0.0f);
    for (size_t i = 0; i < n; i += gap (rng))
        v[i] = height (rng);
    return v;
}

/** A fixed pseudo-random sequence per block, so both paths see the same plan. */
float block_random (uint32_t block, uint32_t salt)
{
    uint32_t x = block * 2654435761u + salt * 40503u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<float> (x & 0xffffffu) / 16777216.0f;
}

std::vector<Scenario> scenarios (double rate)
{
    const auto n = static_cast<size_t> (0.7 * rate);
    std::vector<Scenario> list;

    {
        Scenario s { "noise at the defaults", noise (n, 1, 0.5f), noise (n, 2, 0.5f), nullptr };
        s.plan = [] (uint32_t, uint64_t)
        { return BlockPlan { defaults(), 256 }; };
        list.push_back (s);
    }
    {
        // odd block sizes cross every internal boundary at a different place
        Scenario s { "impulses in odd blocks", impulses (n, 3), impulses (n, 4), nullptr };
        s.plan = [] (uint32_t block, uint64_t)
        {
            const uint32_t sizes[] = { 1, 7, 31, 32, 33, 100, 255, 256, 257, 1000 };
            ReverbParams p = defaults();
            p.predelay_ms = 0.0f;
            return BlockPlan { p, sizes[block % 10] };
        };
        list.push_back (s);
    }
    {
        Scenario s { "mode changes", noise (n, 5, 0.5f), noise (n, 6, 0.5f), nullptr };
        s.plan = [rate] (uint32_t, uint64_t sample)
        {
            ReverbParams p = defaults();
            p.mode = static_cast<float> ((sample / static_cast<uint64_t> (0.05 * rate)) % 6);
            return BlockPlan { p, 64 };
        };
        list.push_back (s);
    }
    {
        // every continuous parameter moves every block, over its whole range and beyond
        Scenario s { "parameter sweeps", noise (n, 7, 0.8f), impulses (n, 8), nullptr };
        s.plan = [] (uint32_t block, uint64_t)
        {
            ReverbParams p = defaults();
            const auto r = [block] (uint32_t salt)
            { return block_random (block / 3, salt); };
            p.mode = static_cast<float> (block / 40 % 6);
            p.amount = r (1) * 110.0f - 5.0f;
            p.predelay_ms = r (2) < 0.3f ? r (3) * 0.05f : r (3) * 1100.0f; // also below one sample
            p.decay_s = r (4) < 0.1f ? 0.0f : r (4) * 31.0f;
            p.width = r (5) * 210.0f;
            p.tilt_db = r (6) * 26.0f - 13.0f;
            p.lowcut_hz = r (7) * 21000.0f;
            p.highcut_hz = r (8) * 21000.0f;
            p.unmask = r (9) * 100.0f;
            p.attack_ms = r (10) < 0.2f ? 0.0f : r (10) * 1000.0f;
            p.release_ms = r (11) < 0.2f ? 0.0f : r (11) * 3000.0f;
            p.sensitivity_db = r (12) * 48.0f - 24.0f;
            return BlockPlan { p, 1 + static_cast<uint32_t> (block_random (block, 13) * 300.0f) };
        };
        list.push_back (s);
    }
    {
        // each switch flips on its own rhythm, ramps interrupted and completed
        std::vector<float> left = noise (n, 9, 0.5f), right = noise (n, 10, 0.5f);
        left[n / 3] = NAN;
        right[n / 3 + 5] = INFINITY;
        left[n / 2] = -INFINITY;
        Scenario s { "every switch", left, right, nullptr };
        s.plan = [] (uint32_t block, uint64_t)
        {
            ReverbParams p = defaults();
            p.enabled = (block / 5) % 2 == 0 ? 1.0f : 0.0f;
            p.solo = (block / 7) % 2 == 0 ? 0.0f : 1.0f;
            p.delta = (block / 11) % 3 == 2 ? 1.0f : 0.0f;
            p.bypass = (block / 13) % 4 == 3 ? 1.0f : 0.0f;
            p.mode = static_cast<float> (block / 17 % 6);
            return BlockPlan { p, 96 };
        };
        list.push_back (s);
    }
    {
        // with the unmask switched off the hop still runs (the display), but its output is never heard
        Scenario s { "unmask off", noise (n, 16, 0.5f), impulses (n, 17), nullptr };
        s.exact_output = true;
        s.plan = [] (uint32_t block, uint64_t)
        {
            ReverbParams p = defaults();
            p.enabled = 0.0f;
            p.mode = static_cast<float> (block / 20 % 6);
            return BlockPlan { p, block % 3 == 0 ? 256u : 77u };
        };
        list.push_back (s);
    }
    {
        // a sine in each channel, one quiet enough that its bins sit near the -100 dB floor
        std::vector<float> left (n), right (n);
        for (size_t i = 0; i < n; ++i)
        {
            left[i] = 0.7f * std::sin (0.05f * static_cast<float> (i));
            right[i] = 0.00002f * std::sin (0.31f * static_cast<float> (i));
        }
        Scenario s { "sines, one near the floor", left, right, nullptr };
        s.plan = [] (uint32_t, uint64_t)
        { return BlockPlan { defaults(), 256 }; };
        list.push_back (s);
    }
    {
        // a burst, then silence long enough for every recursive state to die away
        std::vector<float> left = noise (n, 11, 1.0f), right = noise (n, 12, 1.0f);
        for (size_t i = n / 10; i < n; ++i)
            left[i] = right[i] = 0.0f;
        Scenario s { "silence after a burst", left, right, nullptr };
        s.plan = [] (uint32_t, uint64_t)
        {
            ReverbParams p = defaults();
            p.decay_s = 0.3f;
            p.mode = 4.0f;
            return BlockPlan { p, 128 };
        };
        list.push_back (s);
    }
    {
        Scenario s { "mono in, with a reset", noise (n, 13, 0.5f), {}, nullptr, Layout::mono_in, n / 2 };
        s.right = s.left;
        s.plan = [] (uint32_t block, uint64_t)
        {
            ReverbParams p = defaults();
            p.mode = 5.0f;
            return BlockPlan { p, block % 2 == 0 ? 200u : 56u };
        };
        list.push_back (s);
    }
    {
        Scenario s { "mono out", noise (n, 14, 0.5f), noise (n, 15, 0.5f), nullptr, Layout::mono_out };
        s.plan = [] (uint32_t, uint64_t)
        {
            ReverbParams p = defaults();
            p.mode = 3.0f;
            p.width = 200.0f;
            return BlockPlan { p, 480 };
        };
        list.push_back (s);
    }
    return list;
}
} // namespace

TEST (PathAgreement, OptimisedPathMatchesThePlainPath)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const Scenario& s : scenarios (rate))
            expect_agreement (s, rate);
}

TEST (PathAgreement, FftMatchesThePlainFft)
{
    Fft1024 plan;
    fft_build_plan (plan);
    for (uint32_t seed : { 40u, 41u, 42u })
    {
        const auto input = noise (2 * FRAME_SIZE, seed, 100.0f);
        for (bool inverse : { false, true })
        {
            std::vector<float> fast = input, reference = input;
            fft_1024 (plan, fast.data(), inverse);
            plain::fft_1024 (plan, reference.data(), inverse);
            EXPECT_EQ (first_difference (fast.data(), reference.data(), fast.size()), -1) << "seed " << seed << (inverse ? " inverse" : " forward");
        }
    }
}

TEST (PathAgreement, UnmaskFrameAgreesAtEveryRingPosition)
{
    // the frame starts wherever the ring index stands, also off the hop grid
    for (uint32_t r : { 0u, 1u, 300u, 767u, 1023u })
    {
        auto fast = make_engine();
        auto reference = make_engine();
        for (ReverbEngine* e : { fast.get(), reference.get() })
        {
            UnmaskStage& s = e->unmask_stage;
            const auto dry = noise (2 * FRAME_SIZE, 50 + r, 0.3f);
            const auto wet = noise (2 * FRAME_SIZE, 60 + r, 0.3f);
            for (uint32_t i = 0; i < FRAME_SIZE; ++i)
            {
                s.dry_ring_left[i] = dry[i];
                s.dry_ring_right[i] = dry[FRAME_SIZE + i];
                s.wet_ring_left[i] = wet[i];
                s.wet_ring_right[i] = wet[FRAME_SIZE + i];
                s.output_ring_left[i] = wet[(i * 7) % (2 * FRAME_SIZE)];
                s.reduction[i % NUM_BINS] = static_cast<float> (i % 13);
            }
            s.ring_index = r;
        }
        ReverbParams p = defaults();
        p.attack_ms = 0.0f;
        for (int hop = 0; hop < 3; ++hop)
        {
            process_unmask_frame (fast->unmask_stage, p, fast->analysis);
            plain::process_unmask_frame (reference->unmask_stage, p, reference->analysis);
            const UnmaskStage& a = fast->unmask_stage;
            const UnmaskStage& b = reference->unmask_stage;
            EXPECT_EQ (first_distant (a.output_ring_left, b.output_ring_left, FRAME_SIZE, OUTPUT_TOLERANCE), -1) << r;
            EXPECT_EQ (first_distant (a.output_ring_right, b.output_ring_right, FRAME_SIZE, OUTPUT_TOLERANCE), -1) << r;
            EXPECT_EQ (first_distant (a.applied_reduction, b.applied_reduction, NUM_BINS, ANALYSIS_TOLERANCE_DB), -1) << r;
            // the dry transform is the same arithmetic; the reverb's is a real transform
            EXPECT_EQ (first_difference (a.dry_magnitude, b.dry_magnitude, NUM_BINS), -1) << r;
            EXPECT_EQ (first_distant_db (a.wet_magnitude, b.wet_magnitude, NUM_BINS, ANALYSIS_TOLERANCE_DB), -1) << r;
            EXPECT_EQ (first_distant (&fast->analysis.dry_db[0], &reference->analysis.dry_db[0], 384, ANALYSIS_TOLERANCE_DB), -1) << r;
            p.enabled = hop == 1 ? 0.0f : 1.0f;
        }
    }
}
