#include "VesperinProcessor.h"

#include "FactoryPresets.h"
#include "PresetNames.h"

// Presets. Placeholder definitions until the preset library lands: factory
// presets are listed, nothing is read from or written to the preset folder.

juce::StringArray VesperinProcessor::getPresetNames()
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets)
        names.add (preset.name);
    return names;
}

int VesperinProcessor::getCurrentPresetIndex() const
{
    return currentPresetIndex.load();
}

juce::String VesperinProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (presetLock);
    return currentPresetName;
}

void VesperinProcessor::loadPreset (int)
{
}

juce::Result VesperinProcessor::saveUserPreset (juce::String)
{
    return juce::Result::fail ("The preset could not be written.");
}

juce::Result VesperinProcessor::renameUserPreset (juce::String)
{
    return juce::Result::fail ("Select a user preset first. Factory presets are read-only.");
}

juce::Result VesperinProcessor::deleteUserPreset()
{
    return juce::Result::fail ("Select a user preset first. Factory presets are read-only.");
}

void VesperinProcessor::resetToDefaults()
{
}

bool VesperinProcessor::isUserPresetSelected() const
{
    return false;
}

void VesperinProcessor::setCurrentPreset (const juce::String& name, PresetKind kind, int index)
{
    const juce::ScopedLock lock (presetLock);
    currentPresetName = name;
    currentPresetKind = static_cast<int> (kind);
    currentPresetIndex.store (index);
}

void VesperinProcessor::applyPresetValues (const ReverbParams&)
{
}

void VesperinProcessor::rescanUserPresets()
{
}

juce::File VesperinProcessor::getPresetFolder() const
{
    return {};
}
