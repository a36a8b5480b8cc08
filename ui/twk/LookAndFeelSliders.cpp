/*
 * Draws linear and rotary sliders, creates their value boxes and lays out both parts. A
 * presentation string among the slider's properties links the methods: getSliderLayout chooses the
 * two rectangles by it, createSliderTextBox the box's font and colours, and the drawing methods
 * some of their details. JUCE hands the slider rectangle from the layout to the drawing methods as
 * x, y, width and height, so margins in one place depend on sizes in the other.
 */
#include "Fonts.h"
#include "LookAndFeel.h"
#include "PropertyKeys.h"
#include "Theme.h"

namespace twk
{
namespace
{
    juce::String presentationOf (const juce::Slider& slider) { return stringProperty (slider, propertyKeys::presentation); }

    // Uses the whole component's bounds, not the slider rectangle, so the ring also encloses the
    // value box. The caller must have a ScopedTheme open.
    void drawFocusRing (juce::Graphics& g, const juce::Component& c, float corner, float thickness)
    {
        g.setColour (themeColour (ColourRole::accent));
        g.drawRoundedRectangle (c.getLocalBounds().toFloat().reduced (1.0f), corner, thickness);
    }
} // namespace

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const ScopedTheme scope (theme);

    // The number alone: its value box shows everything but the focus.
    if (presentationOf (slider) == "numeric")
    {
        if (slider.hasKeyboardFocus (true))
            drawFocusRing (g, slider, 4.0f, 2.0f);

        return;
    }

    // Must follow the numeric branch: getSliderLayout gives that form an empty slider rectangle,
    // so an earlier check would return before its focus ring is drawn.
    if (width <= 0 || height <= 0)
        return;

    const auto e = slider.isEnabled() ? 1.0f : 0.4f;
    const auto fx = static_cast<float> (x), fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width), fh = static_cast<float> (height);
    const auto cx = fx + fw * 0.5f, cy = fy + fh * 0.5f;
    const bool vertical = slider.isVertical();

    const auto track = vertical ? juce::Rectangle<float> (cx - 5.0f, fy, 10.0f, fh)
                                : juce::Rectangle<float> (fx, cy - 3.0f, fw, 6.0f);
    const auto trackCorner = vertical ? 5.0f : 3.0f;

    g.setColour (themeColour (ColourRole::muted).withAlpha (0.46f));
    g.fillRoundedRectangle (track, trackCorner);

    // The thumb's centre in pixels along the slider's axis, limited to the track so that neither
    // fill nor thumb can run past its ends.
    const auto p = vertical ? juce::jlimit (fy, fy + fh, sliderPos) : juce::jlimit (fx, fx + fw, sliderPos);

    {
        // The clip gives the square-cornered fill the track's round ends. It has to end with this
        // block, because the thumb is wider than the track and would be cut off.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (track, trackCorner);
        g.reduceClipRegion (clip);

        // A vertical fill reaches from the thumb down to the bottom: with a track from 8 to 108
        // and p at 38 it is 70 high. A horizontal one reaches from the left edge to the thumb.
        const auto fill = vertical ? juce::Rectangle<float> (track.getX(), p, track.getWidth(), std::max (track.getBottom() - p, 0.0f))
                                   : juce::Rectangle<float> (std::min (p, track.getX()), track.getY(), std::max (p - track.getX(), 0.0f), track.getHeight());

        // The gradient spans the whole track rather than the fill, so a given spot keeps its
        // colour as the value moves. The diagonal from bottom left to top right suits both
        // orientations.
        g.setGradientFill (juce::ColourGradient (themeColour (ColourRole::accentSecondary).withAlpha (e),
                                                 track.getBottomLeft(),
                                                 themeColour (ColourRole::accent).withAlpha (e),
                                                 track.getTopRight(),
                                                 false));
        g.fillRect (fill);
    }

    const auto tx = vertical ? cx : p;
    const auto ty = vertical ? p : cy;

    // The shadow is one pixel wider than the thumb and centred one pixel lower, so it shows mainly
    // along the lower edge.
    g.setColour (juce::Colours::black.withAlpha (0.26f));
    g.fillEllipse (tx - 7.0f, ty - 6.0f, 14.0f, 14.0f);
    g.setColour (themeColour (ColourRole::ink).withAlpha (e));
    g.fillEllipse (tx - 6.5f, ty - 6.5f, 13.0f, 13.0f);
    g.setColour (themeColour (ColourRole::panel).withAlpha (e));
    g.fillEllipse (tx - 1.5f, ty - 1.5f, 3.0f, 3.0f);

    if (slider.hasKeyboardFocus (true))
        drawFocusRing (g, slider, 6.0f, 1.5f);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion, float startAngle, float endAngle, juce::Slider& slider)
{
    const ScopedTheme scope (theme);

    const auto cx = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const auto cy = static_cast<float> (y) + static_cast<float> (height) * 0.5f;
    // The 5 pixels leave room for the stroke, which extends up to 2.5 beyond the radius. A 60 x 80
    // area gives 25; the minimum of 1 keeps tiny sliders from getting a zero or negative radius.
    const auto r = std::max (static_cast<float> (std::min (width, height)) * 0.5f - 5.0f, 1.0f);
    // The value's angle, clockwise from twelve o'clock. With a range of 1.2 pi to 2.8 pi, a
    // proportion of 0.5 gives 2 pi, which points straight up.
    const auto a = startAngle + proportion * (endAngle - startAngle);

    const juce::PathStrokeType stroke (presentationOf (slider) == "hero" ? 5.0f : 3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, startAngle, endAngle, true);
    g.setColour (themeColour (ColourRole::muted).withAlpha (0.48f));
    g.strokePath (track, stroke);

    juce::Path value;
    value.addCentredArc (cx, cy, r, r, 0.0f, startAngle, a, true);
    g.setColour (themeColour (ColourRole::accent));
    g.strokePath (value, stroke);

    // The face lies inside the arc: at r = 25 it ends at 21.5, while the widest stroke begins at
    // 22.5.
    const auto k = 0.86f * r;
    g.setGradientFill (juce::ColourGradient (themeColour (ColourRole::panel), cx, cy - k, themeColour (ColourRole::field), cx, cy + k, false));
    g.fillEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k);

    const auto sinA = std::sin (a), cosA = std::cos (a);
    g.setColour (themeColour (ColourRole::ink));
    // The pointer runs from 0.77 to 0.92 of the radius and so crosses the face's edge at 0.86; it
    // has to be drawn after the face.
    g.drawLine (cx + 0.77f * r * sinA, cy - 0.77f * r * cosA, cx + 0.92f * r * sinA, cy - 0.92f * r * cosA, 2.0f);

    if (slider.hasKeyboardFocus (true))
        drawFocusRing (g, slider, 6.0f, 1.5f);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class allocates the label, and the slider that asked for it takes ownership.
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);

    const ScopedTheme scope (theme);
    const auto presentation = presentationOf (slider);
    const bool numeric = presentation == "numeric";

    label->setFont (valueBoxFont (presentation == "hero" ? 16.0f : 13.0f));
    // These colours are fixed on the label when it is made. A later setTheme does not reach them
    // until the slider creates its box again.
    label->setColour (juce::Label::textColourId, themeColour (numeric ? ColourRole::accent : ColourRole::ink));
    label->setColour (juce::Label::backgroundColourId, numeric ? themeColour (ColourRole::field) : juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // The label passes its own colours on to the editor it opens, so these three apply while a
    // number is being typed.
    label->setColour (juce::TextEditor::backgroundColourId, themeColour (ColourRole::field));
    label->setColour (juce::TextEditor::textColourId, themeColour (ColourRole::ink));
    label->setColour (juce::TextEditor::outlineColourId, themeColour (ColourRole::accent));
    return label;
}

juce::Slider::SliderLayout LookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // Starts from JUCE's stock layout, which stays in force for a slider with no presentation or
    // one not listed below.
    auto layout = LookAndFeel_V2::getSliderLayout (slider);

    const auto bounds = slider.getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto presentation = presentationOf (slider);

    // Centres a box in the slider, as wide as the margin allows between 20 and maxWidth. For
    // "hero" at 120 x 120 the width is min(104, 100) = 100, which gives a box at (10, 44) of 100 x
    // 32.
    const auto centredBox = [&] (int maxWidth, int margin, int boxHeight)
    {
        const auto tw = std::max (std::min (w - margin, maxWidth), 20);
        return juce::Rectangle<int> (x + (w - tw) / 2, y + (h - boxHeight) / 2, tw, boxHeight);
    };
    const auto m = std::min (h, 22);

    if (presentation == "hero")
    {
        // Slider and box overlap on purpose here: the knob fills the component and the number sits
        // on its face.
        layout.sliderBounds = bounds;
        layout.textBoxBounds = centredBox (100, 16, 32);
    }
    else if (presentation == "compact")
    {
        layout.sliderBounds = bounds;
        layout.textBoxBounds = centredBox (70, 10, 23);
    }
    else if (presentation == "horizontal")
    {
        // The 8 pixels on each side hold the half of the thumb that overhangs the track at either
        // end. At 200 x 50 the slider gets (8, 3, 184, 22) and the box (0, 28, 200, 22).
        layout.sliderBounds = { x + 8, y + 3, std::max (w - 16, 0), std::max (h - m - 6, 0) };
        layout.textBoxBounds = { x, y + h - m, w, m };
    }
    else if (presentation == "vertical")
    {
        // Here the thumb's overhang is at the top and bottom: at a height of 150 the slider runs
        // from 8 to 120 and the box starts at 128.
        layout.sliderBounds = { x + 2, y + 8, std::max (w - 4, 0), std::max (h - m - 16, 0) };
        layout.textBoxBounds = { x, y + h - m, w, m };
    }
    else if (presentation == "numeric")
    {
        // No track at all. The box stops just short of the edges, so part of the focus ring
        // painted beneath it stays visible.
        layout.sliderBounds = {};
        layout.textBoxBounds = { x + 2, y + 1, std::max (w - 4, 0), std::max (h - 2, 0) };
    }

    return layout;
}
} // namespace twk
