#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace twk
{
/** The slider inside every parameter control. Return opens the value box
    for typing; Home and End jump to the ends of the range. */
class ValueSlider : public juce::Slider
{
public:
    bool keyPressed (const juce::KeyPress& key) override;
};
} // namespace twk
