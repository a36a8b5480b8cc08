#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace twk
{
/** The kit's look-and-feel. It carries one theme and draws every widget in
    that theme's palette; framework widgets that draw themselves get the
    palette through the colour IDs that setTheme assigns. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    /** 0 "Midnight", 1 "Porcelain", 2 "High Contrast". */
    int theme = 0;

    /** Stores the index limited to 0..2 and copies that theme's palette into
        the colour IDs. Neither repaints nor notifies components. */
    void setTheme (int index);

    /** Draws the named icon ("prev", "next", "menu", "reset", "settings",
        "help") into area in the graphics context's current colour. Any
        other name draws nothing. */
    static void drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace twk
