/*
 * Drives a twk::ParameterControl the way a user or a host would, then checks the parameter, the
 * slider, the value box and the label. The fixture owns a processor, and each control is bound to
 * one of its parameters: typed text and drags go through the slider to the parameter, and a value
 * set on the parameter comes back to the slider and its box. Mouse, wheel and key input is handed
 * straight to the slider's handlers, so these tests need no window. The focus test at the end does
 * need one, because keyboard focus requires a real peer.
 */
#include "twk/ParameterControl.h"
#include "twk/LookAndFeel.h"
#include "twk/Theme.h"

#include "KitTestSupport.h"
#include "VesperinProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The slider keeps its value box as a child Label, so the first Label among the children is taken.
// Look it up again after a change of presentation or look-and-feel: the slider may have built a
// new box, and an old pointer would dangle.
juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

// Builds an event as the slider would get it from the main mouse, with positions relative to the
// target. The last argument says whether the mouse was dragged and follows from the positions:
// equal ones make a click, different ones a drag.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods, juce::Point<float> downPosition, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             downPosition,
             now,
             clicks,
             position != downPosition };
}

class ParameterControlTest : public ::testing::Test
{
protected:
    // The first flag passed to the constructor is the secondary mark, which stays off here. The
    // size of 120 by 140 matters: the layout test and the mouse positions in the click and drag
    // tests are worked out from it.
    std::unique_ptr<twk::ParameterControl> makeControl (const juce::String& id, bool horizontal = false)
    {
        auto control = std::make_unique<twk::ParameterControl> (processor.parameters, id, "Name of " + id, "What " + id + " does.", false, horizontal);
        control->setBounds (0, 0, 120, 140);
        // The callback captures the fixture, so a control must not outlive it. Controls held as
        // locals of a test body meet this, since the fixture is destroyed after the body has
        // returned.
        control->onInvalidText = [this]
        { ++invalidTexts; };
        return control;
    }

    // Gives the value in the parameter's own unit, not normalised. The id has to exist, because
    // the lookup returns null for an unknown one.
    float valueOf (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // Takes a value in the parameter's unit and converts it, since setValueNotifyingHost expects 0
    // to 1. Listeners are notified too, which is how a bound control learns of the change.
    void setParameter (const juce::String& id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Types into the value box the way a user does: open it, type, press Return.
    void type (twk::ParameterControl& control, const juce::String& text)
    {
        control.slider.showTextBox();
        auto* box = valueBoxOf (control.slider);
        // An ASSERT leaves only this helper, not the test that called it; the test goes on with
        // its own checks after the failure is recorded.
        ASSERT_NE (box, nullptr);
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Waits for the box to leave its editing state instead of assuming that it does so within
        // the key press. The box pointer is used again here, so the commit itself must not rebuild
        // the box.
        twk::test::pumpUntil ([box]
                              { return ! box->isBeingEdited(); },
                              1000);
        EXPECT_FALSE (box->isBeingEdited());
    }

    // Finds the box anew on each call, so it stays right after a rebuild. The control must have a
    // value box.
    juce::String boxText (twk::ParameterControl& control) { return valueBoxOf (control.slider)->getText(); }

    // GoogleTest makes a new fixture for each test, so the parameters start from their defaults
    // every time.
    VesperinProcessor processor;
    // Counts the onInvalidText calls of all controls made by this fixture; a test that checks
    // several texts in turn sets it back itself.
    int invalidTexts = 0;
};

// Out-of-range numbers are accepted and clamped, while text that is no number with this
// parameter's unit is rejected. "1500 ms" therefore ends at 1000 and "-5" at 0 with no callback,
// but "250 s" carries another unit, leaves 123.4 in place and calls back once.
TEST_F (ParameterControlTest, TypedValuesTakeTheUnitOptionallyAndRejectsKeepTheValue)
{
    const struct
    {
        const char* text;
        bool accepted;
        // The parameter value expected after an accepted text; rows with a rejected text don't use
        // it.
        float value;
    } cases[] = {
        { "250", true, 250.0f },
        { "250ms", true, 250.0f },
        { "250 ms", true, 250.0f },
        { "  250 MS  ", true, 250.0f },
        { "2.5e2 ms", true, 250.0f },
        { "1500 ms", true, 1000.0f },
        { "-5", true, 0.0f },
        { "250 s", false, 0.0f },
        { "ms", false, 0.0f },
        { "abc", false, 0.0f },
        { "1,5", false, 0.0f },
        { "inf", false, 0.0f },
        { "nan", false, 0.0f },
        { "", false, 0.0f },
    };

    auto control = makeControl ("predelay");

    for (const auto& c : cases)
    {
        // The starting value differs from every accepted result in the table, so a text that was
        // silently dropped can't pass as accepted.
        setParameter ("predelay", 123.4f);
        ASSERT_FLOAT_EQ (valueOf ("predelay"), 123.4f);
        invalidTexts = 0;

        type (*control, c.text);

        const auto expected = c.accepted ? c.value : 123.4f;
        EXPECT_NEAR (valueOf ("predelay"), expected, 1e-3f) << "'" << c.text << "'";
        // The slider is checked as well as the parameter, because a rejected text must not leave
        // the two apart.
        EXPECT_NEAR (control->slider.getValue(), expected, 1e-3) << "'" << c.text << "'";
        EXPECT_EQ (invalidTexts, c.accepted ? 0 : 1) << "'" << c.text << "'";

        // A rejected text leaves the box showing the value it kept.
        if (! c.accepted)
        {
            EXPECT_EQ (boxText (*control), "123.4 ms") << "'" << c.text << "'";
        }
    }
}

TEST_F (ParameterControlTest, RejectedTextWithoutACallbackStillKeepsTheValue)
{
    auto control = makeControl ("predelay");
    // The callback is optional. With none set, "forty" goes unreported, but the control must still
    // put the old value back into the box.
    control->onInvalidText = nullptr;
    setParameter ("predelay", 40.0f);

    type (*control, "forty");

    EXPECT_FLOAT_EQ (valueOf ("predelay"), 40.0f);
    EXPECT_EQ (boxText (*control), "40.0 ms");
}

TEST_F (ParameterControlTest, PercentAcceptsTheUnitWithAndWithoutBlank)
{
    auto control = makeControl ("amount");

    for (const auto* text : { "50%", "50 %", " 50 ", "50.0 %" })
    {
        // Starting from 10 each time makes every text move the value; otherwise the second one
        // would find 50 already there and prove nothing.
        setParameter ("amount", 10.0f);
        type (*control, text);
        EXPECT_FLOAT_EQ (valueOf ("amount"), 50.0f) << text;
        EXPECT_EQ (boxText (*control), "50.0 %") << text;
    }

    EXPECT_EQ (invalidTexts, 0);
}

TEST_F (ParameterControlTest, ValueBoxShowsTheParametersTextAndUnit)
{
    const struct
    {
        const char* id;
        // The text for the parameter's default value, including its decimals and unit.
        const char* shown;
    } cases[] = {
        { "amount", "35.0 %" },
        { "predelay", "20.0 ms" },
        { "decay", "2.40 s" },
        { "lowcut", "80 Hz" },
        { "highcut", "18000 Hz" },
        { "mode", "Hall" }, // no unit label: no trailing blank
    };

    for (const auto& c : cases)
    {
        auto control = makeControl (c.id);
        EXPECT_EQ (boxText (*control), c.shown) << c.id;
        // The box and the slider's own conversion have to agree, since other users of the slider's
        // text would otherwise show something different from the box.
        EXPECT_EQ (control->slider.getTextFromValue (control->slider.getValue()), c.shown) << c.id;
    }

    // A value set from outside shows up in the box of a control that already exists, without any
    // messages being pumped in between.
    auto highcut = makeControl ("highcut");
    setParameter ("highcut", 440.0f);
    EXPECT_EQ (boxText (*highcut), "440 Hz");
}

// Snapping is not a rejection: 123.4 becomes 123 and the callback stays silent. The lower-case
// "hz" also shows that the unit is matched without regard to case.
TEST_F (ParameterControlTest, TypedValuesSnapToTheParametersStep)
{
    auto control = makeControl ("lowcut");
    type (*control, "123.4 hz");
    EXPECT_FLOAT_EQ (valueOf ("lowcut"), 123.0f);
    EXPECT_EQ (boxText (*control), "123 Hz");
    EXPECT_EQ (invalidTexts, 0);
}

TEST_F (ParameterControlTest, ConstructorConfiguresTheSlider)
{
    auto control = makeControl ("amount");
    auto& s = control->slider;

    EXPECT_EQ (control->getName(), "Name of amount");
    EXPECT_EQ (control->label.getText(), "Name of amount");
    // Both start as true so that the false results below must come from the label and not from the
    // initial values.
    bool clicks = true, childClicks = true;
    control->label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks); // clicks go to the slider
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (s.getName(), "Name of amount");
    EXPECT_EQ (s.getComponentID(), "amount");
    EXPECT_EQ (s.getTitle(), "Name of amount");
    EXPECT_EQ (s.getDescription(), "What amount does.");
    // The tooltip is the description followed by a fixed text on the gestures, while the
    // accessible description above it stays without that text.
    EXPECT_EQ (s.getTooltip(), "What amount does.  Double-click: reset. Ctrl-drag: fine adjustment. Click value: type.");

    const auto rotary = s.getRotaryParameters();
    // The angles are 1.2 pi and 2.8 pi, clockwise from the top, so the knob sweeps 1.6 pi or 288
    // degrees with the gap centred at the bottom.
    EXPECT_NEAR (rotary.startAngleRadians, 3.7699115f, 1e-5f);
    EXPECT_NEAR (rotary.endAngleRadians, 8.796459f, 1e-5f);
    EXPECT_TRUE (rotary.stopAtEnd);
    // Pixels of dragging that cover the whole range; the drag test below derives its expected 60
    // from this number.
    EXPECT_EQ (s.getMouseDragSensitivity(), 200);
    EXPECT_TRUE (s.getWantsKeyboardFocus());
    EXPECT_FALSE (s.isScrollWheelEnabled());
    EXPECT_TRUE (s.isTextBoxEditable());
    // A property that was never set reads as a void value, which converts to false, so this holds
    // whether the flag is stored as false or left out.
    EXPECT_FALSE (static_cast<bool> (s.getProperties()["secondary"]));

    // The slider runs over the parameter's range.
    EXPECT_DOUBLE_EQ (s.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (s.getMaximum(), 100.0);
    EXPECT_NEAR (s.getValue(), 35.0, 1e-6);

    EXPECT_EQ (control->presentation, twk::ParameterControl::compact);
    EXPECT_EQ (makeControl ("amount", true)->presentation, twk::ParameterControl::horizontal);

    // Built directly because makeControl always passes false for the secondary flag.
    twk::ParameterControl secondary (processor.parameters, "unmask", "Unmask", "", true, false);
    EXPECT_TRUE (static_cast<bool> (secondary.slider.getProperties()["secondary"]));
}

TEST_F (ParameterControlTest, DoubleClickAndAltClickRestoreTheDefault)
{
    auto control = makeControl ("amount");
    auto& s = control->slider;
    EXPECT_TRUE (s.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (s.getDoubleClickReturnValue(), 35.0);

    // The compact control gives its lowest 20 pixels to the label and the slider's lowest 24 to
    // the value box. The knob thus covers y from 0 to 96, and y 50 hits it instead of the box.
    const juce::Point<float> centre (60.0f, 50.0f);

    // The value is moved away from the default of 35 first, so the reset has something to undo.
    setParameter ("amount", 80.0f);
    s.mouseDoubleClick (mouseEvent (s, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), centre, 2));
    EXPECT_FLOAT_EQ (valueOf ("amount"), 35.0f);

    setParameter ("amount", 80.0f);
    const auto altClick = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // Down and up are both sent, as a real click would, so the result also covers anything the
    // release does to the value.
    s.mouseDown (mouseEvent (s, centre, altClick, centre));
    s.mouseUp (mouseEvent (s, centre, altClick, centre));
    EXPECT_FLOAT_EQ (valueOf ("amount"), 35.0f);

    // A plain click without movement leaves the value alone.
    setParameter ("amount", 80.0f);
    // Same position and sequence as the Alt-click, without the modifier, which shows that Alt is
    // what triggers the reset and that the knob doesn't jump to the pointer.
    const auto click = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    s.mouseDown (mouseEvent (s, centre, click, centre));
    s.mouseUp (mouseEvent (s, centre, click, centre));
    EXPECT_FLOAT_EQ (valueOf ("amount"), 80.0f);
}

TEST_F (ParameterControlTest, CtrlDragRunsInTheFineVelocityMode)
{
    auto control = makeControl ("amount");
    auto& s = control->slider;

    // Velocity mode is off for a normal drag but may be swapped in by a modifier key; the
    // sensitivity, threshold and offset take effect only while it is on.
    EXPECT_FALSE (s.getVelocityBasedMode());
    EXPECT_DOUBLE_EQ (s.getVelocitySensitivity(), 0.4);
    EXPECT_EQ (s.getVelocityThreshold(), 1);
    EXPECT_DOUBLE_EQ (s.getVelocityOffset(), 0.05);
    EXPECT_TRUE (s.getVelocityModeIsSwappable());

    // Drags 50 pixels upwards, from y 80 to y 30, within one mouse-drag event. The value goes back
    // to 35 each time so the results can be compared.
    const auto dragUp = [&] (int modifiers)
    {
        setParameter ("amount", 35.0f);
        const juce::Point<float> start (60.0f, 80.0f), end (60.0f, 30.0f);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | modifiers);
        s.mouseDown (mouseEvent (s, start, mods, start));
        s.mouseDrag (mouseEvent (s, end, mods, start));
        s.mouseUp (mouseEvent (s, end, mods, start));
        return valueOf ("amount");
    };

    // Absolute: 50 of the 200 pixels that cover the whole range.
    EXPECT_NEAR (dragUp (0), 60.0f, 0.15f);
    // 50 of 200 pixels are a quarter of the range 0 to 100, so 35 becomes 60. Shift doesn't swap
    // the mode and must give the same result.
    EXPECT_NEAR (dragUp (juce::ModifierKeys::shiftModifier), 60.0f, 0.15f);

    // Velocity mode moves far less for the same distance.
    const auto fine = dragUp (juce::ModifierKeys::ctrlModifier);
    // The lower bound proves that the drag moved the value at all; the upper one keeps it well
    // short of the 60 of an absolute drag.
    EXPECT_GT (fine, 35.5f);
    EXPECT_LT (fine, 45.0f);
}

TEST_F (ParameterControlTest, MouseWheelChangesNothing)
{
    auto control = makeControl ("amount");
    auto& s = control->slider;
    const juce::Point<float> centre (60.0f, 50.0f);

    // The braces clear the remaining fields, so only the vertical movement is set.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;

    for (int i = 0; i < 5; ++i)
        s.mouseWheelMove (mouseEvent (s, centre, {}, centre), wheel);

    EXPECT_FLOAT_EQ (valueOf ("amount"), 35.0f);
}

// No messages are pumped between the key and the check, so a control that passed the value on
// later would fail here. The true result means the slider consumed the key.
TEST_F (ParameterControlTest, HomeAndEndReachTheParameterBeforeTheKeyReturns)
{
    auto control = makeControl ("release");
    EXPECT_TRUE (control->slider.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_FLOAT_EQ (valueOf ("release"), 2000.0f);
    EXPECT_TRUE (control->slider.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_FLOAT_EQ (valueOf ("release"), 0.0f);
}

// Goes through all five presentations on one control and then back to two earlier ones, so
// settings left over from the previous presentation would show up. Horizontal and numeric share
// style and sizes here; the "presentation" property is what tells them apart.
TEST_F (ParameterControlTest, PresentationsSetStyleValueBoxLabelAndLayout)
{
    const struct
    {
        int index;
        const char* name;
        juce::Slider::SliderStyle style;
        int boxWidth, boxHeight;
        float labelFont;
        // Height of the label strip at the bottom of the control. Of the 140 pixels, hero leaves
        // 115 to the slider and the others 120.
        int strip;
    } cases[] = {
        { 0, "hero", juce::Slider::RotaryVerticalDrag, 100, 30, 15.0f, 25 },
        { 1, "compact", juce::Slider::RotaryVerticalDrag, 88, 24, 13.0f, 20 },
        { 2, "horizontal", juce::Slider::LinearHorizontal, 88, 24, 13.0f, 20 },
        { 3, "vertical", juce::Slider::LinearVertical, 88, 24, 13.0f, 20 },
        { 4, "numeric", juce::Slider::LinearHorizontal, 88, 24, 13.0f, 20 },
        { 2, "horizontal", juce::Slider::LinearHorizontal, 88, 24, 13.0f, 20 },
        { 0, "hero", juce::Slider::RotaryVerticalDrag, 100, 30, 15.0f, 25 },
    };

    // Declared before the control so that it is destroyed after it; a component must not be left
    // pointing to a look-and-feel that is gone.
    twk::LookAndFeel lf;
    auto control = makeControl ("decay");
    control->setLookAndFeel (&lf);

    for (const auto& c : cases)
    {
        control->setPresentation (c.index);
        auto& s = control->slider;

        EXPECT_EQ (control->presentation, c.index);
        EXPECT_EQ (s.getProperties()["presentation"].toString(), c.name);
        EXPECT_EQ (s.getSliderStyle(), c.style) << c.name;
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::TextBoxBelow) << c.name;
        EXPECT_TRUE (s.isTextBoxEditable()) << c.name;
        EXPECT_EQ (s.getTextBoxWidth(), c.boxWidth) << c.name;
        EXPECT_EQ (s.getTextBoxHeight(), c.boxHeight) << c.name;
        EXPECT_FLOAT_EQ (control->label.getFont().getHeight(), c.labelFont) << c.name;
        EXPECT_TRUE (control->label.getFont().isBold()) << c.name;

        EXPECT_EQ (control->label.getBounds(), juce::Rectangle<int> (0, 140 - c.strip, 120, c.strip)) << c.name;
        EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (0, 0, 120, 140 - c.strip)) << c.name;

        // The value box was rebuilt for the presentation: "hero" gets the larger font.
        auto* box = valueBoxOf (s);
        ASSERT_NE (box, nullptr);
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), c.index == 0 ? 16.0f : 13.0f) << c.name;
        EXPECT_EQ (box->getText(), "2.40 s") << c.name;
    }

    control->setLookAndFeel (nullptr);
}

// The label strip is limited to the control's height, so the slider ends at height 0 and never
// below. In the compact form a strip of 20 is cut to 15.
TEST_F (ParameterControlTest, AControlShorterThanItsLabelStripGivesItAllToTheLabel)
{
    auto control = makeControl ("amount");
    control->setBounds (0, 0, 100, 15);
    EXPECT_EQ (control->label.getBounds(), juce::Rectangle<int> (0, 0, 100, 15));
    EXPECT_EQ (control->slider.getHeight(), 0);

    control->setPresentation (0);
    // A height of 24 lies between the compact strip of 20 and the hero strip of 25. The slider
    // would keep 4 pixels if the hero strip were not in use.
    control->setBounds (0, 0, 100, 24);
    EXPECT_EQ (control->label.getHeight(), 24);
    EXPECT_EQ (control->slider.getHeight(), 0);
}

// An id that the processor doesn't know must leave a working, unbound slider: JUCE's default range
// of 0 to 10, its own text form and its own parsing, with no reset value.
TEST_F (ParameterControlTest, AnUnknownParameterIdBindsNothing)
{
    auto control = makeControl ("no-such-parameter");
    auto& s = control->slider;

    EXPECT_FALSE (s.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (s.getMinimum(), 0.0); // the slider's own default range
    EXPECT_DOUBLE_EQ (s.getMaximum(), 10.0);

    s.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (boxText (*control), "7.0000000"); // the slider's own number form
    type (*control, "3");
    EXPECT_DOUBLE_EQ (s.getValue(), 3.0);
    EXPECT_EQ (invalidTexts, 0);

    // No parameter moved.
    for (auto* p : processor.getParameters())
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (32);
}

TEST_F (ParameterControlTest, LookAndFeelChangeRecoloursInTheControlsTheme)
{
    twk::LookAndFeel lf;
    lf.setTheme (1);
    juce::Component parent;
    auto control = makeControl ("amount");
    parent.addAndMakeVisible (*control);

    // Built outside every guard: Midnight.
    EXPECT_EQ (control->label.findColour (juce::Label::textColourId), juce::Colour (0xffedfafa));

    // Setting it on the parent is enough: JUCE tells the children about the change, and the
    // control takes its colours from the look-and-feel it now inherits, here theme 1.
    parent.setLookAndFeel (&lf);

    EXPECT_EQ (control->label.findColour (juce::Label::textColourId), juce::Colour (0xff10282b));
    EXPECT_EQ (control->slider.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xff10282b));
    EXPECT_EQ (control->slider.findColour (juce::Slider::textBoxHighlightColourId), juce::Colour (0xff00624e).withAlpha (0.3f));
    EXPECT_EQ (control->slider.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (control->slider.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);

    // Looked up after the change, since a new look-and-feel makes the slider rebuild its box. The
    // editing colours are set on the box itself, so a rebuild must set them again.
    auto* box = valueBoxOf (control->slider);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xff10282b));
    EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffe2ecec));
    EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff00624e));
    // Recolouring in theme 1 must not leave that theme active for whatever this thread looks up
    // next.
    EXPECT_EQ (twk::currentTheme, 0);

    parent.setLookAndFeel (nullptr);
}
} // namespace

namespace
{
// A plain plug-in editor in a window of its own; the test puts a control and
// a button that can take the focus too into it.
struct PlainEditor : juce::AudioProcessorEditor
{
    // An editor needs its size before it is put on the desktop, so the constructor sets it.
    explicit PlainEditor (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p)
    {
        setBounds (40, 40, 300, 200);
    }
};

// However the edit ends, the slider gets the focus back so that keys keep working on the control.
// The exception is a control that was disabled meanwhile: it can't hold the focus, which then goes
// to the other button.
TEST_F (ParameterControlTest, WhenATypedEditEndsTheFocusComesBackToTheControl)
{
    const struct
    {
        const char* what;
        // A plain function pointer, so the lambdas can't capture and get what they need as
        // arguments. A label being edited is modal, which is why a click elsewhere is played by
        // telling it of an input attempt.
        void (*endEdit) (twk::ParameterControl&, juce::TextEditor&);
        bool toTheControl;
    } cases[] = {
        { "Return", [] (twk::ParameterControl&, juce::TextEditor& field)
          { field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); },
          true },
        { "Escape", [] (twk::ParameterControl&, juce::TextEditor& field)
          { field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
          true },
        { "a click elsewhere", [] (twk::ParameterControl& control, juce::TextEditor&)
          { static_cast<juce::Component*> (valueBoxOf (control.slider))->inputAttemptWhenModal(); },
          true },
        // A theme switch or a new presentation rebuilds the value box.
        { "the box rebuilt while open", [] (twk::ParameterControl& control, juce::TextEditor&)
          { control.setPresentation (twk::ParameterControl::numeric); },
          true },
        // The editor's timer disables the unmask group when unmasking goes off.
        { "the control disabled while open", [] (twk::ParameterControl& control, juce::TextEditor&)
          { control.setEnabled (false); },
          false },
    };

    // One window for all cases: its own focus events settle first.
    PlainEditor editor (processor);
    juce::TextButton other ("Other");
    other.setWantsKeyboardFocus (true);
    editor.addAndMakeVisible (other);
    other.setBounds (200, 10, 80, 30);
    gui::test::showOnDesktop (editor);
    editor.toFront (true);
    // The focus is first given to the button and the window's own focus events are allowed to
    // arrive. A late one could otherwise end an edit in the loop or move the focus.
    ASSERT_TRUE (gui::test::focus (other));
    ASSERT_TRUE (twk::test::pumpUntil ([&]
                                       { return editor.getPeer()->isFocused(); }));
    twk::test::pumpMessages (100);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new control for each case, destroyed at the end of the round, so a disabled or changed
        // one can't influence the next.
        auto control = makeControl ("predelay");
        editor.addAndMakeVisible (*control);
        ASSERT_TRUE (gui::test::focus (control->slider));

        control->slider.showTextBox();
        // Valid only until the edit ends; afterwards the editor may be gone, so the checks below
        // start again from the slider.
        auto* field = valueBoxOf (control->slider)->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (field->hasKeyboardFocus (false));
        field->insertTextAtCaret ("120");

        c.endEdit (*control, *field);
        // Messages are pumped before the checks so that focus changes that arrive later are
        // counted too.
        twk::test::pumpMessages (50);

        EXPECT_FALSE (valueBoxOf (control->slider)->isBeingEdited());

        if (c.toTheControl)
            EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &control->slider);
        else
            EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &other) << "the editor's default component";
    }

    // Closes the window while the editor and its button still exist.
    editor.removeFromDesktop();
}
} // namespace
