/*
 * Turns an unmodified Space on an enabled toggle into a click and leaves other presses to
 * juce::Button.
 */
#include "MotionToggle.h"

#include "KeyRules.h"

namespace twk
{
MotionToggle::~MotionToggle() = default;

bool MotionToggle::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && isUnmodifiedKey (key, juce::KeyPress::spaceKey))
    {
        triggerClick();
        return true;
    }

    return juce::Button::keyPressed (key);
}
} // namespace twk
