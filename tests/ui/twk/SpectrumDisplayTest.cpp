/*
 * Checks a display that smooths three per-bin curves (dry level, wet level and reduction), decides
 * when to repaint and draws them over a logarithmic frequency axis with two cut handles. The first
 * group feeds arrays into the display and reads back levels, repaint counts or geometry. The
 * second renders it off screen and compares pixels, using flat spectra so that a shade depends on
 * the row and any difference along the row comes from the cut regions. Handles get their
 * frequencies from a parameter processor, and that position in turn sets where the regions begin.
 */
#include "CutParameterFixture.h"
#include "KitTestSupport.h"

#include "twk/LookAndFeel.h"
#include "twk/SpectrumDisplay.h"
#include "twk/Theme.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
using Spectrum = std::array<float, twk::SpectrumDisplay::numBins>;

// Gives every bin the same value; tests then overwrite single bins to see that each is handled on
// its own.
Spectrum filled (float value)
{
    Spectrum s;
    s.fill (value);
    return s;
}

// Stands in for a buffered image so that the test sees every repaint
// request of the component itself.
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // JUCE calls this for a repaint of the whole component. Returning false stops the request
    // here, so it doesn't travel on to a parent or window.
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    // Partial repaints count the same as full ones, so the tests don't depend on which kind the
    // display asks for.
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}

    int count = 0;
};

// The order of the members matters: the JUCE initialiser is constructed before the display and
// destroyed after it, so the component never exists without a running message manager.
class SpectrumTest : public ::testing::Test
{
protected:
    // The pointers are valid only during the call, since callers often pass temporaries. The
    // display must take what it needs before returning.
    void feed (const Spectrum& dry, const Spectrum& wet, const Spectrum& reduction, bool reducedMotion)
    {
        display.updateSpectra (dry.data(), wet.data(), reduction.data(), reducedMotion);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    twk::SpectrumDisplay display;
};

// Levels rest at -100 dB but reduction at 0, since no reduction is its neutral state. The child
// indices fix the stacking: JUCE draws index 0 first, so the high-cut handle lies over the low-cut
// one where they meet.
TEST_F (SpectrumTest, StartsFlatAtSilenceAndNoReduction)
{
    for (size_t i = 0; i < twk::SpectrumDisplay::numBins; ++i)
    {
        EXPECT_EQ (display.getDryLevels()[i], -100.0f);
        EXPECT_EQ (display.getWetLevels()[i], -100.0f);
        EXPECT_EQ (display.getReductionLevels()[i], 0.0f);
    }

    EXPECT_EQ (display.getName(), "Live dry and reverb spectrum with unmask reduction");
    EXPECT_FALSE (display.lowCutHandle.isVisible());
    EXPECT_FALSE (display.highCutHandle.isVisible());
    EXPECT_EQ (display.getIndexOfChildComponent (&display.lowCutHandle), 0);
    EXPECT_EQ (display.getIndexOfChildComponent (&display.highCutHandle), 1);
}

// Each update moves a bin by 0.4 of its remaining distance. Bin 5 goes from -100 towards -10:
// first -100 + 0.4 * 90 = -64, then -64 + 0.4 * 54 = -42.4. Reduction towards 10 gives 4, then
// 6.4. With reduced motion the shown value equals the input at once.
TEST_F (SpectrumTest, SmoothingMovesFortyPercentOrJumpsWithReducedMotion)
{
    auto dry = filled (-100.0f);
    dry[5] = -10.0f;
    auto wet = filled (-100.0f);
    wet[127] = 0.0f;
    auto reduction = filled (0.0f);
    reduction[64] = 10.0f;

    feed (dry, wet, reduction, false);
    EXPECT_FLOAT_EQ (display.getDryLevels()[5], -64.0f);
    EXPECT_FLOAT_EQ (display.getWetLevels()[127], -60.0f);
    EXPECT_FLOAT_EQ (display.getReductionLevels()[64], 4.0f);
    // A neighbour of the raised bin stays put: smoothing runs over time, not across bins.
    EXPECT_EQ (display.getDryLevels()[4], -100.0f);

    feed (dry, wet, reduction, false);
    EXPECT_NEAR (display.getDryLevels()[5], -42.4f, 1e-4f);
    EXPECT_NEAR (display.getReductionLevels()[64], 6.4f, 1e-4f);

    feed (filled (-30.0f), filled (-40.0f), filled (3.0f), true);
    EXPECT_EQ (display.getDryLevels()[5], -30.0f);
    EXPECT_EQ (display.getWetLevels()[127], -40.0f);
    EXPECT_EQ (display.getReductionLevels()[64], 3.0f);
}

TEST_F (SpectrumTest, NonFiniteInputReadsAsSilenceOrNoReduction)
{
    // Moves all bins off their starting values first; otherwise -100 and 0 could simply be left
    // over from construction.
    feed (filled (-20.0f), filled (-20.0f), filled (6.0f), true);

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    auto dry = filled (-20.0f);
    auto wet = filled (-20.0f);
    auto reduction = filled (6.0f);
    dry[0] = nan;
    // Positive infinity also counts as silence, not as the loudest level.
    dry[1] = inf;
    dry[2] = -inf;
    wet[3] = nan;
    wet[4] = inf;
    reduction[5] = nan;
    reduction[6] = -inf;

    feed (dry, wet, reduction, true);
    EXPECT_EQ (display.getDryLevels()[0], -100.0f);
    EXPECT_EQ (display.getDryLevels()[1], -100.0f);
    EXPECT_EQ (display.getDryLevels()[2], -100.0f);
    EXPECT_EQ (display.getWetLevels()[3], -100.0f);
    EXPECT_EQ (display.getWetLevels()[4], -100.0f);
    EXPECT_EQ (display.getReductionLevels()[5], 0.0f);
    EXPECT_EQ (display.getReductionLevels()[6], 0.0f);

    // Smoothed, too: the shown values stay finite.
    feed (dry, wet, reduction, false);
    for (size_t i = 0; i < twk::SpectrumDisplay::numBins; ++i)
        EXPECT_TRUE (std::isfinite (display.getDryLevels()[i]) && std::isfinite (display.getWetLevels()[i])
                     && std::isfinite (display.getReductionLevels()[i]))
            << i;
}

// Counts repaint requests per update. A change has to exceed 0.005 dB in at least one bin, and a
// single update asks for one repaint however many bins or curves moved.
TEST_F (SpectrumTest, RepaintsOnlyWhenABinMovesMoreThanTheThreshold)
{
    // The component takes ownership of the counter, so it is not deleted here.
    auto* counter = new RepaintCounter();
    display.setCachedComponentImage (counter);
    // JUCE drops repaint requests of invisible or empty components, so the display needs a size
    // and visibility before anything can be counted.
    display.setBounds (0, 0, 600, 300);
    display.setVisible (true);

    // Sizing and showing the display may have requested repaints of their own.
    counter->count = 0;
    feed (filled (-10.0f), filled (-20.0f), filled (5.0f), true);
    EXPECT_EQ (counter->count, 1);

    const struct
    {
        float dry, wet, reduction;
        int repaints;
    } cases[] = {
        { -10.0f, -20.0f, 5.0f, 0 }, // unchanged
        { -10.004f, -20.0f, 5.0f, 0 }, // within 0.005 dB
        { -10.0f, -19.996f, 5.004f, 0 },
    };

    for (const auto& c : cases)
    {
        counter->count = 0;
        feed (filled (c.dry), filled (c.wet), filled (c.reduction), true);
        EXPECT_EQ (counter->count, c.repaints) << c.dry << " " << c.wet << " " << c.reduction;
        // Returns to the base spectrum, so that small offsets don't add up from one row to the
        // next.
        feed (filled (-10.0f), filled (-20.0f), filled (5.0f), true);
    }

    // One bin off by 0.006 dB: one repaint, whichever curve it is in.
    for (int curve = 0; curve < 3; ++curve)
    {
        auto dry = filled (-10.0f);
        auto wet = filled (-20.0f);
        auto reduction = filled (5.0f);
        (curve == 0 ? dry[17] : curve == 1 ? wet[17]
                                           : reduction[17]) += 0.006f;

        counter->count = 0;
        // Smoothing is on here on purpose. The bin would move only 0.4 * 0.006 = 0.0024 dB, below
        // the threshold, yet a repaint is expected: the test is on the distance between input and
        // shown value, not on the step taken.
        feed (dry, wet, reduction, false);
        EXPECT_EQ (counter->count, 1) << curve;
        feed (filled (-10.0f), filled (-20.0f), filled (5.0f), true);
    }

    // Smoothing towards a still spectrum converges and then stops repainting.
    feed (filled (-60.0f), filled (-60.0f), filled (0.0f), false);
    int calls = 0;
    // The largest gap starts at 50 dB (dry from -10 to -60) and shrinks to 0.6 of itself per
    // update, so it falls under 0.005 dB after about nineteen. The limit of 100 ends the loop if
    // repainting never stops.
    do
    {
        counter->count = 0;
        feed (filled (-60.0f), filled (-60.0f), filled (0.0f), false);
        ++calls;
    } while (counter->count != 0 && calls < 100);
    EXPECT_LT (calls, 100);
    // One more update shows that the display stays quiet after its first still one.
    counter->count = 0;
    feed (filled (-60.0f), filled (-60.0f), filled (0.0f), false);
    EXPECT_EQ (counter->count, 0);
}

// The plot leaves 16 pixels on the left, 36 on the right, 48 on top and 40 below: 1040 - 52 = 988
// and 620 - 88 = 532. The axis spans the three decades from 20 Hz to 20 kHz, so 200 Hz lies one
// third across. Both conversions use the display's coordinates and clamp at the ends.
TEST_F (SpectrumTest, FrequencyAxisAndPlotArea)
{
    display.setBounds (0, 0, 1040, 620);
    EXPECT_EQ (display.getPlotArea(), juce::Rectangle<float> (16.0f, 48.0f, 988.0f, 532.0f));

    auto& h = display.lowCutHandle;
    EXPECT_NEAR (h.frequencyToX (200.0f), 16.0f + 988.0f / 3.0f, 1e-3f);
    EXPECT_NEAR (h.frequencyToX (1000.0f), 575.5f, 0.05f);
    EXPECT_NEAR (h.frequencyToX (20.0f), 16.0f, 1e-4f);
    EXPECT_NEAR (h.frequencyToX (20000.0f), 1004.0f, 1e-3f);
    EXPECT_NEAR (h.frequencyToX (5.0f), 16.0f, 1e-4f); // below 20 Hz: left edge
    EXPECT_NEAR (h.frequencyToX (40000.0f), 1004.0f, 1e-3f); // above 20 kHz: right edge

    EXPECT_NEAR (h.xToFrequency (16.0f + 988.0f / 3.0f), 200.0f, 0.01f);
    EXPECT_NEAR (h.xToFrequency (575.5f), 1000.0f, 0.2f);
    EXPECT_NEAR (h.xToFrequency (-300.0f), 20.0f, 1e-3f);
    EXPECT_NEAR (h.xToFrequency (3000.0f), 20000.0f, 0.01f);

    // Too small for a plot: zero, never negative, and the inverse stays finite.
    display.setBounds (0, 0, 30, 60);
    EXPECT_EQ (display.getPlotArea(), juce::Rectangle<float> (16.0f, 48.0f, 0.0f, 0.0f));
    EXPECT_TRUE (std::isfinite (h.xToFrequency (20.0f)));
    // With no width left, x = 20 is already past the plot's edge at 16 and reads as the upper end
    // of the axis. A plain division by the width would not be finite.
    EXPECT_NEAR (h.xToFrequency (20.0f), 20000.0f, 0.01f);
}

// A handle is 32 pixels square, centred on its frequency and starting 12 pixels above the plot's
// bottom. For 80 Hz that gives 206 - 16 = 190 across and 360 - 12 = 348 down.
TEST_F (SpectrumTest, HandlesSitOnThePlotsBottomEdgeAtTheirFrequencies)
{
    twk::cutfixture::CutParameterProcessor processor;
    display.setBounds (0, 0, 1000, 400);
    display.lowCutHandle.bind (processor.state, "lowcut");
    display.highCutHandle.bind (processor.state, "highcut");
    display.resized();

    // x(80) = 16 + 948 * log10(4) / 3, about 206.25; the plot's bottom is 360.
    EXPECT_EQ (display.lowCutHandle.getBounds(), juce::Rectangle<int> (190, 348, 32, 32));
    // The factor 900 is 18000 / 20, the high cut's default over the start of the axis.
    const auto highX = juce::roundToInt (16.0f + 948.0f * std::log10 (900.0f) / 3.0f);
    EXPECT_EQ (display.highCutHandle.getBounds(), juce::Rectangle<int> (highX - 16, 348, 32, 32));

    // A parameter change re-places the handle through onMoved.
    processor.setHz ("lowcut", 20.0f);
    // 20 Hz sits on the plot's left edge at 16, so the handle starts at 0. No resized() is called
    // here; the parameter change alone must move it.
    EXPECT_EQ (display.lowCutHandle.getBounds(), juce::Rectangle<int> (0, 348, 32, 32));

    // Only the height changes, so the bottom edge moves to 300 - 40 = 260 and the handle has to
    // follow.
    display.setSize (1000, 300);
    EXPECT_EQ (display.lowCutHandle.getY(), 260 - 12);
}

TEST (SpectrumReadout, OneDecimalPlace)
{
    EXPECT_EQ (twk::reductionReadout (0.0f), "0.0 dB reduction");
    EXPECT_EQ (twk::reductionReadout (3.5f), "3.5 dB reduction");
    EXPECT_EQ (twk::reductionReadout (30.0f), "30.0 dB reduction");
    EXPECT_EQ (twk::reductionReadout (12.34f), "12.3 dB reduction");
}

//==============================================================================
// Rendered images. Flat spectra make every shade depend on y alone, so pixels
// of one row can be compared across the width.

juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// A simple brightness measure from 0 to 765, used to tell darker from lighter whatever the hue.
int channelSum (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

// The two heights sit on either side of the limit: 247 leaves a plot of 159 pixels and 248 one of
// 160. From 160 up there is a line and label every 3 dB, below that every 6 dB, so at 247 the rows
// for 3, 9, 15 and 21 must be empty.
TEST (SpectrumImage, GridLabelsAndLinesThinOutOnLowPlots)
{
    juce::ScopedJuceInitialiser_GUI gui;
    twk::LookAndFeel lookAndFeel;
    lookAndFeel.setTheme (1); // the lines stand out most on the light theme

    for (const auto height : { 247, 248 })
    {
        twk::SpectrumDisplay display;
        display.setLookAndFeel (&lookAndFeel);
        display.setBounds (0, 0, 700, height);
        const auto image = render (display);
        twk::test::saveArtefact (image, "spectrum-grid-" + juce::String (height));

        const auto plot = display.getPlotArea();
        const bool fine = plot.getHeight() >= 160.0f;

        for (int d = 3; d < 24; d += 3)
        {
            // The reduction scale covers 24 dB from top to bottom, so 6 dB lies a quarter of the
            // way down and 12 dB in the middle.
            const auto y = juce::roundToInt (plot.getY() + plot.getHeight() * static_cast<float> (d) / 24.0f);
            const bool expected = fine || d % 6 == 0;

            // The line: a row that differs from the rows around it, in the
            // plot between two vertical grid lines.
            const auto x = juce::roundToInt (plot.getX() + plot.getWidth() * 0.08f);
            const auto line = image.getPixelAt (x, y);
            const auto below = image.getPixelAt (x, y + 2);
            EXPECT_EQ (twk::test::colourDistance (line, below) > 6, expected) << "line -" << d << " at height " << height;

            // The label: text pixels right of the plot, against the plain
            // background of the display's last column.
            int most = 0;
            // Scans a 28 by 14 pixel area around the label's row and keeps the strongest contrast,
            // so the exact glyph shapes and their placement don't matter. Each pixel is compared
            // with the background of its own row.
            for (int ly = y - 7; ly < y + 7; ++ly)
                for (int lx = juce::roundToInt (plot.getRight()) + 5; lx < juce::roundToInt (plot.getRight()) + 33; ++lx)
                    most = std::max (most, twk::test::colourDistance (image.getPixelAt (lx, ly), image.getPixelAt (display.getWidth() - 1, ly)));
            EXPECT_EQ (most > 40, expected) << "label -" << d << " at height " << height;
        }

        display.setLookAndFeel (nullptr);
    }
}

TEST (SpectrumImage, KnownSpectrumInEachThemeWithCutRegions)
{
    juce::ScopedJuceInitialiser_GUI gui;
    twk::cutfixture::CutParameterProcessor processor;
    processor.setHz ("lowcut", 200.0f);
    processor.setHz ("highcut", 5000.0f);

    for (int theme = 0; theme < 3; ++theme)
    {
        twk::LookAndFeel lookAndFeel;
        lookAndFeel.setTheme (theme);
        // Makes this theme current while the accent is looked up, so the expected colour comes
        // from the same palette that the display is drawn with.
        const twk::ScopedTheme palette (theme);
        const auto accent = twk::themeColour (twk::ColourRole::accent);

        twk::SpectrumDisplay display;
        display.setLookAndFeel (&lookAndFeel);
        display.setBounds (0, 0, 800, 400);
        display.lowCutHandle.bind (processor.state, "lowcut");
        display.highCutHandle.bind (processor.state, "highcut");

        // Dry at -45 dB (30 % of the plot up), wet at -70 dB, 12 dB reduction
        // (down to the plot's middle).
        const auto dry = filled (-45.0f);
        const auto wet = filled (-70.0f);
        const auto reduction = filled (12.0f);
        display.updateSpectra (dry.data(), wet.data(), reduction.data(), true);

        // The same display with the same curves is rendered before and after its handles are
        // shown, so differences between the images come from the handles and the regions tied to
        // them.
        const auto hidden = render (display);
        display.lowCutHandle.setVisible (true);
        display.highCutHandle.setVisible (true);
        display.resized();
        const auto shown = render (display);
        twk::test::saveArtefact (shown, "spectrum-theme-" + juce::String (theme));

        const auto plot = display.getPlotArea();
        const auto xAt = [&] (float hz)
        { return juce::roundToInt (display.lowCutHandle.frequencyToX (hz)); };
        const auto yAt = [&] (float proportion)
        { return juce::roundToInt (plot.getY() + plot.getHeight() * proportion); };
        // The columns lie well away from the 32 pixel handles at 200 and 5000 Hz, about x 265 and
        // 614, so that a handle drawn over a sample can't affect it.
        const auto low = xAt (70.0f); // inside the low-cut range, off the grid
        const auto mid = xAt (700.0f); // kept range
        const auto high = xAt (8000.0f); // inside the high-cut range
        // The rows bracket the two curves. The dry line is 0.70 of the way down, between 0.66 and
        // 0.72; the reduction line is at 12 / 24 = 0.5, between 0.4 and 0.6.
        const auto inDryFill = yAt (0.72f);
        const auto aboveDry = yAt (0.66f);
        const auto inReductionShade = yAt (0.4f);
        const auto belowReduction = yAt (0.6f);
        // Six pixels below the plot, inside the margin where the bars marking the removed ranges
        // are drawn.
        const auto bar = juce::roundToInt (plot.getBottom()) + 6;

        SCOPED_TRACE ("theme " + std::to_string (theme));

        // The dry curve is filled below its line only.
        EXPECT_GT (twk::test::colourDistance (shown.getPixelAt (mid, inDryFill), shown.getPixelAt (mid, aboveDry)), 10);

        // The reduction shades the field above its curve with the accent.
        EXPECT_LT (twk::test::colourDistance (shown.getPixelAt (mid, inReductionShade), accent) + 15,
                   twk::test::colourDistance (shown.getPixelAt (mid, belowReduction), accent));

        // Removed ranges are 15 % darker than the same row of the kept range.
        for (const auto x : { low, high })
        {
            const auto cut = shown.getPixelAt (x, inDryFill);
            const auto kept = shown.getPixelAt (mid, inDryFill);
            // Checked per channel, with 2.5 levels of tolerance for rounding: a kept value of 200
            // should give 170, and 168 to 172 passes.
            EXPECT_LE (std::abs (cut.getRed() - kept.getRed() * 0.85f), 2.5f);
            EXPECT_LE (std::abs (cut.getGreen() - kept.getGreen() * 0.85f), 2.5f);
            EXPECT_LE (std::abs (cut.getBlue() - kept.getBlue() * 0.85f), 2.5f);
            // Requires a real drop in brightness as well, since on a very dark theme the tolerance
            // alone could accept an unshaded pixel.
            EXPECT_LT (channelSum (cut) + 10, channelSum (kept));

            // The bars below the plot lean towards the accent.
            EXPECT_LT (twk::test::colourDistance (shown.getPixelAt (x, bar), accent) + 10,
                       twk::test::colourDistance (shown.getPixelAt (mid, bar), accent));
        }

        // Kept range and hidden handles: nothing shaded.
        EXPECT_LE (twk::test::colourDistance (shown.getPixelAt (mid, inDryFill), hidden.getPixelAt (mid, inDryFill)), 1);
        // While the handles are hidden the cut parameters still hold 200 and 5000 Hz, yet neither
        // the plot nor the bar row may differ from the kept range.
        for (const auto x : { low, high })
        {
            EXPECT_LE (twk::test::colourDistance (hidden.getPixelAt (x, inDryFill), hidden.getPixelAt (mid, inDryFill)), 1);
            EXPECT_LE (twk::test::colourDistance (hidden.getPixelAt (x, bar), hidden.getPixelAt (mid, bar)), 1);
        }

        display.setLookAndFeel (nullptr);
    }
}
// A low cut at 20 Hz and a high cut at 20 kHz remove nothing, so their regions have zero width. A
// region widened by rounding would show up in the outermost columns.
TEST (SpectrumImage, CutsAtTheRangeEndsShadeNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    twk::cutfixture::CutParameterProcessor processor;
    processor.setHz ("lowcut", 20.0f);
    processor.setHz ("highcut", 20000.0f);

    twk::SpectrumDisplay display;
    display.setBounds (0, 0, 800, 400);
    display.lowCutHandle.bind (processor.state, "lowcut");
    display.highCutHandle.bind (processor.state, "highcut");
    const auto dry = filled (-30.0f);
    // One array serves as both dry and wet input. The reduction array is a temporary that is gone
    // after this statement, so the later renders rely on the display's own levels.
    display.updateSpectra (dry.data(), dry.data(), filled (0.0f).data(), true);

    const auto hidden = render (display);
    display.lowCutHandle.setVisible (true);
    display.highCutHandle.setVisible (true);
    display.resized();
    const auto shown = render (display);

    const auto plot = display.getPlotArea().toNearestInt();
    // The middle row, at y = 204, is far above the handles, which start at 348, so showing them
    // can't change these pixels by itself.
    const auto y = plot.getCentreY();
    // The two outermost columns on each side. getRight() is exclusive, so the last column inside
    // the plot is one less.
    for (const auto x : { plot.getX(), plot.getX() + 1, plot.getRight() - 2, plot.getRight() - 1 })
        EXPECT_EQ (shown.getPixelAt (x, y), hidden.getPixelAt (x, y)) << x;
}
} // namespace
