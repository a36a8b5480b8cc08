// The preset and settings menus: their items, ids, enabling and ticks in each
// state, what each result does, that they are drawn with the editor's
// look-and-feel, and that a result arriving after the editor was deleted does
// nothing.

#include "ActionsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace editor::actions::test;

using Menus = ActionsTest;

// Builds the expected menu lines for a given editor state and compares them with what the menu
// builders return, so a changed id, label, tick or enabled flag shows up as a difference in a
// list. The result handlers are then called directly with ids, which needs no window, while two
// tests open real popup windows and pump messages until they appear. The id table in these two
// functions is what the later tests rely on. State carries over from step to step inside a test,
// so the order of the calls matters.
std::vector<MenuLine> expectedPresetMenu (bool userPresetSelected)
{
    return {
        header ("YOUR PRESETS"),
        item (1, "Save as new preset..."),
        item (2, "Update current preset", userPresetSelected),
        separator(),
        item (3, "Rename current preset...", userPresetSelected),
        item (4, "Delete current preset...", userPresetSelected),
    };
}

// The theme ids run from 7 to 9 in theme order, so the theme is the id minus 7: item 9 is theme 2.
// Ids do not follow the order on screen, which is why a result is tested by id and a choice in an
// open menu by position.
std::vector<MenuLine> expectedSettingsMenu (int theme, bool tooltips, bool reducedMotion)
{
    return {
        item (10, "Commands and presets    Ctrl+K"),
        header ("THEME"),
        item (7, "Midnight", true, theme == 0),
        item (8, "Porcelain", true, theme == 1),
        item (9, "High Contrast", true, theme == 2),
        header ("INTERFACE"),
        item (1, "Show tooltips", true, tooltips),
        item (2, "Reduced motion", true, reducedMotion),
        separator(),
        item (3, "Compact window"),
        item (4, "Default window"),
        item (5, "Large window"),
        separator(),
        item (6, "Keyboard and control help"),
    };
}

TEST_F (Menus, PresetMenuOffersUpdateRenameAndDeleteOnlyForAUserPreset)
{
    ASSERT_TRUE (processor().saveUserPreset ("Air").wasOk());
    editor().refreshPresetBox();
    EXPECT_EQ (linesOf (Actions::presetMenu (editor())), expectedPresetMenu (true));

    // The box is not refreshed between this load and the check, so the enabling has to follow the
    // processor's current preset and not the entry the box last showed.
    processor().loadPreset (2);
    EXPECT_EQ (linesOf (Actions::presetMenu (editor())), expectedPresetMenu (false));

    ASSERT_TRUE (processor().saveUserPreset ("Bright").wasOk());
    // Deleting the selected preset selects no other one. The three items must then be disabled
    // although the preset "Air" still exists in the folder.
    ASSERT_TRUE (processor().deleteUserPreset().wasOk()); // now "Custom"
    EXPECT_EQ (linesOf (Actions::presetMenu (editor())), expectedPresetMenu (false));
}

TEST_F (Menus, SettingsMenuTicksTheThemeAndTheTogglesAsTheyStandButNoSize)
{
    EXPECT_EQ (linesOf (Actions::settingsMenu (editor())), expectedSettingsMenu (0, true, false));

    editor().applyTheme (2);
    // With dontSendNotification the toggles change without running their click handlers, so the
    // ticks expected below have to come from the toggle state itself.
    Access::tooltipsToggle (editor()).setToggleState (false, juce::dontSendNotification);
    Access::reducedMotionToggle (editor()).setToggleState (true, juce::dontSendNotification);
    editor().setSize (832, 496); // a size the menu offers, still not ticked
    EXPECT_EQ (linesOf (Actions::settingsMenu (editor())), expectedSettingsMenu (2, false, true));

    editor().applyTheme (1);
    EXPECT_EQ (linesOf (Actions::settingsMenu (editor())), expectedSettingsMenu (1, false, true));
}

TEST_F (Menus, BothMenusOpenOnTheirButtonsInTheEditorsLookAndFeel)
{
    const struct
    {
        const char* what;
        // A pointer to the accessor rather than to a button, so the button is looked up in the
        // current editor when the case runs.
        twk::ActionButton& (*button) (VesperinEditor&);
    } cases[] = {
        { "preset menu", &Access::presetActionsButton },
        { "settings menu", &Access::settingsButton },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        click (c.button (editor()));

        auto* menu = waitForMenuWindow();
        ASSERT_NE (menu, nullptr);
        // Compares addresses: the menu must use the editor's own look-and-feel object, not another
        // instance of the same class. The cast brings both sides to the same base pointer type.
        EXPECT_EQ (&menu->getLookAndFeel(), static_cast<juce::LookAndFeel*> (&Access::lookAndFeel (editor())));
        // Next to its button, not somewhere else on the screen.
        EXPECT_LT (menu->getScreenBounds().getY() - c.button (editor()).getScreenBounds().getBottom(), 40);

        closeAllMenus();
        EXPECT_EQ (findMenuWindow(), nullptr);
        // Closing the menu without a choice must not run an action, so neither of the two panels a
        // settings result can open may be showing.
        EXPECT_FALSE (Access::dialog (editor()).isVisible());
        EXPECT_FALSE (Access::commands (editor()).isVisible());
    }
}

TEST_F (Menus, SettingsResultsReachTheirActions)
{
    auto& tooltips = Access::tooltipsToggle (editor());
    auto& reducedMotion = Access::reducedMotionToggle (editor());
    auto& dialog = Access::dialog (editor());
    auto& commands = Access::commands (editor());

    // The toggles go through their own click handlers, which store the preference.
    Actions::settingsMenuResult (editor(), 1);
    // The toggle's click may still be waiting in the message queue when the call returns, so
    // messages are pumped before the result is read. The sizes and themes below are checked at
    // once, without pumping.
    pumpMessages (30);
    EXPECT_FALSE (tooltips.getToggleState());
    EXPECT_FALSE (processor().tooltips.load());
    EXPECT_EQ (Access::tooltipWindow (editor()), nullptr);

    Actions::settingsMenuResult (editor(), 2);
    pumpMessages (30);
    EXPECT_TRUE (reducedMotion.getToggleState());
    EXPECT_TRUE (processor().reducedMotion.load());

    const struct
    {
        // The default size, id 4, comes last on purpose of the later checks: the loop over unknown
        // ids expects the width to be 1040 still.
        int id, width, height;
    } sizes[] = { { 3, 832, 496 }, { 5, 1248, 744 }, { 4, 1040, 620 } };

    for (const auto& s : sizes)
    {
        Actions::settingsMenuResult (editor(), s.id);
        EXPECT_EQ (editor().getWidth(), s.width) << s.id;
        EXPECT_EQ (editor().getHeight(), s.height) << s.id;
        // The processor holds its own copy of the size, which must follow the editor's at once.
        EXPECT_EQ (processor().editorWidth.load(), s.width) << s.id;
        EXPECT_EQ (processor().editorHeight.load(), s.height) << s.id;
    }

    // Counts down so that the last theme applied is 7 - 7 = 0, the value the loop over unknown ids
    // expects to find unchanged.
    for (int id : { 9, 8, 7 })
    {
        Actions::settingsMenuResult (editor(), id);
        EXPECT_EQ (Access::lookAndFeel (editor()).theme, id - 7);
        EXPECT_EQ (processor().editorTheme.load(), id - 7);
    }

    Actions::settingsMenuResult (editor(), 6);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitleLabel().getText(), "A little room to breathe");
    dialog.close();

    Actions::settingsMenuResult (editor(), 10);
    EXPECT_TRUE (commands.isVisible());
    // A lower limit instead of an exact count, so adding a command does not break this test.
    EXPECT_GT (commands.getNumRows(), 9);
    commands.close();

    // Dismissed (0) and unknown ids do nothing.
    for (int id : { 0, 11, -1, 99 })
    {
        Actions::settingsMenuResult (editor(), id);
        // Gives an action that was wrongly queued time to run before its absence is checked.
        pumpMessages (20);
        EXPECT_FALSE (dialog.isVisible()) << id;
        EXPECT_FALSE (commands.isVisible()) << id;
        // The values from here on are what the steps above left behind: tooltips off, reduced
        // motion on, width 1040 and theme 0. An id mistaken for a toggle, size or theme would
        // disturb one of them.
        EXPECT_FALSE (tooltips.getToggleState()) << id;
        EXPECT_TRUE (reducedMotion.getToggleState()) << id;
        EXPECT_EQ (editor().getWidth(), 1040) << id;
        EXPECT_EQ (Access::lookAndFeel (editor()).theme, 0) << id;
    }

    // Tooltips on again: a fresh tooltip window.
    Actions::settingsMenuResult (editor(), 1);
    pumpMessages (30);
    EXPECT_TRUE (tooltips.getToggleState());
    EXPECT_NE (Access::tooltipWindow (editor()), nullptr);
}

TEST_F (Menus, PresetResultsOutsideTheMenuDoNothing)
{
    ASSERT_TRUE (processor().saveUserPreset ("Air").wasOk());
    editor().refreshPresetBox();

    // The ids just outside the menu's range of 1 to 4, and 0 for a dismissed menu. A user preset
    // is selected, so a wrongly accepted id would have something to act on.
    for (int id : { 0, 5, -1 })
    {
        Actions::presetMenuResult (editor(), id);
        EXPECT_FALSE (Access::dialog (editor()).isVisible()) << id;
        EXPECT_EQ (processor().getCurrentPresetName(), "Air") << id;
        EXPECT_EQ (presets.fileNames(), juce::StringArray ("Air.vesperin")) << id;
        // A successful preset action starts the hold time of the status message. Zero ticks means
        // that no success was reported either.
        EXPECT_EQ (Access::statusHoldTicks (editor()), 0) << id;
    }
}

// The host closes the window while a menu is open and the user then picks an
// item: the result must not reach the deleted editor.
TEST_F (Menus, AResultArrivingAfterTheEditorWasDeletedDoesNothing)
{
    // The preset file lies in the test's folder, outside the fixture, so every fixture created
    // below finds it again as entry 12.
    ASSERT_TRUE (processor().saveUserPreset ("Air").wasOk());
    editor().refreshPresetBox();

    const struct
    {
        const char* what;
        void (*open) (VesperinEditor&);
        // Headers, separators and disabled items are not counted. In the settings menu "Show
        // tooltips" is therefore 5, after the commands item and three themes, and "Large window"
        // is 9.
        int position; // enabled item to choose, counted from the top
    } cases[] = {
        { "preset menu, Save as new preset", &Access::showPresetMenu, 1 },
        { "preset menu, Delete current preset", &Access::showPresetMenu, 4 },
        { "settings menu, Commands and presets", &Access::showSettings, 1 },
        { "settings menu, Show tooltips", &Access::showSettings, 5 },
        { "settings menu, Large window", &Access::showSettings, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case deletes its editor, so the next one needs a new fixture. The new one is built
        // before the assignment destroys the old one.
        fixture = std::make_unique<EditorFixture>();
        processor().loadPreset (12); // "Air", so every preset item is enabled
        ASSERT_EQ (processor().getCurrentPresetName(), "Air");
        c.open (editor());

        auto* menu = waitForMenuWindow();
        ASSERT_NE (menu, nullptr);
        // Turns null if the menu window is deleted, which lets the check below tell whether it is
        // still there without touching a dangling pointer.
        juce::Component::SafePointer<juce::Component> safeMenu (menu);

        // Deletes the editor alone. The processor stays in the fixture, so its presets and
        // settings can still be read after the choice.
        fixture->editor.reset();
        pumpMessages (20);
        ASSERT_NE (safeMenu.getComponent(), nullptr) << "the menu outlives its editor";

        chooseFromOpenMenu (*safeMenu, c.position);
        pumpUntil ([]
                   { return findMenuWindow() == nullptr; });
        // The window can be gone before its result is delivered, so pumping goes on for a while to
        // let a late callback run.
        pumpMessages (50);

        EXPECT_EQ (findMenuWindow(), nullptr);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        // Each of these values would change if its action ran after all: deleting would remove the
        // file, "Show tooltips" would turn the setting off, and "Large window" would store 1248
        // instead of 1040.
        EXPECT_EQ (presets.fileNames(), juce::StringArray ("Air.vesperin"));
        EXPECT_EQ (processor().getCurrentPresetName(), "Air");
        EXPECT_TRUE (processor().tooltips.load());
        EXPECT_EQ (processor().editorWidth.load(), 1040);
    }

    // Dismissing instead of choosing is just as quiet.
    fixture = std::make_unique<EditorFixture>();
    Access::showPresetMenu (editor());
    ASSERT_NE (waitForMenuWindow(), nullptr);
    // Here the menu is closed after its editor has gone, so the dismissal result also arrives
    // without an editor to act on.
    fixture->editor.reset();
    closeAllMenus();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
} // namespace
