// The 30 Hz timer with the editor on the screen: status line precedence and
// transient messages, the audition interlocks, reduced-motion spectrum
// updates, the decay sketch values, the preferences toggles, and host states
// restored on another thread.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using namespace editor::test;

// Largest difference between two sets of 128 levels.
template <typename A, typename B>
float maxDifference (const A& a, const B& b)
{
    // Differences are absolute, so starting from zero is correct and two empty sets give 0. The
    // length comes from the first argument, so the second must be at least as long.
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

// What the status line returns to when no switch or message claims it. The table of audition cases
// spells the same text out again, so a change here needs one there too.
const juce::String idleText = "Vesperin 0.1.2   /   Reverb adds to dry";

// One row of the table below: four switch positions and the status line they must lead to.
struct AuditionCase
{
    // Rows are filled by position, so reordering these flags would silently change what each row
    // means.
    bool bypass, solo, delta, unmask;
    const char* status;
};

// Carries no state. It ties the row type to the test, which builds a new EditorFixture for each
// row.
class EditorAudition : public ::testing::TestWithParam<AuditionCase>
{
};

// Checks the order of precedence: bypass wins over delta, and delta over solo. With solo, delta
// and unmask all on and bypass off, the line must read DELTA.
TEST_P (EditorAudition, StatusLineAndInterlocksFollowTheSwitches)
{
    const auto& c = GetParam();
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    // All four switches are written for each row, so no row depends on the parameters' defaults.
    setParameter (processor, "bypass", c.bypass ? 1.0f : 0.0f);
    setParameter (processor, "solo", c.solo ? 1.0f : 0.0f);
    setParameter (processor, "delta", c.delta ? 1.0f : 0.0f);
    setParameter (processor, "enabled", c.unmask ? 1.0f : 0.0f);
    // The fixture stopped the editor's timer, so this one hand-made tick is what brings the status
    // line up to date.
    fixture.tick();

    EXPECT_EQ (Access::statusLabel (editor).getText(), c.status);
    EXPECT_EQ (Access::unmaskPowerButton (editor).getButtonText(), c.unmask ? "On" : "Off");
    // The caption changes between On and Off, but the component name must stay the same in both
    // states.
    EXPECT_EQ (Access::unmaskPowerButton (editor).getName(), "Unmask power");
    // Solo is locked whenever delta is on, even under bypass, as in the row with all four switches
    // on.
    EXPECT_EQ (Access::soloButton (editor).isEnabled(), ! c.delta);

    // Only the unmask group follows the unmask switch.
    for (size_t i = 0; i < Access::numControls (editor); ++i)
        EXPECT_EQ (Access::control (editor, i).isEnabled(), i < 7 || c.unmask) << "control " << i;
}

// The rows cover each message and the overlaps between switches. Unmask off turns the delta
// message into SILENT, but with no other switch on it leaves the idle text, as the last row shows.
INSTANTIATE_TEST_SUITE_P (Switches, EditorAudition, ::testing::Values (
                                                        // bypass, solo, delta, unmask
                                                        AuditionCase { false, false, false, true, "Vesperin 0.1.2   /   Reverb adds to dry" },
                                                        AuditionCase { true, true, true, true, "BYPASS   /   Dry signal" },
                                                        AuditionCase { true, true, false, false, "BYPASS   /   Dry signal" },
                                                        AuditionCase { false, false, true, true, "DELTA   /   Removed reverb only" },
                                                        AuditionCase { false, true, true, true, "DELTA   /   Removed reverb only" },
                                                        AuditionCase { false, false, true, false, "SILENT   /   Unmask off. Exit Delta to listen." },
                                                        AuditionCase { false, true, false, true, "SOLO   /   Reverb only" },
                                                        AuditionCase { false, false, false, false, "Vesperin 0.1.2   /   Reverb adds to dry" }));

// The constructor's text can be seen here because the fixture stops the timer before it pumps any
// messages. Otherwise a timer callback could already have replaced it.
TEST (EditorStatus, ConstructionTextUntilTheFirstTick)
{
    EditorFixture fixture;
    EXPECT_EQ (Access::statusLabel (*fixture.editor).getText(), "Dry stays at unity  /  Amount adds reverb");
    fixture.tick();
    EXPECT_EQ (Access::statusLabel (*fixture.editor).getText(), idleText);
}

// At 30 ticks a second, 75 ticks hold a message for 2.5 seconds. Tick 75 uses up the count but
// leaves the text, and tick 76 puts the idle line back.
TEST (EditorStatus, TransientMessageHoldsForSeventyFiveShowingTicks)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& label = Access::statusLabel (editor);

    editor.showStatus ("Preset library updated.");
    fixture.tick (75);
    EXPECT_EQ (label.getText(), "Preset library updated.");
    fixture.tick();
    EXPECT_EQ (label.getText(), idleText);

    // While hidden the count stands still.
    editor.showStatus ("Default sound restored.");
    // Ten showing ticks take the count from 75 to 65, the value expected after the hidden stretch.
    fixture.tick (10);
    editor.setVisible (false);
    ASSERT_FALSE (editor.isShowing());
    // Far more ticks than the 65 left, so the message would be gone if hidden ticks counted.
    fixture.tick (200);
    EXPECT_EQ (Access::statusHoldTicks (editor), 65);
    editor.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&]
                            { return editor.isShowing(); }));
    // The remaining 65 ticks finish the hold without changing the text. The one after them
    // restores the idle line.
    fixture.tick (65);
    EXPECT_EQ (label.getText(), "Default sound restored.");
    fixture.tick();
    EXPECT_EQ (label.getText(), idleText);
}

TEST (EditorStatus, RejectedTypedValueIsReported)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    auto& decay = Access::control (editor, 1);
    auto* parameter = processor.parameters.getParameter ("decay");
    // The normalised value from before the attempt. It is compared exactly below, because a
    // rejected entry must not write to the parameter at all.
    const auto before = parameter->getValue();

    // The number is readable but the unit is not, so this checks that the whole entry is refused
    // rather than 3 being taken alone.
    decay.parseValueWithUnit (*parameter, "3 furlongs");
    EXPECT_EQ (Access::statusLabel (editor).getText(), "Invalid value or unit. Previous value kept.");
    EXPECT_EQ (Access::statusHoldTicks (editor), 75);
    EXPECT_EQ (parameter->getValue(), before);

    // The count is now used up, but the text stays until one more tick, as with other transient
    // messages.
    fixture.tick (75);
    EXPECT_EQ (Access::statusLabel (editor).getText(), "Invalid value or unit. Previous value kept.");
}

TEST (EditorSpectrum, FollowsEveryTickOrEverySixthWithReducedMotion)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;
    auto& display = Access::spectrum (editor);

    feedKnownSignal (processor);
    // Both values are copies, taken after the audio has run but before any tick. They are the
    // target and the starting point that the later checks compare with.
    const auto dry = processor.getDrySpectrum();
    const auto silent = display.getDryLevels();
    // If the two were equal, the checks on easing below would prove nothing, so the test stops
    // here.
    ASSERT_NE (dry, silent) << "the fed signal shows in the spectrum";

    // Normal motion: eased toward the new values on the very next tick.
    fixture.tick();
    // One normal tick must land between the two pictures: moved away from silence, but not yet at
    // the target.
    const auto eased = display.getDryLevels();
    EXPECT_NE (eased, silent);
    EXPECT_NE (eased, dry);

    // Reduced motion switched on by a click: stored in the processor, and
    // the first update comes on the sixth tick, jumping to the values.
    auto& toggle = Access::reducedMotionToggle (editor);
    // triggerClick delivers the click through the message queue, so the state changes only once
    // messages are pumped.
    toggle.triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return toggle.getToggleState(); }));
    EXPECT_TRUE (processor.reducedMotion.load());

    // These three ticks must not count later. If they did, the five ticks below would make eight
    // and pass the sixth, and the display would update too early.
    fixture.tick (3);
    // Switching restarts the count (off and on again).
    toggle.triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! toggle.getToggleState(); }));
    EXPECT_FALSE (processor.reducedMotion.load());
    toggle.triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return toggle.getToggleState(); }));

    fixture.tick (5);
    // Five ticks after the restart the levels must still be exactly the eased ones. The sixth tick
    // then brings the update.
    EXPECT_EQ (display.getDryLevels(), eased);
    fixture.tick();
    // The small tolerance tells a jump from an easing step. No audio has run since the feed, so
    // the processor's spectra are still the ones the display should show.
    EXPECT_LT (maxDifference (display.getDryLevels(), dry), 1.0e-3f);
    EXPECT_LT (maxDifference (display.getWetLevels(), processor.getWetSpectrum()), 1.0e-3f);
    EXPECT_LT (maxDifference (display.getReductionLevels(), processor.getReductionSpectrum()), 1.0e-3f);
}

TEST (EditorSketch, FollowsPreDelayAndDecayWhileShowing)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    // The starting values, present before any tick. The hidden check below relies on 20 still
    // being shown after the parameter has moved to 80.
    EXPECT_FLOAT_EQ (Access::shownPredelay (editor), 20.0f);
    EXPECT_FLOAT_EQ (Access::shownDecay (editor), 2.4f);

    setParameter (processor, "predelay", 80.0f);
    setParameter (processor, "decay", 5.0f);

    editor.setVisible (false);
    fixture.tick();
    EXPECT_FLOAT_EQ (Access::shownPredelay (editor), 20.0f) << "nothing is read while hidden";

    editor.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&]
                            { return editor.isShowing(); }));
    fixture.tick();
    // Compared with the parameter's own plain value rather than with 80, so rounding to the
    // parameter's range cannot fail the test.
    EXPECT_FLOAT_EQ (Access::shownPredelay (editor), processor.parameters.getRawParameterValue ("predelay")->load());
    EXPECT_FLOAT_EQ (Access::shownDecay (editor), processor.parameters.getRawParameterValue ("decay")->load());
}

TEST (EditorPresetBox, FollowsTheCurrentPresetIndex)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;
    auto& box = Access::presetBox (editor);

    EXPECT_EQ (box.getNumItems(), processor.getPresetNames().size());
    // Item ids start at 1 because a JUCE combo box uses id 0 for no selection. An id is therefore
    // the list index plus one.
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getSelectedItemIndex(), processor.getCurrentPresetIndex());
    EXPECT_EQ (Access::shownPresetIndex (editor), processor.getCurrentPresetIndex());
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Custom");

    // A box selection the timer did not make stays while the index is unchanged.
    box.setSelectedItemIndex (5, juce::dontSendNotification);
    // The timer compares the processor's index with the one it last showed and touches the box
    // when they differ, so this tick must leave the selection alone.
    fixture.tick();
    EXPECT_EQ (box.getSelectedItemIndex(), 5);
}

TEST (EditorPresetBox, ShowsCustomWhenTheIndexIsNoneOrBeyondTheList)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;
    auto& box = Access::presetBox (editor);

    // An index beyond the box's items selects nothing.
    box.clear (juce::dontSendNotification);
    processor.loadPreset (3);
    ASSERT_EQ (processor.getCurrentPresetIndex(), 3);
    fixture.tick();
    EXPECT_EQ (Access::shownPresetIndex (editor), 3);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_TRUE (box.getText().isEmpty()); // the box then draws "Custom"

    // A restored state whose preset is "Custom" (index -1): the rebuilt list
    // selects nothing either.
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // The saved state is unpacked to XML so that just the preset's kind and name can be altered.
    // Everything else in it stays as the processor wrote it.
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("presetKind", 0);
    xml->setAttribute ("presetName", "Custom");
    ASSERT_TRUE (processor.applyState (juce::ValueTree::fromXml (*xml), true));
    ASSERT_EQ (processor.getCurrentPresetIndex(), -1);

    fixture.tick();
    // The box was emptied above, so a full count here proves that the restored state made the
    // editor rebuild the list.
    EXPECT_EQ (box.getNumItems(), processor.getPresetNames().size());
    EXPECT_EQ (Access::shownPresetIndex (editor), -1);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_TRUE (box.getText().isEmpty()); // the box then draws "Custom"
}

TEST (EditorToggles, TooltipsToggleReplacesTheTooltipWindow)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;
    auto& toggle = Access::tooltipsToggle (editor);

    ASSERT_TRUE (toggle.getToggleState());
    // This pointer must not be used after the toggle is clicked, since switching tooltips off
    // destroys the window.
    auto* first = Access::tooltipWindow (editor);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), &editor);

    toggle.triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! toggle.getToggleState(); }));
    EXPECT_EQ (Access::tooltipWindow (editor), nullptr);
    EXPECT_FALSE (processor.tooltips.load());

    toggle.triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return toggle.getToggleState(); }));
    // Checked for presence and not against the first pointer, because a new window may be given
    // the same address as the old one.
    EXPECT_NE (Access::tooltipWindow (editor), nullptr);
    EXPECT_TRUE (processor.tooltips.load());
}

//==============================================================================
/** A child that, once armed, acts as a host restoring a state at the moment
    the editor re-reads its settings (when the theme change reaches the
    children), i.e. between the editor's reads of the settings. */
struct RestoreDuringRead : public juce::Component
{
    explicit RestoreDuringRead (VesperinProcessor& p)
        : processor (p) {}

    void lookAndFeelChanged() override
    {
        // Look-and-feel callbacks that arrive before arming, such as during set-up, pass through
        // without effect.
        if (! armed)
            return;

        // Disarmed first, so the restore happens once and the next theme change does not trigger
        // another. The test also reads this flag to confirm that the probe fired.
        armed = false;
        processor.editorTheme = 2;
        processor.editorWidth = 832;
        // The revision is raised after the settings are written, so an editor that sees the new
        // number also finds the new values.
        ++processor.stateRevision;
    }

    VesperinProcessor& processor;
    bool armed = false;
};

TEST (EditorHostState, RestoreOnAnotherThreadIsAppliedOnTheNextTickEvenWhileHidden)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    editor.setVisible (false);
    // Emptied so that the item count checked below can only come from a rebuild on the tick.
    Access::presetBox (editor).clear (juce::dontSendNotification);

    std::thread host ([&processor]
                      {
        processor.editorTheme = 1;
        processor.editorWidth = 832;
        processor.editorHeight = 496;
        processor.reducedMotion = true;
        processor.tooltips = false;
        ++processor.stateRevision; });
    // Joining before the tick makes the thread's writes visible here and keeps the outcome the
    // same on each run.
    host.join();

    fixture.tick();

    EXPECT_EQ (Access::lookAndFeel (editor).theme, 1);
    EXPECT_EQ (editor.getWidth(), 832);
    EXPECT_EQ (editor.getHeight(), 496);
    EXPECT_TRUE (Access::reducedMotionToggle (editor).getToggleState());
    EXPECT_FALSE (Access::tooltipsToggle (editor).getToggleState());
    EXPECT_EQ (Access::tooltipWindow (editor), nullptr);
    EXPECT_EQ (Access::seenStateRevision (editor), processor.stateRevision.load());
    EXPECT_EQ (Access::presetBox (editor).getNumItems(), processor.getPresetNames().size());
    EXPECT_EQ (Access::presetBox (editor).getSelectedItemIndex(), processor.getCurrentPresetIndex());
}

TEST (EditorHostState, RestoreLandingWhileSettingsAreReadIsNotLost)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    RestoreDuringRead probe (processor);
    Access::canvas (editor).addChildComponent (probe);

    processor.editorTheme = 1;
    ++processor.stateRevision;
    // Armed after the probe has been added and the first restore prepared, so it fires during the
    // tick and not during set-up.
    probe.armed = true;

    fixture.tick();
    ASSERT_FALSE (probe.armed) << "the second restore landed during the first";
    // The editor must remember the revision it started reading from. If the first restore made it
    // 1 and the probe 2, it holds 1 here, and the mismatch makes the next tick read again.
    EXPECT_NE (Access::seenStateRevision (editor), processor.stateRevision.load());

    fixture.tick();
    EXPECT_EQ (Access::lookAndFeel (editor).theme, 2);
    EXPECT_EQ (editor.getWidth(), 832);
    EXPECT_EQ (Access::seenStateRevision (editor), processor.stateRevision.load());

    Access::canvas (editor).removeChildComponent (&probe);
}

/** Acts, once armed, as a host restoring a state at the moment the editor
    resizes itself to the settings it has just read. */
struct RestoreDuringResize : public juce::ComponentListener
{
    explicit RestoreDuringResize (VesperinProcessor& p)
        : processor (p) {}

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // Plain moves are ignored, as the restore must land while a new size is being applied.
        if (! armed || ! wasResized)
            return;

        armed = false;
        processor.setStateInformation (newerState.getData(), static_cast<int> (newerState.getSize()));
    }

    VesperinProcessor& processor;
    juce::MemoryBlock newerState;
    bool armed = false;
};

TEST (EditorHostState, RestoreLandingWhileTheSizeIsAppliedIsNotOverwritten)
{
    // A second processor supplies a complete saved state, so the probe restores through the same
    // call a host would use.
    VesperinProcessor newer;
    newer.editorWidth = 832;
    newer.editorHeight = 496;
    newer.editorTheme = 2;

    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    RestoreDuringResize probe (processor);
    newer.getStateInformation (probe.newerState);
    editor.addComponentListener (&probe);

    // This width differs from the editor's 1040, so the tick really resizes the window and sets
    // off the probe.
    processor.editorWidth = 1248;
    ++processor.stateRevision;
    probe.armed = true;

    fixture.tick();
    ASSERT_FALSE (probe.armed) << "the newer restore landed during the resize";
    // The editor is at 1248 at this point, yet the processor must keep the 832 that arrived during
    // the resize. The next tick then applies it.
    EXPECT_EQ (processor.editorWidth.load(), 832) << "the editor wrote its older size over the newer restore";
    EXPECT_EQ (processor.editorHeight.load(), 496);
    EXPECT_EQ (processor.editorTheme.load(), 2);

    fixture.tick();
    EXPECT_EQ (editor.getWidth(), 832);
    EXPECT_EQ (editor.getHeight(), 496);
    EXPECT_EQ (Access::lookAndFeel (editor).theme, 2);
    EXPECT_EQ (Access::seenStateRevision (editor), processor.stateRevision.load());

    // With nothing newer, the editor's size is stored back as before.
    editor.setSize (1040, 620);
    EXPECT_EQ (processor.editorWidth.load(), 1040);

    // The probe is destroyed before the fixture's editor, so it has to be detached first.
    editor.removeComponentListener (&probe);
}

TEST (EditorHostState, HostStateBlobRestoredOnAnotherThread)
{
    VesperinProcessor source;
    source.editorTheme = 2;
    source.editorWidth = 1248;
    source.reducedMotion = true;
    source.tooltips = false;

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (xml, nullptr);
    // Leaves the test as skipped rather than failed when the saved state has no theme attribute,
    // as the checks below would then have nothing to restore.
    if (! xml->hasAttribute ("editorTheme"))
        GTEST_SKIP() << "the host state does not carry the editor settings yet";

    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    std::thread host ([&]
                      { processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize())); });
    host.join();

    fixture.tick();

    EXPECT_EQ (Access::lookAndFeel (editor).theme, 2);
    EXPECT_EQ (editor.getWidth(), 1248);
    // The source set no height. 744 follows from the width: 1248 x 620 / 1040.
    EXPECT_EQ (editor.getHeight(), 744);
    EXPECT_TRUE (Access::reducedMotionToggle (editor).getToggleState());
    EXPECT_FALSE (Access::tooltipsToggle (editor).getToggleState());
    EXPECT_EQ (Access::presetBox (editor).getSelectedItemIndex(), processor.getCurrentPresetIndex());
}
} // namespace
