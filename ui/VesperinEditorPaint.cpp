#include "VesperinEditor.h"

#include "twk/Fonts.h"
#include "twk/Theme.h"

using twk::ColourRole;
using twk::themeColour;

void VesperinEditor::paint (juce::Graphics& g)
{
    const twk::ScopedTheme scopedTheme (lookAndFeel.theme);
    g.fillAll (themeColour (ColourRole::background));
}

void VesperinEditor::paintCanvas (juce::Graphics& g)
{
    const twk::ScopedTheme scopedTheme (lookAndFeel.theme);

    const auto W = static_cast<float> (canvas.getWidth());
    const auto H = static_cast<float> (canvas.getHeight());
    const auto L = static_cast<float> (leftColumnWidth);
    const auto X = L + 16.0f;

    g.fillAll (themeColour (ColourRole::background));

    // Left column and unmask row panels
    g.setColour (themeColour (ColourRole::panel));
    g.fillRoundedRectangle (10.0f, 57.0f, L - 10.0f, H - 170.0f, 10.0f);
    g.fillRoundedRectangle (10.0f, H - 106.0f, W - 22.0f, 68.0f, 10.0f);

    // Rules under the header and above the footer
    g.setColour (themeColour (ColourRole::outline));
    g.drawHorizontalLine (49, 12.0f, W - 12.0f);
    g.drawHorizontalLine (canvas.getHeight() - 32, 12.0f, W - 12.0f);

    // The compact layout has no room for the decay sketch.
    if (canvas.getHeight() < 500)
        return;

    // A time axis from u to e spanning pre-delay plus decay.
    const auto u = X + 219.0f;
    const auto e = W - 30.0f;
    const auto p = u + (e - u) * shownPredelay / juce::jmax (1000.0f * shownDecay + shownPredelay, 1.0f);

    g.setColour (themeColour (ColourRole::panel));
    g.fillRoundedRectangle (X, 57.0f, W - 12.0f - X, 69.0f, 9.0f);

    g.setFont (twk::uiFont (12.5f, true));
    g.setColour (themeColour (ColourRole::muted));
    g.drawText ("MODEL   /   -60 dB", juce::Rectangle<float> (u, 64.0f, 150.0f, 16.0f), juce::Justification::centredLeft, true);

    const auto totalSeconds = shownPredelay * 0.001f + shownDecay;
    g.setColour (themeColour (ColourRole::accent));
    g.drawText (juce::String (totalSeconds, 3) + " s", juce::Rectangle<float> (e - 97.0f, 64.0f, 97.0f, 16.0f), juce::Justification::centredRight, true);

    // The -60 dB floor
    g.setColour (themeColour (ColourRole::muted));
    g.drawLine (u, 113.0f, e, 113.0f, 1.0f);

    // The decay slope from the end of the pre-delay
    g.setColour (themeColour (ColourRole::accent));
    g.drawLine (p, 87.0f, e, 113.0f, 2.0f);
    g.fillEllipse (p - 3.0f, 84.0f, 6.0f, 6.0f);

    // The direct sound
    g.setColour (themeColour (ColourRole::dryCurve));
    g.drawLine (u, 87.0f, u, 113.0f, 2.0f);

    // Caption between the low-cut and high-cut controls
    g.setFont (twk::uiFont (12.0f));
    g.setColour (themeColour (ColourRole::muted));
    g.drawText ("24 dB/octave   /   Dry at unity", juce::Rectangle<float> (X + 138.0f, H - 157.0f, W - 12.0f - X - 276.0f, 29.0f), juce::Justification::centred, true);
}
