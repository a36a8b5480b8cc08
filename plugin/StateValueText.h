#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Reads a parameter value as stored in the state: a plain decimal or scientific
    number (optional minus sign, digits with at most one point, optional exponent)
    that fits a float and is finite, with nothing before or after it. White space
    at the ends must already be trimmed. Empty when the text is anything else. */
std::optional<float> parseStateValue (const juce::String& text);
