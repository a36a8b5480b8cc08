// The command palette's entries, Ctrl+K, and the help and About dialogs.

#include "ActionsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace editor::actions::test;

using juce::KeyPress;
using juce::ModifierKeys;

// The tests run entries in two ways: directly through run(), and through the open palette with
// typed text and keys.
class EditorCommands : public ActionsTest
{
protected:
    twk::Dialog& dialog() { return Access::dialog (editor()); }
    twk::Commands& palette() { return Access::commands (editor()); }

    // The list is built anew on each call, so it reflects which controls are enabled and which
    // presets exist at that moment.
    juce::StringArray labels()
    {
        juce::StringArray result;

        for (const auto& entry : Actions::commandEntries (editor()))
            result.add (entry.label);

        return result;
    }

    /** Runs the entry with this label from a freshly built list. */
    void run (const juce::String& label)
    {
        // The first entry with the label runs, and the palette is not opened for it. What is
        // tested here is the action alone, without search or focus.
        for (auto& entry : Actions::commandEntries (editor()))
            if (entry.label == label)
            {
                entry.action();
                pumpMessages (30); // posted clicks
                return;
            }

        // Reached when no label matched. ADD_FAILURE records it and lets the test go on, so a
        // mistyped label cannot pass unnoticed.
        ADD_FAILURE() << "no entry " << label;
    }

    // Raw parameter values are floats; 0.5 and above counts as on.
    bool parameterOn (const char* id) { return processor().parameters.getRawParameterValue (id)->load() >= 0.5f; }
};

// Nine labels in the order the list is built. Whole lists are compared, so the order and the
// spaces around the slash matter.
const juce::StringArray fixedLabels {
    "Help and keyboard shortcuts",
    "Theme   /   Midnight",
    "Theme   /   Porcelain",
    "Theme   /   High Contrast",
    "Toggle reduced motion",
    "Toggle solo reverb",
    "Toggle Delta audition",
    "Preset actions",
    "About Vesperin",
};

juce::StringArray editLabels (std::initializer_list<const char*> names)
{
    juce::StringArray result;

    for (auto* name : names)
        result.add (juce::String ("Edit   /   ") + name);

    return result;
}

TEST_F (EditorCommands, ListsTheFixedEntriesThenEnabledControlsThenEveryPreset)
{
    // Two user presets follow the 12 built-in ones, which makes 14.
    addUserPresets ({ "Air", "Bright" });

    juce::StringArray expected (fixedLabels);
    expected.addArray (editLabels ({ "Reverb", "Decay", "Pre-delay", "Width", "Tone", "Low cut / 24 dB", "High cut / 24 dB", "Unmask", "Sensitivity", "Attack", "Release" }));

    for (const auto& name : processor().getPresetNames())
        expected.add ("Preset   /   " + name);

    // 9 fixed, 11 edit and 14 preset labels make 34. Position 32 is then the thirteenth preset,
    // the first one saved by this test.
    ASSERT_EQ (expected.size(), 9 + 11 + 14);
    EXPECT_EQ (expected[9 + 11 + 12], "Preset   /   User / Air");
    EXPECT_EQ (labels(), expected);

    // With unmasking off the timer disables the unmask group; those four
    // controls are left out.
    setParameter (processor(), "enabled", 0.0f);
    // Writing the parameter is not enough: the tick is what disables the controls. After it, 9 + 7
    // + 14 = 30 entries remain.
    fixture->tick();
    juce::StringArray withoutUnmask (fixedLabels);
    withoutUnmask.addArray (editLabels ({ "Reverb", "Decay", "Pre-delay", "Width", "Tone", "Low cut / 24 dB", "High cut / 24 dB" }));

    for (const auto& name : processor().getPresetNames())
        withoutUnmask.add ("Preset   /   " + name);

    EXPECT_EQ (labels(), withoutUnmask);

    // The palette receives the same list.
    Access::showCommands (editor());
    ASSERT_TRUE (palette().isVisible());
    ASSERT_EQ (palette().getNumRows(), withoutUnmask.size());

    for (int row = 0; row < withoutUnmask.size(); ++row)
        EXPECT_EQ (palette().getNameForRow (row), withoutUnmask[row]) << row;
}

TEST_F (EditorCommands, PresetEntriesLoadTheirIndexAndRefreshTheBox)
{
    addUserPresets ({ "Air", "Bright" });
    auto entries = Actions::commandEntries (editor());
    // 34 entries minus 14 presets gives 20, the position of preset 0.
    const auto firstPreset = entries.size() - 14;

    // Jumps back and forth between built-in and user presets, and ends on 12 so that Air is the
    // current one for the checks after the loop.
    for (const int index : { 7, 13, 0, 12 })
    {
        entries[firstPreset + static_cast<size_t> (index)].action();
        EXPECT_EQ (processor().getCurrentPresetIndex(), index);
        EXPECT_EQ (Access::presetBox (editor()).getSelectedItemIndex(), index);
        EXPECT_EQ (Access::shownPresetIndex (editor()), index);
    }

    EXPECT_EQ (processor().getCurrentPresetName(), "Air");

    // An entry keeps the index it was built with; once that preset is gone
    // from the list the processor ignores it.
    ASSERT_TRUE (presets.folder.getChildFile ("Bright.vesperin").deleteFile());
    editor().refreshPresetBox();
    // With Bright gone the valid indices are 0 to 12, so the old index 13 is refused and Air stays
    // loaded.
    entries[firstPreset + 13].action();
    EXPECT_EQ (processor().getCurrentPresetName(), "Air");
    EXPECT_EQ (Access::presetBox (editor()).getNumItems(), 13);
}

TEST_F (EditorCommands, FixedEntriesRunTheirActions)
{
    // Theme indices follow the order of the labels: Midnight 0, Porcelain 1, High Contrast 2.
    run ("Theme   /   High Contrast");
    EXPECT_EQ (Access::lookAndFeel (editor()).theme, 2);
    EXPECT_EQ (processor().editorTheme.load(), 2);
    run ("Theme   /   Porcelain");
    EXPECT_EQ (Access::lookAndFeel (editor()).theme, 1);
    run ("Theme   /   Midnight");
    EXPECT_EQ (Access::lookAndFeel (editor()).theme, 0);

    run ("Toggle reduced motion");
    EXPECT_TRUE (Access::reducedMotionToggle (editor()).getToggleState());
    EXPECT_TRUE (processor().reducedMotion.load());

    run ("Toggle solo reverb");
    EXPECT_TRUE (parameterOn ("solo"));
    // Run a second time to show that the entry flips the parameter rather than setting it.
    run ("Toggle solo reverb");
    EXPECT_FALSE (parameterOn ("solo"));

    run ("Toggle Delta audition");
    EXPECT_TRUE (parameterOn ("delta"));
    run ("Toggle Delta audition");
    EXPECT_FALSE (parameterOn ("delta"));

    run ("Preset actions");
    auto* menu = waitForMenuWindow();
    ASSERT_NE (menu, nullptr);
    // Compares addresses: the menu has to use the editor's own look-and-feel object, which is the
    // one carrying the theme.
    EXPECT_EQ (&menu->getLookAndFeel(), static_cast<juce::LookAndFeel*> (&Access::lookAndFeel (editor())));
    closeAllMenus();

    run ("Help and keyboard shortcuts");
    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().getTitleLabel().getText(), "A little room to breathe");

    // Opened while the help dialog is still up; both use the same dialog component, which just
    // takes the new title.
    run ("About Vesperin");
    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().getTitleLabel().getText(), "Vesperin");
    dialog().close();
}

TEST_F (EditorCommands, SoloWhileDeltaIsOnOnlyExplains)
{
    setParameter (processor(), "delta", 1.0f);
    fixture->tick(); // the interlock disables Solo
    ASSERT_FALSE (Access::soloButton (editor()).isEnabled());

    // The entry stays in the list while the button is disabled. Running it leaves parameter and
    // button alone and posts an explanation with a full hold.
    run ("Toggle solo reverb");

    EXPECT_FALSE (parameterOn ("solo"));
    EXPECT_FALSE (Access::soloButton (editor()).getToggleState());
    EXPECT_EQ (Access::statusLabel (editor()).getText(), "Exit Delta before using Solo.");
    EXPECT_EQ (Access::statusHoldTicks (editor()), VesperinEditor::statusHoldDuration);
}

TEST_F (EditorCommands, AnEditEntryOpensTheControlsValueBoxWithTheFocus)
{
    auto& decay = Access::control (editor(), 1);
    ASSERT_EQ (decay.getName(), "Decay");

    Access::showCommands (editor());
    ASSERT_TRUE (waitForFocus (palette().getSearchBox()));
    // Typed in lower case against a label with capitals: the search ignores case, and this text
    // leaves one row for Return to run.
    palette().getSearchBox().insertTextAtCaret ("edit   /   decay");
    ASSERT_TRUE (pumpUntil ([this]
                            { return palette().getNumRows() == 1; }));
    pressKeyInWindow (editor(), KeyPress (KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([this]
                            { return ! palette().isVisible(); }));

    // The slider opens its text editor inside a child of its own, so isParentOf, which looks at
    // any depth, ties the focused editor to this slider.
    auto* focused = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (focused, nullptr);
    EXPECT_TRUE (decay.slider.isParentOf (focused));
}

// Every presentation (knob, bars, number fields) has to open its value box.
TEST_F (EditorCommands, EveryEditEntryOpensItsOwnControlsValueBox)
{
    // Needs the unmask group enabled, as it is in a new editor; a disabled control has no entry,
    // and run() would report a failure.
    for (size_t index = 0; index < Access::numControls (editor()); ++index)
    {
        auto& control = Access::control (editor(), index);
        SCOPED_TRACE (control.getName().toStdString());
        run ("Edit   /   " + control.getName());

        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    auto* focused = juce::Component::getCurrentlyFocusedComponent();
                                    return dynamic_cast<juce::TextEditor*> (focused) != nullptr && control.slider.isParentOf (focused); },
                                1000));
        // true discards the edit, so the value stays and the next control's box is the one that
        // gets the focus.
        control.slider.hideTextBox (true);
        pumpMessages (10);
    }
}

TEST_F (EditorCommands, ThePaletteGivesTheFocusBackToWhereItWasInsideTheEditor)
{
    auto& reset = Access::resetButton (editor());
    ASSERT_TRUE (focus (reset));
    Access::showCommands (editor());
    ASSERT_TRUE (waitForFocus (palette().getSearchBox()));
    palette().close();
    EXPECT_TRUE (waitForFocus (reset));

    // Nothing inside the editor had the focus: the title button gets it.
    juce::TextButton elsewhere ("Elsewhere");
    elsewhere.setBounds (0, 0, 80, 30);
    // A window of its own takes the focus away from the editor, so there is no inner component to
    // go back to.
    showOnDesktop (elsewhere);
    ASSERT_TRUE (focus (elsewhere));

    Access::showCommands (editor());
    palette().close();
    EXPECT_TRUE (waitForFocus (Access::aboutButton (editor())));
    elsewhere.removeFromDesktop();
}

TEST_F (EditorCommands, CtrlKOpensThePaletteWithCtrlAndTheLetterInEitherCase)
{
    const auto ctrl = ModifierKeys::ctrlModifier;
    const auto shift = ModifierKeys::shiftModifier;
    const auto alt = ModifierKeys::altModifier;

    const struct
    {
        const char* what;
        int keyCode;
        int modifiers;
        bool opens;
    } cases[] = {
        { "Ctrl+K as JUCE on Linux reports it (lower case)", 'k', ctrl, true },
        { "Ctrl+K with the upper-case code", 'K', ctrl, true },
        { "Ctrl+Shift+K", 'K', ctrl | shift, true },
        { "Ctrl+Alt+K (other modifiers are not examined)", 'k', ctrl | alt, true },
        { "K alone", 'k', 0, false },
        { "Shift+K", 'K', shift, false },
        { "Alt+K", 'k', alt, false },
        { "Ctrl+J", 'j', ctrl, false },
        { "Ctrl+L", 'l', ctrl, false },
    };

    // The window passes a key press to the focused component and up through its parents, so
    // something inside the editor that takes no text needs the focus.
    ASSERT_TRUE (focus (Access::helpButton (editor())));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The text character is 0, so the decision rests on key code and modifiers.
        const KeyPress key (c.keyCode, ModifierKeys (c.modifiers), 0);
        // The return value tells whether the key was taken, so it has to agree with whether the
        // palette opened.
        EXPECT_EQ (editor().keyPressed (key), c.opens);
        EXPECT_EQ (palette().isVisible(), c.opens);
        palette().close();

        // Delivered by the window to the focused button, which passes it on.
        pressKeyInWindow (editor(), key);
        EXPECT_EQ (palette().isVisible(), c.opens);
        palette().close();
        pumpMessages (10);
    }
}

TEST_F (EditorCommands, CtrlKIsNotTakenWhileAnOverlayIsOpenOrATextFieldHasTheFocus)
{
    const KeyPress ctrlK ('k', ModifierKeys::ctrlModifier, 0);

    // The palette itself is open.
    Access::showCommands (editor());
    ASSERT_TRUE (waitForFocus (palette().getSearchBox()));
    palette().getSearchBox().insertTextAtCaret ("theme");
    pumpMessages (30);
    // Both routes are tried: the direct call must decline the key, and the same key sent through
    // the window must not restart the palette.
    EXPECT_FALSE (editor().keyPressed (ctrlK));
    pressKeyInWindow (editor(), ctrlK);
    pumpMessages (20);
    EXPECT_EQ (palette().getSearchBox().getText(), "theme"); // not reopened, search kept
    palette().close();

    // A dialog is open.
    editor().showAbout();
    ASSERT_TRUE (waitForFocus (dialog().getCloseButton()));
    EXPECT_FALSE (editor().keyPressed (ctrlK));
    pressKeyInWindow (editor(), ctrlK);
    EXPECT_FALSE (palette().isVisible());
    dialog().close();

    // A control's value box has the focus.
    auto& amount = Access::control (editor(), 0);
    amount.slider.showTextBox();
    ASSERT_TRUE (pumpUntil ([]
                            { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; }));
    EXPECT_FALSE (editor().keyPressed (ctrlK));
    pressKeyInWindow (editor(), ctrlK);
    EXPECT_FALSE (palette().isVisible());
    // false accepts the text in the box, which nobody has edited, instead of discarding it.
    amount.slider.hideTextBox (false);

    // Any other text editor, even outside the editor.
    juce::TextEditor field;
    field.setBounds (0, 0, 120, 30);
    showOnDesktop (field);
    ASSERT_TRUE (focus (field));
    // The focus is looked up for the whole application, so a text field in another window blocks
    // the shortcut too.
    EXPECT_FALSE (editor().keyPressed (ctrlK));
    EXPECT_FALSE (palette().isVisible());

    // No focused component at all counts as no text editor.
    juce::Component::unfocusAllComponents();
    // The focus is dropped before the field leaves the desktop; the assertion below makes sure the
    // null case is really what gets tested.
    field.removeFromDesktop();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_TRUE (editor().keyPressed (ctrlK));
    EXPECT_TRUE (palette().isVisible());
}

TEST_F (EditorCommands, HelpAndAboutShowTheirTextsWithOnlyClose)
{
    // Rows with a null message share their title with an earlier row that already checks the text.
    // focusReturn names the button that gets the focus after closing, whatever had it before.
    const struct
    {
        const char* what;
        std::function<void (VesperinEditor&)> open;
        const char* title;
        const char* message;
        twk::ActionButton& (*focusReturn) (VesperinEditor&);
    } cases[] = {
        { "help button", [] (VesperinEditor& e)
          { Access::helpButton (e).triggerClick(); },
          "A little room to breathe",
          "Start with a space, then set Amount and Decay. Dry stays at full level; Solo reverb auditions the wet bus.\n\n"
          "Unmask makes frequency-dependent room for your source. Delta auditions what it removes.\n\n"
          "Ctrl+K searches presets and actions. Map controls using DAW automation. Tab moves focus. Enter/Space activate buttons. "
          "Ctrl-drag adjusts finely. Double-click resets. Click a value to type. Escape closes dialogs.",
          &Access::helpButton },
        { "help from the settings menu", [] (VesperinEditor& e)
          { Actions::settingsMenuResult (e, 6); },
          "A little room to breathe",
          nullptr,
          &Access::helpButton },
        { "About button", [] (VesperinEditor& e)
          { Access::aboutButton (e).triggerClick(); },
          "Vesperin",
          "Vesperin 0.1.2\nAn adaptive reverb by Tarnwick.\n\n"
          "The dry signal stays at unity and the reverb is added on top; Unmask lowers the reverb where the source plays, so the source stays clear.\n\n"
          "Open-source software under the GNU General Public License, version 3. Built with JUCE.",
          &Access::aboutButton },
        { "About from the palette", [] (VesperinEditor& e)
          {
              Access::showCommands (e);
              Access::commands (e).getSearchBox().setText ("about", true);
          },
          "Vesperin",
          nullptr,
          &Access::aboutButton },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (focus (Access::resetButton (editor())));

        // A preset dialog's confirm callback must not survive into these.
        Actions::presetMenuResult (editor(), 1);
        // Makes sure there is a confirm callback to clear; without one, the check for an empty
        // callback further down would prove nothing.
        ASSERT_TRUE (static_cast<bool> (dialog().onConfirm));

        c.open (editor());

        // Applies to the palette row: the filter has to narrow to one row before runSelected, or
        // another entry could run.
        if (palette().isVisible())
        {
            pumpUntil ([this]
                       { return palette().getNumRows() == 1; });
            palette().runSelected();
        }

        // Button clicks are posted, and the save dialog is already visible, so visibility alone
        // would not show the change. The title does.
        pumpUntil ([&]
                   { return dialog().getTitleLabel().getText() == c.title; });

        EXPECT_TRUE (dialog().isVisible());
        EXPECT_EQ (dialog().getTitleLabel().getText(), c.title);

        if (c.message != nullptr)
        {
            EXPECT_EQ (dialog().getMessageLabel().getText(), c.message);
        }

        EXPECT_FALSE (static_cast<bool> (dialog().onConfirm));
        EXPECT_FALSE (dialog().getOkButton().isVisible());
        EXPECT_FALSE (dialog().getTextField().isVisible());
        EXPECT_TRUE (waitForFocus (dialog().getCloseButton()));

        pressKeyInWindow (editor(), KeyPress (KeyPress::escapeKey));
        EXPECT_FALSE (dialog().isVisible());
        // Reset had the focus before the dialogs opened, so this shows that help and About return
        // it to a fixed button instead of the previous holder.
        EXPECT_TRUE (waitForFocus (c.focusReturn (editor())));
    }
}
} // namespace
