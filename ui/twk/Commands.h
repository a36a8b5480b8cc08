#pragma once

#include "ActionButton.h"
#include "Overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace twk
{
/** One palette entry: the text shown and searched, and what it does. */
struct CommandEntry
{
    juce::String label;
    std::function<void()> action;
};

/** The searchable command palette: a dimmed overlay over the canvas with
        a centred panel holding a search box, a Close button, the list of
        matching entries and a hint line.

        Typing filters the entries by a case-insensitive substring; Return or
        a click runs the selected entry after the palette has closed. The
        palette knows nothing of what the entries do. */
class Commands : public juce::Component,
                 public juce::ListBoxModel
{
public:
    Commands();
    ~Commands() override;

    /** Replaces all entries, clears the search and opens the palette with
            the focus in the search box. */
    void open (std::vector<CommandEntry> entries, juce::Component* focusReturn);

    /** Leaves the modal state, hides the palette and gives the focus back. */
    void close();

    /** Rebuilds the listed rows from the search text and selects the first. */
    void updateFilter();

    /** Closes the palette, then runs the selected entry's action. */
    void runSelected();

    // Component
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    bool canModalEventBeSentToComponent (const juce::Component* targetComponent) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::String getNameForRow (int rowNumber) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    // Views for layout checks and automation.
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::ListBox& getResultsList() noexcept { return resultsList; }
    ActionButton& getCloseButton() noexcept { return closeButton; }

private:
    struct PanelGeometry
    {
        int x, y, height;
    };
    PanelGeometry getPanelGeometry() const noexcept;

    std::vector<CommandEntry> entries;
    std::vector<size_t> filteredIndices;
    juce::TextEditor searchBox;
    juce::ListBox resultsList;
    ActionButton closeButton;
    juce::Component::SafePointer<juce::Component> focusReturn;

    overlay::FocusKeeper focusKeeper { *this, [this]
                                       { return &searchBox; } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Commands)
};
} // namespace twk
