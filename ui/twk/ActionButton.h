#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace twk
{
/** The interface's push button: a TextButton that also clicks on Space.
    Its look comes from the "title", "icon" and "iconOnly" properties. */
class ActionButton : public juce::TextButton
{
public:
    ~ActionButton() override;

    bool keyPressed (const juce::KeyPress& key) override;
};
} // namespace twk
