#pragma once

#include "VesperinProcessor.h"
#include "twk/ActionButton.h"
#include "twk/Commands.h"
#include "twk/Dialog.h"
#include "twk/LookAndFeel.h"
#include "twk/MotionToggle.h"
#include "twk/ParameterControl.h"
#include "twk/SpectrumDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The plug-in window: the header with the preset navigator and the
    audition switches, the left column with mode and amount, the spectrum with
    its filter handles, the unmask row and the footer status line, plus the
    in-window dialog and command palette.

    The editor only polls the processor (30 Hz timer); its size, theme and
    preferences live in the processor, so a new editor starts where the last
    one stopped. */
class VesperinEditor : public juce::AudioProcessorEditor,
                       private juce::Timer
{
public:
    static constexpr int defaultWidth = 1040;
    static constexpr int defaultHeight = 620;
    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 382;
    static constexpr int maximumWidth = 1664;
    static constexpr int maximumHeight = 992;

    /** Timer ticks for which a transient status message stays (2.5 s). */
    static constexpr int statusHoldDuration = 75;
    /** With reduced motion the spectrum follows on every sixth tick only. */
    static constexpr int reducedMotionDivider = 6;
    static constexpr int tooltipDelayMs = 650;
    static constexpr const char* versionText = "0.1.2";

    /** The height that belongs to a width under the fixed 1040 : 620 ratio:
        the single-precision quotient rounded to nearest, ties to even. */
    static int heightForWidth (int width) noexcept;

    /** The widest window that fits a display's user area at a scale factor,
        limited to the size limits (before the current width caps it). */
    static int fittedWidth (juce::Rectangle<int> userArea, float scale) noexcept;

    explicit VesperinEditor (VesperinProcessor&);
    ~VesperinEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void setScaleFactor (float newScale) override;

    //==============================================================================
    /** Reloads the preset names and selects the processor's current preset
        without notification ("Custom" when none is selected). */
    void refreshPresetBox();

    /** Shrinks the window to fit the display that shows it; never enlarges. */
    void fitToDisplay();

    /** Switches to a theme (limited to 0..2) and stores it in the processor. */
    void applyTheme (int theme);

    /** Switches to a theme (limited to 0..2) without storing it. */
    void showTheme (int theme);

    /** The canvas background, panels and the decay sketch. */
    void paintCanvas (juce::Graphics&);

    /** Re-reads theme, size, toggles and tooltip window from the processor. */
    void restoreEditorSettings();

    /** Shows a transient message in the status line for statusHoldDuration ticks. */
    void showStatus (const juce::String& text);

    /** Shows the outcome of a save, update, rename or delete. */
    void handlePresetResult (const juce::Result& result);

    void showAbout();
    void showHelp();

    //==============================================================================
    /** The full-size child that holds every other child; it draws whatever
        onPaint draws. */
    struct Canvas : public juce::Component
    {
        void paint (juce::Graphics& g) override;

        std::function<void (juce::Graphics&)> onPaint;
    };

private:
    friend struct VesperinEditorTestAccess;
    friend struct VesperinEditorActionsTestAccess;

    /** Indices into controls, in the order the constructor creates them. */
    enum ControlIndex
    {
        amountControl = 0,
        decayControl,
        predelayControl,
        widthControl,
        tiltControl,
        lowCutControl,
        highCutControl,
        unmaskControl,
        sensitivityControl,
        attackControl,
        releaseControl
    };

    void timerCallback() override;

    /** The status line's text when no transient message is held. */
    juce::String auditionStatusText() const;

    // Preference toggles and typed-value report
    void reducedMotionClicked();
    void tooltipsClicked();
    void reportInvalidValue();
    void recreateTooltipWindow();

    // Preset navigation, reset and the preset menu with its dialogs
    void presetBoxChanged();
    void stepPreset (int direction); // -1 previous, +1 next
    void resetToDefaultSound();
    juce::PopupMenu createPresetMenu();
    void handlePresetMenuResult (int itemId);
    void showPresetMenu();
    void savePreset (bool update);
    void renamePreset();
    void deletePreset();
    void confirmSavePreset (const juce::String& text);
    void confirmRenamePreset (const juce::String& shownName, const juce::String& text);
    void confirmDeletePreset (const juce::String& shownName);

    // Settings menu and the command palette's entries
    juce::PopupMenu createSettingsMenu();
    void handleSettingsMenuResult (int itemId);
    std::vector<twk::CommandEntry> createCommandEntries();
    void showSettings();
    void showCommands();

    //==============================================================================
    VesperinProcessor& processorRef;
    twk::LookAndFeel lookAndFeel;
    Canvas canvas;
    twk::SpectrumDisplay spectrum;
    twk::ActionButton aboutButton;
    twk::ActionButton previousPresetButton;
    twk::ActionButton nextPresetButton;
    twk::ActionButton presetActionsButton;
    twk::ActionButton resetButton;
    twk::ActionButton helpButton;
    twk::ActionButton settingsButton;
    twk::ActionButton bypassButton;
    twk::ActionButton soloButton;
    twk::ActionButton unmaskPowerButton;
    twk::ActionButton deltaButton;
    twk::MotionToggle tooltipsToggle;
    twk::MotionToggle reducedMotionToggle;
    juce::ComboBox presetBox;
    juce::ComboBox modeBox;
    juce::Label statusLabel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::vector<std::unique_ptr<twk::ParameterControl>> controls;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> modeAttachment;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    twk::Dialog dialog;
    twk::Commands commands;
    twk::ActionButton commandsButton;

    bool compactLayout = false;
    int leftColumnWidth = 206;
    int statusHoldTicks = 0;
    float shownPredelay = 20.0f;
    float shownDecay = 2.4f;
    int shownPresetIndex = -2;
    int spectrumTickCounter = 0;
    int seenStateRevision = 0;
    bool restoringSettings = true;
    float scaleFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VesperinEditor)
};
