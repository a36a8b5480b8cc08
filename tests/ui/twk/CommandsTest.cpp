/*
 * Drives the twk::Commands search palette in a test window and checks what it lists, how typing
 * filters it, what Return, Escape, Tab and a click do, where the focus goes, and how it is laid
 * out and painted. A typical test opens the palette with entries whose actions append to ran,
 * sends it keys or mouse events, then reads back the rows, the focus and ran. The fixture focuses
 * opener first and names it as the component that gets the focus back on closing. A palette left
 * open by a test is closed by the fixture's destructor, before the stage around it goes away.
 */
#include "KitTestSupport.h"

#include "twk/Commands.h"
#include "twk/Dialog.h"
#include "twk/LookAndFeel.h"
#include "twk/Theme.h"

#include <gtest/gtest.h>

namespace
{
using twk::test::pumpMessages;
using twk::test::pumpUntil;

// The order and the count matter. "theme" occurs, in mixed case, in entries 0, 1, 2 and 5, so that
// filter leaves four rows of which the first three keep their index. Row 7 is the first one past
// the end.
const char* const labels[] = { "Midnight theme", "Porcelain THEME", "High Contrast Theme", "Reduced motion", "Edit decay", "Preset: Theme park", "About Vesperin" };

class CommandsTest : public ::testing::Test, protected twk::test::OverlayStage
{
protected:
    CommandsTest()
        : OverlayStage (800, 560)
    {
        addOverlay (commands);
        addOverlay (dialog);
        window.focus (opener);
    }

    // This body runs before the members and the stage base are destroyed, so a modal state left by
    // a test ends while the window and opener still exist.
    ~CommandsTest() override
    {
        dialog.close();
        commands.close();
    }

    // Each action keeps a copy of the label pointer, which refers to a static string, but also
    // keeps this, so the entries must not be run once the fixture is gone.
    std::vector<twk::CommandEntry> makeEntries()
    {
        std::vector<twk::CommandEntry> entries;

        for (const auto* label : labels)
            entries.push_back ({ label, [this, label]
                                 { ran.push_back (label); } });

        return entries;
    }

    void open() { commands.open (makeEntries(), &opener); }

    // Reads the rows as currently filtered, top to bottom, so one comparison covers both the
    // content and the order.
    std::vector<juce::String> listed()
    {
        std::vector<juce::String> rows;
        for (int r = 0; r < commands.getNumRows(); ++r)
            rows.push_back (commands.getNameForRow (r));
        return rows;
    }

    // Sends one key press per character, with key code 0 and only the text character set. Unlike
    // setText, this depends on the search box having the focus.
    void type (const juce::String& text)
    {
        for (auto c : text)
            pressKey (juce::KeyPress (0, {}, c));
    }

    twk::Commands commands;
    twk::Dialog dialog;
    // Labels of the actions that ran, in order. Comparing the whole vector also catches an action
    // that ran twice or a wrong one that ran as well.
    std::vector<juce::String> ran;
};

TEST_F (CommandsTest, OpeningListsEverythingInOrderWithTheFirstSelected)
{
    // Names, texts and the accessibility role are checked before the first open, so they have to
    // be set up by construction alone.
    EXPECT_FALSE (commands.isVisible());
    EXPECT_EQ (commands.getName(), "Search commands and presets");
    EXPECT_EQ (commands.getSearchBox().getName(), "Find a command or preset");
    EXPECT_EQ (commands.getSearchBox().getComponentID(), "command-search");
    EXPECT_EQ (commands.getResultsList().getName(), "Results");
    EXPECT_EQ (commands.getCloseButton().getName(), "Close commands");
    EXPECT_EQ (commands.getCloseButton().getButtonText(), "Close");
    EXPECT_EQ (commands.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::dialogWindow);

    open();
    EXPECT_TRUE (commands.isVisible());
    EXPECT_TRUE (commands.isCurrentlyModal());
    EXPECT_EQ (listed(), std::vector<juce::String> (std::begin (labels), std::end (labels)));
    EXPECT_EQ (commands.getResultsList().getSelectedRow (0), 0);
    EXPECT_EQ (commands.getResultsList().getNumSelectedRows(), 1);
    EXPECT_TRUE (commands.getSearchBox().isEmpty());
    EXPECT_EQ (commands.getSearchBox().getTextToShowWhenEmpty(), "Search commands and presets");
    EXPECT_TRUE (commands.getSearchBox().hasKeyboardFocus (false));
    // Rows outside the list, -1 and one past the last, give an empty name instead of reading out
    // of range.
    EXPECT_EQ (commands.getNameForRow (-1), "");
    EXPECT_EQ (commands.getNameForRow (7), "");

    // While open, the controls beside it are blocked; its ancestors are not.
    EXPECT_TRUE (outside.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (canvas.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (commands.canModalEventBeSentToComponent (&window));
    EXPECT_FALSE (commands.canModalEventBeSentToComponent (&outside));

    // Other windows of the process (another instance's editor) stay usable.
    twk::test::TestWindow otherWindow { 200, 100 };
    juce::TextButton otherButton;
    otherWindow.addAndMakeVisible (otherButton);
    EXPECT_FALSE (otherButton.isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F (CommandsTest, FilteringIgnoresCaseAndSurroundingBlanksAndKeepsOrder)
{
    open();

    const struct
    {
        const char* query;
        std::vector<juce::String> rows;
    } cases[] = {
        { "  theme  ", { "Midnight theme", "Porcelain THEME", "High Contrast Theme", "Preset: Theme park" } },
        { "THEME", { "Midnight theme", "Porcelain THEME", "High Contrast Theme", "Preset: Theme park" } },
        { "  ", { std::begin (labels), std::end (labels) } },
        { "motion", { "Reduced motion" } },
        { "t d", { "Edit decay" } }, // inner blanks are part of the query
        { "nothing like it", {} },
    };

    for (const auto& c : cases)
    {
        // The true asks for a change notification. It may arrive as a posted message, so the loop
        // is pumped before the rows are read.
        commands.getSearchBox().setText (c.query, true);
        pumpMessages();
        EXPECT_EQ (listed(), c.rows) << c.query;
        // With no rows left nothing may stay selected, which getSelectedRow reports as -1.
        EXPECT_EQ (commands.getResultsList().getSelectedRow (0), c.rows.empty() ? -1 : 0) << c.query;
    }
}

TEST_F (CommandsTest, EveryKeystrokeSelectsTheFirstRowAgain)
{
    open();
    type ("t");
    // selectRow (2) below needs at least three rows. "t" matches all seven labels, "th" and "the"
    // still match four.
    ASSERT_GE (commands.getNumRows(), 3);

    for (const auto* next : { "h", "e" })
    {
        // Moves the selection off row 0 first; otherwise a keystroke that failed to reset it would
        // go unnoticed.
        commands.getResultsList().selectRow (2);
        type (next);
        EXPECT_EQ (commands.getSearchBox().getText().getLastCharacters (1), next);
        EXPECT_EQ (commands.getResultsList().getSelectedRow (0), 0);
        EXPECT_EQ (commands.getResultsList().getNumSelectedRows(), 1);
    }

    // Up and Down in the search box leave the selection alone.
    pressKey (juce::KeyPress (juce::KeyPress::downKey));
    pressKey (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (commands.getResultsList().getSelectedRow (0), 0);
}

TEST_F (CommandsTest, ReturnRunsTheSelectedEntryAfterClosing)
{
    open();
    // Each flag starts as the opposite of what is expected, so the checks also fail if the action
    // never runs.
    bool wasVisible = true, wasModal = true, focusBack = false;
    auto entries = makeEntries();
    entries[2].action = [&]
    {
        wasVisible = commands.isVisible();
        wasModal = commands.isCurrentlyModal();
        focusBack = opener.hasKeyboardFocus (false);
        ran.push_back ("checked");
    };
    // Opens the palette while it is already open, which replaces the plain entries with the ones
    // holding the checking action.
    commands.open (std::move (entries), &opener);

    type ("theme");
    // Under the "theme" filter row 2 is still entry 2, "High Contrast Theme", the one whose action
    // was replaced.
    commands.getResultsList().selectRow (2);
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_EQ (ran, std::vector<juce::String> { "checked" });
    EXPECT_FALSE (wasVisible);
    EXPECT_FALSE (wasModal);
    EXPECT_TRUE (focusBack);
    EXPECT_FALSE (commands.isVisible());
}

TEST_F (CommandsTest, NoMatchOrNoSelectionDoesNothing)
{
    open();
    type ("zzz");
    EXPECT_EQ (commands.getNumRows(), 0);
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    // The direct call takes the same case without the key handling: an empty list has no selected
    // row to run, and the palette must stay open.
    commands.runSelected();
    EXPECT_TRUE (ran.empty());
    EXPECT_TRUE (commands.isVisible());
    EXPECT_TRUE (commands.isCurrentlyModal());

    // An entry without an action just closes the palette.
    commands.open ({ { "Nothing", {} } }, &opener);
    // Opening has selected row 0, so here there is a selection and just the action is missing.
    commands.runSelected();
    EXPECT_FALSE (commands.isVisible());
}

TEST_F (CommandsTest, AnActionMayReopenThePaletteOrOpenTheDialog)
{
    auto entries = makeEntries();
    entries[0].action = [this]
    {
        std::vector<twk::CommandEntry> fresh;
        for (int i = 0; i < 40; ++i)
            fresh.push_back ({ "Fresh " + juce::String (i), [this]
                               { ran.push_back ("fresh"); } });
        // This replaces the entry list while an action from that list is still running, so the
        // running action must not depend on the old list staying alive.
        commands.open (std::move (fresh), &opener);
    };
    entries[1].action = [this]
    { dialog.show ("About", "Words.", &opener, {}, {}, false); };
    commands.open (std::move (entries), &opener);

    // Runs entry 0, as opening selects the first row. The palette closes before the action runs,
    // so the reopening inside the action is what remains visible.
    commands.runSelected();
    EXPECT_TRUE (commands.isVisible());
    EXPECT_TRUE (commands.isCurrentlyModal());
    EXPECT_EQ (commands.getNumRows(), 40);
    EXPECT_EQ (commands.getNameForRow (39), "Fresh 39");
    // Runs "Fresh 0"; ran holding just "fresh" shows that the new entries took over from the old
    // ones.
    commands.runSelected();
    EXPECT_EQ (ran, std::vector<juce::String> { "fresh" });

    auto again = makeEntries();
    again[1].action = [this]
    { dialog.show ("About", "Words.", &opener, {}, {}, false); };
    commands.open (std::move (again), &opener);
    commands.getResultsList().selectRow (1);
    commands.runSelected();
    EXPECT_FALSE (commands.isVisible());
    // A count of one means the palette had left the modal state by the time the dialog entered it.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), &dialog);
}

TEST_F (CommandsTest, EscapeClosesOnlyWithoutModifiers)
{
    open();
    for (const auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        // False means the key was not used, so JUCE offers it to the parent components next.
        // Return with a modifier is likewise left alone and runs nothing.
        EXPECT_FALSE (commands.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
        EXPECT_FALSE (commands.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, mods, 0)));
        EXPECT_TRUE (commands.isVisible());
    }
    EXPECT_TRUE (ran.empty());
    EXPECT_FALSE (commands.keyPressed (juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 'k')));

    EXPECT_TRUE (commands.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (commands.isVisible());
    EXPECT_FALSE (commands.isCurrentlyModal());
    EXPECT_TRUE (opener.hasKeyboardFocus (false));

    // From the search box and from the list, through the window.
    open();
    pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (commands.isVisible());

    open();
    commands.getResultsList().grabKeyboardFocus();
    // The true also accepts the focus on a child of the list.
    ASSERT_TRUE (commands.getResultsList().hasKeyboardFocus (true));
    pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (commands.isVisible());
    EXPECT_TRUE (ran.empty());
}

TEST_F (CommandsTest, TabReachesTheListAfterTheCloseButtonWhereArrowsAndReturnWork)
{
    open();
    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (commands.getCloseButton().hasKeyboardFocus (false));
    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (commands.getResultsList().hasKeyboardFocus (true));

    pressKey (juce::KeyPress (juce::KeyPress::downKey));
    pressKey (juce::KeyPress (juce::KeyPress::downKey));
    // Two steps down from row 0, which opening had selected. The search box ignores the same keys.
    EXPECT_EQ (commands.getResultsList().getSelectedRow (0), 2);
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (ran, std::vector<juce::String> { labels[2] });
    EXPECT_FALSE (commands.isVisible());

    // The focus stays inside the palette: Tab from the list wraps round.
    open();
    commands.getResultsList().grabKeyboardFocus();
    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (commands.getSearchBox().hasKeyboardFocus (false));
}

TEST_F (CommandsTest, ClickingARowRunsItAtOnce)
{
    open();
    auto& list = commands.getResultsList();
    // Row 3 is not the selected one, so the click has to choose the row as well as run it. The
    // true asks for a position relative to the list, scrolling included.
    const auto row = list.getRowPosition (3, true);
    // The peer takes positions relative to the window, so the row's centre is converted from list
    // coordinates.
    const auto centre = window.getLocalPoint (&list, row.getCentre()).toFloat();

    auto* peer = window.getPeer();
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, time);
    // The release carries no button flags and comes 20 ms later at the same spot, which makes the
    // pair a single click.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, juce::ModifierKeys(), 1.0f, 0.0f, time + 20);
    pumpMessages();

    EXPECT_EQ (ran, std::vector<juce::String> { labels[3] });
    EXPECT_FALSE (commands.isVisible());
}

TEST_F (CommandsTest, ReopeningClearsTheSearch)
{
    open();
    type ("motion");
    EXPECT_EQ (commands.getNumRows(), 1);
    commands.close();
    open();
    EXPECT_TRUE (commands.getSearchBox().isEmpty());
    EXPECT_EQ (commands.getNumRows(), 7);
}

// As when the settings menu's choice opened the palette and the menu's
// closing handed the focus back to the button behind it.
TEST_F (CommandsTest, AFocusHandedToAComponentBehindTheOpenPaletteComesBack)
{
    open();
    outside.grabKeyboardFocus();
    // The focus may come back through a later message, so this waits up to 500 ms instead of
    // checking at once.
    EXPECT_TRUE (pumpUntil ([&]
                            { return commands.getSearchBox().hasKeyboardFocus (false); },
                            500));

    commands.close();
    outside.grabKeyboardFocus();
    // Gives a late focus return time to happen; checking at once could pass although the closed
    // palette still took the focus back.
    pumpMessages (50);
    EXPECT_TRUE (outside.hasKeyboardFocus (false));
}

TEST_F (CommandsTest, FocusReturnsOnlyToAShowingComponent)
{
    open();
    opener.setVisible (false);
    commands.close();
    EXPECT_FALSE (opener.hasKeyboardFocus (false));

    opener.setVisible (true);
    auto doomed = std::make_unique<juce::TextButton> ("Doomed");
    canvas.addAndMakeVisible (*doomed);
    commands.open (makeEntries(), doomed.get());
    // The palette was given this button as its focus target, so close has to notice that the
    // target no longer exists.
    doomed.reset();
    commands.close();
    EXPECT_FALSE (commands.isVisible());
}

TEST_F (CommandsTest, LayoutShrinksTheListFirst)
{
    // The list gets the panel height less 36 of padding, the top row, a gap of 10 and 24 below it,
    // at most 324. For height 300: panel 268, inner 232, and 232 - 36 - 10 - 24 = 162. The top row
    // starts to shrink once the list is at 0: height 100 leaves an inner height of 32. 462 is the
    // smallest height with the full 430 panel.
    const struct
    {
        int height;
        int top, list;
    } cases[] = {
        { 560, 36, 324 }, // full panel: nine rows of 36
        { 462, 36, 324 },
        { 300, 36, 162 },
        { 138, 36, 0 }, // inner height 70
        { 100, 32, 0 },
        { 40, 0, 0 },
    };

    for (const auto& c : cases)
    {
        commands.setBounds (0, 0, 800, c.height);
        const auto panel = std::min (c.height - 32, 430);
        const auto x = (800 - 550) / 2 + 18;
        const auto y = (c.height - panel) / 2 + 18;
        SCOPED_TRACE (c.height);

        // Search box 430, gap 8 and button 76 add up to the inner width of 514, which is the
        // panel's 550 less 18 on each side.
        EXPECT_EQ (commands.getSearchBox().getBounds(), juce::Rectangle<int> (x, y, 430, c.top));
        EXPECT_EQ (commands.getCloseButton().getBounds(), juce::Rectangle<int> (x + 438, y, 76, c.top));
        EXPECT_EQ (commands.getResultsList().getBounds(), juce::Rectangle<int> (x, y + c.top + 10, 514, c.list));
    }
}

TEST_F (CommandsTest, EmptyResultTextAppearsOnlyWithoutMatches)
{
    twk::LookAndFeel lookAndFeel;
    commands.setLookAndFeel (&lookAndFeel);
    open();

    const auto list = commands.getResultsList().getBounds();
    // A strip in the middle of the list, where the empty text is expected. It starts 157 pixels
    // from the list's left edge, so the check relies on the short label of the row behind it
    // ending before that.
    const auto probe = juce::Rectangle<int> (list.getCentreX() - 100, list.getCentreY() - 8, 200, 16);
    const auto inkiest = [&] (const juce::Image& image)
    {
        // The background is sampled from the same picture, near the list's right edge, so no theme
        // colour has to be written down here.
        const auto panel = image.getPixelAt (list.getRight() - 4, probe.getY());
        int most = 0;
        for (int y = probe.getY(); y < probe.getBottom(); ++y)
            for (int x = probe.getX(); x < probe.getRight(); ++x)
                most = std::max (most, twk::test::colourDistance (image.getPixelAt (x, y), panel));
        return most;
    };

    const auto withMatches = commands.createComponentSnapshot (commands.getLocalBounds());
    type ("zzz");
    const auto withoutMatches = commands.createComponentSnapshot (commands.getLocalBounds());
    twk::test::saveArtefact (withMatches, "commands-all");
    twk::test::saveArtefact (withoutMatches, "commands-no-match");

    // The wide gap between the two limits tolerates slight shading without matches being mistaken
    // for text, and still asks for clearly readable text.
    EXPECT_LT (inkiest (withMatches), 10);
    EXPECT_GT (inkiest (withoutMatches), 60);

    commands.close();
    // lookAndFeel is a local and dies before the palette, which must not keep pointing at it.
    commands.setLookAndFeel (nullptr);
}
} // namespace
