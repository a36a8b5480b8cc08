#include "ValueSlider.h"

#include "KeyRules.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace twk
{
namespace
{
    // Nobody holds the keyboard focus although the component's window has
    // it, so keys would reach only the window above the editor. (When the
    // window itself lost the focus, nothing is to be taken back.)
    bool focusLostInActiveWindow (const juce::Component& component)
    {
        auto* peer = component.getPeer();
        return juce::Component::getCurrentlyFocusedComponent() == nullptr && peer != nullptr && peer->isFocused();
    }
} // namespace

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

void ValueSlider::childrenChanged()
{
    juce::Slider::childrenChanged();

    // The value box's editor gives the focus away to nobody as it closes, so
    // keys would reach only the window above the editor. The slider makes a
    // new value box whenever its look-and-feel or box style changes; each
    // one gets the same callbacks.
    for (auto* child : getChildren())
    {
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            box->onEditorShow = [this]
            { editing = true; };
            box->onEditorHide = [this, box]
            {
                editing = false;

                // Not when the focus has already moved on (Tab, a click on
                // another window): the edit ended because it left.
                if (box->hasKeyboardFocus (true) || focusLostInActiveWindow (*this))
                    takeFocusBack();
            };
        }
    }

    // A box rebuilt while open (a theme switch from the host) closes without
    // its callback and leaves nothing focused.
    if (editing)
    {
        const auto stillOpen = std::any_of (getChildren().begin(), getChildren().end(), [] (juce::Component* child)
                                            {
                                                auto* box = dynamic_cast<juce::Label*> (child);
                                                return box != nullptr && box->isBeingEdited(); });

        if (! stillOpen)
        {
            editing = false;

            if (focusLostInActiveWindow (*this))
                takeFocusBack();
        }
    }
}

void ValueSlider::takeFocusBack()
{
    if (isShowing() && isEnabled())
    {
        grabKeyboardFocus();
        return;
    }

    // Hidden or disabled: the editor picks its default component. The closing
    // box must not keep the focus, or the editor would leave it there.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>(); editor != nullptr && editor->isShowing())
    {
        if (hasKeyboardFocus (true))
            giveAwayKeyboardFocus();

        editor->grabKeyboardFocus();
    }
}
} // namespace twk
