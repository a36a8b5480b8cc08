/*
 * Test support that puts two real filter parameters behind a minimal processor, so a control can
 * be attached to them without the whole plug-in. A test moves a parameter in hertz through setHz()
 * and reads the result back with valueOf(). A GestureCounter registered on the same parameter
 * records the changes and gestures that a control causes. mouseEventAt() builds the events that
 * drive such a control without a real pointer.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace twk::cutfixture
{
/** A bare processor whose parameter state holds the two wet filter
        parameters with the product's ranges: 20..20000 Hz, whole hertz,
        skew 0.25, defaults 80 and 18000. */
class CutParameterProcessor : public juce::AudioProcessor
{
public:
    CutParameterProcessor()
        : state (*this, nullptr, "STATE", createLayout())
    {
    }

    // Static because the constructor calls it while state is still being built.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // With skew 0.25 the value is 20 + 19980 * p^4 for a normalised p, so the middle position
        // 0.5 gives 1268.75, which snaps to 1269 Hz.
        const juce::NormalisableRange<float> range (20.0f, 20000.0f, 1.0f, 0.25f);
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("lowcut", 1), "Low cut", range, 80.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("highcut", 1), "High cut", range, 18000.0f));
        return layout;
    }

    // The lookup result is dereferenced unchecked, so id has to be "lowcut" or "highcut".
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *state.getParameter (id); }

    float valueOf (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // Snaps hz to the range before normalising, so 80.4 arrives as 80. Listeners get a value
    // change but no gesture begin or end.
    void setHz (const juce::String& id, float hz)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (hz));
    }

    const juce::String getName() const override { return "cut parameters"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};

/** Counts the gestures a host would see on one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Registers itself with the parameter and unregisters in the destructor, so the parameter has
    // to outlive the counter: declare the processor first.
    explicit GestureCounter (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }

    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++valueChanges; }

    void parameterGestureChanged (int, bool starting) override
    {
        ++(starting ? begins : ends);
        events.push_back (starting ? 'b' : 'e');
    }

    // Zero when each begin has had its end, positive while a gesture is still held, negative after
    // an end without a begin.
    int open() const { return begins - ends; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0;
    int ends = 0;
    int valueChanges = 0;
    // Keeps the order that the two counts lose: 'b' for a begin, 'e' for an end, so one complete
    // drag reads b, e.
    std::vector<char> events;
};

/** A synthetic mouse event on a component, at a position in its own
        coordinates. */
inline juce::MouseEvent mouseEventAt (juce::Component& component,
                                      juce::Point<float> position,
                                      juce::ModifierKeys mods = {},
                                      int clicks = 1)
{
    // Used both as event time and as mouse-down time, and position likewise serves as the press
    // position, so the event looks like a fresh press with no drag distance.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             mods.withFlags (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             position,
                             now,
                             clicks,
                             false);
}
} // namespace twk::cutfixture
