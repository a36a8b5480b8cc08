/*
 * Builds the kit's fonts: the two named helpers pass a family, resolved on their first call, to
 * makeFont, which calls the constructor that the JUCE version offers.
 */
#include "Fonts.h"

namespace twk
{
juce::String resolveFontFamily (const juce::String& wanted, const juce::String& fallback)
{
    // Listing the installed families is slow; the list does not change
    // while the program runs.
    static const juce::StringArray installed = juce::Font::findAllTypefaceNames();
    return installed.contains (wanted) ? wanted : fallback;
}

juce::Font makeFont (const juce::String& family, float height, bool bold)
{
    const int style = bold ? juce::Font::bold : juce::Font::plain;
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (family, height, style));
#else
    return juce::Font (family, height, style);
#endif
}

juce::Font uiFont (float height, bool bold)
{
    // Kept from the first call on, so a paint that asks for this font does not search the list of
    // families again.
    static const juce::String family = resolveFontFamily ("Segoe UI", juce::Font::getDefaultSansSerifFontName());
    return makeFont (family, height, bold);
}

juce::Font valueBoxFont (float height)
{
    // Cached apart from uiFont's family, since the two fall back differently.
    static const juce::String family = resolveFontFamily ("Consolas", juce::Font::getDefaultMonospacedFontName());
    return makeFont (family, height, false);
}
} // namespace twk
