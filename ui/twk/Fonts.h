#pragma once

#include <juce_graphics/juce_graphics.h>

namespace twk
{
/** The family to ask for: `wanted` when it is installed, else `fallback`.
    A missing family would otherwise give a typeface with wrong metrics on
    some platforms, since they match families only by exact name. */
juce::String resolveFontFamily (const juce::String& wanted, const juce::String& fallback);

/** Every font the kit sets goes through here: FontOptions where the
    framework has it, the equivalent Font constructor where it does not. */
juce::Font makeFont (const juce::String& family, float height, bool bold);

/** "Segoe UI" (or the default sans-serif family when it is missing). */
juce::Font uiFont (float height, bool bold = false);

/** "Consolas", plain (or the default monospaced family when it is missing);
    used by the sliders' value boxes. */
juce::Font valueBoxFont (float height);
} // namespace twk
