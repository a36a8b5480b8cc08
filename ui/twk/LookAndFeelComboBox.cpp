/*
 * Draws the closed combo box, places its text and supplies the fonts for it and for popup menus.
 * The box is painted back to front as gradient face, outline and chevron, while the text is a
 * separate label set by positionComboBoxText. Both methods measure from the right edge, so their
 * offsets must be changed together.
 */
#include "Fonts.h"
#include "LookAndFeel.h"
#include "Theme.h"

namespace twk
{
juce::Font LookAndFeel::getPopupMenuFont()
{
    return uiFont (14.0f);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
{
    const ScopedTheme scope (theme);

    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    const juce::Rectangle<float> b (0.75f, 0.75f, w - 1.5f, h - 1.5f);
    const auto corner = std::min ((h - 1.5f) * 0.5f, 6.0f);

    auto base = themeColour (ColourRole::panel);

    if (isButtonDown)
        base = base.brighter (0.12f);

    g.setGradientFill (juce::ColourGradient (base, 0.75f, 0.75f, base.darker (0.12f), 0.75f, 0.75f + h - 1.5f, false));
    g.fillRoundedRectangle (b, corner);

    g.setColour (box.hasKeyboardFocus (true) ? themeColour (ColourRole::accent) : themeColour (ColourRole::outline).withAlpha (0.4f));
    g.drawRoundedRectangle (b, corner, 1.0f);

    juce::Path chevron;
    // The button rectangle JUCE passes in is ignored. At 120 x 30 the points are (100, 13), (104,
    // 17) and (108, 13).
    chevron.startNewSubPath (w - 20.0f, h * 0.5f - 2.0f);
    chevron.lineTo (w - 16.0f, h * 0.5f + 2.0f);
    chevron.lineTo (w - 12.0f, h * 0.5f - 2.0f);
    g.setColour (themeColour (ColourRole::muted));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return uiFont (13.0f);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Starts at 14 and ends 28 before the right edge, 8 pixels short of the chevron.
    label.setBounds (14, 0, std::max (box.getWidth() - 42, 0), box.getHeight());
    label.setFont (uiFont (13.0f));
}
} // namespace twk
