#include "Overlay.h"

namespace twk::overlay
{
bool canEventReach (const juce::Component* target, const juce::Component& overlay)
{
    if (target == nullptr)
        return false;

    if (target->isParentOf (&overlay))
        return true;

    // The framework's modal state is shared by the whole process, so without
    // this an overlay would also block every other window, such as another
    // plug-in instance's editor in the same host.
    return target->getTopLevelComponent() != overlay.getTopLevelComponent();
}

std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler (juce::Component& overlay)
{
    return std::make_unique<juce::AccessibilityHandler> (overlay, juce::AccessibilityRole::dialogWindow);
}

FocusKeeper::FocusKeeper (juce::Component& overlayToWatch, std::function<juce::Component*()> focusTarget)
    : overlay (overlayToWatch)
    , target (std::move (focusTarget))
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusKeeper::~FocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusKeeper::globalFocusChanged (juce::Component* focusedComponent)
{
    if (focusedComponent == nullptr || ! overlay.isShowing() || ! overlay.isCurrentlyModal (true))
        return;

    // Only a component that the overlay blocks: its own children, its
    // ancestors and other windows keep the focus they got.
    if (! focusedComponent->isCurrentlyBlockedByAnotherModalComponent())
        return;

    if (auto* component = target ? target() : nullptr; component != nullptr && component->isShowing())
        component->grabKeyboardFocus();
}

void recolourText (juce::TextEditor& field)
{
    field.applyColourToAllText (field.findColour (juce::TextEditor::textColourId), false);
}
} // namespace twk::overlay
