#include "VesperinEditor.h"

#include "twk/Theme.h"

void VesperinEditor::applyTheme (int theme)
{
    lookAndFeel.setTheme (theme);
    processorRef.editorTheme.exchange (lookAndFeel.theme);

    const twk::ScopedTheme scopedTheme (lookAndFeel.theme);
    sendLookAndFeelChange();
    statusLabel.setColour (juce::Label::textColourId, twk::themeColour (twk::ColourRole::muted));
    repaint();
}

void VesperinEditor::restoreEditorSettings()
{
    restoringSettings = true;

    // The revision is read before any setting: a host restore that lands
    // while these are read bumps it again and is applied on the next tick,
    // instead of being marked as seen with half of it applied.
    const auto revision = processorRef.stateRevision.load();

    applyTheme (processorRef.editorTheme.load());

    // Only the width is read back; the height always follows the ratio.
    const auto width = juce::jlimit (minimumWidth, maximumWidth, processorRef.editorWidth.load());
    const auto height = heightForWidth (width);

    reducedMotionToggle.setToggleState (processorRef.reducedMotion.load(), juce::dontSendNotification);
    tooltipsToggle.setToggleState (processorRef.tooltips.load(), juce::dontSendNotification);
    spectrumTickCounter = 0;

    if (tooltipsToggle.getToggleState() != (tooltipWindow != nullptr))
        recreateTooltipWindow();

    setSize (width, height);

    seenStateRevision = revision;
    restoringSettings = false;

    fitToDisplay();

    processorRef.editorWidth.store (getWidth(), std::memory_order_relaxed);
    processorRef.editorHeight.store (getHeight(), std::memory_order_relaxed);
}

//==============================================================================
void VesperinEditor::reducedMotionClicked()
{
    processorRef.reducedMotion.store (reducedMotionToggle.getToggleState(), std::memory_order_relaxed);
    spectrumTickCounter = 0;
}

void VesperinEditor::tooltipsClicked()
{
    processorRef.tooltips.store (tooltipsToggle.getToggleState(), std::memory_order_relaxed);
    recreateTooltipWindow();
}

void VesperinEditor::recreateTooltipWindow()
{
    tooltipWindow.reset();

    if (tooltipsToggle.getToggleState())
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
}

void VesperinEditor::reportInvalidValue()
{
    showStatus ("Invalid value or unit. Previous value kept.");
}
