/*
 * Turns palette roles into colours through a per-thread theme index, so look-ups need no theme
 * argument. An index from themeOf takes effect through a ScopedTheme, and themeColour reads it
 * until that guard ends.
 */
#include "Theme.h"

#include "LookAndFeel.h"

namespace twk
{
thread_local int currentTheme = 0;

namespace
{
    // Rows in ColourRole order; columns Midnight, Porcelain, High Contrast.
    constexpr juce::uint32 palette[][3] = {
        { 0xff031416, 0xffeaf2f2, 0xff000000 }, // background
        { 0xff0c3033, 0xfff9fcfc, 0xff101010 }, // panel
        { 0xff04191b, 0xffe2ecec, 0xff000000 }, // field
        { 0xff376165, 0xff839b9e, 0xffced8d6 }, // outline
        { 0xffedfafa, 0xff10282b, 0xffffffff }, // ink
        { 0xffb3ccce, 0xff395657, 0xffe3e3e3 }, // muted
        { 0xff68ebd2, 0xff00624e, 0xff73ffcf }, // accent
        { 0xff62d5c7, 0xff005769, 0xffa9e6ff }, // accentSecondary
        { 0xffacccff, 0xff264581, 0xffffe07a }, // dryCurve
    };
} // namespace

juce::Colour themeColour (ColourRole role) noexcept
{
    const auto theme = currentTheme;
    // An index such as 7 or -1 falls to column 0, keeping the read inside the row; role is not
    // checked.
    const auto column = (theme == 1 || theme == 2) ? theme : 0;
    return juce::Colour (palette[static_cast<size_t> (role)][column]);
}

ScopedTheme::ScopedTheme (int theme) noexcept
    : saved (currentTheme)
{
    currentTheme = theme;
}

ScopedTheme::~ScopedTheme() noexcept
{
    // Guards must end in reverse order: 1 then 2 unwinds to 1, then 0.
    currentTheme = saved;
}

int themeOf (const juce::Component& component)
{
    // The pointer cast gives null for other look-and-feel classes instead of throwing.
    if (auto* lf = dynamic_cast<const LookAndFeel*> (&component.getLookAndFeel()))
        return lf->theme;

    return 0;
}
} // namespace twk
