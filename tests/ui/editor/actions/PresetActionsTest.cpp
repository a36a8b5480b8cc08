// The editor's preset actions: the preset box, previous and next, reset, and
// saving, updating, renaming and deleting user presets through the preset
// menu and the in-window dialog, with every failure reported unchanged.

#include "ActionsTestSupport.h"

#include "ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
using namespace editor::actions::test;

// Drives the preset actions through the box, the buttons and the menu result handler, then
// compares the processor, the box, the status line, the dialog and the files on disk. The helpers
// bring the editor into a known state: a preset is loaded in the processor first and the box
// refreshed after it, because the box is a separate view that can lag behind. Factory presets take
// the indices 0 to 11 and user presets follow from 12 in name order, so "Air" is 12 and "Bright"
// 13, while -1 stands for "Custom". Actions with a dialog run in two steps: the menu result opens
// it and attaches a confirm action, and OK runs that action.
class PresetActions : public ActionsTest
{
protected:
    juce::ComboBox& box() { return Access::presetBox (editor()); }
    twk::Dialog& dialog() { return Access::dialog (editor()); }
    twk::ActionButton& actionsButton() { return Access::presetActionsButton (editor()); }

    /** Makes the current preset "Custom" while keeping the given user presets:
        a preset saved and deleted again leaves nothing selected. */
    void makeCustom()
    {
        ASSERT_TRUE (processor().saveUserPreset ("Zz scratch").wasOk());
        ASSERT_TRUE (processor().deleteUserPreset().wasOk());
        // The two calls above went to the processor directly, so the box has to be brought up to
        // date before a test looks at it.
        editor().refreshPresetBox();
        ASSERT_EQ (processor().getCurrentPresetIndex(), -1);
    }

    // Loads through the processor, not through the box, so the box's own change handler is not
    // what a test depends on for its starting point. The index must exist: 0 to 11, or from 12 on
    // for user presets already added.
    void selectPreset (int index)
    {
        processor().loadPreset (index);
        editor().refreshPresetBox();
        // A failed ASSERT in a helper leaves the helper, not the test that called it, so the test
        // goes on and may report further failures.
        ASSERT_EQ (processor().getCurrentPresetIndex(), index);
    }

    /** The dialog's text as typed by the user, then its OK button clicked. */
    void typeAndConfirm (const juce::String& text)
    {
        ASSERT_TRUE (dialog().isVisible());
        // Replaces the whole text, including a suggested name. The delete dialog hides this field,
        // so for that dialog the text has no part in the outcome and the click on OK is what
        // counts.
        dialog().getTextField().setText (text, false);
        click (dialog().getOkButton());
    }

    // Reads the plain value in the parameter's own units, such as 12.0 for "decay", not the
    // normalised 0 to 1 value. The id must name an existing parameter, since the returned pointer
    // is used unchecked.
    float parameterValue (const char* id) { return processor().parameters.getRawParameterValue (id)->load(); }
};

TEST_F (PresetActions, PreviousAndNextWrapAlsoFromCustom)
{
    addUserPresets ({ "Air", "Bright" });
    // 12 factory presets and the 2 just added.
    ASSERT_EQ (box().getNumItems(), 14);

    const struct
    {
        const char* what;
        int start; // -1: "Custom"
        bool next;
        // The expected entries match adding the step to the index and wrapping at 14. From
        // "Custom", next gives -1 + 1 = 0, and previous gives -1 - 1 + 14 = 12, the last entry but
        // one. From 13, next gives 14, which wraps to 0.
        int expected;
    } cases[] = {
        { "previous from Custom", -1, false, 12 },
        { "next from Custom", -1, true, 0 },
        { "previous from the first entry", 0, false, 13 },
        { "next from the last entry", 13, true, 0 },
        { "next inside the list", 5, true, 6 },
        { "previous from the first user preset", 12, false, 11 },
        { "next from the last factory preset", 11, true, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.start < 0)
            makeCustom();
        else
            selectPreset (c.start);

        // Checked again in each round because makeCustom adds and removes a preset. A leftover
        // entry would move the point where the index wraps.
        ASSERT_EQ (box().getNumItems(), 14);
        click (c.next ? Access::nextPresetButton (editor()) : Access::previousPresetButton (editor()));

        EXPECT_EQ (processor().getCurrentPresetIndex(), c.expected);
        EXPECT_EQ (box().getSelectedItemIndex(), c.expected);
        // The list of names carries a group in front, as in "User / Air", while
        // getCurrentPresetName gives the bare "Air". The box shows the longer form, so it is
        // compared with the list.
        EXPECT_EQ (box().getText(), processor().getPresetNames()[c.expected]);
        EXPECT_EQ (Access::shownPresetIndex (editor()), c.expected);
    }
}

TEST_F (PresetActions, StepsWithOnlyTheFactoryPresets)
{
    ASSERT_EQ (box().getNumItems(), 12);
    selectPreset (0);

    click (Access::previousPresetButton (editor()));
    EXPECT_EQ (processor().getCurrentPresetIndex(), 11);
    EXPECT_EQ (box().getText(), "Atmosphere / Long night");
    // Shows that the sound was loaded as well, not just the selection moved.
    EXPECT_FLOAT_EQ (parameterValue ("decay"), 12.0f);

    click (Access::nextPresetButton (editor()));
    EXPECT_EQ (processor().getCurrentPresetIndex(), 0);
    EXPECT_EQ (box().getText(), "Initial light");
}

TEST_F (PresetActions, TheBoxLoadsWhatIsChosenAndStaysOnAnEntryThatCannotLoad)
{
    addUserPresets ({ "Air", "Bright" });
    selectPreset (0);

    // A synchronous notification runs the box's change handler before the call returns, so the
    // results can be checked without pumping messages.
    box().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (processor().getCurrentPresetIndex(), 3);
    EXPECT_EQ (processor().getCurrentPresetName(), "Keys / Glass chamber");
    EXPECT_FLOAT_EQ (parameterValue ("mode"), 1.0f); // Chamber
    EXPECT_EQ (Access::shownPresetIndex (editor()), 3);

    box().setSelectedItemIndex (12, juce::sendNotificationSync);
    EXPECT_EQ (processor().getCurrentPresetName(), "Air");
    EXPECT_EQ (Access::shownPresetIndex (editor()), 12);

    // Another program removes a file after the box was filled: choosing it
    // changes nothing, and the box stays where the user put it.
    ASSERT_TRUE (presets.folder.getChildFile ("Bright.vesperin").deleteFile());
    box().setSelectedItemIndex (13, juce::sendNotificationSync);
    EXPECT_EQ (processor().getCurrentPresetName(), "Air");
    // The box stands on 13 but the editor still records 12 as the preset it shows, because nothing
    // was loaded.
    EXPECT_EQ (Access::shownPresetIndex (editor()), 12);
    // A tick makes the box follow when the processor's preset has changed. Here it has not, so the
    // tick must not pull the box back to 12.
    fixture->tick();
    EXPECT_EQ (box().getSelectedItemIndex(), 13);
    EXPECT_FALSE (dialog().isVisible());
}

TEST_F (PresetActions, ResetRestoresEveryDefaultAndTheBoxFollowsAtTheNextTick)
{
    addUserPresets ({ "Air" });
    selectPreset (12);

    for (auto* id : parameterIds)
    {
        auto* parameter = processor().parameters.getParameter (id);
        // Moves each parameter to the end of its normalised range that is further from its
        // default: a default of 0.3 goes to 1.0, one of 0.7 to 0.0. Every value then differs from
        // its default, and one the reset misses is noticed.
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    }

    click (Access::resetButton (editor()));

    for (auto* id : parameterIds)
    {
        auto* parameter = processor().parameters.getParameter (id);
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
    }

    EXPECT_EQ (Access::statusLabel (editor()).getText(), "Default sound restored.");
    EXPECT_EQ (Access::statusHoldTicks (editor()), VesperinEditor::statusHoldDuration);
    // The reset also selects the first factory preset in the processor, while the box still shows
    // the old entry until the tick below.
    EXPECT_EQ (processor().getCurrentPresetIndex(), 0);
    EXPECT_EQ (box().getText(), "User / Air"); // not reloaded by the reset itself

    fixture->tick();
    EXPECT_EQ (box().getSelectedItemIndex(), 0);
    EXPECT_EQ (box().getText(), "Initial light");
    // The tick that updates the box must not replace the message, whose hold time is still
    // running.
    EXPECT_EQ (Access::statusLabel (editor()).getText(), "Default sound restored.");
}

// The whole path a person takes: the preset-actions button, the menu's first
// item, the dialog with its suggested name, a typed name with blanks around
// it, Return.
TEST_F (PresetActions, SavingANewUserPresetEndToEnd)
{
    // The button gets the focus first, since the end of the test expects the focus to come back to
    // it when the dialog closes.
    ASSERT_TRUE (focus (actionsButton()));
    click (actionsButton());

    auto* menu = waitForMenuWindow();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (&menu->getLookAndFeel(), static_cast<juce::LookAndFeel*> (&Access::lookAndFeel (editor())));
    chooseFromOpenMenu (*menu, 1);
    // The menu delivers its result through the message queue, so the dialog is not open yet when
    // the choice has been made.
    ASSERT_TRUE (pumpUntil ([this]
                            { return dialog().isVisible(); }));

    EXPECT_EQ (dialog().getTitleLabel().getText(), "Save your space");
    EXPECT_EQ (dialog().getMessageLabel().getText(),
               "Save the current sound as a Vesperin user preset.\nFactory presets remain available in the preset menu.");
    EXPECT_TRUE (dialog().getTextField().isVisible());
    EXPECT_EQ (dialog().getTextField().getText(), "My space");
    // The range covers all 8 characters of "My space", so the first thing typed replaces the
    // suggestion.
    EXPECT_EQ (dialog().getTextField().getHighlightedRegion(), juce::Range<int> (0, 8));
    EXPECT_TRUE (dialog().getOkButton().isVisible());
    EXPECT_EQ (dialog().getOkButton().getButtonText(), "Save preset");
    EXPECT_TRUE (waitForFocus (dialog().getTextField()));
    EXPECT_TRUE (dialog().isCurrentlyModal());

    // Typing replaces the selected suggestion.
    dialog().getTextField().insertTextAtCaret ("  Wide hall  ");
    // The field keeps the blanks as typed. They are removed on saving, as the file name "Wide
    // hall.vesperin" below shows.
    EXPECT_EQ (dialog().getTextField().getText(), "  Wide hall  ");
    // The key goes to the window and from there to the focused component, which is why the focus
    // was awaited above.
    pressKeyInWindow (editor(), juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([this]
                            { return ! dialog().isVisible(); }));

    EXPECT_EQ (presets.fileNames(), juce::StringArray ("Wide hall.vesperin"));
    EXPECT_EQ (processor().getCurrentPresetName(), "Wide hall");
    // The first index after the factory presets 0 to 11, as this is the one user preset.
    EXPECT_EQ (processor().getCurrentPresetIndex(), 12);
    EXPECT_EQ (box().getNumItems(), 13);
    EXPECT_EQ (box().getSelectedItemIndex(), 12);
    EXPECT_EQ (box().getText(), "User / Wide hall");
    EXPECT_EQ (Access::shownPresetIndex (editor()), 12);
    EXPECT_EQ (Access::statusLabel (editor()).getText(), "Preset library updated.");
    EXPECT_EQ (Access::statusHoldTicks (editor()), VesperinEditor::statusHoldDuration);
    EXPECT_FALSE (dialog().isCurrentlyModal());
    // The confirm action is dropped once it has run, so a later use of the same dialog cannot save
    // again.
    EXPECT_FALSE (static_cast<bool> (dialog().onConfirm));
    EXPECT_TRUE (waitForFocus (actionsButton()));

    // The message stays for its 75 ticks, then the mode line returns.
    fixture->tick (VesperinEditor::statusHoldDuration);
    EXPECT_EQ (Access::statusLabel (editor()).getText(), "Preset library updated.");
    // The message is still there after tick 75, so tick 76 is the first one that may replace it.
    fixture->tick();
    EXPECT_EQ (Access::statusLabel (editor()).getText(), "Vesperin 0.1.2   /   Reverb adds to dry");
}

TEST_F (PresetActions, EachFailureIsShownUnchangedAndChangesNothingElse)
{
    // A path whose parent, "a file", is made a regular file when a case asks for it. A folder
    // cannot be created below a regular file.
    const auto blockedFolder = presets.folder.getChildFile ("a file").getChildFile ("Presets");

    const struct
    {
        const char* what;
        int menuItem; // 1 save as new, 3 rename
        int selected; // the preset index current when the menu is used
        bool blockFolder; // the preset folder cannot be made
        const char* typed;
        // A null message marks the case whose text comes from the framework and can differ between
        // systems, so it is fetched while the test runs.
        const char* message; // null: the framework's own message
    } cases[] = {
        { "save with a blank name", 1, 0, false, "   ", "Use a name containing letters or numbers." },
        { "save under a name that exists while a factory preset is selected", 1, 4, false, " Air ", "That preset name already exists. Select it before updating." },
        { "save when the preset folder cannot be made", 1, 0, true, "Night", nullptr },
        { "rename to a blank name", 3, 12, false, "  ", "Enter a valid preset name." },
        { "rename to a name that exists", 3, 12, false, "Bright", "That preset name already exists." },
        { "delete with a factory preset selected", 4, 2, false, "", "Select a user preset first. Factory presets are read-only." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The presets have to be written to the usable folder, so the path is set before they are
        // added and blocked only afterwards.
        ScopedPresetFolder::point (presets.folder.getFullPathName());
        addUserPresets ({ "Air", "Bright" });
        selectPreset (c.selected);

        // A file where the folder's parent should be: creating the folder fails.
        if (c.blockFolder)
        {
            ASSERT_TRUE (blockedFolder.getParentDirectory().replaceWithText ("not a folder"));
            ScopedPresetFolder::point (blockedFolder.getFullPathName());
        }

        fixture->tick(); // settle the status line

        // Makes the same call fail on the same path to learn the text to expect. This runs only
        // when the case has no message of its own.
        const auto expected = c.message != nullptr ? juce::String (c.message) : blockedFolder.createDirectory().getErrorMessage();
        // An empty message would mean that the folder could be created after all, and the case
        // would then test nothing.
        ASSERT_TRUE (expected.isNotEmpty());
        // Taken after the presets, the selection and the tick are in place, so that any later
        // difference comes from the failed action.
        const auto filesBefore = presets.fileNames();
        const auto presetBefore = processor().getCurrentPresetName();
        const auto indexBefore = processor().getCurrentPresetIndex();
        const auto itemsBefore = box().getNumItems();
        const auto selectedBefore = box().getSelectedItemIndex();
        const auto statusBefore = Access::statusLabel (editor()).getText();

        // Calls the handler directly, without a menu window. That makes the last case possible,
        // since the menu itself disables "Delete" while a factory preset is selected.
        Actions::presetMenuResult (editor(), c.menuItem);
        typeAndConfirm (c.typed);

        EXPECT_TRUE (dialog().isVisible());
        EXPECT_TRUE (dialog().isCurrentlyModal());
        // The dialog that asked for the name now shows the report: its title and message change,
        // and the field and OK disappear.
        EXPECT_EQ (dialog().getTitleLabel().getText(), "Preset action failed");
        EXPECT_EQ (dialog().getMessageLabel().getText(), expected);
        EXPECT_FALSE (dialog().getOkButton().isVisible());
        EXPECT_FALSE (dialog().getTextField().isVisible());
        EXPECT_FALSE (static_cast<bool> (dialog().onConfirm));
        EXPECT_TRUE (waitForFocus (dialog().getCloseButton()));

        EXPECT_EQ (presets.fileNames(), filesBefore);
        EXPECT_EQ (processor().getCurrentPresetName(), presetBefore);
        EXPECT_EQ (processor().getCurrentPresetIndex(), indexBefore);
        EXPECT_EQ (box().getNumItems(), itemsBefore);
        EXPECT_EQ (box().getSelectedItemIndex(), selectedBefore);
        EXPECT_EQ (Access::statusLabel (editor()).getText(), statusBefore);
        // A success message would have started the hold time, so zero means that none was shown.
        EXPECT_EQ (Access::statusHoldTicks (editor()), 0);

        // Confirming the report does nothing; Close returns to the menu button.
        click (dialog().getCloseButton());
        EXPECT_FALSE (dialog().isVisible());
        EXPECT_TRUE (waitForFocus (actionsButton()));

        ScopedPresetFolder::point (presets.folder.getFullPathName());

        // Empties the folder for the next case, which adds "Air" and "Bright" again and relies on
        // their being 12 and 13.
        for (const auto& file : presets.files())
            file.deleteFile();
    }
}

TEST_F (PresetActions, AFailedUpdateIsReportedWithoutTouchingTheBox)
{
    addUserPresets ({ "Air" });
    selectPreset (12);
    fixture->tick();

    // A file where the folder's parent should be: the folder cannot be made.
    const auto blockedFolder = presets.folder.getChildFile ("a file").getChildFile ("Presets");
    ASSERT_TRUE (blockedFolder.getParentDirectory().replaceWithText ("not a folder"));
    // Fetched before the action from the same failing call, so the comparison holds whatever text
    // the system gives.
    const auto expected = blockedFolder.createDirectory().getErrorMessage();
    ASSERT_TRUE (expected.isNotEmpty());
    ScopedPresetFolder::point (blockedFolder.getFullPathName());

    // Updating asks nothing: the save is tried at once and the dialog appears just to report the
    // failure.
    Actions::presetMenuResult (editor(), 2);
    // The failure has been handled by now, so the path can be set back before the checks.
    ScopedPresetFolder::point (presets.folder.getFullPathName());

    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().getTitleLabel().getText(), "Preset action failed");
    EXPECT_EQ (dialog().getMessageLabel().getText(), expected);
    EXPECT_FALSE (dialog().getOkButton().isVisible());
    EXPECT_FALSE (static_cast<bool> (dialog().onConfirm));
    EXPECT_EQ (box().getSelectedItemIndex(), 12);
    // The blocked path has no presets to list, so a box refilled after the failure would lose
    // "Air" and drop from 13 entries to 12.
    EXPECT_EQ (box().getNumItems(), 13);
    EXPECT_EQ (Access::statusHoldTicks (editor()), 0);
    dialog().close();
}

// A failure report replaces whatever dialog is open; a confirm action still
// attached to it must not survive, or OK on the report would save again.
TEST_F (PresetActions, AFailureReportDropsAnAttachedConfirmAction)
{
    Actions::presetMenuResult (editor(), 1);
    // Makes sure there is an action to drop. Without it the check after the report would pass for
    // the wrong reason.
    ASSERT_TRUE (static_cast<bool> (dialog().onConfirm));

    // Hands the editor a failed result directly, while the save dialog is open, so no file
    // operation has to fail for this.
    editor().handlePresetResult (juce::Result::fail ("The preset could not be written."));

    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().getMessageLabel().getText(), "The preset could not be written.");
    EXPECT_FALSE (static_cast<bool> (dialog().onConfirm));
    EXPECT_FALSE (dialog().getTextField().isVisible());
    EXPECT_TRUE (presets.fileNames().isEmpty());
    dialog().close();
}

TEST_F (PresetActions, UpdateSavesTheSelectedPresetAgainWithoutADialog)
{
    addUserPresets ({ "Air", "Bright" });
    selectPreset (12);
    // Changes the sound after loading, so the file can only contain 77 if the update wrote the
    // current values.
    setParameter (processor(), "amount", 77.0f);

    Actions::presetMenuResult (editor(), 2);

    EXPECT_FALSE (dialog().isVisible());
    // The same two names as before: the update overwrote "Air" and did not add a third file.
    EXPECT_EQ (presets.fileNames(), juce::StringArray ("Air.vesperin", "Bright.vesperin"));

    // Reads the value back from the file instead of the processor, which would show 77 even if
    // nothing had been saved. The file stores the plain value, not the normalised one.
    const auto xml = juce::parseXML (presets.folder.getChildFile ("Air.vesperin"));
    ASSERT_NE (xml, nullptr);
    auto* amount = xml->getChildByAttribute ("id", "amount");
    ASSERT_NE (amount, nullptr);
    EXPECT_FLOAT_EQ (static_cast<float> (amount->getDoubleAttribute ("value")), 77.0f);

    EXPECT_EQ (processor().getCurrentPresetIndex(), 12);
    EXPECT_EQ (box().getSelectedItemIndex(), 12);
    EXPECT_EQ (Access::statusLabel (editor()).getText(), "Preset library updated.");
    EXPECT_EQ (Access::statusHoldTicks (editor()), VesperinEditor::statusHoldDuration);
}

TEST_F (PresetActions, RenameStartsFromTheCurrentNameAndSelectsTheRenamedPreset)
{
    addUserPresets ({ "Air", "Bright" });
    selectPreset (12);

    Actions::presetMenuResult (editor(), 3);
    ASSERT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().getTitleLabel().getText(), "Rename preset");
    EXPECT_EQ (dialog().getMessageLabel().getText(), "Choose a new name for this user preset.");
    EXPECT_EQ (dialog().getTextField().getText(), "Air");
    // All 3 characters of "Air" are selected, so typing replaces the old name.
    EXPECT_EQ (dialog().getTextField().getHighlightedRegion(), juce::Range<int> (0, 3));
    EXPECT_EQ (dialog().getOkButton().getButtonText(), "Rename");

    typeAndConfirm ("  Night room ");

    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (presets.fileNames(), juce::StringArray ("Bright.vesperin", "Night room.vesperin"));
    EXPECT_EQ (processor().getCurrentPresetName(), "Night room");
    EXPECT_EQ (box().getNumItems(), 14);
    // The list is in name order, so "Bright" moves up to 12 and the renamed preset goes from 12 to
    // 13. The selection has to follow the preset, not its old index.
    EXPECT_EQ (box().getSelectedItemIndex(), 13);
    EXPECT_EQ (box().getText(), "User / Night room");
    EXPECT_EQ (Access::statusLabel (editor()).getText(), "Preset library updated.");
    EXPECT_TRUE (waitForFocus (actionsButton()));
}

TEST_F (PresetActions, DeleteQuotesTheNameAndLeavesCustom)
{
    addUserPresets ({ "Air", "Bright" });
    selectPreset (13);

    Actions::presetMenuResult (editor(), 4);
    ASSERT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().getTitleLabel().getText(), "Delete preset?");
    EXPECT_EQ (dialog().getMessageLabel().getText(),
               "Delete \"Bright\" from your user preset library?\nYour current sound will remain in this session.");
    EXPECT_FALSE (dialog().getTextField().isVisible());
    EXPECT_EQ (dialog().getOkButton().getButtonText(), "Delete preset");
    // There is no text field to type in here, so the focus starts on Close.
    EXPECT_TRUE (waitForFocus (dialog().getCloseButton()));

    // Changed while the dialog is open, so the check of "decay" below would notice a delete that
    // loads another preset or the saved values.
    setParameter (processor(), "decay", 5.5f);
    click (dialog().getOkButton());

    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (presets.fileNames(), juce::StringArray ("Air.vesperin"));
    EXPECT_EQ (processor().getCurrentPresetName(), "Custom");
    EXPECT_EQ (processor().getCurrentPresetIndex(), -1);
    EXPECT_EQ (box().getNumItems(), 13);
    // "Custom" is not an entry of the box but the text it shows with nothing selected. A JUCE
    // combo box reports that state as index -1 and id 0.
    EXPECT_EQ (box().getSelectedItemIndex(), -1);
    EXPECT_EQ (box().getSelectedId(), 0);
    EXPECT_EQ (box().getTextWhenNothingSelected(), "Custom");
    EXPECT_FLOAT_EQ (parameterValue ("decay"), 5.5f); // the sound stays
    EXPECT_EQ (Access::statusLabel (editor()).getText(), "Preset library updated.");
    EXPECT_TRUE (waitForFocus (actionsButton()));
}

// The host restores a state naming another user preset (its own preset
// browser, an undo) while the rename or delete dialog is open: OK must not
// act on a preset the dialog did not name.
TEST_F (PresetActions, RenameAndDeleteRefuseWhenTheHostChangedThePresetMeanwhile)
{
    addUserPresets ({ "Air", "Bright" });

    const struct
    {
        const char* what;
        int menuItem;
        const char* message;
    } cases[] = {
        { "rename", 3, "The current preset changed while this dialog was open. Nothing was renamed." },
        { "delete", 4, "The current preset changed while this dialog was open. Nothing was deleted." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        selectPreset (13);
        juce::MemoryBlock brightState;
        // Captures a state that names "Bright", before "Air" becomes the current preset, to play
        // the part of the state a host restores.
        processor().getStateInformation (brightState);
        selectPreset (12);
        fixture->tick();

        Actions::presetMenuResult (editor(), c.menuItem);
        ASSERT_TRUE (dialog().isVisible());

        // The dialog was opened for "Air", and this makes "Bright" current behind it. OK must
        // notice the difference instead of acting on whichever preset is current.
        processor().setStateInformation (brightState.getData(), static_cast<int> (brightState.getSize()));
        fixture->tick(); // the box follows the restored state
        ASSERT_EQ (processor().getCurrentPresetName(), "Bright");
        ASSERT_EQ (processor().getCurrentPresetIndex(), 13);

        typeAndConfirm ("Renamed");

        // Both files are still there, so neither preset was touched. The second case also needs
        // them, as the presets are added once before the loop.
        EXPECT_EQ (presets.fileNames(), juce::StringArray ("Air.vesperin", "Bright.vesperin"));
        EXPECT_EQ (processor().getCurrentPresetName(), "Bright");
        EXPECT_TRUE (dialog().isVisible());
        EXPECT_EQ (dialog().getTitleLabel().getText(), "Preset action failed");
        EXPECT_EQ (dialog().getMessageLabel().getText(), c.message);
        EXPECT_FALSE (static_cast<bool> (dialog().onConfirm));
        // Closes the report so that the next round starts without an open dialog.
        dialog().close();
    }

    // Without such a change the same path still deletes the preset it named.
    selectPreset (12);
    Actions::presetMenuResult (editor(), 4);
    click (dialog().getOkButton());
    EXPECT_EQ (presets.fileNames(), juce::StringArray ("Bright.vesperin"));
}

TEST_F (PresetActions, ClosingAPresetDialogWithoutOkChangesNothing)
{
    addUserPresets ({ "Air", "Bright" });

    const struct
    {
        const char* what;
        int menuItem;
        bool escape;
    } cases[] = {
        { "save, Close", 1, false },
        { "save, Escape in the field", 1, true },
        { "rename, Close", 3, false },
        { "rename, Escape in the field", 3, true },
        { "delete, Close", 4, false },
        { "delete, Escape on Close", 4, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        selectPreset (12);

        Actions::presetMenuResult (editor(), c.menuItem);
        ASSERT_TRUE (dialog().isVisible());
        // A confirm action must be attached now, or finding it gone after closing would prove
        // nothing.
        ASSERT_TRUE (static_cast<bool> (dialog().onConfirm));

        if (c.escape)
        {
            // Escape is sent to the component each dialog focuses first: Close for delete, whose
            // text field is hidden, and the field for the other two. The casts give both branches
            // one common type.
            auto& focused = c.menuItem == 4 ? static_cast<juce::Component&> (dialog().getCloseButton())
                                            : static_cast<juce::Component&> (dialog().getTextField());
            ASSERT_TRUE (waitForFocus (focused));
            pressKeyInWindow (editor(), juce::KeyPress (juce::KeyPress::escapeKey));
            // The return value is not needed, because the visibility check after the branches
            // fails if the dialog did not close in time.
            pumpUntil ([this]
                       { return ! dialog().isVisible(); });
        }
        else
        {
            click (dialog().getCloseButton());
        }

        EXPECT_FALSE (dialog().isVisible());
        // Leaving by Close or Escape must drop the action too, not just hide the dialog, so that
        // it cannot run from a later one.
        EXPECT_FALSE (static_cast<bool> (dialog().onConfirm));
        EXPECT_EQ (presets.fileNames(), juce::StringArray ("Air.vesperin", "Bright.vesperin"));
        EXPECT_EQ (processor().getCurrentPresetName(), "Air");
        EXPECT_EQ (box().getSelectedItemIndex(), 12);
        EXPECT_TRUE (waitForFocus (actionsButton()));
    }
}
} // namespace
