#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace twk
{
/** Shared rules of the in-window overlays (the dialog and the command
        palette) while they are modal. */
namespace overlay
{
    /** Input may reach the overlay's ancestors (the canvas and the editor
            that hold it) and other windows; every other component of the
            overlay's own window is blocked. */
    bool canEventReach (const juce::Component* target, const juce::Component& overlay);

    /** Accessibility clients see the overlay as a dialog window. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler (juce::Component& overlay);

    /** Gives the text already in the field the field's current text colour.
            A text editor keeps the colour each piece of text was typed in, so
            a theme switch while the overlay is open would leave it behind. */
    void recolourText (juce::TextEditor& field);
} // namespace overlay
} // namespace twk
