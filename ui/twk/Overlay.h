#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

    /** Keeps the keyboard focus inside the overlay while it is open. When its
            window gets the system focus back, as when the popup menu whose
            choice opened the overlay closes, the framework hands the focus
            to the component that had it before (the menu's button), behind
            the overlay, and typed keys would go nowhere. */
    class FocusKeeper : private juce::FocusChangeListener
    {
    public:
        /** target names the overlay's component that takes the focus back. */
        FocusKeeper (juce::Component& overlay, std::function<juce::Component*()> target);
        ~FocusKeeper() override;

    private:
        void globalFocusChanged (juce::Component* focusedComponent) override;

        juce::Component& overlay;
        std::function<juce::Component*()> target;

        JUCE_DECLARE_NON_COPYABLE (FocusKeeper)
    };
} // namespace overlay
} // namespace twk
