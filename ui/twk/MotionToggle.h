#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace twk
{
/** An on/off switch: a ToggleButton that also toggles on Space. */
class MotionToggle : public juce::ToggleButton
{
public:
    ~MotionToggle() override;

    bool keyPressed (const juce::KeyPress& key) override;
};
} // namespace twk
