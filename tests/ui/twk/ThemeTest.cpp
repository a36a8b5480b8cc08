/*
 * Checks the kit's palette, the guard that selects a theme, and the colours a twk::LookAndFeel
 * assigns, against values written out here. Look-ups read twk::currentTheme, which belongs to the
 * running thread; a ScopedTheme sets it and puts the earlier value back at the end of its scope. A
 * look-and-feel instead stores its own theme, which themeOf finds by way of a component. The
 * palette table feeds paletteValue, which in turn gives colourIdTable its expected colours, so
 * these never pass through the kit's own look-up.
 */
#include "twk/Theme.h"
#include "twk/LookAndFeel.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using twk::ColourRole;

// The palette as the design fixes it: Midnight, Porcelain, High Contrast.
struct PaletteRow
{
    ColourRole role;
    // ARGB values with the theme index as subscript: 0, 1 and 2 in the order named above.
    juce::uint32 values[3];
};

// A deliberate second copy of the colours: a change to the kit's palette has to be made here as
// well.
const PaletteRow palette[] = {
    { ColourRole::background, { 0xff031416, 0xffeaf2f2, 0xff000000 } },
    { ColourRole::panel, { 0xff0c3033, 0xfff9fcfc, 0xff101010 } },
    { ColourRole::field, { 0xff04191b, 0xffe2ecec, 0xff000000 } },
    { ColourRole::outline, { 0xff376165, 0xff839b9e, 0xffced8d6 } },
    { ColourRole::ink, { 0xffedfafa, 0xff10282b, 0xffffffff } },
    { ColourRole::muted, { 0xffb3ccce, 0xff395657, 0xffe3e3e3 } },
    { ColourRole::accent, { 0xff68ebd2, 0xff00624e, 0xff73ffcf } },
    { ColourRole::accentSecondary, { 0xff62d5c7, 0xff005769, 0xffa9e6ff } },
    { ColourRole::dryCurve, { 0xffacccff, 0xff264581, 0xffffe07a } },
};

// The theme must be 0 to 2, because it is used as a subscript unchecked. A role without a row
// gives the default colour, transparent black.
juce::Colour paletteValue (ColourRole role, int theme)
{
    for (const auto& row : palette)
        if (row.role == role)
            return juce::Colour (row.values[theme]);

    return {};
}

TEST (Theme, PaletteLooksUpEveryRoleInEveryThemeAndTreatsUnknownIndicesAsMidnight)
{
    for (const int theme : { 0, 1, 2, 3, -1, 7, 1000 })
    {
        const twk::ScopedTheme scope (theme);
        // Only 1 and 2 select another theme, so 3, -1, 7 and 1000 all expect column 0. This
        // differs from LookAndFeel::setTheme, which clamps 9 to 2.
        const int expected = (theme == 1 || theme == 2) ? theme : 0;

        for (const auto& row : palette)
            EXPECT_EQ (twk::themeColour (row.role), juce::Colour (row.values[expected]))
                << "theme " << theme << " role " << static_cast<int> (row.role);
    }
}

TEST (Theme, LookUpsOutsideEveryGuardGiveMidnight)
{
    EXPECT_EQ (twk::currentTheme, 0);
    EXPECT_EQ (twk::themeColour (ColourRole::accent), juce::Colour (0xff68ebd2));

    {
        // Nothing is looked up inside; the block exists to show that a guard which has come and
        // gone leaves no trace.
        const twk::ScopedTheme scope (2);
    }

    EXPECT_EQ (twk::currentTheme, 0);
    EXPECT_EQ (twk::themeColour (ColourRole::ink), juce::Colour (0xffedfafa));
}

TEST (Theme, GuardsNestAndEachRestoresWhatItFound)
{
    {
        const twk::ScopedTheme outer (1);
        EXPECT_EQ (twk::themeColour (ColourRole::panel), juce::Colour (0xfff9fcfc));

        {
            const twk::ScopedTheme inner (2);
            EXPECT_EQ (twk::themeColour (ColourRole::panel), juce::Colour (0xff101010));

            {
                const twk::ScopedTheme innermost (7);
                // The guard keeps the index as given, and only the colour look-up treats 7 as
                // Midnight. That is why 7 is read back here although the panel colour is that of
                // theme 0.
                EXPECT_EQ (twk::currentTheme, 7);
                EXPECT_EQ (twk::themeColour (ColourRole::panel), juce::Colour (0xff0c3033));
            }

            // Back to 2, the value the inner guard found, not to the default 0.
            EXPECT_EQ (twk::currentTheme, 2);
        }

        EXPECT_EQ (twk::currentTheme, 1);
        EXPECT_EQ (twk::themeColour (ColourRole::panel), juce::Colour (0xfff9fcfc));
    }

    EXPECT_EQ (twk::currentTheme, 0);
}

TEST (Theme, GuardRestoresWhenAnExceptionUnwinds)
{
    try
    {
        const twk::ScopedTheme scope (2);
        // The guard is still alive at this point, so its destructor runs during unwinding, before
        // the handler is entered.
        throw std::runtime_error ("unwind");
    }
    catch (const std::runtime_error&)
    {
    }

    EXPECT_EQ (twk::currentTheme, 0);
}

// The current theme is kept per thread: the new thread starts at 0 although this one is at 2, and
// this one still has 2 afterwards.
TEST (Theme, AGuardOnOneThreadDoesNotChangeAnother)
{
    const twk::ScopedTheme scope (2);
    // No theme index, so it can't be mistaken for a value that the thread wrote.
    int seen = -1;
    juce::Colour colour;

    std::thread other ([&]
                       {
        seen = twk::currentTheme;
        colour = twk::themeColour (ColourRole::background); });
    // The thread writes to locals of this test by reference, so it must have finished before they
    // are read.
    other.join();

    EXPECT_EQ (seen, 0);
    EXPECT_EQ (colour, juce::Colour (0xff031416));
    EXPECT_EQ (twk::currentTheme, 2);
}

// The colour IDs setTheme assigns, with the palette role (or fixed colour)
// each one carries.
struct ColourIdRow
{
    int id;
    const char* name;
    // Takes the theme the look-and-feel has stored, after clamping, and doesn't depend on the
    // current theme of the thread.
    std::function<juce::Colour (int theme)> expected;
};

std::vector<ColourIdRow> colourIdTable()
{
    // The inner lambdas copy the role and alpha, because they are called long after these helpers
    // have returned.
    const auto role = [] (ColourRole r)
    { return [r] (int theme)
      { return paletteValue (r, theme); }; };
    const auto roleAlpha = [] (ColourRole r, float a)
    { return [r, a] (int theme)
      { return paletteValue (r, theme).withAlpha (a); }; };
    const auto clear = [] (int)
    { return juce::Colour (0x00000000); };

    return {
        { juce::Label::textColourId, "Label::textColourId", role (ColourRole::ink) },
        { juce::Slider::textBoxTextColourId, "Slider::textBoxTextColourId", role (ColourRole::ink) },
        { juce::Slider::textBoxBackgroundColourId, "Slider::textBoxBackgroundColourId", clear },
        { juce::Slider::textBoxOutlineColourId, "Slider::textBoxOutlineColourId", clear },
        { juce::Slider::textBoxHighlightColourId, "Slider::textBoxHighlightColourId", roleAlpha (ColourRole::accent, 0.3f) },
        { juce::TextEditor::backgroundColourId, "TextEditor::backgroundColourId", role (ColourRole::field) },
        { juce::TextEditor::textColourId, "TextEditor::textColourId", role (ColourRole::ink) },
        { juce::TextEditor::outlineColourId, "TextEditor::outlineColourId", role (ColourRole::outline) },
        { juce::TextEditor::focusedOutlineColourId, "TextEditor::focusedOutlineColourId", role (ColourRole::accent) },
        { juce::TextEditor::highlightColourId, "TextEditor::highlightColourId", roleAlpha (ColourRole::accent, 0.3f) },
        { juce::CaretComponent::caretColourId, "CaretComponent::caretColourId", role (ColourRole::accent) },
        { juce::ComboBox::backgroundColourId, "ComboBox::backgroundColourId", role (ColourRole::panel) },
        { juce::ComboBox::textColourId, "ComboBox::textColourId", role (ColourRole::ink) },
        { juce::ComboBox::outlineColourId, "ComboBox::outlineColourId", role (ColourRole::outline) },
        { juce::PopupMenu::backgroundColourId, "PopupMenu::backgroundColourId", role (ColourRole::field) },
        { juce::PopupMenu::textColourId, "PopupMenu::textColourId", role (ColourRole::ink) },
        { juce::PopupMenu::headerTextColourId, "PopupMenu::headerTextColourId", role (ColourRole::muted) },
        { juce::PopupMenu::highlightedBackgroundColourId, "PopupMenu::highlightedBackgroundColourId", role (ColourRole::panel) },
        { juce::PopupMenu::highlightedTextColourId, "PopupMenu::highlightedTextColourId", role (ColourRole::accent) },
        { juce::TooltipWindow::backgroundColourId, "TooltipWindow::backgroundColourId", role (ColourRole::panel) },
        { juce::TooltipWindow::textColourId, "TooltipWindow::textColourId", role (ColourRole::ink) },
        { juce::TooltipWindow::outlineColourId, "TooltipWindow::outlineColourId", role (ColourRole::outline) },
        { juce::ToggleButton::textColourId, "ToggleButton::textColourId", role (ColourRole::ink) },
        // The base class's white would win over the rows above in a label's
        // editor and in selected text.
        { juce::Label::textWhenEditingColourId, "Label::textWhenEditingColourId", role (ColourRole::ink) },
        { juce::TextEditor::highlightedTextColourId, "TextEditor::highlightedTextColourId", role (ColourRole::ink) },
    };
}

// An index out of range goes to the nearest end, so -3 is stored as 0 and 9 as 2. One
// look-and-feel serves all cases, so each call must replace the colours left by the one before.
TEST (Theme, SetThemeClampsTheIndexAndAssignsAllColourIdsOfThatTheme)
{
    const struct
    {
        int requested, stored;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { -3, 0 }, { 9, 2 } };

    const auto table = colourIdTable();
    // Guards against a row getting lost; adding a colour ID means raising this number too.
    ASSERT_EQ (table.size(), 25u);

    twk::LookAndFeel lf;

    for (const auto& c : cases)
    {
        lf.setTheme (c.requested);
        EXPECT_EQ (lf.theme, c.stored) << "setTheme(" << c.requested << ")";

        for (const auto& row : table)
        {
            // For an ID that was never set, findColour falls back to black. High Contrast uses
            // black as its field colour as well, so the colour alone would not prove the
            // assignment.
            EXPECT_TRUE (lf.isColourSpecified (row.id)) << row.name;
            EXPECT_EQ (lf.findColour (row.id), row.expected (c.stored))
                << row.name << " after setTheme(" << c.requested << ")";
        }
    }
}

TEST (Theme, ANewLookAndFeelCarriesMidnight)
{
    twk::LookAndFeel lf;
    EXPECT_EQ (lf.theme, 0);

    for (const auto& row : colourIdTable())
        EXPECT_EQ (lf.findColour (row.id), row.expected (0)) << row.name;
}

// setTheme has to look up theme 2 while the caller's guard selects theme 1, then leave that
// guard's value in place. The panel colour 0xff101010 shows that theme 2 was used.
TEST (Theme, SetThemeInsideAnotherGuardLeavesThatGuardsTheme)
{
    twk::LookAndFeel lf;
    const twk::ScopedTheme scope (1);
    lf.setTheme (2);

    EXPECT_EQ (twk::currentTheme, 1);
    EXPECT_EQ (lf.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff101010));
}

TEST (Theme, ThemeOfReadsTheKitLookAndFeelAndGivesMidnightForAnyOther)
{
    twk::LookAndFeel kit;
    kit.setTheme (2);
    // A look-and-feel that is not the kit's and so has no theme to read.
    juce::LookAndFeel_V4 foreign;

    juce::Component parent, child, lone;
    parent.addAndMakeVisible (child);

    EXPECT_EQ (twk::themeOf (lone), 0); // the default look-and-feel

    parent.setLookAndFeel (&kit);
    EXPECT_EQ (twk::themeOf (parent), 2);
    EXPECT_EQ (twk::themeOf (child), 2); // found through the parent

    // A component's own look-and-feel comes before its parent's, so the kit's theme 2 no longer
    // reaches the child.
    child.setLookAndFeel (&foreign);
    EXPECT_EQ (twk::themeOf (child), 0);

    // Changed while the child is still detached. Once null makes the child inherit again, it must
    // report 1, which shows that the theme is read at each call and not remembered.
    kit.setTheme (1);
    child.setLookAndFeel (nullptr);
    EXPECT_EQ (twk::themeOf (child), 1);

    // Detached before the end of the test, so that no component still refers to the kit
    // look-and-feel when it is destroyed.
    parent.setLookAndFeel (nullptr);
}
} // namespace
