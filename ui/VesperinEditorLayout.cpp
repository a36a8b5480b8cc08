/*
 * Sizes the editor and places its children. resized derives a compact and a narrow variant from
 * the current size, lays out the header, left column, spectrum, unmask row and footer, and leaves
 * leftColumnWidth and compactLayout for the painting and timer code to read. A scale change goes
 * through setScaleFactor to fitToDisplay, which asks fittedWidth and heightForWidth for a size and
 * calls setSize, and a changed size comes back into resized. Outside a settings restore, resized
 * also records the size in the processor.
 */
#include "VesperinEditor.h"

#include <cmath>

int VesperinEditor::heightForWidth (int width) noexcept
{
    // Single precision and roundToInt's ties-to-even, so 702 gives 418.
    return juce::roundToInt (static_cast<float> (width) * static_cast<float> (defaultHeight) / static_cast<float> (defaultWidth));
}

// Converts the display's usable area to unscaled editor units and takes the tighter of the height
// and width limits. For example, an area 1920 wide at scale 2 allows (1920 - 48) / 2 = 936 by
// width. The final clamp wins over both limits, so on a very small display the result can still be
// wider than the room available.
int VesperinEditor::fittedWidth (juce::Rectangle<int> userArea, float scale) noexcept
{
    // Room for the host's title bar and window frame around the view.
    const auto byHeight = static_cast<float> (juce::jmax (userArea.getHeight() - 96, 1)) / scale * static_cast<float> (defaultWidth) / static_cast<float> (defaultHeight);
    const auto byWidth = static_cast<float> (juce::jmax (userArea.getWidth() - 48, 1)) / scale;
    // Rounds down, because rounding to nearest could exceed the limit just computed.
    const auto width = static_cast<int> (std::floor (juce::jmin (byHeight, byWidth)));
    return juce::jlimit (minimumWidth, maximumWidth, width);
}

//==============================================================================
void VesperinEditor::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto compact = H < 500;
    const auto narrow = W < 780;

    canvas.setBounds (getLocalBounds());

    // Header row
    const auto A = narrow ? 127 : 164;
    // S is the solo button's width, and C is the commands button's 64 plus its gap of 4, or 0 when
    // that button is left out. Both are subtracted from the preset box below.
    const auto S = narrow ? 71 : 95;
    const auto C = narrow ? 0 : 68;

    aboutButton.setBounds (10, 6, A, 37);
    soloButton.setButtonText (narrow ? "Solo" : "Solo reverb");
    commandsButton.setVisible (! narrow);

    // Each placed item moves x on by its width and a gap of 4, so the order of the calls below is
    // the order on screen.
    auto x = A + 16;
    const auto placeHeaderItem = [&x] (juce::Component& item, int width)
    {
        item.setBounds (x, 8, width, 34);
        x += width + 4;
    };

    placeHeaderItem (previousPresetButton, 32);
    // The preset box takes what the fixed items leave. The 321 covers the other widths and gaps
    // plus a right margin of 16, so adding or resizing a header item means changing it too. At W =
    // 1000 the box is 1000 - 164 - 95 - 68 - 321 = 352 wide.
    placeHeaderItem (presetBox, W - A - S - C - 321);
    placeHeaderItem (nextPresetButton, 32);
    placeHeaderItem (presetActionsButton, 32);
    placeHeaderItem (soloButton, S);
    placeHeaderItem (bypassButton, 65);
    placeHeaderItem (resetButton, 32);

    // When narrow the hidden commands button keeps its former bounds.
    if (! narrow)
        placeHeaderItem (commandsButton, 64);

    placeHeaderItem (settingsButton, 32);
    placeHeaderItem (helpButton, 32);

    // Left column
    const auto L = juce::jlimit (172, 236, static_cast<int> (static_cast<float> (W) * 0.22f));
    // paintCanvas and the timer's partial repaint use this value, so what they draw stays aligned
    // with the controls.
    leftColumnWidth = L;

    modeBox.setBounds (20, 65, L - 30, 32);

    // The size follows the shorter of the free height and the column width, but never drops below
    // 92. With H = 600 and L = 220 it is min (224, 200) = 200.
    const auto v = juce::jmax (juce::jmin (H - (compact ? 290 : 376), L - 20), 92);
    // Centred on (L + 10) / 2, the middle of the panel that paintCanvas draws from 10 to L.
    controls[amountControl]->setBounds ((L - v + 10) / 2, 102, v, v + 22);

    // Width and tone become number fields when there is no room for bars.
    if (compact != compactLayout)
    {
        compactLayout = compact;
        const auto presentation = compact ? twk::ParameterControl::numeric : twk::ParameterControl::horizontal;
        controls[widthControl]->setPresentation (presentation);
        controls[tiltControl]->setPresentation (presentation);
    }

    if (compact)
    {
        const auto half = (L - 18) / 2;
        controls[widthControl]->setBounds (14, H - 167, half, 51);
        controls[tiltControl]->setBounds (14 + half, H - 167, half, 51);
    }
    else
    {
        // Follows 18 below the amount control, but stops early enough for tone to end at H - 123,
        // inside the left panel, which ends at H - 113. With H = 600 and v = 200 this is min (342,
        // 358) = 342.
        const auto y = juce::jmin (v + 142, H - 242);
        controls[widthControl]->setBounds (23, y, L - 36, 57);
        controls[tiltControl]->setBounds (23, y + 62, L - 36, 57);
    }

    // Spectrum area: in the compact layout one row under the spectrum holds
    // low cut, pre-delay, decay and high cut; otherwise pre-delay and decay
    // sit in the strip above the spectrum, left of the decay sketch.
    const auto X = L + 16;
    // Leaves a right margin of 12, since X + SW equals W - 12.
    const auto SW = W - L - 28;
    // 133 clears the strip that paintCanvas draws from 57 to 126. The compact layout has no strip,
    // so the spectrum starts where the strip would.
    const auto Y = compact ? 57 : 133;

    spectrum.setBounds (X, Y, SW, H - Y - 170);

    // High cut is anchored to the right edge, so the remainder of the division by four becomes a
    // small gap before it. With SW = 503, B is 125 and the gap is 3.
    const auto B = compact ? SW / 4 : 128;
    controls[lowCutControl]->setBounds (X, H - 166, B, 52);
    controls[highCutControl]->setBounds (X + SW - B, H - 166, B, 52);

    if (compact)
    {
        controls[predelayControl]->setBounds (X + B, H - 166, B, 52);
        controls[decayControl]->setBounds (X + 2 * B, H - 166, B, 52);
    }
    else
    {
        // These two end at X + 199, short of the sketch's time axis, which paintCanvas starts at X
        // + 219.
        controls[predelayControl]->setBounds (X + 10, 65, 93, 52);
        controls[decayControl]->setBounds (X + 106, 65, 93, 52);
    }

    // Unmask row
    const auto E = (W - 177) / 5;
    controls[unmaskControl]->setBounds (23, H - 100, 2 * E - 12, 57);
    controls[attackControl]->setBounds (2 * E + 23, H - 99, E - 5, 54);
    controls[releaseControl]->setBounds (3 * E + 23, H - 99, E - 5, 54);
    controls[sensitivityControl]->setBounds (4 * E + 23, H - 99, E - 5, 54);
    unmaskPowerButton.setBounds (W - 148, H - 89, 60, 34);
    deltaButton.setBounds (W - 82, H - 89, 59, 34);

    // Footer
    statusLabel.setBounds (14, H - 32, W - 304, 32);
    tooltipsToggle.setBounds (W - 286, H - 32, 123, 32);
    reducedMotionToggle.setBounds (W - 157, H - 32, 145, 32);

    // Both overlays cover the whole canvas, so this relies on the canvas bounds set at the top.
    dialog.setBounds (canvas.getLocalBounds());
    commands.setBounds (canvas.getLocalBounds());

    // While settings are being restored the stored size must not be overwritten by an intermediate
    // one. restoreEditorSettings stores the final size itself.
    if (! restoringSettings)
    {
        processorRef.editorWidth.store (W, std::memory_order_relaxed);
        processorRef.editorHeight.store (H, std::memory_order_relaxed);
    }
}

//==============================================================================
void VesperinEditor::setScaleFactor (float newScale)
{
    // The limited value is kept because fittedWidth divides by it; the lower bound rules out zero.
    scaleFactor = juce::jlimit (0.5f, 4.0f, newScale);
    juce::AudioProcessorEditor::setScaleFactor (scaleFactor);
    fitToDisplay();
}

// Only ever narrows the editor: the fitted width is capped at the current one, so moving to a
// larger display does not enlarge it. The height is recomputed from the ratio and is corrected
// even when the width stays.
void VesperinEditor::fitToDisplay()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());

    if (display == nullptr)
        return;

    const auto newWidth = juce::jmin (fittedWidth (display->userArea, scaleFactor), getWidth());
    const auto newHeight = heightForWidth (newWidth);

    if (newWidth != getWidth() || newHeight != getHeight())
        setSize (newWidth, newHeight);
}
