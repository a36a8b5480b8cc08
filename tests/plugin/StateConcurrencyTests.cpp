#include "FactoryPresets.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>
#include <vector>

// Host state and presets used from several threads at once, as hosts do:
// one thread saves or restores the state while another loads presets, with
// audio running throughout. Every saved state must hold the values of the
// preset it names, and a restore racing a preset load must end with one of
// the two applied whole.

using namespace vesperin_state_test;

namespace
{
using Values = std::array<float, numParameters>;

constexpr int numUserPresets = 3;

/** The parameter values a saved state holds, in parameterIds order. */
bool valuesOfState (const juce::XmlElement& xml, Values& values)
{
    for (std::size_t i = 0; i < numParameters; ++i)
    {
        auto* param = xml.getChildByAttribute ("id", parameterIds[i]);
        if (param == nullptr)
            return false;
        values[i] = static_cast<float> (param->getDoubleAttribute ("value"));
    }
    return true;
}

bool sameValues (const Values& a, const Values& b)
{
    for (std::size_t i = 0; i < numParameters; ++i)
        if (std::abs (a[i] - b[i]) > 1.0e-4f * std::max (1.0f, std::abs (b[i])))
            return false;
    return true;
}

juce::String describe (const Values& values)
{
    juce::StringArray parts;
    for (std::size_t i = 0; i < numParameters; ++i)
        parts.add (juce::String (parameterIds[i]) + "=" + juce::String (values[i]));
    return parts.joinIntoString (" ");
}

/** Starts the audio on a thread of its own and stops it at the end. */
class AudioThread
{
public:
    explicit AudioThread (VesperinProcessor& p)
        : processor (p)
    {
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this]
                              {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                buffer.clear();
                buffer.setSample (0, 0, 0.5f);
                processor.processBlock (buffer, midi);
            } });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
        processor.releaseResources();
    }

private:
    VesperinProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};

class StateConcurrencyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // User presets that differ from every factory preset, each with a
        // value of its own, so a mix of two presets always shows.
        for (int k = 0; k < numUserPresets; ++k)
        {
            VesperinProcessor maker;
            maker.loadPreset (9 - 2 * k);
            setParameter (maker, "amount", 61.0f + static_cast<float> (k));
            setParameter (maker, "width", 13.0f + static_cast<float> (k));
            ASSERT_TRUE (maker.saveUserPreset ("Night " + juce::String (k)).wasOk());
        }

        // What each preset's name must come with, as a single thread loads it.
        VesperinProcessor reference;
        const auto names = reference.getPresetNames();
        ASSERT_EQ (names.size(), numFactoryPresets + numUserPresets);

        for (int index = 0; index < names.size(); ++index)
        {
            reference.loadPreset (index);
            ASSERT_EQ (reference.getCurrentPresetIndex(), index);
            expected[reference.getCurrentPresetName()] = parameterValuesOf (reference);
            blobs.push_back (stateBlobOf (reference));
        }
    }

    /** Empty when the processor's preset name and values belong together. */
    juce::String mismatchAtRest (VesperinProcessor& processor)
    {
        const auto name = processor.getCurrentPresetName();
        const auto found = expected.find (name);
        if (found == expected.end())
            return "unknown preset name " + name;
        const auto values = parameterValuesOf (processor);
        return sameValues (values, found->second) ? juce::String() : name + " holds " + describe (values);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryFolder temporary;
    ScopedEnvironmentVariable presetDir { "VESPERIN_PRESET_DIR", temporary.folder.getChildFile ("Presets").getFullPathName() };
    std::map<juce::String, Values> expected;
    std::vector<std::string> blobs; // one saved state per preset index
};

TEST_F (StateConcurrencyTest, EverySavedStateHoldsThePresetItNames)
{
    VesperinProcessor processor;
    const auto numPresets = processor.getPresetNames().size();
    const AudioThread audio (processor);

    std::atomic<bool> stop { false };
    std::thread loader ([&]
                        {
        for (int index = 0; ! stop.load(); index = (index + 1) % numPresets)
            processor.loadPreset (index); });

    int saves = 0, named = 0, torn = 0;
    juce::String firstTorn;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);

    while (saves < 40000 && std::chrono::steady_clock::now() < deadline)
    {
        ++saves;
        const auto xml = stateXmlOf (processor);
        ASSERT_NE (xml, nullptr);

        if (xml->getIntAttribute ("presetKind") == 0)
        {
            EXPECT_EQ (xml->getStringAttribute ("presetName"), "Custom");
            continue;
        }

        ++named;
        const auto name = xml->getStringAttribute ("presetName");
        const auto found = expected.find (name);
        ASSERT_NE (found, expected.end()) << name;

        Values values {};
        ASSERT_TRUE (valuesOfState (*xml, values));

        if (! sameValues (values, found->second) && torn++ == 0)
            firstTorn = name + " saved with " + describe (values);
    }

    stop = true;
    loader.join();

    EXPECT_GT (named, 100) << "too few states taken to tell";
    EXPECT_EQ (torn, 0) << torn << " of " << named << " saved states hold other values than the preset they name; first: " << firstTorn;
}

TEST_F (StateConcurrencyTest, RestoreRacingAPresetLoadEndsWithOneAppliedWhole)
{
    VesperinProcessor processor;
    const auto numPresets = static_cast<int> (blobs.size());
    ASSERT_EQ (processor.getPresetNames().size(), numPresets);
    const AudioThread audio (processor);

    // Both threads start each round together, one of them a little later,
    // the delay sweeping across the length of an operation so every overlap
    // is tried; the processor is checked at rest between rounds.
    constexpr int rounds = 4000;
    constexpr int delaySteps = 50;
    std::atomic<int> started { 0 }, finished { 0 };

    auto worker = [&] (bool restores)
    {
        for (int round = 1; round <= rounds; ++round)
        {
            while (started.load() < round)
                std::this_thread::yield();

            const bool delayed = restores == ((round / delaySteps) % 2 == 0);
            if (delayed)
            {
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (2 * (round % delaySteps));
                while (std::chrono::steady_clock::now() < until)
                {
                }
            }

            if (restores)
                setState (processor, blobs[static_cast<std::size_t> ((round * 5) % numPresets)]);
            else
                processor.loadPreset ((round * 7 + 3) % numPresets);

            finished.fetch_add (1);
        }
    };

    std::thread restorer (worker, true), loader (worker, false);
    int torn = 0;
    juce::String firstTorn;

    for (int round = 1; round <= rounds; ++round)
    {
        started = round;
        while (finished.load() < 2 * round)
            std::this_thread::yield();

        const auto mismatch = mismatchAtRest (processor);
        if (mismatch.isNotEmpty() && torn++ == 0)
            firstTorn = mismatch;
    }

    restorer.join();
    loader.join();

    EXPECT_EQ (torn, 0) << torn << " of " << rounds << " rounds left the processor torn; first: " << firstTorn;
}

TEST_F (StateConcurrencyTest, HostCallsFromInsideParameterNotificationsComplete)
{
    VesperinProcessor processor;

    // A host that reads the state and the preset back while it is told of
    // each parameter change, on the thread that changes it.
    struct CallingBack : juce::AudioProcessorListener
    {
        explicit CallingBack (VesperinProcessor& p)
            : processor (p) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            calls += block.getSize() > 0 && processor.getCurrentPresetName().isNotEmpty() ? 1 : 0;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        VesperinProcessor& processor;
        int calls = 0;
    } listener (processor);

    processor.addListener (&listener);

    // Meanwhile a host thread of its own saves states.
    std::atomic<bool> stop { false };
    std::thread host ([&]
                      {
        while (! stop.load())
            stateBlobOf (processor); });

    auto work = std::async (std::launch::async, [&]
                            {
        for (int index = 0; index < static_cast<int> (blobs.size()); ++index)
        {
            processor.loadPreset (index);
            setState (processor, blobs[static_cast<std::size_t> (blobs.size() - 1 - static_cast<std::size_t> (index))]);
        }
        processor.resetToDefaults(); });

    if (work.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
    {
        ADD_FAILURE() << "preset loads and restores did not complete: deadlock";
        std::_Exit (1);
    }

    stop = true;
    host.join();
    processor.removeListener (&listener);

    EXPECT_GT (listener.calls, 0);
    EXPECT_EQ (mismatchAtRest (processor), juce::String());
}
} // namespace
