/*
 * Checks which keys the kit's buttons and slider use and which they pass on. The tests call
 * keyPressed() directly and compare its result as well as its effect, because an unused key has to
 * stay available to parent components. Button cases run from tables through one shared template,
 * which pumps messages because clicks are posted. The slider changes its value before the call
 * returns, so those cases need no pumping.
 */
#include "twk/ActionButton.h"
#include "twk/MotionToggle.h"
#include "twk/ValueSlider.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

const auto shift = ModifierKeys::shiftModifier;
const auto ctrl = ModifierKeys::ctrlModifier;
const auto alt = ModifierKeys::altModifier;

// The two disabled states differ in where the flag is set. JUCE treats a component as disabled
// when its parent is, so both have to block the keys.
enum class Enablement
{
    enabled,
    disabled,
    parentDisabled
};

struct ButtonKeyCase
{
    const char* what;
    int keyCode;
    int modifiers;
    Enablement enablement;
    // The expected result of keyPressed(), kept apart from the click count so that a key swallowed
    // without a click is noticed.
    bool used;
    int clicks;
};

// Clicks are posted, so each case pumps the message loop before counting.
template <typename ButtonType>
void runButtonCases (const std::vector<ButtonKeyCase>& cases)
{
    for (const auto& c : cases)
    {
        // Declared before the button, so the button is destroyed first and leaves a parent that
        // still exists.
        juce::Component parent;
        ButtonType button;
        parent.addAndMakeVisible (button);
        // Only the motion toggle changes state on a click; the action button stays a plain push
        // button.
        button.setClickingTogglesState (std::is_same_v<ButtonType, twk::MotionToggle>);

        int clicks = 0;
        button.onClick = [&]
        { ++clicks; };

        button.setEnabled (c.enablement != Enablement::disabled);
        parent.setEnabled (c.enablement != Enablement::parentDisabled);

        const bool used = button.keyPressed (KeyPress (c.keyCode, ModifierKeys (c.modifiers), 0));
        twk::test::pumpMessages (20);

        EXPECT_EQ (used, c.used) << c.what;
        EXPECT_EQ (clicks, c.clicks) << c.what;

        if constexpr (std::is_same_v<ButtonType, twk::MotionToggle>)
        {
            // The toggle starts off, so one click leaves it on and no click leaves it off.
            EXPECT_EQ (button.getToggleState(), c.clicks == 1) << c.what;
        }
    }
}

// Return works with any of the listed modifiers, while Space counts only without them. A change to
// the key handling has to keep that difference.
TEST (Keys, ActionButtonClicksOnSpaceAndReturn)
{
    runButtonCases<twk::ActionButton> ({
        { "Space", KeyPress::spaceKey, 0, Enablement::enabled, true, 1 },
        { "Return", KeyPress::returnKey, 0, Enablement::enabled, true, 1 },
        { "Shift+Space", KeyPress::spaceKey, shift, Enablement::enabled, false, 0 },
        { "Ctrl+Space", KeyPress::spaceKey, ctrl, Enablement::enabled, false, 0 },
        { "Shift+Return (base class)", KeyPress::returnKey, shift, Enablement::enabled, true, 1 },
        { "Ctrl+Return (base class)", KeyPress::returnKey, ctrl, Enablement::enabled, true, 1 },
        { "Alt+Return (base class)", KeyPress::returnKey, alt, Enablement::enabled, true, 1 },
        { "a letter", 'a', 0, Enablement::enabled, false, 0 },
        { "Space, disabled", KeyPress::spaceKey, 0, Enablement::disabled, false, 0 },
        { "Return, disabled", KeyPress::returnKey, 0, Enablement::disabled, false, 0 },
        { "Space, parent disabled", KeyPress::spaceKey, 0, Enablement::parentDisabled, false, 0 },
        { "Return, parent disabled", KeyPress::returnKey, 0, Enablement::parentDisabled, false, 0 },
    });
}

TEST (Keys, MotionToggleTogglesOnSpaceAndReturn)
{
    runButtonCases<twk::MotionToggle> ({
        { "Space", KeyPress::spaceKey, 0, Enablement::enabled, true, 1 },
        { "Return (base class)", KeyPress::returnKey, 0, Enablement::enabled, true, 1 },
        { "Ctrl+Space", KeyPress::spaceKey, ctrl, Enablement::enabled, false, 0 },
        { "Shift+Space", KeyPress::spaceKey, shift, Enablement::enabled, false, 0 },
        { "Space, disabled", KeyPress::spaceKey, 0, Enablement::disabled, false, 0 },
        { "Space, parent disabled", KeyPress::spaceKey, 0, Enablement::parentDisabled, false, 0 },
    });
}

TEST (Keys, MotionToggleSpaceFlipsBackAndForth)
{
    twk::MotionToggle toggle;
    toggle.setClickingTogglesState (true);

    for (const bool expected : { true, false, true })
    {
        toggle.keyPressed (KeyPress (KeyPress::spaceKey));
        // Delivers the posted click before the state is read and before the next press, so the
        // presses take effect one at a time.
        twk::test::pumpMessages (20);
        EXPECT_EQ (toggle.getToggleState(), expected);
    }
}

struct SliderKeyCase
{
    const char* what;
    int keyCode;
    int modifiers;
    bool used;
    double value; // after the key, starting from 40 in 0..100
};

TEST (Keys, ValueSliderJumpsToTheEndsOfItsRangeAtOnce)
{
    const SliderKeyCase cases[] = {
        { "Home", KeyPress::homeKey, 0, true, 0.0 },
        { "End", KeyPress::endKey, 0, true, 100.0 },
        { "Shift+Home (base slider)", KeyPress::homeKey, shift, false, 40.0 },
        { "Ctrl+End (base slider)", KeyPress::endKey, ctrl, false, 40.0 },
        { "Up (base slider steps)", KeyPress::upKey, 0, true, 41.0 },
        { "a letter", 'x', 0, false, 40.0 },
    };

    for (const auto& c : cases)
    {
        twk::ValueSlider slider;
        slider.setRange (0.0, 100.0, 1.0);
        // Sets the starting value silently, before the callback is attached.
        slider.setValue (40.0, juce::dontSendNotification);

        // Lies outside the range 0 to 100, so it can only mean that the callback never ran.
        double notified = -1.0;
        slider.onValueChange = [&]
        { notified = slider.getValue(); };

        // Listeners must have heard of the change before the call returns.
        EXPECT_EQ (slider.keyPressed (KeyPress (c.keyCode, ModifierKeys (c.modifiers), 0)), c.used) << c.what;
        EXPECT_DOUBLE_EQ (slider.getValue(), c.value) << c.what;
        // A case that stays at 40 expects no notification at all; End, for example, expects 100 to
        // be reported already at this point.
        EXPECT_DOUBLE_EQ (notified, c.value == 40.0 ? -1.0 : c.value) << c.what;
    }
}

TEST (Keys, ValueSliderReturnOpensTheValueBox)
{
    // The value box opens an editor, so the slider is placed in a window here, unlike in the other
    // slider test.
    twk::test::TestWindow window;
    twk::ValueSlider slider;
    slider.setRange (0.0, 100.0, 1.0);
    // Creates the box below the slider. The false means it is not read-only, so it can be edited.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    slider.setBounds (10, 10, 120, 120);
    window.addAndMakeVisible (slider);

    // Finds the box by type, as the first child that is a Label, and gives null if there is none.
    auto* box = [&]() -> juce::Label*
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }();
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (box->isBeingEdited());

    // Shift+Return comes first, while the box is still closed, so that an editor opened by mistake
    // would show.
    EXPECT_FALSE (slider.keyPressed (KeyPress (KeyPress::returnKey, ModifierKeys (shift), 0)));
    EXPECT_FALSE (box->isBeingEdited());

    EXPECT_TRUE (slider.keyPressed (KeyPress (KeyPress::returnKey)));
    EXPECT_TRUE (box->isBeingEdited());
}
} // namespace
