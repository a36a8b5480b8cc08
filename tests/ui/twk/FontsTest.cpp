/*
 * Checks how the kit picks its fonts: a named family with a fallback, the interface font at a
 * given height and weight, and the fixed-width font of value boxes. The expected families come
 * from the fonts installed on the machine, so the tests hold on systems with different fonts.
 */
#include "twk/Fonts.h"

#include <gtest/gtest.h>

namespace
{
TEST (Fonts, NamedFamilyIsUsedOnlyWhenInstalled)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    // The next check needs a family that really exists, so an empty list ends the test here.
    ASSERT_FALSE (installed.isEmpty());

    EXPECT_EQ (twk::resolveFontFamily (installed[0], "fallback"), installed[0]);
    EXPECT_EQ (twk::resolveFontFamily ("No Such Family 4711", "fallback"), "fallback");
}

TEST (Fonts, UiFontIsTheInterfaceFamilyAtTheGivenHeightAndWeight)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    // Repeats the expected choice: Segoe UI where it is installed, otherwise JUCE's default
    // sans-serif name.
    const auto expectedFamily = installed.contains ("Segoe UI") ? juce::String ("Segoe UI")
                                                                : juce::Font::getDefaultSansSerifFontName();

    const struct
    {
        float height;
        bool bold;
    } cases[] = { { 13.0f, false }, { 13.0f, true }, { 23.0f, true }, { 14.0f, false } };

    for (const auto& c : cases)
    {
        const auto font = twk::uiFont (c.height, c.bold);
        EXPECT_EQ (font.getTypefaceName(), expectedFamily);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.isBold(), c.bold);
        EXPECT_FALSE (font.isItalic());
        EXPECT_FALSE (font.isUnderlined());

        // The weight must survive down to the typeface actually used.
        EXPECT_EQ (font.getTypefacePtr()->getStyle().containsIgnoreCase ("bold"), c.bold)
            << font.getTypefacePtr()->getStyle();
    }

    // Leaving out the second argument means a regular weight.
    EXPECT_FALSE (twk::uiFont (13.0f).isBold());
}

TEST (Fonts, ValueBoxFontIsPlainAndMonospaced)
{
    for (const float height : { 13.0f, 16.0f })
    {
        const auto font = twk::valueBoxFont (height);
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_FALSE (font.isBold());

        // Digits and letters line up column by column in a value box.
        EXPECT_NEAR (font.getStringWidthFloat ("iiii"), font.getStringWidthFloat ("WWWW"), 0.01f);
        // Proportional fonts often have digits of equal width too, so this check alone would not
        // prove a fixed pitch; the narrow and wide letters above do.
        EXPECT_NEAR (font.getStringWidthFloat ("1111"), font.getStringWidthFloat ("8888"), 0.01f);
    }
}
} // namespace
