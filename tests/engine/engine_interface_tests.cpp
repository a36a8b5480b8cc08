// The six interface functions: creation, null handling, blocks and layouts.
#include "engine_test_support.h"

#include <gtest/gtest.h>

using namespace vesperin_engine;
using namespace engine_test;

TEST (EngineInterface, CreationAcceptsOnlyFiniteRatesInRange)
{
    struct Case
    {
        double rate;
        bool accepted;
    };
    // Both limits are inclusive. NaN fails every ordered comparison, so it has to be refused as
    // well and cannot slip past a range test.
    const Case cases[] = {
        { 7999.99, false }, { NAN, false }, { INFINITY, false }, { -INFINITY, false }, { 384000.01, false }, { 0.0, false }, { -48000.0, false }, { 8000.0, true }, { 384000.0, true }, { 44100.0, true }, { 48000.0, true }
    };
    for (const auto& c : cases)
    {
        auto e = make_engine (c.rate);
        EXPECT_EQ (e != nullptr, c.accepted) << c.rate;
        if (e != nullptr)
        {
            EXPECT_EQ (e->sample_rate, static_cast<float> (c.rate));
            EXPECT_EQ (reverb_engine_latency (e.get()), 1024);
        }
    }
    // The latency is a constant, so it can be asked for without an engine.
    EXPECT_EQ (reverb_engine_latency (nullptr), 1024);
}

TEST (EngineInterface, NullArgumentsChangeNothing)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    // Differs from the default, so a rejected call that still stored its parameters would show up
    // in the target.
    p.amount = 77.0f;
    float in[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    float out[8] = {};
    float canary[8];
    std::fill (std::begin (canary), std::end (canary), 42.0f);

    // Each call leaves out one required pointer: the left input, the left output, then the
    // parameters. The canary as right output shows that nothing is written when the left one is
    // missing.
    reverb_engine_process (e.get(), nullptr, in, out, out, 8, &p);
    reverb_engine_process (e.get(), in, in, nullptr, canary, 8, &p);
    reverb_engine_process (e.get(), in, in, out, out, 8, nullptr);
    EXPECT_FALSE (e->initialised);
    EXPECT_EQ (e->target.amount, DEFAULT_PARAMS.amount);
    EXPECT_EQ (e->current.amount, DEFAULT_PARAMS.amount);
    // An untouched counter shows that not a single sample was processed.
    EXPECT_EQ (e->update_counter, 0u);
    for (float c : canary)
        EXPECT_EQ (c, 42.0f);

    // null handles are accepted everywhere
    reverb_engine_process (nullptr, in, in, out, out, 8, &p);
    reverb_engine_reset (nullptr);
    reverb_engine_free (nullptr);
    reverb_engine_copy_analysis (nullptr, canary);
    reverb_engine_copy_analysis (e.get(), nullptr);
    for (float c : canary)
        EXPECT_EQ (c, 42.0f);
}

TEST (EngineInterface, AnalysisStartsAndResetsToStartValues)
{
    // The first 256 values are spectrum levels in dB and start at the -100 floor; the remaining
    // 130 start at 0. Filling with 7 beforehand exposes any slot the copy skips.
    const auto expect_start = [] (const ReverbEngine* e)
    {
        float a[386];
        std::fill (std::begin (a), std::end (a), 7.0f);
        reverb_engine_copy_analysis (e, a);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (a[i], -100.0f) << i;
        for (int i = 256; i < 386; ++i)
            ASSERT_EQ (a[i], 0.0f) << i;
    };

    auto e = make_engine();
    expect_start (e.get());

    const auto x = noise (4096, 1);
    run (e.get(), x, x, defaults());
    float a[386];
    reverb_engine_copy_analysis (e.get(), a);
    EXPECT_GT (a[384], 0.5f); // input peak
    EXPECT_GT (a[0 + 60], -100.0f); // dry spectrum

    reverb_engine_reset (e.get());
    expect_start (e.get());
}

TEST (EngineInterface, EmptyFirstBlockInitialises)
{
    auto e = make_engine();
    ReverbParams p = defaults();
    p.mode = 3;
    p.decay_s = 5.0f;
    p.amount = 90.0f;
    float dummy = 3.0f;
    // A block of length zero processes no sample but still counts as the first block: it takes the
    // parameters, forces the coefficients and sets initialised. Other tests use this to start from
    // a known state.
    reverb_engine_process (e.get(), &dummy, nullptr, &dummy, nullptr, 0, &p);

    EXPECT_TRUE (e->initialised);
    EXPECT_EQ (dummy, 3.0f);
    EXPECT_EQ (e->target.amount, 90.0f);
    EXPECT_EQ (e->current.amount, 90.0f); // no glide
    EXPECT_EQ (e->current.decay_s, 5.0f);
    EXPECT_EQ (e->core.last_decay_s, 5.0f); // forced update ran
    EXPECT_FLOAT_EQ (e->core.profile.late_level, MODE_PROFILES[3].late_level); // in one step, up to one ulp
    EXPECT_EQ (e->update_counter, 0u);

    // the next block does not force again: a poisoned coefficient survives it
    // (after the one-ulp snap a forced move onto some rows leaves behind)
    for (int i = 0; i < 64; ++i)
        process_sample (*e, 0.0f, 0.0f);
    // The profile must sit exactly on its row first. If it were still moving, the next update
    // would recompute the coefficients and overwrite the poisoned one for a legitimate reason.
    ASSERT_EQ (std::memcmp (&e->core.profile, &MODE_PROFILES[3], sizeof (ModeProfile)), 0);
    // Puts the next sample at the start of the update count, so the one-sample block below leaves
    // the counter at 1.
    e->update_counter = 0;
    e->core.damping_coefficient = 0.5f;
    reverb_engine_process (e.get(), &dummy, nullptr, &dummy, nullptr, 1, &p);
    EXPECT_EQ (e->core.damping_coefficient, 0.5f);
    EXPECT_EQ (e->update_counter, 1u);
    EXPECT_TRUE (e->initialised);
}

TEST (EngineInterface, ChannelLayoutsAndInPlaceAgree)
{
    const size_t n = 6000;
    const auto left = noise (n, 2);
    const auto right = noise (n, 3);
    ReverbParams p = defaults();
    p.width = 150.0f;

    auto reference = make_engine();
    const Stereo stereo = run (reference.get(), left, right, p);

    // stereo in, mono out: the mean of the two outputs
    {
        auto e = make_engine();
        std::vector<float> mono (n);
        // A null right output selects the mono mix. The comparison is exact, so the engine has to
        // average in the same way as the test: add first, then halve.
        reverb_engine_process (e.get(), left.data(), right.data(), mono.data(), nullptr, static_cast<uint32_t> (n), &p);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ (mono[i], (stereo.left[i] + stereo.right[i]) * 0.5f) << i;
    }

    // in place, stereo, cut into odd blocks
    {
        auto e = make_engine();
        auto l = left;
        auto r = right;
        // 6000 is 18 blocks of 333 and one of 6, so the run also covers a short last block.
        for (size_t start = 0; start < n; start += 333)
        {
            const auto len = static_cast<uint32_t> (std::min<size_t> (333, n - start));
            // Input and output are the same memory here, so each input sample has to be read
            // before its output is written.
            reverb_engine_process (e.get(), l.data() + start, r.data() + start, l.data() + start, r.data() + start, len, &p);
        }
        EXPECT_TRUE (bit_equal (l, stereo.left));
        EXPECT_TRUE (bit_equal (r, stereo.right));
    }

    // mono in: both network inputs carry the left input
    {
        auto twin = make_engine();
        // Feeding the left signal to both inputs gives the result that a null right input must
        // reproduce bit for bit.
        const Stereo dual = run (twin.get(), left, left, p);

        auto e = make_engine();
        std::vector<float> ol (n), orr (n);
        reverb_engine_process (e.get(), left.data(), nullptr, ol.data(), orr.data(), static_cast<uint32_t> (n), &p);
        EXPECT_TRUE (bit_equal (ol, dual.left));
        EXPECT_TRUE (bit_equal (orr, dual.right));

        // mono in and out, in place
        auto m = make_engine();
        auto buffer = left;
        reverb_engine_process (m.get(), buffer.data(), nullptr, buffer.data(), nullptr, static_cast<uint32_t> (n), &p);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ (buffer[i], (dual.left[i] + dual.right[i]) * 0.5f) << i;
    }
}

TEST (EngineInterface, OutputIsIndependentOfBlockSize)
{
    const size_t n = 12000;
    const auto left = noise (n, 4);
    const auto right = noise (n, 5);
    ReverbParams p = defaults();
    p.mode = 3;
    // 3.3 ms is 158.4 samples at 48 kHz, so the fractional pre-delay is part of the comparison.
    p.predelay_ms = 3.3f;

    auto reference = make_engine();
    const Stereo expected = run (reference.get(), left, right, p, n);

    // Block borders must leave no trace: counters, glides and rings advance per sample and carry
    // over between calls. Work done once per call that affects the sound would break these bit
    // comparisons.
    for (size_t block : { 1, 7, 256, 480, 1024 })
    {
        auto e = make_engine();
        const Stereo got = run (e.get(), left, right, p, block);
        EXPECT_TRUE (bit_equal (got.left, expected.left)) << block;
        EXPECT_TRUE (bit_equal (got.right, expected.right)) << block;
    }
}

TEST (EngineInterface, ResetMatchesFreshEngine)
{
    const size_t n = 20000;
    const auto left = noise (n, 6);
    const auto right = noise (n, 7);
    ReverbParams first = defaults();
    first.mode = 5;
    first.decay_s = 8.0f;
    first.solo = 1.0f;
    ReverbParams second = defaults();
    second.mode = 1;
    second.tilt_db = -4.0f;
    second.lowcut_hz = 300.0f;

    // leave the first engine mid-stream: mid-glide, mid-hop, rings and lines full
    auto used = make_engine();
    run (used.get(), left, right, first, 100);
    std::vector<float> partial (777);
    // The 20777 samples processed so far end 41 past a multiple of 256, and the new parameters
    // have only begun to glide.
    reverb_engine_process (used.get(), left.data(), right.data(), partial.data(), nullptr, 777, &second);
    reverb_engine_reset (used.get());

    auto fresh = make_engine();
    const Stereo expected = run (fresh.get(), left, right, second, 256);
    // The reset has to clear initialised too. Otherwise this engine would glide from its old
    // values while the fresh one starts directly at the second set.
    const Stereo got = run (used.get(), left, right, second, 256);
    EXPECT_TRUE (bit_equal (got.left, expected.left));
    EXPECT_TRUE (bit_equal (got.right, expected.right));

    float a[386], b[386];
    reverb_engine_copy_analysis (used.get(), a);
    reverb_engine_copy_analysis (fresh.get(), b);
    EXPECT_EQ (std::memcmp (a, b, sizeof (a)), 0);
}

TEST (EngineInterface, SeparateHandlesAreIndependent)
{
    const auto x = noise (5000, 8);
    auto a = make_engine();
    auto b = make_engine();
    auto c = make_engine();
    ReverbParams p = defaults();
    // interleave two engines block by block
    std::vector<float> al (5000), ar (5000), bl (5000), br (5000);
    for (size_t s = 0; s < 5000; s += 500)
    {
        reverb_engine_process (a.get(), x.data() + s, nullptr, al.data() + s, ar.data() + s, 500, &p);
        ReverbParams q = p;
        // A different mode in the second engine makes any state shared between the two audible in
        // the first.
        q.mode = 4;
        reverb_engine_process (b.get(), x.data() + s, nullptr, bl.data() + s, br.data() + s, 500, &q);
    }
    std::vector<float> cl (5000), cr (5000);
    reverb_engine_process (c.get(), x.data(), nullptr, cl.data(), cr.data(), 5000, &p);
    // The interleaved engine ran in blocks of 500 and the lone one in a single block, so this also
    // relies on the output not depending on block size.
    EXPECT_TRUE (bit_equal (al, cl));
    EXPECT_TRUE (bit_equal (ar, cr));
}
