#include "VesperinEditor.h"

#include "twk/Theme.h"

void VesperinEditor::applyTheme (int theme)
{
    showTheme (theme);
    processorRef.editorTheme.exchange (lookAndFeel.theme);
}

void VesperinEditor::showTheme (int theme)
{
    lookAndFeel.setTheme (theme);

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
    const auto storedTheme = processorRef.editorTheme.load();
    const auto storedWidth = processorRef.editorWidth.load();
    const auto storedHeight = processorRef.editorHeight.load();

    showTheme (storedTheme);

    // Only the width is read back; the height always follows the ratio.
    const auto width = juce::jlimit (minimumWidth, maximumWidth, storedWidth);
    const auto height = heightForWidth (width);

    reducedMotionToggle.setToggleState (processorRef.reducedMotion.load(), juce::dontSendNotification);
    tooltipsToggle.setToggleState (processorRef.tooltips.load(), juce::dontSendNotification);
    spectrumTickCounter = 0;

    if (tooltipsToggle.getToggleState() != (tooltipWindow != nullptr))
        recreateTooltipWindow();

    setSize (width, height);
    seenStateRevision = revision;
    fitToDisplay();
    restoringSettings = false;

    // What is shown goes back to the processor only if it still holds what was
    // read: a newer restore must not be overwritten by the older one's result,
    // and the next tick applies it.
    if (processorRef.stateRevision.load() != revision)
        return;

    auto theme = storedTheme;
    processorRef.editorTheme.compare_exchange_strong (theme, lookAndFeel.theme);
    auto w = storedWidth;
    processorRef.editorWidth.compare_exchange_strong (w, getWidth());
    auto h = storedHeight;
    processorRef.editorHeight.compare_exchange_strong (h, getHeight());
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
