/*
 * Turns an icon name into a vector path on a 24 x 24 grid and paints it into the caller's
 * rectangle. drawIcon asks iconPath for the outline and for whether to fill it, maps the grid onto
 * the area, then fills or strokes in the colour already set on the context. An unknown name leaves
 * the path empty, and drawIcon then draws nothing.
 */
#include "LookAndFeel.h"

namespace twk
{
namespace
{
    // Icons are laid out in a 24 x 24 box, x to the right, y downwards;
    // arcs take angles clockwise from twelve o'clock.
    constexpr float iconBox = 24.0f;

    void addMenu (juce::Path& p)
    {
        for (const float y : { 6.0f, 12.0f, 18.0f })
        {
            p.startNewSubPath (4.0f, y);
            p.lineTo (5.0f, y);
            p.startNewSubPath (9.0f, y);
            p.lineTo (20.0f, y);
        }
    }

    void addSettings (juce::Path& p)
    {
        p.addEllipse (8.0f, 8.0f, 8.0f, 8.0f);

        // Polar to grid coordinates around the centre (12, 12). The cosine is subtracted because y
        // grows downwards: radius 8 at angle 0 gives (12, 4), the top.
        const auto point = [] (float r, float phi)
        {
            return juce::Point<float> (12.0f + r * std::sin (phi), 12.0f - r * std::cos (phi));
        };

        // Eight teeth, 45 degrees apart. Each rises from radius 8 to 10 and is narrower at the tip
        // (0.12 either side) than at the root (0.19); the line to the next tooth's first point
        // forms the valley between them.
        for (int i = 0; i < 8; ++i)
        {
            const auto a = static_cast<float> (i) * juce::MathConstants<float>::twoPi * 0.125f;

            if (i == 0)
                p.startNewSubPath (point (8.0f, a - 0.19f));
            else
                p.lineTo (point (8.0f, a - 0.19f));

            p.lineTo (point (10.0f, a - 0.12f));
            p.lineTo (point (10.0f, a + 0.12f));
            p.lineTo (point (8.0f, a + 0.19f));
        }

        p.closeSubPath();
    }

    juce::Path iconPath (const juce::String& name, bool& filled)
    {
        juce::Path p;
        filled = false;

        if (name == "prev")
        {
            p.addTriangle (15.0f, 5.0f, 7.0f, 12.0f, 15.0f, 19.0f);
            filled = true;
        }
        else if (name == "next")
        {
            p.addTriangle (9.0f, 5.0f, 17.0f, 12.0f, 9.0f, 19.0f);
            filled = true;
        }
        else if (name == "reset")
        {
            // The arc runs clockwise from about 29 to 321 degrees, which leaves a gap at the top;
            // the hook beside its left end makes the arrow head.
            p.addCentredArc (12.0f, 12.0f, 8.0f, 8.0f, 0.0f, 0.5f, 5.6f, true);
            p.startNewSubPath (3.0f, 5.0f);
            p.lineTo (3.0f, 10.0f);
            p.lineTo (8.0f, 10.0f);
        }
        else if (name == "settings")
        {
            addSettings (p);
        }
        else if (name == "help")
        {
            p.startNewSubPath (8.0f, 8.0f);
            p.cubicTo (8.0f, 3.0f, 17.0f, 3.0f, 17.0f, 8.0f);
            p.cubicTo (17.0f, 11.0f, 12.0f, 11.0f, 12.0f, 15.0f);
            // Only half a unit long: the round caps turn it into the dot.
            p.startNewSubPath (12.0f, 18.5f);
            p.lineTo (12.0f, 19.0f);
        }
        else if (name == "menu")
        {
            addMenu (p);
        }

        return p;
    }
} // namespace

void LookAndFeel::drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area)
{
    // A collapsed box would still leave the round caps of the strokes visible.
    if (area.isEmpty())
        return;

    bool filled = false;
    const auto path = iconPath (name, filled);

    if (path.isEmpty())
        return;

    // Scaling comes before the shift, or the area's offset would be scaled too. The axes scale
    // separately, so an area that is not square stretches the icon.
    const auto transform = juce::AffineTransform::scale (area.getWidth() / iconBox, area.getHeight() / iconBox)
                               .translated (area.getX(), area.getY());

    // The transform moves the path's points before they are stroked, so lines stay 1.45 thick at
    // any icon size.
    if (filled)
        g.fillPath (path, transform);
    else
        g.strokePath (path, juce::PathStrokeType (1.45f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), transform);
}
} // namespace twk
