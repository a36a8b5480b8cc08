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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace twk
