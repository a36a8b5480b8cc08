/*
 * Makes an enabled button click on unmodified Space or Return and hands other keys to
 * juce::Button.
 */
#include "ActionButton.h"

#include "KeyRules.h"

namespace twk
{
ActionButton::~ActionButton() = default;

bool ActionButton::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && (isUnmodifiedKey (key, juce::KeyPress::spaceKey) || isUnmodifiedKey (key, juce::KeyPress::returnKey)))
    {
        triggerClick();
        return true;
    }

    return juce::Button::keyPressed (key);
}
} // namespace twk
