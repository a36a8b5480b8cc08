#pragma once

#include <juce_core/juce_core.h>

// Rules for user preset names and files, shared by the host state and the presets.
inline constexpr int maxPresetNameLength = 80;
inline constexpr const char* presetNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-()";
inline constexpr const char* presetFileExtension = ".vesperin";

/** Trims the name, keeps only the allowed characters and at most maxPresetNameLength of them,
    then trims again. The result may be empty. */
juce::String sanitisePresetName (const juce::String& name);
