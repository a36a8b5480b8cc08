#include "Overlay.h"

namespace twk::overlay
{
bool canEventReach (const juce::Component* target, const juce::Component& overlay)
{
    return target != nullptr && target->isParentOf (&overlay);
}

std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler (juce::Component& overlay)
{
    return std::make_unique<juce::AccessibilityHandler> (overlay, juce::AccessibilityRole::dialogWindow);
}
} // namespace twk::overlay
