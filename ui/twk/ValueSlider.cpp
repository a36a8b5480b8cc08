#include "ValueSlider.h"

#include "KeyRules.h"

namespace twk
{
bool ValueSlider::keyPressed (const juce::KeyPress& key)
{
    if (isUnmodifiedKey (key, juce::KeyPress::returnKey))
    {
        showTextBox();
        return true;
    }

    // Synchronous, so the parameter has its new value when the key returns.
    if (isUnmodifiedKey (key, juce::KeyPress::homeKey))
    {
        setValue (getMinimum(), juce::sendNotificationSync);
        return true;
    }

    if (isUnmodifiedKey (key, juce::KeyPress::endKey))
    {
        setValue (getMaximum(), juce::sendNotificationSync);
        return true;
    }

    return juce::Slider::keyPressed (key);
}
} // namespace twk
