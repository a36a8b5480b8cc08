#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace twk
{
// Theme index: 0 "Midnight", 1 "Porcelain", 2 "High Contrast".
// Look-ups treat every other value as Midnight.

/** The nine palette roles; each has one colour per theme. */
enum class ColourRole
{
    background,
    panel,
    field,
    outline,
    ink,
    muted,
    accent,
    accentSecondary,
    dryCurve
};

/** The theme every palette look-up on this thread reads. Changed only
    through ScopedTheme, so it is 0 outside every guard. */
extern thread_local int currentTheme;

/** The role's colour in currentTheme. Allocates nothing. */
juce::Colour themeColour (ColourRole role) noexcept;

/** Sets currentTheme for its lifetime and restores the value it found,
    so guards nest. */
class ScopedTheme
{
public:
    explicit ScopedTheme (int theme) noexcept;
    ~ScopedTheme() noexcept;

private:
    int saved;

    JUCE_DECLARE_NON_COPYABLE (ScopedTheme)
};

/** The theme of the component's look-and-feel when that is a
    twk::LookAndFeel, else 0. */
int themeOf (const juce::Component& component);
} // namespace twk
