/*
 * Keeps the editor in step with the processor by polling. Each tick first applies a restored host
 * state, then stops if the editor is hidden, and otherwise refreshes the decay sketch, the
 * interlocks, the status line, the spectrum and the preset box. The shown values it keeps let it
 * skip work when nothing changed, and paintCanvas draws from shownPredelay and shownDecay.
 */
#include "VesperinEditor.h"

// Starts a hold during which timerCallback leaves the text alone. Ticks while the editor is hidden
// do not count towards it.
void VesperinEditor::showStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
    statusHoldTicks = statusHoldDuration;
}

// The order of the tests is the precedence: bypass hides delta, and delta hides solo.
juce::String VesperinEditor::auditionStatusText() const
{
    if (bypassButton.getToggleState())
        return "BYPASS   /   Dry signal";

    if (deltaButton.getToggleState())
        return unmaskPowerButton.getToggleState() ? "DELTA   /   Removed reverb only"
                                                  : "SILENT   /   Unmask off. Exit Delta to listen.";

    if (soloButton.getToggleState())
        return "SOLO   /   Reverb only";

    return juce::String ("Vesperin ") + versionText + "   /   Reverb adds to dry";
}

void VesperinEditor::timerCallback()
{
    // A restored host state is applied even while the window is hidden.
    if (processorRef.stateRevision.load() != seenStateRevision)
    {
        // Also records the revision it read, so one change is applied once.
        restoreEditorSettings();
        refreshPresetBox();
    }

    if (! isShowing())
        return;

    // Decay sketch; a NaN compares unequal, so it counts as a change.
    const auto predelay = processorRef.parameters.getRawParameterValue ("predelay")->load();
    const auto decay = processorRef.parameters.getRawParameterValue ("decay")->load();

    if (predelay != shownPredelay || decay != shownDecay)
    {
        // Stored in the compact layout too, so the sketch is current when a taller layout paints
        // it again.
        shownPredelay = predelay;
        shownDecay = decay;

        if (! compactLayout)
            canvas.repaint (leftColumnWidth + 16, 57, getWidth() - leftColumnWidth - 28, 69);
    }

    // Interlocks: Solo means nothing while Delta is on, and the unmask
    // controls nothing while unmasking is off.
    const auto unmaskOn = unmaskPowerButton.getToggleState();
    const auto deltaOn = deltaButton.getToggleState();

    unmaskPowerButton.setButtonText (unmaskOn ? "On" : "Off");
    soloButton.setEnabled (! deltaOn);

    for (auto index : { unmaskControl, sensitivityControl, attackControl, releaseControl })
        controls[static_cast<size_t> (index)]->setEnabled (unmaskOn);

    // A hold of 2 survives two ticks, and the third puts the audition text back.
    if (statusHoldTicks > 0)
        --statusHoldTicks;
    else
        statusLabel.setText (auditionStatusText(), juce::dontSendNotification);

    const auto reduced = reducedMotionToggle.getToggleState();

    // The counter advances only with reduced motion on, which then updates the spectrum once every
    // reducedMotionDivider ticks.
    if (! reduced || ++spectrumTickCounter >= reducedMotionDivider)
    {
        spectrumTickCounter = 0;
        const auto dry = processorRef.getDrySpectrum();
        const auto wet = processorRef.getWetSpectrum();
        const auto reduction = processorRef.getReductionSpectrum();
        spectrum.updateSpectra (dry.data(), wet.data(), reduction.data(), reduced);
    }

    const auto index = processorRef.getCurrentPresetIndex();

    if (index == shownPresetIndex)
        return;

    // Both branches below change the box without a notification, so following the processor is not
    // taken for a user's choice. An index outside the list, such as -1, clears the selection.
    shownPresetIndex = index;

    if (index >= 0 && index < presetBox.getNumItems())
        presetBox.setSelectedItemIndex (index, juce::dontSendNotification);
    else
        presetBox.setSelectedId (0, juce::dontSendNotification);
}
