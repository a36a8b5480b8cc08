/*
 * Drives a frequency handle through direct mouse, key and bind calls and compares the resulting
 * parameter value and the recorded order of gesture begins and ends. Input goes into the handle,
 * the handle writes the bound parameter, and the parameter's change comes back to move the handle
 * and refresh its value and tooltip. The fixture holds one processor, one 1000 x 400 display with
 * both handles bound, and a counter on the low-cut parameter. The free-standing tests build bare
 * handles instead, to cover a missing binding, parent or mapping callback, as well as painting and
 * keyboard focus in a window. Throughout, each begun gesture has to be ended exactly once,
 * whatever interrupts the drag.
 */
#include "CutParameterFixture.h"
#include "KitTestSupport.h"

#include "twk/SpectrumDisplay.h"
#include "twk/SpectrumFilterHandle.h"
#include "twk/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using twk::cutfixture::CutParameterProcessor;
using twk::cutfixture::GestureCounter;
using twk::cutfixture::mouseEventAt;

// The low-cut handle as the editor uses it: inside a bound, shown display.
class HandleTest : public ::testing::Test
{
protected:
    // The members already exist when this body runs, so the gesture counter is in place before the
    // handles are bound, and a gesture begun by binding would show in its counts.
    HandleTest()
    {
        display.setBounds (0, 0, 1000, 400);
        display.lowCutHandle.bind (processor.state, "lowcut");
        display.highCutHandle.bind (processor.state, "highcut");
        display.lowCutHandle.setVisible (true);
        display.highCutHandle.setVisible (true);
        // setBounds laid the display out while the handles were still unbound; this second pass
        // runs once they have values and are visible, so the tests start from placed handles.
        display.resized();
    }

    // Events are built at a parent x, converted to the handle's current
    // position, since every parameter change re-places the handle.
    juce::MouseEvent at (float parentX, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        // The handle's x is read at the moment of the call, so an event has to be built after the
        // previous one was delivered. Building a whole series in advance would use outdated
        // positions. The y of 12 is the height of the disc's centre.
        return mouseEventAt (handle, { parentX - static_cast<float> (handle.getX()), 12.0f }, mods, clicks);
    }

    // Expected value for a drag ending at this parent x: map to frequency, limit to the range,
    // then round to whole hertz. Both limits are whole numbers, so rounding last cannot leave the
    // range.
    float expectedHz (float parentX) const
    {
        const auto hz = handle.xToFrequency (parentX);
        return std::round (juce::jlimit (20.0f, 20000.0f, hz));
    }

    float lowCut() { return processor.valueOf ("lowcut"); }

    // Declaration order matters here. JUCE is initialised before the components and shut down
    // after them, and the display with its bound handles is destroyed before the processor whose
    // state they use. The handle reference needs the display above it, and the counter needs the
    // processor.
    juce::ScopedJuceInitialiser_GUI gui;
    CutParameterProcessor processor;
    twk::SpectrumDisplay display;
    twk::SpectrumFilterHandle& handle = display.lowCutHandle;
    GestureCounter gestures { processor.parameter ("lowcut") };
};

// Binding alone has to fill in range, interval, value and tooltip, since no test code sets them on
// the slider.
TEST_F (HandleTest, BindTakesRangeValueAndTooltipAndFollowsTheParameter)
{
    EXPECT_EQ (handle.getMinimum(), 20.0);
    EXPECT_EQ (handle.getMaximum(), 20000.0);
    EXPECT_EQ (handle.getInterval(), 1.0);
    EXPECT_EQ (handle.getValue(), 80.0);
    EXPECT_EQ (handle.getTooltip(), "Low cut graph handle: 80.0 Hz. Drag or use arrow keys.");
    EXPECT_EQ (display.highCutHandle.getTooltip(), "High cut graph handle: 18000 Hz. Drag or use arrow keys.");
    EXPECT_TRUE (handle.isEnabled());

    // A change made elsewhere (automation, a preset) moves the handle.
    processor.setHz ("lowcut", 1000.0f);
    EXPECT_EQ (handle.getValue(), 1000.0);
    // The handle is 32 px wide and its disc sits at local x 16, so its left edge is the rounded
    // plot position minus 16.
    EXPECT_EQ (handle.getX(), juce::roundToInt (handle.frequencyToX (1000.0f)) - 16);
    EXPECT_EQ (handle.getTooltip(), "Low cut graph handle: 1000 Hz. Drag or use arrow keys.");
    // Following the parameter must not write back as a user edit. Zero begins covers the binding
    // as well as the outside change to 1000 Hz.
    EXPECT_EQ (gestures.begins, 0);
}

TEST (HandleTooltip, OneDecimalBelowOneKilohertzWholeHertzAbove)
{
    // 999 and 1000 are the pair around the switch: 999 still gets its decimal, and 1000 itself
    // already belongs to the whole-hertz side.
    const struct
    {
        float hz;
        const char* text;
    } cases[] = { { 20.0f, "20.0" }, { 80.0f, "80.0" }, { 999.0f, "999.0" }, { 1000.0f, "1000" }, { 18000.0f, "18000" }, { 20000.0f, "20000" } };

    for (const auto& c : cases)
        EXPECT_EQ (twk::filterHandleTooltip ("High cut graph handle", c.hz),
                   "High cut graph handle: " + juce::String (c.text) + " Hz. Drag or use arrow keys.")
            << c.hz;
}

TEST_F (HandleTest, ADragIsOneGestureMeasuredFromTheHandlesOwnPosition)
{
    // Taken before the press, because the handle moves with each value change; the later positions
    // are all measured from this fixed point.
    const auto centre = handle.frequencyToX (80.0f);

    // Grab 6 px left of the disc's centre: the value must not jump.
    handle.mouseDown (at (centre - 6.0f));
    EXPECT_TRUE (handle.isDragging());
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (lowCut(), 80.0f);

    // The mouse has moved 50 and then 100 px from the press at centre - 6. The value follows that
    // displacement from the handle's own centre, so the end result is the frequency at centre +
    // 100 and not at the mouse's x of centre + 94.
    handle.mouseDrag (at (centre - 6.0f + 50.0f));
    handle.mouseDrag (at (centre - 6.0f + 100.0f));
    EXPECT_EQ (lowCut(), expectedHz (centre + 100.0f));
    EXPECT_EQ (handle.getValue(), lowCut()); // the value came back through the attachment

    handle.mouseUp (at (centre + 94.0f));
    EXPECT_FALSE (handle.isDragging());
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // Two moves to different places give at least two changes; the exact number of notifications
    // is left open.
    EXPECT_GE (gestures.valueChanges, 2);
}

TEST_F (HandleTest, ASecondPressDuringADragEndsTheOpenGestureFirst)
{
    // Two fingers on the handle, or a press whose release never arrived: the
    // host must not be left with a gesture that never ends.
    const auto centre = handle.frequencyToX (80.0f);
    handle.mouseDown (at (centre));
    handle.mouseDrag (at (centre + 40.0f));
    const auto afterFirstDrag = lowCut();

    handle.mouseDown (at (centre + 40.0f));
    EXPECT_TRUE (handle.isDragging());
    // The order matters as well as the count: the old gesture's end has to come before the new
    // begin, so the two never overlap.
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e', 'b' }));

    // The new press is the drag's new reference: no jump at its first move.
    handle.mouseDrag (at (centre + 40.0f));
    EXPECT_EQ (lowCut(), afterFirstDrag);

    // The second release finds no open gesture and must add no further end, which the four
    // recorded events confirm.
    handle.mouseUp (at (centre + 40.0f));
    handle.mouseUp (at (centre + 40.0f));
    EXPECT_EQ (gestures.open(), 0);
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e', 'b', 'e' }));
}

TEST_F (HandleTest, CtrlScalesTheWholeDisplacementSinceMouseDown)
{
    // Ctrl divides the distance from the press by ten, so 200 px counts as 20 px. The result
    // depends on the current mouse position and modifier alone, not on how earlier moves were
    // made, which is why toggling Ctrl without moving switches between the two values.
    const auto centre = handle.frequencyToX (80.0f);
    handle.mouseDown (at (centre));

    handle.mouseDrag (at (centre + 200.0f, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (lowCut(), expectedHz (centre + 20.0f));

    // Releasing Ctrl at the same mouse position jumps out to the full distance.
    handle.mouseDrag (at (centre + 200.0f));
    EXPECT_EQ (lowCut(), expectedHz (centre + 200.0f));

    handle.mouseDrag (at (centre + 200.0f, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (lowCut(), expectedHz (centre + 20.0f));

    handle.mouseUp (at (centre));
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (HandleTest, DraggingPastThePlotEndsGivesTheRangeEnds)
{
    // The display is 1000 px wide, so centre + 5000 lies far outside it. The mapped position is
    // limited to the range, and the drag stays usable after an overshoot: the same press goes from
    // the low end to the high end.
    const auto centre = handle.frequencyToX (80.0f);
    handle.mouseDown (at (centre));
    handle.mouseDrag (at (centre - 500.0f));
    EXPECT_EQ (lowCut(), 20.0f);
    handle.mouseDrag (at (centre + 5000.0f));
    EXPECT_EQ (lowCut(), 20000.0f);
    handle.mouseUp (at (centre));
}

TEST_F (HandleTest, EscapeMidDragRestoresTheStartValueAndEndsTheGesture)
{
    const auto centre = handle.frequencyToX (80.0f);
    handle.mouseDown (at (centre));
    handle.mouseDrag (at (centre + 150.0f));
    // Without a real change first, the restore check below would pass even if Escape did nothing,
    // so the test stops here in that case.
    ASSERT_NE (lowCut(), 80.0f);

    // Returning true marks the key as used, so it does not travel on to a parent that has its own
    // use for Escape. The start value comes back without a second gesture being opened.
    EXPECT_TRUE (handle.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (lowCut(), 80.0f);
    EXPECT_FALSE (handle.isDragging());
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e' }));

    // The rest of that mouse press changes nothing and ends nothing twice.
    handle.mouseDrag (at (centre + 300.0f));
    handle.mouseUp (at (centre + 300.0f));
    EXPECT_EQ (lowCut(), 80.0f);
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e' }));
}

TEST_F (HandleTest, EscapeWithAModifierOrWithoutADragIsNotTheHandlesOwn)
{
    const auto centre = handle.frequencyToX (80.0f);

    // Idle: the slider's own answer (it does not use Escape).
    EXPECT_FALSE (handle.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    handle.mouseDown (at (centre));
    handle.mouseDrag (at (centre + 150.0f));
    const auto dragged = lowCut();

    // Only a plain Escape cancels. With a modifier the key is reported as unused, and the running
    // drag keeps both its value and its open gesture.
    for (const auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        EXPECT_FALSE (handle.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
        EXPECT_TRUE (handle.isDragging());
        EXPECT_EQ (lowCut(), dragged);
    }

    handle.mouseUp (at (centre + 150.0f));
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e' }));
}

TEST_F (HandleTest, DoubleClickSetsTheDefaultAsAGestureOfItsOwn)
{
    // The outside change opens no gesture, so the single begin and end recorded below belong to
    // the double-click.
    processor.setHz ("lowcut", 500.0f);
    handle.mouseDoubleClick (at (handle.frequencyToX (500.0f), {}, 2));
    EXPECT_EQ (lowCut(), 80.0f);
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e' }));

    // During a drag: the drag's gesture ends first, then the default is set.
    gestures.events.clear();
    const auto centre = handle.frequencyToX (80.0f);
    handle.mouseDown (at (centre));
    handle.mouseDrag (at (centre + 120.0f));
    handle.mouseDoubleClick (at (centre + 120.0f, {}, 2));
    EXPECT_FALSE (handle.isDragging());
    EXPECT_EQ (lowCut(), 80.0f);
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e', 'b', 'e' }));

    display.highCutHandle.mouseDoubleClick (mouseEventAt (display.highCutHandle, { 16.0f, 12.0f }, {}, 2));
    EXPECT_EQ (processor.valueOf ("highcut"), 18000.0f);
}

TEST_F (HandleTest, RebindingOrDestroyingMidDragEndsTheOpenGesture)
{
    const auto centre = handle.frequencyToX (80.0f);
    handle.mouseDown (at (centre));
    handle.mouseDrag (at (centre + 60.0f));
    // Binding again to the same parameter still counts as a new binding: the open gesture is
    // closed on the old one, and the drag is over even though the mouse was never released.
    handle.bind (processor.state, "lowcut");
    EXPECT_FALSE (handle.isDragging());
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e' }));

    // After the re-bind, a stray drag event of the old press does nothing.
    const auto value = lowCut();
    handle.mouseDrag (at (centre + 200.0f));
    EXPECT_EQ (lowCut(), value);

    {
        // Declared before its parent, so the parent is destroyed first and detaches it. The
        // handle's own destructor then has to close the gesture without a parent around it.
        twk::SpectrumFilterHandle standalone (true);
        juce::Component parent;
        parent.setBounds (0, 0, 400, 100);
        parent.addAndMakeVisible (standalone);
        standalone.setBounds (100, 50, 32, 32);
        standalone.bind (processor.state, "lowcut");
        standalone.mouseDown (mouseEventAt (standalone, { 16.0f, 12.0f }));
        EXPECT_EQ (gestures.open(), 1);
    }
    EXPECT_EQ (gestures.open(), 0);
    // One begin came from the fixture's handle and one from the standalone handle; both are bound
    // to the same parameter, so one counter sees both.
    EXPECT_EQ (gestures.begins, 2);
}

TEST_F (HandleTest, KeysStepAndJumpWithinTheRange)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    // The plain arrow rows fit a factor of 1.035 per step: 1000 becomes 1035 going up, and 1000 /
    // 1.035 = 966.2 becomes 966 going down. The Ctrl rows fit a tenth of that step, about 1.00345:
    // 1000 gives 1003.4 and so 1003, while 100 gives 100.3 and stays at 100. Shift and Alt leave
    // the step as it is, and Home and End ignore the modifiers listed.
    const struct
    {
        float start;
        int key;
        int mods;
        float expected;
    } cases[] = {
        { 20.0f, juce::KeyPress::rightKey, 0, 21.0f }, // 20.70 snaps to whole hertz
        { 20.0f, juce::KeyPress::leftKey, 0, 20.0f },
        { 20000.0f, juce::KeyPress::rightKey, 0, 20000.0f },
        { 20000.0f, juce::KeyPress::upKey, 0, 20000.0f },
        { 1000.0f, juce::KeyPress::rightKey, 0, 1035.0f },
        { 1000.0f, juce::KeyPress::upKey, 0, 1035.0f },
        { 1000.0f, juce::KeyPress::leftKey, 0, 966.0f },
        { 1000.0f, juce::KeyPress::downKey, 0, 966.0f },
        { 1000.0f, juce::KeyPress::rightKey, shift, 1035.0f },
        { 1000.0f, juce::KeyPress::rightKey, alt, 1035.0f },
        { 1000.0f, juce::KeyPress::rightKey, ctrl, 1003.0f },
        { 1000.0f, juce::KeyPress::leftKey, ctrl, 997.0f },
        { 100.0f, juce::KeyPress::rightKey, ctrl, 100.0f }, // under half a hertz: kept
        { 100.0f, juce::KeyPress::leftKey, ctrl, 100.0f },
        { 1000.0f, juce::KeyPress::homeKey, 0, 20.0f },
        { 1000.0f, juce::KeyPress::homeKey, ctrl, 20.0f },
        { 1000.0f, juce::KeyPress::endKey, 0, 20000.0f },
        { 1000.0f, juce::KeyPress::endKey, shift, 20000.0f },
    };

    for (const auto& c : cases)
    {
        processor.setHz ("lowcut", c.start);
        // The previous row's key press may have left counts behind, so each row starts from zero
        // after its start value is set.
        gestures.begins = gestures.ends = 0;

        // The key counts as used even when the value cannot move, for example Left at 20 Hz, so an
        // arrow at the end of the range does not pass to a parent. Such a press must open no
        // gesture, which the expected count of 0 below checks.
        EXPECT_TRUE (handle.keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (c.mods), 0)));
        EXPECT_EQ (lowCut(), c.expected) << "from " << c.start << " key " << c.key << " mods " << c.mods;

        // Each key press that changes the value is one complete gesture.
        const int expectedGestures = c.expected != c.start ? 1 : 0;
        EXPECT_EQ (gestures.begins, expectedGestures) << "from " << c.start << " key " << c.key;
        EXPECT_EQ (gestures.ends, expectedGestures);
    }

    // Keys the handle does not use go to the slider, which does not use them either.
    EXPECT_FALSE (handle.keyPressed (juce::KeyPress ('a')));
}

TEST_F (HandleTest, ChangesThroughTheSliderReachTheParameterAsAGesture)
{
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // parameter can be read on the next line without running the message loop.
    handle.setValue (2500.0, juce::sendNotificationSync);
    EXPECT_EQ (lowCut(), 2500.0f);
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e' }));
}

TEST (HandleWithoutBinding, IgnoresMouseAndKeys)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CutParameterProcessor processor;
    GestureCounter gestures (processor.parameter ("lowcut"));

    juce::Component parent;
    twk::SpectrumFilterHandle handle (true);
    parent.addAndMakeVisible (handle);
    handle.setBounds (0, 0, 32, 32);

    // With nothing bound the key is reported as unused and can travel on to the parents, unlike an
    // arrow key on a bound handle.
    EXPECT_FALSE (handle.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    handle.mouseDown (mouseEventAt (handle, { 16.0f, 12.0f }));
    EXPECT_FALSE (handle.isDragging());

    // An ID the state does not hold disables the handle.
    handle.bind (processor.state, "nosuchparameter");
    EXPECT_FALSE (handle.isEnabled());
    EXPECT_FALSE (handle.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    handle.mouseDown (mouseEventAt (handle, { 16.0f, 12.0f }));
    EXPECT_FALSE (handle.isDragging());

    // A successful bind does not enable it again.
    handle.bind (processor.state, "lowcut");
    // The disabled flag set by the failed bind stays until someone calls setEnabled, so code that
    // recovers from a wrong ID has to enable the handle itself.
    EXPECT_FALSE (handle.isEnabled());
    handle.mouseDown (mouseEventAt (handle, { 16.0f, 12.0f }));
    EXPECT_FALSE (handle.isDragging());

    // A handle inside a disabled parent begins no gesture either.
    handle.setEnabled (true);
    // A component's isEnabled also asks its parents, so the handle's own flag being true is not
    // enough here.
    parent.setEnabled (false);
    handle.mouseDown (mouseEventAt (handle, { 16.0f, 12.0f }));
    EXPECT_FALSE (handle.isDragging());
    EXPECT_EQ (gestures.begins, 0);
}

TEST (HandleWithoutParent, MouseEventsDoNothingInsteadOfCrashing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CutParameterProcessor processor;
    GestureCounter gestures (processor.parameter ("lowcut"));

    twk::SpectrumFilterHandle handle (true);
    handle.setBounds (0, 0, 32, 32);
    // One pixel stands for one hertz, so a drag that got through would show up as a value near
    // 300. Without any mapping, the unchanged 80 would prove nothing.
    handle.xToFrequency = [] (float x)
    { return x; };
    handle.bind (processor.state, "lowcut");

    handle.mouseDown (mouseEventAt (handle, { 16.0f, 12.0f }));
    handle.mouseDrag (mouseEventAt (handle, { 300.0f, 12.0f }));
    handle.mouseUp (mouseEventAt (handle, { 300.0f, 12.0f }));
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (processor.valueOf ("lowcut"), 80.0f);

    // Taken out of its parent in the middle of a drag: later drag events
    // are ignored and the mouse-up still ends the gesture.
    juce::Component parent;
    parent.setBounds (0, 0, 400, 100);
    parent.addAndMakeVisible (handle);
    handle.mouseDown (mouseEventAt (handle, { 16.0f, 12.0f }));
    ASSERT_TRUE (handle.isDragging());
    parent.removeChildComponent (&handle);
    handle.mouseDrag (mouseEventAt (handle, { 300.0f, 12.0f }));
    EXPECT_EQ (processor.valueOf ("lowcut"), 80.0f);
    handle.mouseUp (mouseEventAt (handle, { 300.0f, 12.0f }));
    EXPECT_EQ (gestures.open(), 0);
}

TEST (HandlePainting, DirectionMarkRisesForTheLowCutAndIsMirroredForTheHighCut)
{
    juce::ScopedJuceInitialiser_GUI gui;

    // Paints a handle without a parent or window into a cleared image, so nothing but its own
    // drawing is in the pixels.
    const auto render = [] (bool isLowCut)
    {
        twk::SpectrumFilterHandle handle (isLowCut);
        handle.setBounds (0, 0, 32, 32);
        juce::Image image (juce::Image::ARGB, 32, 32, true);
        juce::Graphics g (image);
        handle.paint (g);
        return image;
    };

    const auto low = render (true);
    const auto high = render (false);
    const auto ink = twk::themeColour (twk::ColourRole::ink);
    const auto field = twk::themeColour (twk::ColourRole::field);

    // The mark's middle lies at (15.5, 10.5) on the low cut and at
    // (16.5, 10.5) on the high cut; the pixel beside it stays mostly disc.
    const auto nearer = [] (juce::Colour c, juce::Colour a, juce::Colour b)
    { return twk::test::colourDistance (c, a) < twk::test::colourDistance (c, b); };

    // Pixel (15, 10) has its centre at (15.5, 10.5), on the low cut's mark, and (16, 10) is its
    // mirror image about x = 16. Swapping the two pixels between the handles therefore tests the
    // mirroring itself.
    EXPECT_TRUE (nearer (low.getPixelAt (15, 10), field, ink));
    EXPECT_TRUE (nearer (low.getPixelAt (16, 10), ink, field));
    EXPECT_TRUE (nearer (high.getPixelAt (16, 10), field, ink));
    EXPECT_TRUE (nearer (high.getPixelAt (15, 10), ink, field));
}

TEST (HandleMappings, OptionalCallbacks)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CutParameterProcessor processor;
    GestureCounter gestures (processor.parameter ("lowcut"));

    juce::Component parent;
    parent.setBounds (0, 0, 1000, 100);
    twk::SpectrumFilterHandle handle (true);
    parent.addAndMakeVisible (handle);
    handle.setBounds (100, 0, 32, 32);
    handle.bind (processor.state, "lowcut");

    // Without xToFrequency a press still opens and closes a gesture, but
    // drags change nothing.
    handle.mouseDown (mouseEventAt (handle, { 16.0f, 12.0f }));
    // With the handle's left edge at 100, local 200 is parent x 300, a move of 184 px; the value
    // stays only because there is no mapping to turn it into a frequency.
    handle.mouseDrag (mouseEventAt (handle, { 200.0f, 12.0f }));
    handle.mouseUp (mouseEventAt (handle, { 200.0f, 12.0f }));
    EXPECT_EQ (processor.valueOf ("lowcut"), 80.0f);
    EXPECT_EQ (gestures.events, (std::vector<char> { 'b', 'e' }));

    // Without frequencyToX the drag measures from the mouse's own start.
    handle.xToFrequency = [] (float x)
    { return x; };
    handle.mouseDown (mouseEventAt (handle, { 16.0f, 12.0f })); // parent x 116
    handle.mouseDrag (mouseEventAt (handle, { 66.0f, 12.0f })); // +50
    handle.mouseUp (mouseEventAt (handle, { 66.0f, 12.0f }));
    // Press at 116 plus 50 px gives 166, and the identity mapping turns that into 166 Hz. Had the
    // drag been measured from the old value of 80, the result would be 130.
    EXPECT_EQ (processor.valueOf ("lowcut"), 166.0f);
}
TEST (HandleInAWindow, LosingTheFocusEndsTheGestureAndTheHaloShowsFocus)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CutParameterProcessor processor;
    GestureCounter gestures (processor.parameter ("lowcut"));

    twk::test::TestWindow window (1000, 400);
    twk::SpectrumDisplay display;
    juce::TextButton elsewhere ("Elsewhere");
    window.addAndMakeVisible (display);
    window.addAndMakeVisible (elsewhere);
    display.setBounds (window.getLocalBounds());
    elsewhere.setBounds (10, 10, 80, 24);
    auto& handle = display.lowCutHandle;
    handle.bind (processor.state, "lowcut");
    handle.setVisible (true);
    display.resized();
    // Focus has to start on another component, or the check after the press could not tell that
    // the press took it.
    ASSERT_TRUE (window.focus (elsewhere));

    // A press takes the focus; taking it away ends the drag's gesture.
    handle.mouseDown (mouseEventAt (handle, { 16.0f, 12.0f }));
    EXPECT_TRUE (handle.hasKeyboardFocus (false));
    EXPECT_EQ (gestures.open(), 1);
    elsewhere.grabKeyboardFocus();
    EXPECT_FALSE (handle.isDragging());
    EXPECT_EQ (gestures.open(), 0);
    EXPECT_EQ (gestures.ends, 1);

    const auto renderHandle = [&]
    {
        juce::Image image (juce::Image::ARGB, 32, 32, true);
        juce::Graphics g (image);
        handle.paint (g);
        return image;
    };

    // The focus is on the button at this point, so this render is the state without a halo.
    const auto idle = renderHandle();
    handle.grabKeyboardFocus();
    const auto focused = renderHandle();
    twk::test::saveArtefact (focused, "filter-handle-focused");

    // Created after both renders, so it governs just the colour look-ups below and not what was
    // painted.
    const twk::ScopedTheme palette (0);
    const auto ink = twk::themeColour (twk::ColourRole::ink);
    const auto accent = twk::themeColour (twk::ColourRole::accent);

    // The disc is centred on (16, 12) in ink; the halo ring around it only with focus.
    EXPECT_LE (twk::test::colourDistance (idle.getPixelAt (16, 6), ink), 2);
    EXPECT_EQ (idle.getPixelAt (16, 1).getAlpha(), 0);
    EXPECT_GT (focused.getPixelAt (16, 1).getAlpha(), 60);
    // The halo is translucent, so its alpha is set to full before the colours are compared. The
    // small tolerance allows for rounding in the stored pixel.
    EXPECT_LE (twk::test::colourDistance (focused.getPixelAt (16, 1).withAlpha (1.0f), accent), 3);
    EXPECT_EQ (focused.getPixelAt (16, 26).getAlpha(), 0);

    // A real double-click through the window restores the default and
    // leaves no gesture open.
    processor.setHz ("lowcut", 700.0f);
    // Computed after the change to 700 Hz has moved the handle, and converted to window
    // coordinates, which is what the peer expects.
    const auto centre = window.getLocalPoint (&handle, juce::Point<float> (16.0f, 12.0f));
    auto* peer = window.getPeer();
    auto time = juce::Time::currentTimeMillis();
    for (int click = 0; click < 2; ++click)
    {
        // Each event is stamped 20 ms after the last, which puts the two presses 40 ms apart at
        // one spot, close enough to count as a double-click. The handle also receives the ordinary
        // presses and releases, so their gestures must be closed too.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, time += 20);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, juce::ModifierKeys(), 1.0f, 0.0f, time += 20);
    }
    twk::test::pumpMessages();
    EXPECT_EQ (processor.valueOf ("lowcut"), 80.0f);
    EXPECT_EQ (gestures.open(), 0);
    EXPECT_FALSE (handle.isDragging());
}
} // namespace
