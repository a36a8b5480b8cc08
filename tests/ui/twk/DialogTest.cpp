/*
 * Drives the twk::Dialog overlay in a test window and checks its layout, its confirm callback, its
 * keyboard handling, its focus changes and which components it blocks while open. Tests call show,
 * directly or through the two helpers, send keys or mouse events, and then read the dialog's parts
 * and the focus. The dialog reports a confirmation through onConfirm and leaves closing to that
 * callback. Closing drops the callback, so a test has to set it again before the next use.
 */
#include "KitTestSupport.h"

#include "twk/Dialog.h"

#include <gtest/gtest.h>

namespace
{
using twk::test::pumpMessages;
using twk::test::pumpUntil;

// The editor's arrangement: the dialog is a hidden child of the canvas with
// its whole area, next to the canvas's own controls.
class DialogTest : public ::testing::Test, protected twk::test::OverlayStage
{
protected:
    // Gives opener the focus before the dialog is first shown, so a test can see the focus leave
    // it and come back.
    DialogTest()
        : OverlayStage (800, 500)
    {
        addOverlay (dialog);
        window.focus (opener);
    }

    // Ends a modal state left by a test while the window and opener, which belong to the base
    // class, still exist.
    ~DialogTest() override { dialog.close(); }

    // An empty confirm text means no confirm button, and the final false means no text field. That
    // leaves Close as the one control.
    void showPlain() { dialog.show ("About", "Some words.", &opener, {}, {}, false); }
    // "Save preset" becomes the confirm button's text and "My space" the field's initial text.
    void showWithField() { dialog.show ("Save your space", "Name it.", &opener, "Save preset", "My space", true); }

    twk::Dialog dialog;
};

TEST_F (DialogTest, StartsHiddenAndPresentsItselfAsADialogWindow)
{
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isCurrentlyModal());
    // This is the name before the first show; afterwards the dialog goes by the title it was
    // given.
    EXPECT_EQ (dialog.getName(), "Tarnwick dialog");
    EXPECT_EQ (dialog.getCloseButton().getButtonText(), "Close");
    EXPECT_EQ (dialog.getCloseButton().getName(), "Close dialog");
    EXPECT_EQ (dialog.getTextField().getName(), "Preset name");

    const auto handler = dialog.createAccessibilityHandler();
    // The role is read through this pointer next, so a null one has to end the test here.
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::dialogWindow);
}

TEST_F (DialogTest, LayoutRowsFollowTheHeightAndTheVisibleParts)
{
    // The message fills what lies between the title and the row below it, less a gap of 18. At
    // height 440 the panel is 420: the buttons start at 352 and the message at 99, so 352 - 99 -
    // 18 = 235. With the field, which starts at 296, it is 296 - 99 - 18 = 179.
    const struct
    {
        int width, height;
        bool withField;
        int messageHeight;
    } cases[] = {
        { 800, 440, false, 235 },
        { 800, 440, true, 179 },
        { 800, 600, true, 179 },
        { 800, 300, true, 47 },
        { 500, 440, false, 235 }, // narrower than the panel: it overhangs both sides
    };

    for (const auto& c : cases)
    {
        dialog.setBounds (0, 0, c.width, c.height);
        // The dialog is not closed between the cases, so show also has to lay out an open dialog
        // anew when the field comes or goes.
        dialog.show ("T", "M", &opener, c.withField ? "OK" : "", "x", c.withField);

        // The panel keeps 6 pixels free above and below until it reaches its full height of 420,
        // so heights 440 and 600 give the same rows.
        const auto panelHeight = std::min (c.height - 12, 420);
        // For width 500 this is -50 + 32 = -18: the panel stays 600 wide and centred instead of
        // shrinking.
        const auto x = (c.width - 600) / 2 + 32;
        const auto y = (c.height - panelHeight) / 2;
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + (c.withField ? " with field" : ""));

        EXPECT_EQ (dialog.getTitleLabel().getBounds(), juce::Rectangle<int> (x, y + 44, 536, 45));
        EXPECT_EQ (dialog.getMessageLabel().getBounds(), juce::Rectangle<int> (x, y + 99, 536, c.messageHeight));

        const auto buttonTop = y + panelHeight - 32 - 36;
        // The right edge is x + 536, the end of the inner width. The confirm button ends at x +
        // 430, which leaves a gap of 10.
        EXPECT_EQ (dialog.getCloseButton().getBounds(), juce::Rectangle<int> (x + 440, buttonTop, 96, 36));
        EXPECT_EQ (dialog.getOkButton().isVisible(), c.withField);

        if (c.withField)
        {
            EXPECT_EQ (dialog.getOkButton().getBounds(), juce::Rectangle<int> (x + 290, buttonTop, 140, 36));
            EXPECT_EQ (dialog.getTextField().getBounds(), juce::Rectangle<int> (x, buttonTop - 18 - 38, 536, 38));
        }
    }

    // The full panel: field Y+296..Y+334, buttons Y+352..Y+388 (Y = 10 here).
    dialog.setBounds (0, 0, 800, 440);
    showWithField();
    EXPECT_EQ (dialog.getTextField().getY(), 306);
    EXPECT_EQ (dialog.getCloseButton().getBottom(), 398);

    // Too small for every row: the button row keeps its place, message and field give way.
    dialog.setBounds (0, 0, 800, 150);
    showWithField();
    EXPECT_EQ (dialog.getMessageLabel().getHeight(), 0);
    // The panel is 150 - 12 = 138 high, and 32 of padding at both ends leaves the 74. The title
    // and its gap end at 99 and the inner area at 106, so 7 pixels remain for the button.
    EXPECT_EQ (dialog.getCloseButton().getHeight(), 7); // 74 - 12 - 45 - 10
}

TEST_F (DialogTest, ConfirmButtonAppearsOnlyWithItsText)
{
    showPlain();
    EXPECT_FALSE (dialog.getOkButton().isVisible());
    EXPECT_FALSE (dialog.getTextField().isVisible());
    EXPECT_TRUE (dialog.getCloseButton().hasKeyboardFocus (false));

    dialog.show ("Delete preset", "Really?", &opener, "Delete", {}, false);
    EXPECT_TRUE (dialog.getOkButton().isVisible());
    EXPECT_EQ (dialog.getOkButton().getButtonText(), "Delete");
    // Even with a confirm button the focus starts on Close when there is no field, so Return
    // straight after opening does not confirm.
    EXPECT_TRUE (dialog.getCloseButton().hasKeyboardFocus (false));
    EXPECT_EQ (dialog.getName(), "Delete preset");
    EXPECT_EQ (dialog.getTitleLabel().getText(), "Delete preset");
    EXPECT_EQ (dialog.getMessageLabel().getText(), "Really?");
}

TEST_F (DialogTest, ConfirmPassesTheFieldTextUntrimmedAndLeavesClosingToTheCallback)
{
    std::vector<juce::String> confirmed;
    // Set before show, so show must keep a callback that is already there.
    dialog.onConfirm = [&] (juce::String text)
    { confirmed.push_back (text); };
    showWithField();

    auto& field = dialog.getTextField();
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getText(), "My space");
    // "My space" has eight characters, so the whole text is selected.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 8)); // typing replaces it

    // Return in the field confirms; the dialog stays open.
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (confirmed.size(), 1u);
    EXPECT_EQ (confirmed.back(), "My space");
    EXPECT_TRUE (dialog.isVisible());

    field.setText ("  spaced  ", false);
    dialog.getOkButton().triggerClick();
    // triggerClick posts the click as a message, so nothing is confirmed until the loop has run.
    pumpMessages();
    ASSERT_EQ (confirmed.size(), 2u);
    EXPECT_EQ (confirmed.back(), "  spaced  ");

    field.setText ({}, false);
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (confirmed.size(), 3u);
    // Empty text is passed on like any other; judging the name is up to the callback.
    EXPECT_EQ (confirmed.back(), "");

    // A callback that closes the dialog: onConfirm is gone afterwards.
    dialog.onConfirm = [&] (juce::String text)
    {
        // close clears onConfirm while this very lambda is running. Using the captured vector
        // afterwards checks that the running callback outlives that.
        dialog.close();
        confirmed.push_back (text);
    };
    field.setText ("last", false);
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (confirmed.size(), 4u);
    EXPECT_EQ (confirmed.back(), "last");
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (static_cast<bool> (dialog.onConfirm));
}

TEST_F (DialogTest, ConfirmWithoutCallbackDoesNothing)
{
    showWithField();
    // With no callback there is nothing to call and nobody to close the dialog, so it has to stay
    // open and modal.
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isCurrentlyModal());
}

TEST_F (DialogTest, EscapeWithoutModifiersClosesWithModifiersDoesNot)
{
    showPlain();
    for (const auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        // False hands the key on to the parent components; a dialog that swallowed it would hide
        // it from them.
        EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
        EXPECT_TRUE (dialog.isVisible());
    }

    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isCurrentlyModal());

    // Through the window: Escape on the focused Close button reaches the dialog.
    showPlain();
    // The Close button has the focus here and makes no use of Escape, so the key travels up to the
    // dialog.
    pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (dialog.isVisible());

    // Escape in the field closes without confirming.
    int confirmations = 0;
    dialog.onConfirm = [&] (juce::String)
    { ++confirmations; };
    showWithField();
    pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (confirmations, 0);
    // Closing drops the callback even if it was never called, so it cannot fire for a later,
    // unrelated dialog.
    EXPECT_FALSE (static_cast<bool> (dialog.onConfirm));
}

TEST_F (DialogTest, CloseButtonAnswersReturnAndSpace)
{
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        showPlain();
        ASSERT_TRUE (dialog.getCloseButton().hasKeyboardFocus (false));
        pressKey (juce::KeyPress (key));
        // The button's click may land through the message loop, so this waits for the dialog to
        // disappear. The key code is printed to tell which of the two keys failed.
        EXPECT_TRUE (pumpUntil ([&]
                                { return ! dialog.isVisible(); }))
            << key;
    }
}

TEST_F (DialogTest, FocusGoesBackToTheGivenComponent)
{
    showWithField();
    EXPECT_FALSE (opener.hasKeyboardFocus (false));
    dialog.close();
    EXPECT_TRUE (opener.hasKeyboardFocus (false));

    // A target deleted while the dialog was open: the focus goes nowhere in particular.
    auto doomed = std::make_unique<juce::TextButton> ("Doomed");
    canvas.addAndMakeVisible (*doomed);
    doomed->setBounds (240, 10, 80, 30);
    dialog.show ("T", "M", doomed.get(), {}, {}, false);
    // Deletes the component the dialog was told to return the focus to; close then has to cope
    // with a target that is gone.
    doomed.reset();
    dialog.close();
    EXPECT_FALSE (dialog.isVisible());
}

// As when the popup menu whose choice opened the dialog closes: the
// framework gives the focus back to the component that had it before the
// menu, behind the dialog.
TEST_F (DialogTest, AFocusHandedToAComponentBehindTheOpenDialogComesBack)
{
    for (const bool withField : { true, false })
    {
        SCOPED_TRACE (withField ? "with the field" : "without the field");
        withField ? showWithField() : showPlain();
        // The cast gives both branches the common type juce::Component&, without which the
        // conditional could not bind to one reference.
        juce::Component& expected = withField ? static_cast<juce::Component&> (dialog.getTextField()) : dialog.getCloseButton();

        outside.grabKeyboardFocus();
        // The expected component is the one that had the focus on opening: the field if shown,
        // otherwise Close. The return may take a few messages, hence the wait.
        EXPECT_TRUE (pumpUntil ([&]
                                { return expected.hasKeyboardFocus (false); },
                                500));

        // Once closed, the dialog leaves the focus alone.
        dialog.close();
        outside.grabKeyboardFocus();
        // Leaves time for a late focus return to show itself before checking that there was none.
        pumpMessages (50);
        EXPECT_TRUE (outside.hasKeyboardFocus (false));
    }
}

TEST_F (DialogTest, WhileOpenInputReachesOnlyTheDialogAndItsAncestors)
{
    // Checked before opening as well, so the block seen below is known to come from the dialog.
    EXPECT_FALSE (outside.isCurrentlyBlockedByAnotherModalComponent());
    showPlain();

    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_TRUE (outside.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (opener.isCurrentlyBlockedByAnotherModalComponent());
    // The ancestors have to stay open to input, since events for the dialog come in through the
    // window that holds it.
    EXPECT_FALSE (canvas.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (window.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (dialog.getCloseButton().isCurrentlyBlockedByAnotherModalComponent());

    EXPECT_TRUE (dialog.canModalEventBeSentToComponent (&canvas));
    EXPECT_TRUE (dialog.canModalEventBeSentToComponent (&window));
    EXPECT_FALSE (dialog.canModalEventBeSentToComponent (&outside));
    // No component at all counts as outside the dialog.
    EXPECT_FALSE (dialog.canModalEventBeSentToComponent (nullptr));

    // A real click on the dimmed backdrop does nothing.
    int confirmations = 0;
    dialog.onConfirm = [&] (juce::String)
    { ++confirmations; };
    auto* peer = window.getPeer();
    const auto time = juce::Time::currentTimeMillis();
    // In an area of 800 by 500 the panel covers x 100 to 700 and y 40 to 460, so this point lies
    // on the backdrop.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 20.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 20.0f, 20.0f }, juce::ModifierKeys(), 1.0f, 0.0f, time + 10);
    pumpMessages();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (confirmations, 0);

    dialog.close();
    EXPECT_FALSE (outside.isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F (DialogTest, AnotherWindowOfTheProcessStaysUsableWhileTheDialogIsOpen)
{
    // A second plug-in instance's editor in the same host process is a
    // window of its own; one instance's dialog must not freeze it.
    twk::test::TestWindow otherWindow { 300, 200 };
    otherWindow.setTopLeftPosition (900, 40);
    juce::TextButton otherButton { "Other" };
    otherWindow.addAndMakeVisible (otherButton);
    otherButton.setBounds (10, 10, 100, 30);
    int otherClicks = 0;
    otherButton.onClick = [&]
    { ++otherClicks; };

    showPlain();
    EXPECT_FALSE (otherButton.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (outside.isCurrentlyBlockedByAnotherModalComponent());

    // The click goes through the second window's own peer, so its position is relative to that
    // window: (30, 20) lies inside the button at (10, 10) with size 100 by 30.
    auto* peer = otherWindow.getPeer();
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 30.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 30.0f, 20.0f }, juce::ModifierKeys(), 1.0f, 0.0f, time + 10);
    pumpMessages();
    EXPECT_EQ (otherClicks, 1);
    // The click elsewhere must not dismiss the dialog either.
    EXPECT_TRUE (dialog.isCurrentlyModal());
}

TEST_F (DialogTest, ShowingAnOpenDialogReplacesItsContentAndStaysModal)
{
    showWithField();
    // The second call also names a new focus target, outside instead of opener, and the check
    // after closing shows that the later one counts.
    dialog.show ("Preset action failed", "Could not write.", &outside, {}, {}, false);
    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_FALSE (dialog.getTextField().isVisible());
    EXPECT_FALSE (dialog.getOkButton().isVisible());
    EXPECT_EQ (dialog.getTitleLabel().getText(), "Preset action failed");
    EXPECT_TRUE (dialog.getCloseButton().hasKeyboardFocus (false));
    dialog.close();
    EXPECT_TRUE (outside.hasKeyboardFocus (false));
}

TEST_F (DialogTest, TabCyclesWithinTheDialog)
{
    showWithField();
    auto& field = dialog.getTextField();
    ASSERT_TRUE (field.hasKeyboardFocus (false));

    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (dialog.getOkButton().hasKeyboardFocus (false));
    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (dialog.getCloseButton().hasKeyboardFocus (false));
    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    // Backwards from the first control wraps to the last one, so the focus does not leave the
    // dialog in either direction.
    pressKey (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (dialog.getCloseButton().hasKeyboardFocus (false));
}
} // namespace
