#pragma once

#include "ValueSlider.h"

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace twk
{
/** One labelled control bound to one continuous parameter: a name label under
    a ValueSlider, linked to the parameter in both directions. Double-click (or
    Alt-click) restores the default, Ctrl-drag adjusts finely, and the value box
    takes typed values with or without the parameter's unit. */
class ParameterControl : public juce::Component
{
public:
    /** Indices for setPresentation; the slider carries the matching name as its
        "presentation" property. */
    enum Presentation
    {
        hero = 0,
        compact = 1,
        horizontal = 2,
        vertical = 3,
        numeric = 4
    };

    ParameterControl (juce::AudioProcessorValueTreeState& state,
                      const juce::String& parameterID,
                      const juce::String& name,
                      const juce::String& description,
                      bool secondary,
                      bool horizontal);
    ~ParameterControl() override;

    /** Switches style, value box and label font; 0 to 4 (other values are
        limited to that range). */
    void setPresentation (int index);

    /** The property value for a presentation index ("hero" ... "numeric"). */
    static juce::String presentationName (int index);

    /** The parameter's text for a slider value, then a blank and the unit
        when the parameter has one. */
    static juce::String formatValueWithUnit (const juce::RangedAudioParameter& parameter, double value);

    /** The slider value for a typed text: a number, optionally followed by the
        parameter's unit in any case, limited to the slider's range. A text
        that is no finite number or names another unit calls onInvalidText
        and gives the current value, so nothing changes. */
    double parseValueWithUnit (const juce::RangedAudioParameter& parameter, const juce::String& text);

    void lookAndFeelChanged() override;
    void resized() override;

    /** Called each time a typed text is rejected. */
    std::function<void()> onInvalidText;

    /** Current presentation index. */
    int presentation = compact;

    juce::Label label;
    ValueSlider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    void layOut();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterControl)
};
} // namespace twk
