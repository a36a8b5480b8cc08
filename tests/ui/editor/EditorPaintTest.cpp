// The canvas painting: the decay sketch marks the end of the pre-delay on a
// time axis spanning pre-delay plus decay, and the compact layout draws no
// sketch at all.

#include "EditorTestSupport.h"

#include "twk/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace editor::test;

int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

struct SketchCase
{
    float predelayMs, decaySeconds;
    float dotX; // at 1040 x 620 the axis runs from x 463 to 1010
};

class EditorSketchDot : public ::testing::TestWithParam<SketchCase>
{
};

TEST_P (EditorSketchDot, SitsAtTheEndOfThePreDelay)
{
    const auto& c = GetParam();
    EditorFixture fixture;
    auto& editor = *fixture.editor;

    setParameter (fixture.processor, "predelay", c.predelayMs);
    setParameter (fixture.processor, "decay", c.decaySeconds);
    fixture.tick();
    ASSERT_FLOAT_EQ (Access::shownPredelay (editor), c.predelayMs);
    ASSERT_FLOAT_EQ (Access::shownDecay (editor), c.decaySeconds);

    const auto image = Access::canvas (editor).createComponentSnapshot ({ 0, 0, 1040, 620 });
    const twk::ScopedTheme scoped (0);
    const auto accent = twk::themeColour (twk::ColourRole::accent);

    // Just above the axis start the dot is the only accent on the strip.
    const auto x = static_cast<int> (std::floor (c.dotX));
    EXPECT_LT (colourDistance (image.getPixelAt (x, 85), accent), 40) << "dot at " << c.dotX;

    for (int probe : { 470, 600, 736, 900, 1005 })
    {
        if (std::abs (probe - x) > 6)
        {
            EXPECT_GT (colourDistance (image.getPixelAt (probe, 85), accent), 40) << "no dot at " << probe;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Times, EditorSketchDot, ::testing::Values (SketchCase { 20.0f, 2.4f, 467.52f }, // the defaults
                                                                     SketchCase { 1000.0f, 1.0f, 736.5f }, // half way
                                                                     SketchCase { 0.0f, 2.4f, 463.0f }, // at the direct sound
                                                                     SketchCase { 0.0f, 0.0f, 463.0f }, // divisor 1
                                                                     SketchCase { 1000.0f, 0.0f, 1010.0f } // all pre-delay
                                                                     ));

TEST (EditorCanvas, CompactLayoutDrawsNoSketch)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;

    // The canvas background alone, without the children over it.
    const auto paintBackground = [&editor]
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        editor.paintCanvas (g);
        return image;
    };

    const twk::ScopedTheme scoped (0);
    const auto background = twk::themeColour (twk::ColourRole::background);

    // 832 x 500 is not compact: strip panel and -60 dB floor (u = 199 + 16 + 219).
    editor.setSize (832, 500);
    auto image = paintBackground();
    EXPECT_EQ (image.getPixelAt (210, 60), twk::themeColour (twk::ColourRole::panel));
    EXPECT_NE (image.getPixelAt (600, 113), twk::themeColour (twk::ColourRole::panel));

    // 832 x 496 is: neither, only the background there.
    editor.setSize (832, 496);
    image = paintBackground();
    EXPECT_EQ (image.getPixelAt (210, 60), background);
    EXPECT_EQ (image.getPixelAt (600, 113), background);
}
} // namespace

namespace
{
/** Records, while installed, whether the canvas painted a given spot.
    The X server may expose the whole window at any time, so a paint of the
    whole canvas counts only as "painted", never as a targeted redraw. */
struct CanvasPaintProbe
{
    CanvasPaintProbe (VesperinEditor::Canvas& c, juce::Rectangle<int> spotToWatch)
        : canvas (c), original (c.onPaint), spot (spotToWatch)
    {
        canvas.onPaint = [this] (juce::Graphics& g)
        {
            if (g.clipRegionIntersects (spot))
            {
                paintedSpot = true;

                if (! g.getClipBounds().contains (canvas.getLocalBounds()))
                    redrewSpot = true;
            }

            original (g);
        };
    }

    ~CanvasPaintProbe() { canvas.onPaint = original; }

    VesperinEditor::Canvas& canvas;
    std::function<void (juce::Graphics&)> original;
    juce::Rectangle<int> spot;
    bool paintedSpot = false;
    bool redrewSpot = false;
};

TEST (EditorCanvas, SketchStripRepaintsWhenAValueChangesAndNeverWhenCompact)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& canvas = Access::canvas (editor);
    fixture.tick();
    pumpMessages (100);

    {
        // A spot on the sketch's slope, clear of the pre-delay and decay controls.
        CanvasPaintProbe probe (canvas, { 800, 100, 2, 2 });
        fixture.tick();
        pumpMessages (100);
        EXPECT_FALSE (probe.redrewSpot) << "unchanged values repaint nothing";

        setParameter (fixture.processor, "predelay", 80.0f);
        fixture.tick();
        EXPECT_TRUE (pumpUntil ([&probe]
                                { return probe.paintedSpot; }))
            << "a new pre-delay redraws the sketch";
    }

    // Compact: the same strip of the canvas lies under the spectrum, which
    // does not move here; the timer must not repaint a sketch that is not drawn.
    editor.setSize (832, 496);
    pumpMessages (100);

    CanvasPaintProbe probe (canvas, { 700, 100, 2, 2 });
    setParameter (fixture.processor, "decay", 6.0f);
    fixture.tick();
    pumpMessages (100);
    EXPECT_FLOAT_EQ (Access::shownDecay (editor), 6.0f);
    EXPECT_FALSE (probe.redrewSpot);
}
} // namespace
