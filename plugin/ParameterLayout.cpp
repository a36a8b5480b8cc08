/*
 * Defines the parameters that the processor hands to its value tree state at construction, with
 * ranges, steps, defaults and labels in the units the host shows. Two small lambdas cover the
 * continuous values and the switches, while mode and bypass are added directly. The IDs must match
 * the strings in parameterIds, because the processor looks its parameters up by them. Tilt and
 * sensitivity are percentages here and become decibels only in processAudio.
 */
#include "VesperinProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout VesperinProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // A skew below 1 gives the low end of the range more of the control's travel, since the value
    // is minimum + span * position^(1 / skew). For pre-delay, 0.5 puts the middle position at 1000
    // * 0.5^2 = 250 ms; for the two cut filters, 0.25 puts it at 20 + 19980 * 0.5^4, about 1269
    // Hz.
    auto addFloatParameter = [&layout] (const char* id,
                                        const char* name,
                                        float minimum,
                                        float maximum,
                                        float step,
                                        float defaultValue,
                                        float skew,
                                        const char* unitLabel)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                                 name,
                                                                 juce::NormalisableRange<float> (minimum, maximum, step, skew),
                                                                 defaultValue,
                                                                 juce::AudioParameterFloatAttributes().withLabel (unitLabel)));
    };

    auto addBoolParameter = [&layout] (const char* id, const char* name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 },
                                                                name,
                                                                defaultValue,
                                                                juce::AudioParameterBoolAttributes()));
    };

    // The engine receives the index of the choice as a float, and the factory presets store the
    // same number, so reordering these names would change what existing values select.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 },
                                                              "Reverb mode",
                                                              juce::StringArray { "Hall", "Chamber", "Room", "Plate", "Ambience", "Cathedral" },
                                                              0,
                                                              juce::AudioParameterChoiceAttributes()));

    // The defaults from here on mirror the first factory preset, so the two must change together.
    // Sensitivity's 50 % is the 0 dB stored there.
    addFloatParameter ("amount", "Reverb amount", 0.0f, 100.0f, 0.1f, 35.0f, 1.0f, "%");
    addFloatParameter ("predelay", "Pre-delay", 0.0f, 1000.0f, 0.1f, 20.0f, 0.5f, "ms");
    addFloatParameter ("decay", "Decay", 0.0f, 30.0f, 0.01f, 2.4f, 0.35f, "s");
    addFloatParameter ("width", "Stereo width", 0.0f, 200.0f, 0.1f, 100.0f, 1.0f, "%");
    addFloatParameter ("tilt", "Tonal tilt", -100.0f, 100.0f, 0.1f, 0.0f, 1.0f, "%");
    addFloatParameter ("lowcut", "Low cut", 20.0f, 20000.0f, 1.0f, 80.0f, 0.25f, "Hz");
    addFloatParameter ("highcut", "High cut", 20.0f, 20000.0f, 1.0f, 18000.0f, 0.25f, "Hz");
    addFloatParameter ("unmask", "Unmask amount", 0.0f, 100.0f, 0.1f, 50.0f, 1.0f, "%");
    addFloatParameter ("attack", "Unmask attack", 0.0f, 1000.0f, 0.1f, 20.0f, 0.4f, "ms");
    addFloatParameter ("release", "Unmask release", 0.0f, 2000.0f, 1.0f, 250.0f, 0.4f, "ms");
    addFloatParameter ("sensitivity", "Unmask sensitivity", 0.0f, 100.0f, 0.1f, 50.0f, 1.0f, "%");

    addBoolParameter ("enabled", "Unmask enabled", true);
    addBoolParameter ("solo", "Solo reverb", false);
    addBoolParameter ("delta", "Delta audition", false);

    // The host's bypass control (getBypassParameter).
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 },
                                                            "Bypass",
                                                            false,
                                                            juce::AudioParameterBoolAttributes().withAutomatable (true)));

    return layout;
}
