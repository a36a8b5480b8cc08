/*
 * Shows a modal palette that filters a list of labelled actions as text is typed and runs the
 * chosen one. open() takes the entries and rebuilds the filter, which holds positions in the entry
 * list rather than copies, so the two must change together. The list box reads its rows through
 * that filter, with this object as its model. Return and a row click both end in runSelected(),
 * which closes the palette before the action runs. Closing hands the keyboard focus back to the
 * component named at opening.
 */
#include "Commands.h"

#include "Fonts.h"
#include "KeyRules.h"
#include "Overlay.h"
#include "Theme.h"

namespace twk
{
namespace
{
    constexpr int panelWidth = 550;
    constexpr int panelMaxHeight = 430;
    constexpr int inset = 18;
    constexpr int innerWidth = panelWidth - 2 * inset;
    constexpr int topRowHeight = 36;
    constexpr int hintSpace = 24;
    constexpr const char* searchHint = "Search commands and presets";
} // namespace

Commands::Commands()
{
    setName ("Search commands and presets");
    // Tab then moves among the palette's own children instead of leaving for the components behind
    // it.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    addAndMakeVisible (searchBox);
    addAndMakeVisible (resultsList);
    addAndMakeVisible (closeButton);

    searchBox.setName ("Find a command or preset");
    searchBox.setComponentID ("command-search");
    searchBox.onTextChange = [this]
    { updateFilter(); };
    // A text editor consumes Escape and Return by default, so they would not travel up to
    // keyPressed() while the search box has the focus.
    searchBox.onEscapeKey = [this]
    { close(); };
    searchBox.onReturnKey = [this]
    { runSelected(); };

    closeButton.setButtonText ("Close");
    closeButton.setName ("Close commands");
    closeButton.onClick = [this]
    { close(); };

    resultsList.setName ("Results");
    resultsList.setModel (this);
    resultsList.setRowHeight (36);
    // paint() draws the "No matches" text behind the list, so an opaque list background would hide
    // it.
    resultsList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    resultsList.setWantsKeyboardFocus (true);
}

Commands::~Commands()
{
    // The list holds a plain pointer to this object as its model, so it is detached before
    // destruction goes further.
    resultsList.setModel (nullptr);
}

void Commands::open (std::vector<CommandEntry> newEntries, juce::Component* newFocusReturn)
{
    const ScopedTheme scopedTheme (themeOf (*this));

    entries = std::move (newEntries);
    focusReturn = newFocusReturn;

    searchBox.setTextToShowWhenEmpty (searchHint, themeColour (ColourRole::muted));
    // Setting the text without a notification leaves onTextChange silent, so the filter is rebuilt
    // by hand right after.
    searchBox.setText ({}, false);
    updateFilter();

    setVisible (true);
    toFront (false);
    enterModalState (false, nullptr, false);
    searchBox.grabKeyboardFocus();
}

void Commands::close()
{
    // The modal state ends first, because it blocks input to components outside the palette, the
    // focus target among them.
    exitModalState (0);
    setVisible (false);

    if (auto* target = focusReturn.getComponent(); target != nullptr && target->isShowing())
        target->grabKeyboardFocus();
}

void Commands::updateFilter()
{
    filteredIndices.clear();

    const auto query = searchBox.getText().trim();

    // Matches keep the order of the entries. The query may sit anywhere in a label, in any case:
    // "SPACE" finds "My space". Blanks alone count as no query and list everything.
    for (size_t i = 0; i < entries.size(); ++i)
        if (query.isEmpty() || entries[i].label.containsIgnoreCase (query))
            filteredIndices.push_back (i);

    // The list must learn its new row count before a row is selected, since it checks the
    // selection against that count.
    resultsList.updateContent();
    resultsList.deselectAllRows();

    if (! filteredIndices.empty())
        resultsList.selectRow (0);

    repaint();
}

void Commands::runSelected()
{
    const auto row = resultsList.getSelectedRow (0);

    // With no matches nothing is selected and the row is -1, so Return leaves the palette open.
    if (row < 0 || row >= getNumRows())
        return;

    // Run from a copy, after closing: the action may reopen the palette,
    // which replaces the entries, and it finds the focus already returned.
    const auto action = entries[filteredIndices[static_cast<size_t> (row)]].action;
    close();

    if (action)
        action();
}

void Commands::lookAndFeelChanged()
{
    // A theme switch can arrive while the palette is open (a host restoring
    // its state); what is typed and the empty-search hint follow it.
    const ScopedTheme scopedTheme (themeOf (*this));
    searchBox.setTextToShowWhenEmpty (searchHint, themeColour (ColourRole::muted));
    overlay::recolourText (searchBox);
}

Commands::PanelGeometry Commands::getPanelGeometry() const noexcept
{
    // Leaves 16 above and below until the maximum is reached: a height of 620 gives a panel of 430
    // at y 95, a height of 382 gives 350 at y 16. Below 32 the result is negative, so callers
    // clamp what they derive from it.
    const auto height = std::min (getHeight() - 32, panelMaxHeight);
    return { (getWidth() - panelWidth) / 2, (getHeight() - height) / 2, height };
}

void Commands::paint (juce::Graphics& g)
{
    const ScopedTheme scopedTheme (themeOf (*this));
    const auto panel = getPanelGeometry();

    g.fillAll (juce::Colours::black.withAlpha (0.62f));

    g.setColour (themeColour (ColourRole::panel));
    g.fillRoundedRectangle (static_cast<float> (panel.x), static_cast<float> (panel.y), static_cast<float> (panelWidth), static_cast<float> (panel.height), 10.0f);

    g.setColour (themeColour (ColourRole::muted));
    g.setFont (uiFont (13.0f));

    if (filteredIndices.empty())
        g.drawText ("No matches. Clear the search to see all actions.", resultsList.getBounds(), juce::Justification::centred, true);

    const auto inner = std::max (panel.height - 2 * inset, 0);
    const auto hintHeight = std::min (20, inner);
    g.drawText ("Tab to results   /   Enter to select   /   Esc to close",
                panel.x + inset,
                panel.y + inset + inner - hintHeight,
                innerWidth,
                hintHeight,
                juce::Justification::centredLeft,
                true);
}

void Commands::resized()
{
    const auto panel = getPanelGeometry();
    const auto inner = std::max (panel.height - 2 * inset, 0);
    const auto top = std::min (topRowHeight, inner);
    const auto x = panel.x + inset;
    const auto y = panel.y + inset;

    searchBox.setBounds (x, y, 430, top);
    // 438 + 76 = 514, the inner width, so the button ends flush with the list and sits 8 from the
    // search box.
    closeButton.setBounds (x + 438, y, 76, top);
    // The list ends 24 above the inner area's bottom, leaving the hint line.
    resultsList.setBounds (x, y + top + 10, innerWidth, std::max (std::max (inner - top - 10, 0) - hintSpace, 0));
}

bool Commands::keyPressed (const juce::KeyPress& key)
{
    if (isUnmodifiedKey (key, juce::KeyPress::escapeKey))
    {
        close();
        return true;
    }

    if (isUnmodifiedKey (key, juce::KeyPress::returnKey))
    {
        runSelected();
        return true;
    }

    return false;
}

bool Commands::canModalEventBeSentToComponent (const juce::Component* targetComponent)
{
    return overlay::canEventReach (targetComponent, *this);
}

std::unique_ptr<juce::AccessibilityHandler> Commands::createAccessibilityHandler()
{
    return overlay::createAccessibilityHandler (*this);
}

int Commands::getNumRows()
{
    return static_cast<int> (filteredIndices.size());
}

juce::String Commands::getNameForRow (int rowNumber)
{
    // A row outside the filter yields an empty name, so painting it draws no label.
    if (rowNumber < 0 || rowNumber >= getNumRows())
        return {};

    return entries[filteredIndices[static_cast<size_t> (rowNumber)]].label;
}

void Commands::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const ScopedTheme scopedTheme (themeOf (*this));

    if (rowIsSelected)
    {
        g.setColour (themeColour (ColourRole::accent).withAlpha (0.14f));
        g.fillRect (0, 0, width, height);
        g.setColour (themeColour (ColourRole::accent));
        g.fillRect (0, 3, 3, height - 6);
    }

    g.setFont (uiFont (15.0f, rowIsSelected));
    g.setColour (themeColour (ColourRole::ink));
    g.drawText (getNameForRow (rowNumber), 14, 0, width - 24, height, juce::Justification::centredLeft, true);
}

void Commands::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // runSelected() reads the list's selection, so the clicked row has to become the only selected
    // one first.
    resultsList.selectRow (row, false, true);
    runSelected();
}

void Commands::returnKeyPressed (int)
{
    runSelected();
}
} // namespace twk
