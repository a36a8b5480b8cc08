/*
 * Cleans preset names; the last trim removes spaces that filtering or cutting exposes.
 */
#include "PresetNames.h"

juce::String sanitisePresetName (const juce::String& name)
{
    return name.trim()
        .retainCharacters (presetNameCharacters)
        .substring (0, maxPresetNameLength)
        .trim();
}
