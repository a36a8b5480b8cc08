#include "PresetNames.h"

juce::String sanitisePresetName (const juce::String& name)
{
    // Filled in with the presets.
    return name;
}
