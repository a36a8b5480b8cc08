#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace twk::propertyKeys
{
// Component properties read by twk::LookAndFeel; a missing key reads as
// its default.

/** bool, default false, on ActionButton: no face, the emblem and larger bold text. */
inline constexpr const char* title = "title";

/** string, default empty, on ActionButton: one of drawIcon's icon names. */
inline constexpr const char* icon = "icon";

/** bool, default false, on ActionButton: the icon is centred and no text is drawn. */
inline constexpr const char* iconOnly = "iconOnly";

/** string, on a ParameterControl's slider: "hero", "compact", "horizontal",
    "vertical" or "numeric". */
inline constexpr const char* presentation = "presentation";

/** bool, on a ParameterControl's slider: the control belongs to a secondary group. */
inline constexpr const char* secondary = "secondary";
} // namespace twk::propertyKeys

namespace twk
{
/** A component's bool property; false when it is missing. */
inline bool boolProperty (const juce::Component& component, const char* key)
{
    return static_cast<bool> (component.getProperties().getWithDefault (key, false));
}

/** A component's string property; empty when it is missing. */
inline juce::String stringProperty (const juce::Component& component, const char* key)
{
    return component.getProperties().getWithDefault (key, juce::String()).toString();
}
} // namespace twk
