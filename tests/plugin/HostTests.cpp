// Loads the built Vesperin.vst3 through JUCE's own VST3 hosting and checks what
// a host sees and gets back from it.
#include "XErrorLogging.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Opens the built plug-in the way a host does and checks its description, parameters, audio, saved
// state and editor. The suite scans the bundle once and keeps the description; tests that need a
// running plug-in create their own instances from it. Audio tests call prepareToPlay before
// processBlock and releaseResources, where used, at the end. State tests pass a saved block from
// one instance to a second, one of them after unpacking and editing it. main keeps JUCE
// initialised for the whole run.
juce::File bundle()
{
    // The binary sits in <bundle>/Contents/x86_64-linux.
    return juce::File (VESPERIN_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

// Only the description is shared between tests. Instances are made per test, so parameter changes
// in one cannot reach another.
class HostTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. The ASSERT returns before found[0] is touched
    // if the scan finds nothing.
    static void SetUpTestSuite()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle().getFullPathName());
        ASSERT_EQ (found.size(), 1) << bundle().getFullPathName();
        // Copied by value, because found deletes its descriptions when this function ends.
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::AudioPluginFormatManager manager;
        // The manager takes ownership of the format, so the bare new needs no matching delete.
        manager.addFormat (new juce::VST3PluginFormat());
        juce::String error;
        auto instance = manager.createPluginInstance (description, sampleRate, blockSize, error);
        // ASSERT needs a void function, so this only records the failure and may still return
        // null. Callers therefore assert on the instance again.
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Looks a parameter up by its visible name and returns null when none matches. The tests
    // dereference the result directly, so a renamed parameter has to be renamed there too.
    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    static inline juce::PluginDescription description;
};

int countNonFinite (const juce::AudioBuffer<float>& buffer)
{
    int count = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            count += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
    return count;
}
// The plug-in's own state sits at the start of the host's "IComponent" state,
// in JUCE's binary XML form (magic number, length, text); the wrapper may
// append data of its own after it.
struct ComponentState
{
    // The outer XML document of the host state. Null means the block could not be parsed, and the
    // other fields are then empty.
    std::unique_ptr<juce::XmlElement> hostXml;
    // Null also when the component entry is missing or too short, so check it before use.
    std::unique_ptr<juce::XmlElement> pluginXml;
    // Whatever follows the plug-in's XML, carried along unread so that it can be written back.
    juce::MemoryBlock trailer;
};

// Unwraps the layers from the outside in: binary block to host XML, base64 text to component
// bytes, then the plug-in's XML and the rest. A layer that fails ends the work early and leaves
// the later fields empty.
ComponentState readComponentState (const juce::MemoryBlock& hostState)
{
    ComponentState result;
    result.hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    if (result.hostXml == nullptr)
        return result;

    juce::MemoryBlock component;
    if (auto* element = result.hostXml->getChildByName ("IComponent"))
        component.fromBase64Encoding (element->getAllSubText());

    // Eight bytes are the header alone, magic number and length. A missing IComponent entry leaves
    // the block empty and ends here as well.
    if (component.getSize() < 8)
        return result;

    // Bits 32 to 63 are bytes 4 to 7, the length field after the magic number.
    const auto textLength = static_cast<size_t> (component.getBitRange (32, 32));
    // Clamped so that a length larger than the data cannot reach past its end. With 1000 bytes and
    // a text length of 700 the blob is 708 bytes and the trailer 292.
    const auto blobSize = juce::jmin (component.getSize(), 8 + textLength);
    result.pluginXml = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (blobSize));
    result.trailer.append (static_cast<const char*> (component.getData()) + blobSize, component.getSize() - blobSize);
    return result;
}

// The reverse of readComponentState. Both XML pointers must be set and the IComponent entry must
// exist, as neither is checked here.
juce::MemoryBlock writeComponentState (const ComponentState& state)
{
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (*state.pluginXml, component);
    component.append (state.trailer.getData(), state.trailer.getSize());

    // Works on a copy, so the caller's state stays as it was and the other entries of the host XML
    // pass through unchanged.
    juce::XmlElement host (*state.hostXml);
    // The old text has to go first; otherwise the new base64 would be appended to it.
    host.getChildByName ("IComponent")->deleteAllTextElements();
    host.getChildByName ("IComponent")->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (host, hostState);
    return hostState;
}
} // namespace

TEST_F (HostTest, DescriptionAsTheHostListsIt)
{
    // The expected values are compared with what the scan read from the built binary, so a version
    // bump in the plug-in needs the same change here.
    EXPECT_EQ (description.name, "Vesperin");
    EXPECT_EQ (description.manufacturerName, "Tarnwick");
    EXPECT_EQ (description.category, "Fx|Reverb");
    EXPECT_EQ (description.version, "0.1.2");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (HostTest, ParametersProgramsAndLatency)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Vesperin");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    // The order matters as well as the names: other tests address parameters by index, such as 0
    // for the reverb mode.
    const char* names[] = { "Reverb mode", "Reverb amount", "Pre-delay", "Decay", "Stereo width", "Tonal tilt", "Low cut", "High cut", "Unmask amount", "Unmask attack", "Unmask release", "Unmask sensitivity", "Unmask enabled", "Solo reverb", "Delta audition", "Bypass" };
    const auto& parameters = instance->getParameters();
    // Has to stop the test on a mismatch, because the loop and the bypass check index up to 15.
    ASSERT_EQ (parameters.size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (parameters[i]->getName (100), names[i]) << i;

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    // Same object, not just the same name: the host's bypass control is the last entry of the
    // list.
    EXPECT_EQ (bypass, parameters[15]);

    // JUCE's VST3 wrapper publishes a program list only for more than one program, so the
    // single "Vesperin session" program is not visible here.

    instance->prepareToPlay (48000.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 1024);
    instance->releaseResources();
}

TEST_F (HostTest, ProcessesAtEveryRateAndBlockSize)
{
    // Mixes single samples, odd sizes, powers of two and their neighbours, and puts a block of 1
    // right after the largest. One pass is 12518 samples, so three passes far exceed the latency
    // of 1024.
    const int blockSizes[] = { 1, 2, 3, 17, 64, 511, 512, 1000, 4096, 1, 4095, 128, 33, 2048, 7 };
    // The fixed seed makes the noise the same on every run.
    juce::Random random (11);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto instance = createInstance (rate, 4096);
        ASSERT_NE (instance, nullptr);
        instance->setPlayConfigDetails (2, 2, rate, 4096);
        // 4096 is the largest block announced, so no entry of blockSizes may exceed it.
        instance->prepareToPlay (rate, 4096);
        EXPECT_EQ (instance->getLatencySamples(), 1024);

        juce::MidiBuffer midi;
        double energy = 0.0;
        int nonFinite = 0;
        for (int round = 0; round < 3; ++round)
            for (int size : blockSizes)
            {
                juce::AudioBuffer<float> buffer (2, size);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);
                instance->processBlock (buffer, midi);
                nonFinite += countNonFinite (buffer);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < size; ++i)
                        energy += static_cast<double> (buffer.getSample (c, i)) * buffer.getSample (c, i);
            }
        EXPECT_EQ (nonFinite, 0);
        // The input alone has an energy of about 37554 * 2 / 12, or 6259, so a limit of 1 catches
        // an output that is practically silent without depending on the exact mix.
        EXPECT_GT (energy, 1.0) << "the effect should pass the delayed dry signal and the reverb";
        instance->releaseResources();
    }
}

TEST_F (HostTest, NaNAndHugeInputGiveFiniteOutput)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    // Not-a-number, both infinities, values near the top of the float range, and 1.0e-40, which is
    // a denormal.
    const float hostile[] = { std::nanf (""), HUGE_VALF, -HUGE_VALF, 1.0e30f, -3.0e38f, 1.0e-40f };
    int nonFinite = 0;
    for (int round = 0; round < 16; ++round)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, round < 8 ? hostile[(i + c + round) % 6] : 0.0f);
        instance->processBlock (buffer, midi);
        nonFinite += countNonFinite (buffer);
    }
    EXPECT_EQ (nonFinite, 0);
}

TEST_F (HostTest, TailFollowsTheParameters)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    // The VST3 interface carries the tail in samples, so allow one sample of rounding.
    EXPECT_NEAR (instance->getTailLengthSeconds(), 2.4 * 2.8 + 0.02 + 2.0, 1.0 / 48000.0);
}

TEST_F (HostTest, StateRoundTripsThroughTheHost)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    const auto& parameters = first->getParameters();
    ASSERT_EQ (parameters.size(), 16);
    // Values are normalised from 0 to 1, so 1.0f picks the last reverb mode, whose text is checked
    // at the end.
    parameterNamed (*first, "Reverb mode")->setValueNotifyingHost (1.0f);
    parameterNamed (*first, "Decay")->setValueNotifyingHost (0.75f);
    parameterNamed (*first, "Tonal tilt")->setValueNotifyingHost (0.2f);
    parameterNamed (*first, "Solo reverb")->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);

    // A new instance starts from its defaults, so the changed values can only come from the
    // restored state.
    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    // The host keeps the value it sent; the plug-in holds it on the parameter's step grid.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), parameters[i]->getValue(), 1.0e-4f) << parameters[i]->getName (100);
    EXPECT_EQ (second->getParameters()[0]->getCurrentValueAsText(), "Cathedral");
}

TEST_F (HostTest, PresetIdentityAndEditorSettingsRoundTripThroughTheHost)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    // Give the saved session another factory preset and editor size, as a
    // session saved earlier would carry them.
    auto state = readComponentState (saved);
    // The edits below and writeComponentState dereference this pointer.
    ASSERT_NE (state.pluginXml, nullptr);
    EXPECT_EQ (state.pluginXml->getStringAttribute ("presetName"), "Initial light");
    // These attributes are not parameters, so only the plug-in's own XML can carry them through
    // the host.
    state.pluginXml->setAttribute ("presetName", "Keys / Glass chamber");
    state.pluginXml->setAttribute ("presetKind", 1);
    state.pluginXml->setAttribute ("editorWidth", 832);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    const auto restored = writeComponentState (state);
    second->setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));

    // Saving again from the second instance shows that it took the attributes in and did not
    // merely accept the block.
    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    const auto again = readComponentState (resaved);
    ASSERT_NE (again.pluginXml, nullptr);
    EXPECT_EQ (again.pluginXml->getStringAttribute ("presetName"), "Keys / Glass chamber");
    EXPECT_EQ (again.pluginXml->getIntAttribute ("presetKind"), 1);
    EXPECT_EQ (again.pluginXml->getIntAttribute ("editorWidth"), 832);
    // The parameters must still equal those of the first instance: a different preset name in the
    // state must not load that preset's values over the saved ones.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue(), 1.0e-4f);
}

TEST_F (HostTest, OpensTheEditor)
{
    // Opening a window needs an X display, so without one the test is skipped, not failed.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    instance->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // X keeps one error handler per process, so code that ran since main may have replaced the one
    // installed there.
    installLoggingXErrorHandler();
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    // Window events, timers and painting are delivered only while the message loop runs, so the
    // checks below need this 1.5 second turn.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

    EXPECT_TRUE (editor->isShowing());
    EXPECT_GT (editor->getWidth(), 100);
    EXPECT_GT (editor->getHeight(), 100);

    // Audio keeps running while the editor is open.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    EXPECT_EQ (countNonFinite (buffer), 0);

    // The editor refers to its processor and so has to go first. The short loop afterwards lets
    // messages still queued be handled while the instance exists.
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    instance->releaseResources();
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    installLoggingXErrorHandler();
    // Lives until main returns, so the message manager exists before the first test and is shut
    // down only after the last.
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
