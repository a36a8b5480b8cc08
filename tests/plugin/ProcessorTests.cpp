/*
 * Checks the plug-in processor from the host's side: audio, latency, tail length, bus layouts,
 * bypass, published spectra and the editor. The audio comparisons feed seeded noise through the
 * processor, run a fresh engine on the same noise with the parameters that should have reached it,
 * and demand identical samples. The fixture builds a new, unprepared processor for each test, so a
 * test that wants sound has to call prepareToPlay first, after choosing a bus layout if it needs a
 * special one. Parameterised fixtures repeat the comparison for several layouts and for percent
 * values that become decibels.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// The factory that JUCE's plug-in wrappers call to create the processor. It is declared here so
// that a test can call it directly.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace vesperin_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 8192; // long enough for the reverb and the unmask stage to act

class ProcessorTest : public ::testing::Test
{
protected:
    // Declared before the processor, so JUCE is initialised before the processor is built and shut
    // down after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    VesperinProcessor processor;
    juce::MidiBuffer midi;

    // Call this before prepareToPlay. A failing assertion leaves only this helper: the test is
    // marked as failed but carries on with its next line.
    void setLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        ASSERT_TRUE (processor.setBusesLayout (layout));
    }

    // A buffer whose channel c holds noise with seed c + 1.
    static juce::AudioBuffer<float> noiseBuffer (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
        {
            // Channel 0 gets seed 1 and channel 1 gets seed 2. The tests rebuild the same input
            // for the reference engine with noise (size, 1) and noise (size, 2), so these seeds
            // must stay in step.
            const auto samples = noise (numSamples, c + 1);
            buffer.copyFrom (c, 0, samples.data(), numSamples);
        }
        return buffer;
    }

    // Compares bit for bit, without a tolerance. Mismatches are counted and reported once per
    // channel, because one message per sample could flood the log with thousands of lines.
    static void expectChannelEquals (const juce::AudioBuffer<float>& buffer, int channel, const std::vector<float>& expected)
    {
        // Also guards the loop below, which indexes the expected samples by the buffer's length.
        ASSERT_EQ (static_cast<size_t> (buffer.getNumSamples()), expected.size());
        int mismatches = 0;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (channel, i) != expected[static_cast<size_t> (i)])
                ++mismatches;
        EXPECT_EQ (mismatches, 0) << "channel " << channel;
    }

    // Runs the processor on a stereo noise block and a fresh engine on the same block with
    // the given engine parameters; returns whether both outputs are identical.
    bool processorMatchesEngine (const ReverbParams& expected)
    {
        // Preparing again drops the state of an earlier run, so a test can call this helper
        // several times and still compare with a fresh engine. Parameter values set before the
        // call stay in force.
        processor.prepareToPlay (rate, blockSize);
        auto buffer = noiseBuffer (2, blockSize);
        auto left = noise (blockSize, 1);
        auto right = noise (blockSize, 2);

        processor.processBlock (buffer, midi);
        ReferenceEngine reference (rate);
        // The vectors are input and output at once; after this call they hold the expected result
        // instead of the noise.
        reference.process (left.data(), right.data(), left.data(), right.data(), blockSize, expected);

        for (int i = 0; i < blockSize; ++i)
            if (buffer.getSample (0, i) != left[static_cast<size_t> (i)] || buffer.getSample (1, i) != right[static_cast<size_t> (i)])
                return false;
        return true;
    }
};

// True while the spectra still hold their start values: -100 for dry and wet, 0 for reduction. The
// tests use it to tell whether a block has published anything.
bool spectraAtStart (const VesperinProcessor& p)
{
    for (auto v : p.getDrySpectrum())
        if (v != -100.0f)
            return false;
    for (auto v : p.getWetSpectrum())
        if (v != -100.0f)
            return false;
    for (auto v : p.getReductionSpectrum())
        if (v != 0.0f)
            return false;
    return true;
}
} // namespace

TEST_F (ProcessorTest, NeverPreparedOutputsSilenceAndKeepsStartValues)
{
    EXPECT_EQ (processor.getLatencySamples(), 1024);
    EXPECT_TRUE (spectraAtStart (processor));

    auto buffer = noiseBuffer (2, 512);
    // The block goes in full of noise, so silence afterwards shows that the processor cleared it
    // and did not just leave it alone.
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (isSilent (buffer, 0));
    EXPECT_TRUE (isSilent (buffer, 1));
    EXPECT_TRUE (spectraAtStart (processor));
    EXPECT_EQ (processor.stateRevision.load(), 0);
    EXPECT_EQ (processor.getCurrentPresetIndex(), 0);
    EXPECT_EQ (processor.getCurrentPresetName(), "Initial light");
}

TEST_F (ProcessorTest, RefusedRateAfterGoodOneSilencesUntilPreparedAgain)
{
    processor.prepareToPlay (rate, 512);
    EXPECT_EQ (processor.getLatencySamples(), 1024);
    // 4096 samples are well past the latency of 1024, so the reverb has time to reach the output.
    // The block is also longer than the 512 samples announced to prepareToPlay.
    auto buffer = noiseBuffer (2, 4096);
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (isSilent (buffer, 0));
    EXPECT_FALSE (spectraAtStart (processor));
    // A copy, so later blocks cannot change what the loop compares against.
    const auto dryBefore = processor.getDrySpectrum();

    // 7999 and 384001 lie one step outside the accepted range of 8000 to 384000; the last two
    // values are not finite, which a plain range comparison can easily mishandle.
    for (double refused : { 1000.0, 7999.0, 384001.0, std::nan (""), HUGE_VAL })
    {
        processor.prepareToPlay (refused, 512);
        // A refused rate reports no latency, unlike a processor that was never prepared, which
        // reports 1024.
        EXPECT_EQ (processor.getLatencySamples(), 0) << refused;
        // Noise is filled in again because the previous pass left the buffer silent, and silent
        // input would make the checks below pass for free.
        buffer = noiseBuffer (2, 4096);
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (isSilent (buffer, 0)) << refused;
        EXPECT_TRUE (isSilent (buffer, 1)) << refused;
        // Without an engine the published spectra keep their last values.
        EXPECT_EQ (processor.getDrySpectrum(), dryBefore);
        processor.reset(); // no engine: nothing to clear, must not crash
    }

    // A refusal is not final: the next good rate has to bring back both the sound and the latency.
    processor.prepareToPlay (rate, 512);
    EXPECT_EQ (processor.getLatencySamples(), 1024);
    buffer = noiseBuffer (2, 4096);
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (isSilent (buffer, 0));
}

TEST_F (ProcessorTest, RatesAtTheLimitsAreAccepted)
{
    // The outer two values are the limits themselves, which must still be accepted; the test above
    // covers the values just beyond them.
    for (double accepted : { 8000.0, 44100.0, 96000.0, 384000.0 })
    {
        processor.prepareToPlay (accepted, 512);
        EXPECT_EQ (processor.getLatencySamples(), 1024) << accepted;
    }
}

TEST_F (ProcessorTest, PrepareStartsFromSilence)
{
    processor.prepareToPlay (rate, 512);
    auto loud = noiseBuffer (2, 4096);
    processor.processBlock (loud, midi);

    // A restart must not carry the old tail over.
    processor.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> silence (2, 4096);
    // A new AudioBuffer does not clear its memory, so without this line the input would be
    // undefined.
    silence.clear();
    processor.processBlock (silence, midi);
    EXPECT_TRUE (isSilent (silence, 0));
    EXPECT_TRUE (isSilent (silence, 1));
}

TEST_F (ProcessorTest, ResetClearsTheTailAndReleaseKeepsTheEngine)
{
    processor.prepareToPlay (rate, 512);
    auto loud = noiseBuffer (2, 4096);
    processor.processBlock (loud, midi);

    juce::AudioBuffer<float> silence (2, 2048);
    silence.clear();
    processor.releaseResources();
    processor.processBlock (silence, midi);
    // The input was silent, so sound in the output can only come from what the engine kept of the
    // loud block.
    EXPECT_FALSE (isSilent (silence, 0)) << "releaseResources must keep the engine and its tail";

    processor.reset();
    // The buffer now holds the tail from the last call, which would otherwise be fed back in as
    // input and hide whether reset worked.
    silence.clear();
    processor.processBlock (silence, midi);
    EXPECT_TRUE (isSilent (silence, 0));
    EXPECT_TRUE (isSilent (silence, 1));
    EXPECT_EQ (processor.getLatencySamples(), 1024);
}

// One bus layout together with the pointers the engine should get for it. A false flag means that
// the reference engine receives null for that right channel. The buffer may have more channels
// than the layout uses.
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet in, out;
    int bufferChannels;
    bool engineGetsRightInput, engineGetsRightOutput;
};

// GoogleTest finds this by argument type and shows the name in its messages; without it the case
// would be printed as raw bytes.
void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorLayoutTest : public ProcessorTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Bit-exact comparison with a fresh engine run on the pointers the processor should pass.
TEST_P (ProcessorLayoutTest, ReachesTheEngineWithTheRightChannels)
{
    const auto& c = GetParam();
    // The layout has to be set before preparing, since a host does not change it while the
    // processor is running.
    setLayout (c.in, c.out);
    processor.prepareToPlay (rate, blockSize);

    auto buffer = noiseBuffer (c.bufferChannels, blockSize);
    processor.processBlock (buffer, midi);

    auto left = noise (blockSize, 1);
    auto right = noise (blockSize, 2);
    ReferenceEngine reference (rate);
    // For mono to stereo, the right vector is passed as output only, so its noise does not count
    // as input. If the processor handed channel 1 to its engine as input, the results would
    // differ.
    reference.process (left.data(),
                       c.engineGetsRightInput ? right.data() : nullptr,
                       left.data(),
                       c.engineGetsRightOutput ? right.data() : nullptr,
                       blockSize,
                       defaultEngineParams());

    expectChannelEquals (buffer, 0, left);
    if (c.engineGetsRightOutput)
        expectChannelEquals (buffer, 1, right);
    // Runs only for the four-channel buffer: channels 2 and 3 start with noise and must come back
    // cleared.
    for (int ch = 2; ch < c.bufferChannels; ++ch)
        EXPECT_TRUE (isSilent (buffer, ch)) << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (Layouts,
                          ProcessorLayoutTest,
                          ::testing::Values (LayoutCase { "MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), 1, false, false },
                                             // Channel 1 holds noise that must not reach the engine as input.
                                             LayoutCase { "MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), 2, false, true },
                                             LayoutCase { "StereoToStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), 2, true, true },
                                             LayoutCase { "StereoWithFourChannelBuffer", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), 4, true, true }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });

TEST_F (ProcessorTest, EmptyBufferIsOnlyCleared)
{
    processor.prepareToPlay (rate, 512);
    // No channels but 512 samples: there is nothing to hand to the engine, so the spectra must
    // keep their start values.
    juce::AudioBuffer<float> empty (0, 512);
    processor.processBlock (empty, midi);
    EXPECT_TRUE (spectraAtStart (processor));

    // The opposite case, two channels without samples. There is no expectation after it; the test
    // passes if the call returns normally.
    juce::AudioBuffer<float> noSamples (2, 0);
    processor.processBlock (noSamples, midi);
}

TEST_F (ProcessorTest, ProcessBlockBypassedForcesEngineBypass)
{
    auto expected = defaultEngineParams();
    // The bypass parameter stays off in the processor, so a match shows that processBlockBypassed
    // sets the engine's bypass by itself.
    expected.bypass = 1.0f;

    processor.prepareToPlay (rate, blockSize);
    auto buffer = noiseBuffer (2, blockSize);
    processor.processBlockBypassed (buffer, midi);

    auto left = noise (blockSize, 1);
    auto right = noise (blockSize, 2);
    ReferenceEngine reference (rate);
    reference.process (left.data(), right.data(), left.data(), right.data(), blockSize, expected);
    expectChannelEquals (buffer, 0, left);
    expectChannelEquals (buffer, 1, right);
    EXPECT_EQ (processor.getLatencySamples(), 1024);
    // The forced bypass must not leak into the parameter, or the host and the editor would show a
    // switch nobody pressed.
    EXPECT_LT (processor.parameters.getParameter ("bypass")->getValue(), 0.5f);
}

TEST_F (ProcessorTest, BypassParameterReachesTheEngine)
{
    setParameter (processor, "bypass", 1.0f);
    auto expected = defaultEngineParams();
    expected.bypass = 1.0f;
    EXPECT_TRUE (processorMatchesEngine (expected));
}

// Pairs the percent values of two parameters with the decibels the engine should receive. The
// cases follow tilt * 0.12 and (sensitivity - 50) * 0.48: a tilt of 25 gives 3 dB and a
// sensitivity of 75 gives 12 dB, while a sensitivity of 50 would be neutral.
struct ConversionCase
{
    const char* name;
    float tiltPercent, sensitivityPercent;
    float tiltDb, sensitivityDb;
};

void PrintTo (const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorConversionTest : public ProcessorTest, public ::testing::WithParamInterface<ConversionCase>
{
};

TEST_P (ProcessorConversionTest, PercentBecomesDecibels)
{
    const auto& c = GetParam();
    setParameter (processor, "tilt", c.tiltPercent);
    setParameter (processor, "sensitivity", c.sensitivityPercent);
    setParameter (processor, "unmask", 100.0f);

    auto expected = defaultEngineParams();
    // Has to repeat the unmask value given to the processor above, or the runs would differ for a
    // reason unrelated to the conversion.
    expected.unmask = 100.0f;
    expected.tilt_db = c.tiltDb;
    expected.sensitivity_db = c.sensitivityDb;
    EXPECT_TRUE (processorMatchesEngine (expected));

    // Each of the two values must show in the output, or the comparison proves nothing.
    auto flatTilt = expected;
    // Only one field differs from the matching set, so a mismatch can be put down to that field
    // alone.
    flatTilt.tilt_db = 0.0f;
    EXPECT_FALSE (processorMatchesEngine (flatTilt));
    auto neutralSensitivity = expected;
    neutralSensitivity.sensitivity_db = 0.0f;
    EXPECT_FALSE (processorMatchesEngine (neutralSensitivity));
}

INSTANTIATE_TEST_SUITE_P (Conversions,
                          ProcessorConversionTest,
                          ::testing::Values (ConversionCase { "TiltMaxSensitivityMin", 100.0f, 0.0f, 12.0f, -24.0f },
                                             ConversionCase { "TiltMinSensitivityMax", -100.0f, 100.0f, -12.0f, 24.0f },
                                             ConversionCase { "Quarter", 25.0f, 75.0f, 3.0f, 12.0f }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });

TEST_F (ProcessorTest, TailLengthFollowsDecayAndPredelay)
{
    // The tail is decay * 2.8 plus the predelay in seconds plus a fixed 2 s: 6.72 + 0.02 + 2 =
    // 8.74. The default decay sits slightly above 2.4 as a float, hence the tolerance.
    EXPECT_NEAR (processor.getTailLengthSeconds(), 2.4 * 2.8 + 0.02 + 2.0, 1.0e-6);

    setParameter (processor, "decay", 0.0f);
    setParameter (processor, "predelay", 0.0f);
    // With decay and predelay at zero, the fixed 2 s are what remains.
    EXPECT_EQ (processor.getTailLengthSeconds(), 2.0);

    setParameter (processor, "decay", 30.0f);
    setParameter (processor, "predelay", 1000.0f);
    // The upper end: 30 * 2.8 + 1 + 2 = 87 seconds, with the predelay of 1000 ms counted as one
    // second.
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 87.0);
}

TEST_F (ProcessorTest, BusLayouts)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto disabled = juce::AudioChannelSet::disabled();

    struct Case
    {
        juce::AudioChannelSet in, out;
        bool supported;
    };
    // Three layouts pass: mono to mono, mono to stereo and stereo to stereo. The others cover
    // folding down to mono, more than two channels on either side, and a disabled bus on either
    // side or both.
    const Case cases[] = {
        { mono, mono, true },
        { mono, stereo, true },
        { stereo, stereo, true },
        { stereo, mono, false },
        { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
        { stereo, juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::create5point1(), stereo, false },
        { disabled, stereo, false },
        { stereo, disabled, false },
        { disabled, disabled, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A layout without buses differs from one whose buses are disabled: the lists are empty, so a
    // check that reads the first bus has to cope with its absence.
    juce::AudioProcessor::BusesLayout missing;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (missing));

    // As created: one stereo input and one stereo output, both enabled.
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST_F (ProcessorTest, WhatTheHostAsksFor)
{
    EXPECT_EQ (processor.getName(), "Vesperin");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // There is a single fixed program. Choosing another index or renaming it has no effect, and
    // indices out of range, such as 5 and -1, get the same name.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (int index : { 0, 5, -1 })
        EXPECT_EQ (processor.getProgramName (index), "Vesperin session");
    processor.changeProgramName (0, "Other");
    EXPECT_EQ (processor.getProgramName (0), "Vesperin session");

    // The caller owns what the factory returns, so the pointer deletes it at the end of the test.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    ASSERT_NE (dynamic_cast<VesperinProcessor*> (created.get()), nullptr);
}

TEST_F (ProcessorTest, EditorWorksWithAnUnpreparedProcessor)
{
    // The editor refers to the fixture's processor and must go first. As a local it is destroyed
    // when the test body ends, before the fixture's members.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->processor, &processor);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
}

TEST_F (ProcessorTest, SpectraArePublishedAfterEveryBlock)
{
    // Each published array holds its own part of the engine's snapshot after the block.
    processor.prepareToPlay (rate, blockSize);
    auto buffer = noiseBuffer (2, blockSize);
    processor.processBlock (buffer, midi);

    auto left = noise (blockSize, 1);
    auto right = noise (blockSize, 2);
    ReferenceEngine reference (rate);
    reference.process (left.data(), right.data(), left.data(), right.data(), blockSize, defaultEngineParams());
    AnalysisSnapshot expected {};
    // The engine writes its analysis as a flat run of floats, so the order and size of the
    // snapshot's fields must match what it writes.
    reverb_engine_copy_analysis (reference.engine, reinterpret_cast<float*> (&expected));

    // These are copies, so the dry one can still be compared after the next block has been
    // published.
    const auto dry = processor.getDrySpectrum();
    const auto wet = processor.getWetSpectrum();
    const auto reduction = processor.getReductionSpectrum();
    int loudBins = 0, reducedBins = 0;
    for (std::size_t j = 0; j < dry.size(); ++j)
    {
        EXPECT_EQ (dry[j], expected.dry_db[j]) << "bin " << j;
        EXPECT_EQ (wet[j], expected.wet_db[j]) << "bin " << j;
        EXPECT_EQ (reduction[j], expected.reduction_db[j]) << "bin " << j;
        // Counts bins that left the start value of -100. Without enough of them, two untouched
        // spectra would also be equal and the test would prove little.
        loudBins += dry[j] > -100.0f ? 1 : 0;
        reducedBins += reduction[j] != 0.0f ? 1 : 0;
    }
    // The three arrays must differ for the comparison to show which is which.
    EXPECT_GT (loudBins, 64);
    EXPECT_GT (reducedBins, 0);
    EXPECT_NE (dry, wet);

    // The next block replaces them.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    processor.processBlock (silence, midi);
    EXPECT_NE (processor.getDrySpectrum(), dry);
}

TEST_F (ProcessorTest, TailOfANonNumberParameterIsTheDefaultTail)
{
    // The engine reads a non-finite value as the parameter's default; the tail agrees.
    const auto defaultTail = processor.getTailLengthSeconds();
    for (const char* id : { "decay", "predelay" })
    {
        SCOPED_TRACE (id);
        auto* parameter = processor.parameters.getParameter (id);
        const auto before = parameter->getValue();
        // A host can send a value that is not a number.
        parameter->setValueNotifyingHost (std::nanf (""));
        // Makes sure the value really arrived. If it had been rejected on the way, the tail would
        // equal the default without the case being tested.
        ASSERT_TRUE (std::isnan (processor.parameters.getRawParameterValue (id)->load()));
        EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), defaultTail);
        // Restores the value, so the predelay round runs with a normal decay and tests one bad
        // parameter at a time.
        parameter->setValueNotifyingHost (before);
    }
}
