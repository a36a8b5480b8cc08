/*
 * Draws text buttons and toggle buttons in the current theme. JUCE paints a text button by calling
 * drawButtonBackground and then drawButtonText; both read the button's properties, which select a
 * title with an emblem and no face, an icon with or without text, or plain text. Each drawing
 * method opens its own ScopedTheme before it asks for colours. A disabled button is dimmed through
 * its text colour, which its icon shares.
 */
#include "Fonts.h"
#include "LookAndFeel.h"
#include "PropertyKeys.h"
#include "Theme.h"

namespace twk
{
namespace
{
    float enabledFactor (const juce::Component& c) { return c.isEnabled() ? 1.0f : 0.4f; }

    const juce::PathStrokeType lineStroke (1.45f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Drawn on the same 24-unit grid as the icons: an open ring, with its gap at the upper left,
    // crossed by two waves.
    juce::Path emblemPath()
    {
        juce::Path p;
        p.addCentredArc (12.0f, 12.0f, 8.7f, 8.7f, 0.0f, -0.65f, 4.9f, true);
        p.startNewSubPath (4.0f, 16.0f);
        p.cubicTo (7.0f, 8.0f, 15.0f, 17.0f, 20.0f, 7.0f);
        p.startNewSubPath (6.0f, 20.0f);
        p.cubicTo (10.0f, 10.0f, 16.0f, 21.0f, 21.0f, 11.0f);
        return p;
    }

    // Allows one line only. The final 0 selects JUCE's default minimum horizontal scale, so long
    // text is squeezed a little before it is cut short with an ellipsis.
    void drawTextIn (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h, juce::Justification justification)
    {
        g.drawFittedText (text,
                          juce::roundToInt (x),
                          juce::roundToInt (y),
                          juce::roundToInt (w),
                          juce::roundToInt (h),
                          justification,
                          1,
                          0.0f);
    }
} // namespace

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    const ScopedTheme scope (theme);

    // The inset keeps the outline's full width inside the component, where it is not clipped.
    const auto b = button.getLocalBounds().toFloat().reduced (0.75f);
    // Low buttons get fully rounded ends: at a height of 10, b is 8.5 high and the corner 4.25.
    // From a height of 13.5 the radius stays at 6.
    const auto corner = std::min (b.getHeight() * 0.5f, 6.0f);
    const bool on = button.getToggleState();

    if (! boolProperty (button, propertyKeys::title))
    {
        const auto panel = themeColour (ColourRole::panel);
        // A button that is on keeps 83 percent of the panel colour and takes 17 percent of the
        // accent.
        auto face = on ? themeColour (ColourRole::accent).interpolatedWith (panel, 0.83f) : panel;

        if (down)
            face = face.brighter (0.18f);
        else if (highlighted)
            face = face.brighter (0.09f);

        g.setGradientFill (juce::ColourGradient (face.brighter (0.035f), b.getX(), b.getY(), face, b.getX(), b.getBottom(), false));
        g.fillRoundedRectangle (b, corner);

        if (on)
            g.setColour (themeColour (ColourRole::accent).withAlpha (0.65f));
        else
            g.setColour (themeColour (ColourRole::outline).withAlpha (highlighted ? 0.9f : 0.28f));

        g.drawRoundedRectangle (b, corner, 0.85f);
    }

    // Outside the block above, so a title button shows its focus although it has no face.
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (themeColour (ColourRole::accent));
        g.drawRoundedRectangle (b.reduced (1.0f), corner, 1.7f);
    }
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    return boolProperty (button, propertyKeys::title) ? uiFont (23.0f, true) : uiFont (12.0f, true);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const ScopedTheme scope (theme);

    const auto bounds = button.getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto text = (button.getToggleState() ? themeColour (ColourRole::accent) : themeColour (ColourRole::ink))
                          .withMultipliedAlpha (enabledFactor (button));
    g.setColour (text);

    if (boolProperty (button, propertyKeys::title))
    {
        // The emblem leaves 8 pixels of the height free and stops at 28: a height of 30 gives 22,
        // a height of 40 gives 28. At a height of 8 or less it is skipped.
        const auto v = std::min (h - 8.0f, 28.0f);

        if (v > 0.0f)
        {
            g.setColour (themeColour (ColourRole::accent));
            g.strokePath (emblemPath(), lineStroke, juce::AffineTransform::scale (v / 24.0f).translated (3.0f, y + h * 0.5f - v * 0.5f));
        }

        g.setColour (text);
        g.setFont (getTextButtonFont (button, button.getHeight()));
        drawTextIn (g, button.getButtonText(), x + v + 11.0f, y, std::max (w - v - 11.0f, 0.0f), h, juce::Justification::centredLeft);
        return;
    }

    const auto icon = stringProperty (button, propertyKeys::icon);
    const bool iconOnly = boolProperty (button, propertyKeys::iconOnly);
    auto area = bounds;

    if (icon.isNotEmpty())
    {
        // A height of 28 gives an 18 pixel icon, and from 29 on it stays at 19. At 10 or less the
        // size is not positive, and drawIcon returns on the empty area. The icon takes the text
        // colour set above.
        const auto s = std::min (h - 10.0f, 19.0f);
        const auto left = iconOnly ? x + w * 0.5f - s * 0.5f : x + 10.0f;
        drawIcon (g, icon, { left, y + h * 0.5f - s * 0.5f, s, s });

        if (iconOnly)
            return;

        // For a button 100 wide and 30 high at x = 0, the icon is 19 wide, so this area starts at
        // 34 and is 60 wide. The text is inset by 5 more on each side, from 39 with a width of 50.
        area = { x + s + 15.0f, y, std::max (std::max (w - s - 15.0f, 0.0f) - 6.0f, 0.0f), h };
    }
    else if (iconOnly)
    {
        // An icon-only button without an icon name shows no text either.
        return;
    }

    g.setFont (getTextButtonFont (button, button.getHeight()));
    drawTextIn (g, button.getButtonText(), area.getX() + 5.0f, area.getY(), std::max (area.getWidth() - 10.0f, 0.0f), area.getHeight(), juce::Justification::centred);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const ScopedTheme scope (theme);

    const auto cy = static_cast<float> (button.getHeight()) * 0.5f;
    const bool on = button.getToggleState();

    g.setColour (themeColour (on ? ColourRole::accentSecondary : ColourRole::outline));
    // The track spans x = 2 to 27. The knob below is 8 wide and covers 5 to 13 when off, 15 to 23
    // when on; the label starts clear of both at 35.
    g.fillRoundedRectangle (2.0f, cy - 7.0f, 25.0f, 14.0f, 7.0f);

    g.setColour (themeColour (on ? ColourRole::background : ColourRole::muted));
    g.fillEllipse (on ? 15.0f : 5.0f, cy - 4.0f, 8.0f, 8.0f);

    g.setColour (themeColour (highlighted ? ColourRole::ink : ColourRole::muted).withMultipliedAlpha (enabledFactor (button)));
    g.setFont (uiFont (13.0f));
    g.drawText (button.getButtonText(), juce::Rectangle<int> (35, 0, std::max (button.getWidth() - 35, 0), button.getHeight()), juce::Justification::centredLeft, true);

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (themeColour (ColourRole::accent));
        g.drawRoundedRectangle (button.getLocalBounds().toFloat().reduced (0.75f), 7.0f, 1.5f);
    }
}
} // namespace twk
