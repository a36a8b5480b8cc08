/*
 * Draws the named icons into small transparent images and judges them by their pixels.
 * drawAndCount() renders one icon and counts touched pixels inside and outside its area, which
 * serves both the bounds check and the check that unknown names or empty areas leave no ink. The
 * other tests sample chosen pixels to pin down shape, line width and colour, or compare coarse
 * patterns to tell the icons apart.
 */
#include "twk/LookAndFeel.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct InkCount
{
    int inside = 0, outside = 0;
};

// Draws one icon in white on a transparent image and counts the touched
// pixels inside and outside the icon's area.
InkCount drawAndCount (const juce::String& name, juce::Rectangle<float> area, const juce::String& artefactName = {})
{
    // Starts cleared, and is larger than the areas used, so ink that spills over an edge lands on
    // a pixel that can be counted.
    juce::Image image (juce::Image::ARGB, 96, 96, true);

    {
        // The inner scope destroys the Graphics object before the pixels are read, so the drawing
        // is finished by then.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        twk::LookAndFeel::drawIcon (g, name, area);
    }

    if (artefactName.isNotEmpty())
        twk::test::saveArtefact (image, artefactName);

    InkCount count;
    // Rounds outward, so the partly covered edge pixels of a fractional area would count as
    // inside.
    const auto inside = area.getSmallestIntegerContainer();

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++(inside.contains (x, y) ? count.inside : count.outside);

    return count;
}

TEST (Icons, EachIconDrawsInsideItsAreaAndNothingOutside)
{
    // A centred square, a small odd-sized square and a wide rectangle, so an icon that ignores the
    // position or proportions of its area leaves ink outside.
    const juce::Rectangle<float> areas[] = { { 24.0f, 24.0f, 48.0f, 48.0f }, { 10.0f, 30.0f, 19.0f, 19.0f }, { 5.0f, 5.0f, 80.0f, 40.0f } };

    for (const auto* name : { "prev", "next", "menu", "reset", "settings", "help" })
    {
        for (const auto& area : areas)
        {
            // Only the 48 px case is saved as an image, under a name such as "icon-prev"; the
            // others pass an empty name, which skips saving.
            const auto count = drawAndCount (name, area, area.getWidth() == 48.0f ? juce::String ("icon-") + name : juce::String());
            EXPECT_GT (count.inside, 10) << name;
            EXPECT_EQ (count.outside, 0) << name << " at " << area.toString();
        }
    }
}

TEST (Icons, IconsDifferFromEachOther)
{
    juce::StringArray seen;

    for (const auto* name : { "prev", "next", "menu", "reset", "settings", "help" })
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        twk::LookAndFeel::drawIcon (g, name, { 0.0f, 0.0f, 24.0f, 24.0f });

        juce::String signature;
        // Samples every second pixel, which gives 12 x 12 = 144 marks per icon. Alpha has to
        // exceed 128, so faint antialiased edges do not make two icons look different.
        for (int y = 0; y < 24; y += 2)
            for (int x = 0; x < 24; x += 2)
                signature << (image.getPixelAt (x, y).getAlpha() > 128 ? "1" : "0");

        EXPECT_FALSE (seen.contains (signature)) << name;
        seen.add (signature);
    }
}

TEST (Icons, FilledArrowsCoverTheirTriangleStrokedIconsStayThin)
{
    // "prev" is a filled triangle with its flat side at x = 15 of 24.
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        twk::LookAndFeel::drawIcon (g, "prev", { 0.0f, 0.0f, 48.0f, 48.0f });
    }
    // The 24-unit drawing is doubled here, so the flat side at 15 falls on x = 30: 26 is left of
    // it and 34 is right of it.
    EXPECT_EQ (image.getPixelAt (26, 24).getAlpha(), 255); // inside the triangle
    EXPECT_EQ (image.getPixelAt (34, 24).getAlpha(), 0); // right of its base
    EXPECT_EQ (image.getPixelAt (12, 24).getAlpha(), 0); // left of its tip

    // "menu": the long bar of the middle row runs from x 9 to 20 at y 12, 1.45 px wide.
    juce::Image menu (juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g (menu);
        g.setColour (juce::Colours::white);
        twk::LookAndFeel::drawIcon (g, "menu", { 0.0f, 0.0f, 48.0f, 48.0f });
    }
    // Doubled, the bar runs from x 18 to 40 at y = 24. At 1.45 px wide it covers y 23.275 to
    // 24.725, so row 24 is about 70 percent covered.
    EXPECT_GT (menu.getPixelAt (28, 24).getAlpha(), 100);
    // A line scaled to 2.9 px would start at y 22.55 and leave ink in this row.
    EXPECT_EQ (menu.getPixelAt (28, 22).getAlpha(), 0); // the line does not scale with the icon
    EXPECT_EQ (menu.getPixelAt (14, 24).getAlpha(), 0); // gap between dot and bar
}

TEST (Icons, UnknownNamesAndEmptyAreasDrawNothing)
{
    // Names have to match exactly: a capital letter, a trailing space or an extra letter is enough
    // to draw nothing.
    for (const auto* name : { "", "Reset", "PREV", "menu ", "gear", "nexts" })
    {
        const auto count = drawAndCount (name, { 24.0f, 24.0f, 48.0f, 48.0f });
        EXPECT_EQ (count.inside + count.outside, 0) << "'" << name << "'";
    }

    // Zero width, zero height and both, since either one alone has to stop the drawing.
    const juce::Rectangle<float> empty[] = { { 24.0f, 24.0f, 0.0f, 48.0f }, { 24.0f, 24.0f, 48.0f, 0.0f }, { 24.0f, 24.0f, 0.0f, 0.0f } };

    for (const auto* name : { "prev", "next", "menu", "reset", "settings", "help" })
        for (const auto& area : empty)
        {
            const auto count = drawAndCount (name, area);
            EXPECT_EQ (count.inside + count.outside, 0) << name << " at " << area.toString();
        }
}

TEST (Icons, DrawsInTheGraphicsContextsColour)
{
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xff68ebd2));
        twk::LookAndFeel::drawIcon (g, "next", { 0.0f, 0.0f, 48.0f, 48.0f });
    }
    // This pixel lies well within the filled arrow, so no antialiasing mixes into the colour and
    // an exact comparison works.
    EXPECT_EQ (image.getPixelAt (22, 24), juce::Colour (0xff68ebd2));
}
} // namespace
