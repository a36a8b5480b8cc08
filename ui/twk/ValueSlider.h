#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace twk
{
/** The slider inside every parameter control. Return opens the value box
    for typing; Home and End jump to the ends of the range. When a typed edit
    ends (Return, Escape, a click elsewhere, or the box being rebuilt while
    open), the keyboard focus comes back to the slider, or to the editor
    when the slider can no longer take it, so the next key still works. */
class ValueSlider : public juce::Slider
{
public:
    bool keyPressed (const juce::KeyPress& key) override;
    void childrenChanged() override;

private:
    void takeFocusBack();

    bool editing = false;
};
} // namespace twk
