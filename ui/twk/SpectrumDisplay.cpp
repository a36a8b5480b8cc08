/*
 * Draws a spectrum plot from three arrays of smoothed levels and keeps two filter handles aligned
 * with its frequency axis. updateSpectra moves the stored levels towards new data and asks for a
 * repaint; paint turns them into curves with the mapping helpers. The handles reach the same axis
 * mapping through callbacks, and a move they report places them again and redraws the cut regions.
 * Painting, layout and dragging all take the plot from getPlotArea, so they agree after a resize.
 */
#include "SpectrumDisplay.h"

#include "Fonts.h"
#include "Theme.h"

#include <algorithm>
#include <cmath>

namespace twk
{
namespace
{
    // Lies below the -90 dB floor of levelToY, so a silent curve runs along the plot's bottom
    // edge.
    constexpr float silentLevel = -100.0f; // dB, what dry and wet show before any data
    constexpr float repaintThreshold = 0.005f; // dB

    // Frequency axis: 20 Hz to 20 kHz, one decade per third of the width.
    float frequencyToProportion (float hz)
    {
        // The range spans a factor of 1000, whose log10 is 3. For 200 Hz this gives log10(10) / 3,
        // a third of the width. The lower limit keeps zero and negative input out of the
        // logarithm.
        return juce::jlimit (0.0f, 1.0f, std::log10 (std::max (hz, 20.0f) / 20.0f) / 3.0f);
    }

    float xForFrequency (juce::Rectangle<float> plot, float hz)
    {
        return plot.getX() + plot.getWidth() * frequencyToProportion (hz);
    }

    // The inverse of xForFrequency within the plot: its middle gives 20 * 1000^0.5, about 632 Hz.
    // Positions beyond the edges stop at 20 Hz or 20 kHz, and the minimum width of 1 prevents a
    // division by zero.
    float frequencyForX (juce::Rectangle<float> plot, float x)
    {
        const auto t = juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / std::max (plot.getWidth(), 1.0f));
        return 20.0f * std::pow (1000.0f, t);
    }

    // Dry and wet fill the lower 60 % of the plot, -90 dB at its bottom edge.
    float levelToY (juce::Rectangle<float> plot, float curveHeight, float level)
    {
        // A level of -45 dB gives 0.5, half the curve height; anything above 0 dB stays at the top
        // of that field.
        const auto v = juce::jlimit (0.0f, 1.0f, (level + 90.0f) / 90.0f);
        return plot.getBottom() - curveHeight * v;
    }

    // The reduction hangs from the top edge: 0 dB there, 24 dB at the bottom.
    float reductionToY (juce::Rectangle<float> plot, float reduction)
    {
        // A reduction of 6 dB lies a quarter of the way down. Larger values than 24 stay on the
        // bottom edge.
        return plot.getY() + plot.getHeight() * juce::jlimit (0.0f, 24.0f, reduction) / 24.0f;
    }

    // Spreads the bins evenly, from bin 0 on the left edge to bin 127 on the right. The curves
    // therefore match the frequency grid only if the bins are spaced logarithmically from 20 Hz to
    // 20 kHz.
    float binX (juce::Rectangle<float> plot, size_t bin)
    {
        return plot.getX() + plot.getWidth() * static_cast<float> (bin) / static_cast<float> (SpectrumDisplay::numBins - 1);
    }

    // Keeps NaN and infinity out of the smoothed levels. Once stored, a NaN would survive all
    // later updates, because the next level is computed from the last.
    float finiteOr (float value, float fallback)
    {
        return std::isfinite (value) ? value : fallback;
    }

    void drawLegendItem (juce::Graphics& g, int x, const juce::String& text, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillEllipse (static_cast<float> (x), 17.0f, 5.0f, 5.0f);
        g.setFont (uiFont (11.5f));
        g.drawText (text, x + 10, 10, 86, 18, juce::Justification::centredLeft, true);
    }

    // The integer division suits whole thousands only; 1500 would read "1k".
    juce::String frequencyLabel (int hz)
    {
        return hz >= 1000 ? juce::String (hz / 1000) + "k" : juce::String (hz);
    }

    constexpr int gridFrequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
} // namespace

juce::String reductionReadout (float largestReduction)
{
    return juce::String (largestReduction, 1) + " dB reduction";
}

SpectrumDisplay::SpectrumDisplay()
{
    // The arrays have no initialisers, so they must be filled before paint or updateSpectra reads
    // them.
    dryLevels.fill (silentLevel);
    wetLevels.fill (silentLevel);
    reductionLevels.fill (0.0f);

    setName ("Live dry and reverb spectrum with unmask reduction");
    setDescription ("Measured dry and wet spectrum in the lower field, -90 to 0 dBFS. Measured unmask attenuation uses the right-hand 0 to -24 dB scale. Logarithmic frequency is 20 Hz to 20 kHz.");
    // The display itself ignores the mouse, but its child handles still receive it.
    setInterceptsMouseClicks (false, true);

    for (auto* handle : { &lowCutHandle, &highCutHandle })
    {
        // addChildComponent leaves a handle hidden until it is made visible.
        addChildComponent (handle);
        // The handle passes x in its parent's coordinates, which are the ones getPlotArea uses.
        handle->xToFrequency = [this] (float x)
        { return frequencyForX (getPlotArea(), x); };
        handle->frequencyToX = [this] (float hz)
        { return xForFrequency (getPlotArea(), hz); };
        // The handle stores its new value before calling this, so resized can place it from
        // getValue.
        handle->onMoved = [this]
        {
            resized();
            repaint();
        };
    }
}

SpectrumDisplay::~SpectrumDisplay() = default;

juce::Rectangle<float> SpectrumDisplay::getPlotArea() const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The margins are 16 left, 36 right for the dB scale, 48 above for the legend and 40 below for
    // the frequency labels. A 500 by 300 display gets a plot of 448 by 212; a very small one gets
    // zero, not a negative size.
    return { 16.0f, 48.0f, std::max (0.0f, w - 52.0f), std::max (0.0f, h - 88.0f) };
}

void SpectrumDisplay::updateSpectra (const float* dry, const float* wet, const float* reduction, bool reducedMotion)
{
    // At 0.4 a call closes 40 % of the gap: from -100 towards -50 the level goes to -80, then -68.
    // The speed of the movement thus depends on how often updates arrive.
    const auto k = reducedMotion ? 1.0f : 0.4f;
    bool changed = false;

    for (size_t i = 0; i < numBins; ++i)
    {
        const auto d = finiteOr (dry[i], silentLevel);
        const auto w = finiteOr (wet[i], silentLevel);
        const auto r = finiteOr (reduction[i], 0.0f);

        // Compares with the target before easing, so repaints continue until the remaining gap is
        // within the threshold. A 10 dB jump settles after 15 updates.
        if (std::abs (dryLevels[i] - d) > repaintThreshold
            || std::abs (wetLevels[i] - w) > repaintThreshold
            || std::abs (reductionLevels[i] - r) > repaintThreshold)
            changed = true;

        dryLevels[i] += (d - dryLevels[i]) * k;
        wetLevels[i] += (w - wetLevels[i]) * k;
        reductionLevels[i] += (r - reductionLevels[i]) * k;
    }

    if (changed)
        repaint();
}

void SpectrumDisplay::resized()
{
    const auto plot = getPlotArea();
    const auto bottom = juce::roundToInt (plot.getY() + plot.getHeight());

    for (auto* handle : { &lowCutHandle, &highCutHandle })
    {
        // At 20 Hz the handle's bounds start at x 0, so the plot's left margin is just wide enough
        // for it.
        const auto x = xForFrequency (plot, static_cast<float> (handle->getValue()));
        // The handle draws its disc around (16, 12), which lands on the plot's bottom edge.
        handle->setBounds (juce::roundToInt (x) - 16, bottom - 12, 32, 32);
    }
}

void SpectrumDisplay::paint (juce::Graphics& g)
{
    const ScopedTheme scopedTheme (themeOf (*this));

    const auto plot = getPlotArea();
    const auto curveHeight = 0.6f * plot.getHeight();
    const auto width = getWidth();
    const auto height = static_cast<float> (getHeight());
    // A degenerate gradient (both points equal) has no direction; the areas
    // it would fill are empty then anyway.
    const bool plotHasArea = plot.getWidth() > 0.0f && plot.getHeight() > 0.0f;

    // Background
    if (height > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (themeColour (ColourRole::field), 0.0f, 0.0f, themeColour (ColourRole::panel), 0.0f, height, false));
        g.fillRect (getLocalBounds());
    }

    g.setFont (uiFont (11.0f));

    // Frequency grid
    for (const auto hz : gridFrequencies)
    {
        const auto x = xForFrequency (plot, static_cast<float> (hz));

        g.setColour (themeColour (ColourRole::outline).withAlpha (0.33f));
        g.drawVerticalLine (juce::roundToInt (x), plot.getY(), plot.getBottom());

        g.setColour (themeColour (ColourRole::muted));
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (x - 16.0f, plot.getBottom() + 19.0f, 32.0f, 14.0f), juce::Justification::centred, true);
    }

    // Reduction grid: every 3 dB, or every 6 dB when the plot is too low for that.
    for (int d = 0; d <= 24; d += 3)
    {
        // At a height of 160 the 3 dB lines are 20 pixels apart and their labels 14 high. Below
        // that, only 0, 6, 12, 18 and 24 remain.
        if (plot.getHeight() < 160.0f && d % 6 != 0)
            continue;

        // Uses the same scale as reductionToY; the two must change together, or the curve no
        // longer matches its labels.
        const auto y = plot.getY() + plot.getHeight() * static_cast<float> (d) / 24.0f;

        g.setColour (themeColour (ColourRole::outline).withAlpha (d == 0 ? 0.5f : 0.18f));
        g.drawHorizontalLine (juce::roundToInt (y), plot.getX(), plot.getRight());

        g.setColour (themeColour (ColourRole::muted));
        g.drawText (d == 0 ? juce::String ("0") : "-" + juce::String (d),
                    juce::Rectangle<float> (plot.getRight() + 5.0f, y - 7.0f, 28.0f, 14.0f),
                    juce::Justification::centredRight,
                    true);
    }

    // Strokes the open curve first, then closes the same path along the bottom edge for the fill.
    // Stroking after that would also outline the sides and the bottom.
    const auto drawSpectrumCurve = [&] (const std::array<float, numBins>& levels, juce::Colour colour, float fillAlpha)
    {
        juce::Path curve;

        for (size_t i = 0; i < numBins; ++i)
        {
            const juce::Point<float> point (binX (plot, i), levelToY (plot, curveHeight, levels[i]));

            if (i == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }

        g.setColour (colour.withAlpha (0.65f));
        g.strokePath (curve, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        if (! plotHasArea)
            return;

        curve.lineTo (plot.getRight(), plot.getBottom());
        curve.lineTo (plot.getX(), plot.getBottom());
        curve.closeSubPath();

        // The gradient spans the whole curve field rather than the curve's own peak, so a given
        // height has the same tint whatever the signal.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (fillAlpha), 0.0f, plot.getBottom() - curveHeight, colour.withAlpha (0.12f), 0.0f, plot.getBottom(), false));
        g.fillPath (curve);
    };

    drawSpectrumCurve (dryLevels, themeColour (ColourRole::dryCurve), 0.3f);
    drawSpectrumCurve (wetLevels, themeColour (ColourRole::accent), 0.36f);

    // Reduction curve; the readout shows its true maximum, even beyond the scale.
    float largest = 0.0f;
    {
        juce::Path curve;

        for (size_t i = 0; i < numBins; ++i)
        {
            const juce::Point<float> point (binX (plot, i), reductionToY (plot, reductionLevels[i]));

            if (i == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);

            // These are the eased levels, so the readout trails a sudden change just as the curve
            // does.
            largest = std::max (largest, reductionLevels[i]);
        }

        if (plotHasArea)
        {
            // A copy is closed for the shade, because the dashes below need the open curve.
            auto shade = curve;
            shade.lineTo (plot.getRight(), plot.getY());
            shade.lineTo (plot.getX(), plot.getY());
            shade.closeSubPath();

            // The deeper the reduction, the stronger the shade.
            g.setGradientFill (juce::ColourGradient (themeColour (ColourRole::accent).withAlpha (0.015f), 0.0f, plot.getY(), themeColour (ColourRole::accent).withAlpha (0.52f), 0.0f, plot.getBottom(), false));
            g.fillPath (shade);
        }

        juce::Path dashed;
        const float dashes[] = { 6.0f, 3.0f };
        juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashed, curve, dashes, 2, juce::AffineTransform(), 1.0f);

        g.setColour (themeColour (ColourRole::ink));
        // createDashedStroke has already turned the dashes into outlines, so they are filled, not
        // stroked.
        g.fillPath (dashed);
    }

    // Cut regions, shown together with the handles.
    if (lowCutHandle.isVisible())
    {
        const auto lx = xForFrequency (plot, static_cast<float> (lowCutHandle.getValue()));
        const auto hx = xForFrequency (plot, static_cast<float> (highCutHandle.getValue()));

        g.setColour (juce::Colours::black.withAlpha (0.15f));
        // withRight and withLeft keep the opposite edge, so the shades reach from the plot's sides
        // to the cut positions. With the cuts at 20 Hz and 20 kHz, both have no width.
        g.fillRect (plot.withRight (lx));
        g.fillRect (plot.withLeft (hx));

        g.setColour (themeColour (ColourRole::accent).withAlpha (0.3f));
        // Repeats the two ranges as strips below the plot, ending above the frequency labels,
        // which start 19 pixels down.
        g.fillRect (juce::Rectangle<float> (plot.getX(), plot.getBottom() + 2.0f, std::max (0.0f, lx - plot.getX()), 8.0f));
        g.fillRect (juce::Rectangle<float> (hx, plot.getBottom() + 2.0f, std::max (0.0f, plot.getRight() - hx), 8.0f));
    }

    // The positions are fixed by hand. "Dry" has 52 pixels before the next dot, less than its text
    // box allows, so a longer name would need the others moved.
    drawLegendItem (g, 16, "Dry", themeColour (ColourRole::dryCurve));
    drawLegendItem (g, 78, "Reverb", themeColour (ColourRole::accent));
    drawLegendItem (g, 162, "- - Reduction", themeColour (ColourRole::ink));

    g.setColour (themeColour (ColourRole::muted));
    g.setFont (uiFont (11.0f));
    g.drawText ("Measured  /  -90 to 0 dBFS", 16, 27, 180, 15, juce::Justification::centredLeft, true);
    g.drawText (reductionReadout (largest), width - 160, 12, 143, 16, juce::Justification::centredRight, true);
    g.drawText ("dB", width - 28, 29, 24, 16, juce::Justification::centredRight, true);
}
} // namespace twk
