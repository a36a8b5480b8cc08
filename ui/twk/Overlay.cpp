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

void recolourText (juce::TextEditor& field)
{
    field.applyColourToAllText (field.findColour (juce::TextEditor::textColourId), false);
}
} // namespace twk::overlay
