/*
 * Runs one modal dialog inside the editor. show fills the widgets, enters the modal state, places
 * the focus and lays out the panel; the confirm button or Return in the field leads to confirm,
 * Escape or the Close button to close. paint and resized both take the panel's place from
 * getPanelGeometry, which keeps drawing and widgets aligned. onConfirm has to be set anew for each
 * opening, because close clears it.
 */
#include "Dialog.h"

#include "Fonts.h"
#include "KeyRules.h"
#include "Overlay.h"
#include "Theme.h"

namespace twk
{
namespace
{
    constexpr int panelWidth = 600;
    constexpr int panelMaxHeight = 420;
    constexpr int columnInset = 32;
    constexpr int columnWidth = panelWidth - 2 * columnInset;
} // namespace

Dialog::Dialog()
{
    setName ("Tarnwick dialog");
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (closeButton);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (messageLabel);
    addChildComponent (textField);
    addChildComponent (okButton);

    titleLabel.setFont (uiFont (29.0f, true));
    titleLabel.setColour (juce::Label::textColourId, themeColour (ColourRole::ink));

    messageLabel.setFont (uiFont (16.0f));
    messageLabel.setColour (juce::Label::textColourId, themeColour (ColourRole::muted));
    messageLabel.setJustificationType (juce::Justification::topLeft);

    closeButton.setButtonText ("Close");
    closeButton.setName ("Close dialog");
    closeButton.onClick = [this]
    { close(); };

    okButton.onClick = [this]
    { confirm(); };

    textField.setName ("Preset name");
    textField.setFont (uiFont (16.0f));
    textField.onReturnKey = [this]
    { confirm(); };
    textField.onEscapeKey = [this]
    { close(); };
}

Dialog::~Dialog() = default;

void Dialog::show (juce::String title,
                   juce::String message,
                   juce::Component* newFocusReturn,
                   juce::String okText,
                   juce::String defaultText,
                   bool withEditor)
{
    focusReturn = newFocusReturn;

    titleLabel.setText (title, juce::dontSendNotification);
    setName (title);
    messageLabel.setText (message, juce::dontSendNotification);

    textField.setVisible (withEditor);
    textField.setText (defaultText, false);

    okButton.setVisible (okText.isNotEmpty());
    okButton.setButtonText (okText);

    // JUCE ignores grabKeyboardFocus on a component that is not showing, so this comes before the
    // focus calls. enterModalState is told not to take the focus, which goes to a child below.
    setVisible (true);
    toFront (false);
    enterModalState (false, nullptr, false);

    if (withEditor)
    {
        // Typing replaces the suggested text.
        textField.grabKeyboardFocus();
        textField.selectAll();
    }
    else
    {
        closeButton.grabKeyboardFocus();
    }

    // The dialog's size may be unchanged, in which case JUCE would not lay it out again, yet the
    // layout depends on which children were just shown or hidden.
    resized();
}

// With the field hidden the callback still gets defaultText, since show fills the field either
// way.
void Dialog::confirm()
{
    // The copy keeps the callback alive while it runs: closing the dialog
    // from inside it clears onConfirm.
    const auto callback = onConfirm;

    if (callback)
        callback (textField.getText());
}

void Dialog::close()
{
    exitModalState (0);
    setVisible (false);

    // Hiding a component that holds the focus makes JUCE move it elsewhere, so the target asks for
    // it afterwards. The SafePointer gives null if the target has been deleted.
    if (auto* target = focusReturn.getComponent())
        target->grabKeyboardFocus();

    onConfirm = nullptr;
}

// The constructor set these colours on the labels themselves, which outranks the look-and-feel's
// colour IDs, so a theme switch has to set them again.
void Dialog::lookAndFeelChanged()
{
    const ScopedTheme scopedTheme (themeOf (*this));
    titleLabel.setColour (juce::Label::textColourId, themeColour (ColourRole::ink));
    messageLabel.setColour (juce::Label::textColourId, themeColour (ColourRole::muted));
    overlay::recolourText (textField);
}

Dialog::PanelGeometry Dialog::getPanelGeometry() const noexcept
{
    // At a height of 600 the panel is 420 high at y 90; at 400 it shrinks to 388 at y 6. Its width
    // stays 600 throughout.
    const auto height = std::min (getHeight() - 12, panelMaxHeight);
    return { (getWidth() - panelWidth) / 2, (getHeight() - height) / 2, height };
}

void Dialog::paint (juce::Graphics& g)
{
    const ScopedTheme scopedTheme (themeOf (*this));
    const auto panel = getPanelGeometry();
    const juce::Rectangle<float> panelArea (static_cast<float> (panel.x), static_cast<float> (panel.y), static_cast<float> (panelWidth), static_cast<float> (panel.height));

    g.fillAll (juce::Colours::black.withAlpha (0.6f));

    g.setColour (themeColour (ColourRole::panel));
    g.fillRoundedRectangle (panelArea, 12.0f);

    g.setColour (themeColour (ColourRole::outline));
    g.drawRoundedRectangle (panelArea, 12.0f, 1.0f);

    g.setColour (themeColour (ColourRole::accent));
    g.fillRoundedRectangle (static_cast<float> (panel.x + 32), static_cast<float> (panel.y + 26), 32.0f, 3.0f, 1.5f);
}

void Dialog::resized()
{
    const auto panel = getPanelGeometry();
    // In a full 420 panel the column is 536 by 356. The title and its gaps take 67, the button row
    // and its gap 54, leaving the message 235, or 179 with the field shown.
    juce::Rectangle<int> column (panel.x + columnInset, panel.y + columnInset, columnWidth, std::max (panel.height - 2 * columnInset, 0));

    // Each cut takes at most what is left, so on a small panel the message
    // and the field shrink first; the button row is cut before them.
    column.removeFromTop (12);
    titleLabel.setBounds (column.removeFromTop (45));
    column.removeFromTop (10);

    auto buttonRow = column.removeFromBottom (36);
    closeButton.setBounds (buttonRow.removeFromRight (96));

    if (okButton.isVisible())
    {
        buttonRow.removeFromRight (10);
        okButton.setBounds (buttonRow.removeFromRight (140));
    }

    column.removeFromBottom (18);

    if (textField.isVisible())
    {
        textField.setBounds (column.removeFromBottom (38));
        column.removeFromBottom (18);
    }

    messageLabel.setBounds (column);
}

bool Dialog::keyPressed (const juce::KeyPress& key)
{
    // Serves Escape while a button has the focus; the text field reports its own through
    // onEscapeKey. Other keys pass on to the parent.
    if (isUnmodifiedKey (key, juce::KeyPress::escapeKey))
    {
        close();
        return true;
    }

    return false;
}

bool Dialog::canModalEventBeSentToComponent (const juce::Component* targetComponent)
{
    return overlay::canEventReach (targetComponent, *this);
}

std::unique_ptr<juce::AccessibilityHandler> Dialog::createAccessibilityHandler()
{
    return overlay::createAccessibilityHandler (*this);
}
} // namespace twk
