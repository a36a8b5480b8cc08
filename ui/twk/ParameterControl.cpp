/*
 * Builds a labelled slider, ties it to a parameter of the value tree state and converts between
 * slider values and the text in the value box. The constructor styles both children, applies a
 * presentation and then creates the attachment, whose text conversions it replaces. A presentation
 * index selects a row of one table, which gives the slider style, value box size and label font.
 * Typed text passes through parseValueWithUnit, which limits it to the slider's range or rejects
 * it.
 */
#include "ParameterControl.h"

#include "Fonts.h"
#include "PropertyKeys.h"
#include "Theme.h"

#include <cmath>
#include <cstdlib>

namespace twk
{
namespace
{
    // The rows follow the order of ParameterControl::Presentation, because the index is used
    // directly as the array subscript.
    struct PresentationStyle
    {
        const char* name;
        juce::Slider::SliderStyle style;
        int boxWidth, boxHeight;
        float labelFontHeight;
        int labelStrip;
    };

    // "horizontal" and "numeric" differ only in how the look-and-feel draws them.
    constexpr PresentationStyle presentationStyles[] = {
        { "hero", juce::Slider::RotaryVerticalDrag, 100, 30, 15.0f, 25 },
        { "compact", juce::Slider::RotaryVerticalDrag, 88, 24, 13.0f, 20 },
        { "horizontal", juce::Slider::LinearHorizontal, 88, 24, 13.0f, 20 },
        { "vertical", juce::Slider::LinearVertical, 88, 24, 13.0f, 20 },
        { "numeric", juce::Slider::LinearHorizontal, 88, 24, 13.0f, 20 },
    };

    // An index outside the table picks the nearest row: -1 gives "hero" and 7 gives "numeric". The
    // limit of 4 has to follow the table's length.
    const PresentationStyle& styleOf (int index)
    {
        return presentationStyles[juce::jlimit (0, 4, index)];
    }
} // namespace

ParameterControl::ParameterControl (juce::AudioProcessorValueTreeState& state,
                                    const juce::String& parameterID,
                                    const juce::String& name,
                                    const juce::String& description,
                                    bool secondary,
                                    bool horizontalLayout)
{
    setName (name);
    label.setText (name, juce::dontSendNotification);
    label.setFont (uiFont (13.0f, true));
    label.setColour (juce::Label::textColourId, themeColour (ColourRole::ink));
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    slider.setName (name);
    slider.setComponentID (parameterID);
    slider.setTitle (name);
    slider.setDescription (description);
    slider.setTooltip (description + "  Double-click: reset. Ctrl-drag: fine adjustment. Click value: type.");

    // Whatever theme the thread holds now; lookAndFeelChanged sets them again
    // once the control sits under its look-and-feel.
    slider.setColour (juce::Slider::textBoxTextColourId, themeColour (ColourRole::ink));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxHighlightColourId, themeColour (ColourRole::accent).withAlpha (0.3f));

    // A 288 degree arc with its gap at the bottom.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f, true);
    // In the rotary drag styles, 200 pixels of movement cover the whole range.
    slider.setMouseDragSensitivity (200);
    // Velocity mode stays off: a plain drag is absolute, Ctrl swaps to the fine mode.
    slider.setVelocityModeParameters (0.4, 1, 0.05, true, juce::ModifierKeys::ctrlModifier);
    slider.setWantsKeyboardFocus (true);
    slider.setScrollWheelEnabled (false);
    slider.getProperties().set (propertyKeys::secondary, secondary);
    addAndMakeVisible (slider);

    // Only these two styles can be chosen here; the others need a later setPresentation call.
    setPresentation (horizontalLayout ? horizontal : compact);

    // The attachment gives the slider the parameter's range and value, so the steps below that
    // depend on them must follow it.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);

    // These replace the conversions the attachment installed.
    if (auto* parameter = state.getParameter (parameterID))
    {
        // getDefaultValue is normalised to 0 to 1, while the slider works in the parameter's own
        // units.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::ModifierKeys::altModifier);
        // The lambdas keep a bare pointer, so the state that owns the parameter must outlive this
        // control.
        slider.textFromValueFunction = [parameter] (double value)
        { return formatValueWithUnit (*parameter, value); };
        slider.valueFromTextFunction = [this, parameter] (const juce::String& text)
        { return parseValueWithUnit (*parameter, text); };
        // The box still holds text made by the attachment's conversion until this refreshes it.
        slider.updateText();
    }
}

// Members are destroyed in reverse order, so the attachment, declared after the slider, detaches
// while the slider still exists.
ParameterControl::~ParameterControl() = default;

juce::String ParameterControl::presentationName (int index)
{
    return styleOf (index).name;
}

void ParameterControl::setPresentation (int index)
{
    const auto& style = styleOf (index);
    presentation = juce::jlimit (0, 4, index);
    // Set before the style calls, which can make the look-and-feel rebuild the value box, so it
    // already finds the new name.
    slider.getProperties().set (propertyKeys::presentation, juce::String (style.name));

    slider.setSliderStyle (style.style);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, style.boxWidth, style.boxHeight);

    // The value box's size and font depend on the presentation.
    slider.lookAndFeelChanged();
    label.setFont (uiFont (style.labelFontHeight, true));

    // The slider's bounds may stay the same while its layout changes.
    layOut();
    slider.resized();
    slider.repaint();
}

juce::String ParameterControl::formatValueWithUnit (const juce::RangedAudioParameter& parameter, double value)
{
    // getText expects a normalised value, and the 0 asks for no length limit.
    const auto text = parameter.getText (parameter.convertTo0to1 (static_cast<float> (value)), 0);
    const auto unit = parameter.getLabel();
    return unit.isEmpty() ? text : text + " " + unit;
}

double ParameterControl::parseValueWithUnit (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // The pointers below point into this string, so it must live until the unit has been read.
    const auto trimmed = text.trim().toStdString();
    const char* start = trimmed.c_str();
    char* end = nullptr;
    const double number = std::strtod (start, &end);
    const bool readNumber = end != start;
    // What follows the number is the unit: "12.5 db" leaves "db", which matches a label of "dB",
    // while "12.5 s" would be rejected there.
    const auto unit = juce::String::fromUTF8 (readNumber ? end : start).trim();

    // strtod also accepts "inf" and "nan", hence the finite check. An empty text reads no number
    // and is rejected as well.
    if (! readNumber || ! std::isfinite (number) || (unit.isNotEmpty() && ! unit.equalsIgnoreCase (parameter.getLabel())))
    {
        if (onInvalidText)
            onInvalidText();

        return slider.getValue();
    }

    if (number < slider.getMinimum())
        return slider.getMinimum();

    return std::min (number, slider.getMaximum());
}

void ParameterControl::lookAndFeelChanged()
{
    const ScopedTheme scope (themeOf (*this));
    label.setColour (juce::Label::textColourId, themeColour (ColourRole::ink));
    slider.setColour (juce::Slider::textBoxTextColourId, themeColour (ColourRole::ink));
    slider.setColour (juce::Slider::textBoxHighlightColourId, themeColour (ColourRole::accent).withAlpha (0.3f));
}

void ParameterControl::resized()
{
    layOut();
    // setBounds calls the slider's resized only when its size changes; this call repeats its
    // layout in either case.
    slider.resized();
}

void ParameterControl::layOut()
{
    auto bounds = getLocalBounds();
    // At a height of 100, hero leaves 75 for the slider and the other styles 80. A control no
    // taller than the strip gives its whole height to the label.
    const auto strip = std::min (bounds.getHeight(), presentation == hero ? 25 : 20);
    label.setBounds (bounds.removeFromBottom (strip));
    slider.setBounds (bounds);
}
} // namespace twk
