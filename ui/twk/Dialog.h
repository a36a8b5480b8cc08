#pragma once

#include "ActionButton.h"
#include "Overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace twk
{
/** The editor's modal dialog, drawn inside the plug-in window: a dimmed
        backdrop over the canvas with a centred panel holding a title, a
        message, an optional one-line text field, an optional confirm button
        and a Close button.

        It knows nothing of what it confirms: it hands the field's text to
        onConfirm, and the callback decides whether to close it. */
class Dialog : public juce::Component
{
public:
    Dialog();
    ~Dialog() override;

    /** Fills and opens the dialog; an empty okText hides the confirm
            button, withEditor shows the text field. Showing an open dialog
            replaces its content and keeps it modal. */
    void show (juce::String title,
               juce::String message,
               juce::Component* focusReturn,
               juce::String okText,
               juce::String defaultText,
               bool withEditor);

    /** Leaves the modal state, hides the dialog, gives the focus back and
            forgets onConfirm. */
    void close();

    /** Called with the field's text (untrimmed) when the user confirms. */
    std::function<void (juce::String)> onConfirm;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    bool canModalEventBeSentToComponent (const juce::Component* targetComponent) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Views for layout checks and automation.
    ActionButton& getCloseButton() noexcept { return closeButton; }
    ActionButton& getOkButton() noexcept { return okButton; }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getMessageLabel() const noexcept { return messageLabel; }
    juce::TextEditor& getTextField() noexcept { return textField; }

private:
    void confirm();

    /** Panel height and top-left corner for the current size. */
    struct PanelGeometry
    {
        int x, y, height;
    };
    PanelGeometry getPanelGeometry() const noexcept;

    ActionButton closeButton;
    ActionButton okButton;
    juce::Label titleLabel;
    juce::Label messageLabel;
    juce::TextEditor textField;
    juce::Component::SafePointer<juce::Component> focusReturn;

    // Back to where show put the focus.
    overlay::FocusKeeper focusKeeper { *this, [this]() -> juce::Component*
                                       { return textField.isVisible() ? static_cast<juce::Component*> (&textField) : &closeButton; } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};
} // namespace twk
