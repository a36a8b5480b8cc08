/*
 * Turns a theme index into colours for JUCE's stock widgets: setTheme stores the index, looks up
 * the colour roles under that theme and copies the results into the colour IDs. The copies do not
 * follow a direct change to the theme field, so a switch has to go through setTheme.
 */
#include "LookAndFeel.h"

#include "Theme.h"

namespace twk
{
LookAndFeel::LookAndFeel()
{
    // Runs after the base class has filled in its own colours, so the ones assigned here win.
    setTheme (0);
}

void LookAndFeel::setTheme (int index)
{
    // An index of 5 is stored as 2, and -1 as 0.
    theme = juce::jlimit (0, 2, index);

    // themeColour takes a role but no theme, so this scope has to live until the last lookup.
    const ScopedTheme scope (theme);
    const auto role = [] (ColourRole r)
    { return themeColour (r); };
    // Translucent, so the field's own background still shows behind selected text.
    const auto selection = role (ColourRole::accent).withAlpha (0.3f);

    setColour (juce::Label::textColourId, role (ColourRole::ink));
    setColour (juce::Slider::textBoxTextColourId, role (ColourRole::ink));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxHighlightColourId, selection);
    setColour (juce::TextEditor::backgroundColourId, role (ColourRole::field));
    setColour (juce::TextEditor::textColourId, role (ColourRole::ink));
    setColour (juce::TextEditor::outlineColourId, role (ColourRole::outline));
    setColour (juce::TextEditor::focusedOutlineColourId, role (ColourRole::accent));
    setColour (juce::TextEditor::highlightColourId, selection);
    setColour (juce::CaretComponent::caretColourId, role (ColourRole::accent));
    setColour (juce::ComboBox::backgroundColourId, role (ColourRole::panel));
    setColour (juce::ComboBox::textColourId, role (ColourRole::ink));
    setColour (juce::ComboBox::outlineColourId, role (ColourRole::outline));
    setColour (juce::PopupMenu::backgroundColourId, role (ColourRole::field));
    setColour (juce::PopupMenu::textColourId, role (ColourRole::ink));
    setColour (juce::PopupMenu::headerTextColourId, role (ColourRole::muted));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, role (ColourRole::panel));
    setColour (juce::PopupMenu::highlightedTextColourId, role (ColourRole::accent));
    setColour (juce::TooltipWindow::backgroundColourId, role (ColourRole::panel));
    setColour (juce::TooltipWindow::textColourId, role (ColourRole::ink));
    setColour (juce::TooltipWindow::outlineColourId, role (ColourRole::outline));
    setColour (juce::ToggleButton::textColourId, role (ColourRole::ink));

    // The base class gives these its own white, and JUCE lets them win: a
    // label's editor takes textWhenEditingColourId over the label's own
    // TextEditor colours, and selected text is drawn in highlightedTextColourId.
    setColour (juce::Label::textWhenEditingColourId, role (ColourRole::ink));
    // Selected text keeps its ordinary ink, as the highlight behind it is only a 30% tint of the
    // accent.
    setColour (juce::TextEditor::highlightedTextColourId, role (ColourRole::ink));
}
} // namespace twk
