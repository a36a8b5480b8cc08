/*
 * Builds and tears down the plug-in window. The constructor places the widgets on one canvas, ties
 * the sound controls to the processor's parameters by string ID, restores the stored settings and
 * then starts the polling timer. Clicks and preset picks end in callbacks that capture the editor,
 * so the widgets that hold them must not outlive it. The order of construction matters: tables are
 * matched by position, combo items come before their attachment, and the overlays are added last.
 * The destructor stops the timer and closes the overlays before the members go.
 */
#include "VesperinEditor.h"

#include "twk/Fonts.h"
#include "twk/PropertyKeys.h"
#include "twk/Theme.h"

// Hands the drawing to the owner's callback. The check is needed because calling an empty
// std::function throws, and a canvas may be painted before onPaint is set.
void VesperinEditor::Canvas::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g);
}

//==============================================================================
VesperinEditor::VesperinEditor (VesperinProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processorRef (p)
{
    // A starting theme for the widgets built below; restoreEditorSettings() later brings in the
    // one the processor stores.
    lookAndFeel.setTheme (0);

    setLookAndFeel (&lookAndFeel);
    setName ("Vesperin by Tarnwick");
    // The editor itself takes no focus. Keys that the focused child leaves unused travel up the
    // parents to keyPressed().
    setWantsKeyboardFocus (false);

    addAndMakeVisible (canvas);
    // Keeps Tab navigation among the canvas's children.
    canvas.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    canvas.onPaint = [this] (juce::Graphics& g)
    { paintCanvas (g); };

    canvas.addAndMakeVisible (spectrum);
    // The handles use the same two parameters as the "lowcut" and "highcut" controls created
    // further down, so moving a handle also moves the matching control, and the other way round.
    spectrum.lowCutHandle.bind (processorRef.parameters, "lowcut");
    spectrum.highCutHandle.bind (processorRef.parameters, "highcut");
    spectrum.lowCutHandle.setVisible (true);
    spectrum.highCutHandle.setVisible (true);
    // JUCE calls resized() by itself when the size changes, not when children become visible, so
    // the layout is requested here.
    spectrum.resized();

    // Shared set-up for the text buttons. The name starts out equal to the text, but the two are
    // separate: later calls change the text or the name alone. Pass togglesState as true for
    // buttons that hold an on/off state.
    const auto configureButton = [this] (juce::Button& button, const juce::String& text, const juce::String& tooltip, bool togglesState)
    {
        button.setButtonText (text);
        button.setName (text);
        button.setTooltip (tooltip);
        button.setClickingTogglesState (togglesState);
        button.setWantsKeyboardFocus (true);
        canvas.addAndMakeVisible (button);
    };

    configureButton (aboutButton, "Vesperin", "About Vesperin: version, authorship and open-source license.", false);
    aboutButton.getProperties().set (twk::propertyKeys::title, true);
    aboutButton.setTitle ("About Vesperin");
    aboutButton.onClick = [this]
    { showAbout(); };

    configureButton (previousPresetButton, "Previous preset", "Load the previous preset.", false);
    previousPresetButton.setTitle ("Previous preset");
    previousPresetButton.onClick = [this]
    { stepPreset (-1); };

    configureButton (nextPresetButton, "Next preset", "Load the next preset.", false);
    nextPresetButton.setTitle ("Next preset");
    nextPresetButton.onClick = [this]
    { stepPreset (1); };

    configureButton (presetActionsButton, "Preset actions", "Save, update, rename or delete a user preset.", false);
    presetActionsButton.setTitle ("Preset actions");
    presetActionsButton.onClick = [this]
    { showPresetMenu(); };

    canvas.addAndMakeVisible (presetBox);
    presetBox.setName ("Preset");
    presetBox.setTextWhenNothingSelected ("Custom");
    presetBox.setTooltip ("Original factory spaces and your saved Vesperin presets.");
    presetBox.onChange = [this]
    { presetBoxChanged(); };
    // The change handler is already set, but the refresh selects without notification, so filling
    // the box does not count as a user's choice and loads nothing.
    refreshPresetBox();

    configureButton (resetButton, "Reset", "Reset every audio control to its default value.", false);
    resetButton.onClick = [this]
    { resetToDefaultSound(); };

    configureButton (helpButton, "Help", "Open the quick guide and keyboard shortcuts.", false);
    helpButton.setTitle ("Help and keyboard shortcuts");
    helpButton.onClick = [this]
    { showHelp(); };

    configureButton (settingsButton, "Settings", "Interface size, tooltips and reduced-motion preferences.", false);
    settingsButton.onClick = [this]
    { showSettings(); };

    // These four need no onClick: they flip their own toggle state, and the attachments below
    // carry it to the parameters.
    configureButton (bypassButton, "Bypass", "Listen to dry audio with a smooth bypass transition.", true);
    configureButton (soloButton, "Solo reverb", "Remove the dry signal and hear the reverb bus alone.", true);
    configureButton (unmaskPowerButton, "Unmask power", "Enable dry-driven spectral unmasking on the reverb bus.", true);
    configureButton (deltaButton, "Delta", "Hear only the reverb removed by unmasking. Silent when unmasking is disabled.", true);

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    // An attachment refers to its button and must go first. The header declares buttonAttachments
    // after the buttons, and members are destroyed in reverse order, which ensures this.
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (processorRef.parameters, "bypass", bypassButton));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (processorRef.parameters, "solo", soloButton));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (processorRef.parameters, "enabled", unmaskPowerButton));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (processorRef.parameters, "delta", deltaButton));

    canvas.addAndMakeVisible (modeBox);
    modeBox.setName ("Reverb mode");
    modeBox.setTooltip ("Six distinct spaces, from close ambience to a long cathedral bloom.");
    // Item ID = choice index + 1, as the attachment expects.
    modeBox.addItemList ({ "Hall", "Chamber", "Room", "Plate", "Ambience", "Cathedral" }, 1);
    // Must follow the item list: the attachment selects the current choice while it is being
    // constructed and works out the row from the number of items. "Room", for example, is choice 2
    // and item ID 3.
    modeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processorRef.parameters, "mode", modeBox);

    // The canvas keeps a plain pointer to the control while the vector owns it. Because the vector
    // holds unique_ptrs, the control's address stays the same when the vector grows.
    const auto addControl = [this] (const char* parameterID, const char* name, const char* description, bool secondary, bool horizontal)
    {
        auto control = std::make_unique<twk::ParameterControl> (processorRef.parameters, parameterID, name, description, secondary, horizontal);
        control->onInvalidText = [this]
        { reportInvalidValue(); };
        canvas.addAndMakeVisible (*control);
        controls.push_back (std::move (control));
    };

    // The order of these calls is a contract with ControlIndex and with the presentations table
    // below. "lowcut" is the sixth call, so it is controls[5], lowCutControl and presentations[5].
    // Insert or move a control in all three places together.
    addControl ("amount", "Reverb", "Additive reverb level. Dry stays at unity. 50% gives -6 dB wet gain; 100% gives 0 dB.", false, false);
    addControl ("decay", "Decay", "Set the nominal time for the reverberant field to decay by 60 dB.", false, false);
    addControl ("predelay", "Pre-delay", "Separate the original sound from the start of the reverb.", false, false);
    addControl ("width", "Width", "Set the stereo width of the wet field. 0% is mono; 100% is the native stereo image.", false, false);
    addControl ("tilt", "Tone", "Tilt the wet spectrum around its tonal centre: negative is darker; positive is brighter.", false, true);
    addControl ("lowcut", "Low cut / 24 dB", "Remove low frequencies from the reverb with a 24 dB-per-octave high-pass filter.", false, true);
    addControl ("highcut", "High cut / 24 dB", "Remove high frequencies from the reverb with a 24 dB-per-octave low-pass filter.", false, true);
    addControl ("unmask", "Unmask", "Reduce wet energy at frequencies occupied by the dry source.", true, false);
    addControl ("sensitivity", "Sensitivity", "Set how readily the dry spectrum triggers frequency-dependent reduction.", true, false);
    addControl ("attack", "Attack", "Set how quickly spectral reduction reacts to dry energy.", true, true);
    addControl ("release", "Release", "Set how smoothly reduction returns to zero when the dry source clears.", true, true);

    // The two preference toggles have no parameter attachment, as they are not part of the sound.
    // Their click handlers react to the user, and restoreEditorSettings() sets their state from
    // the processor.
    reducedMotionToggle.setButtonText ("Reduced motion");
    reducedMotionToggle.setName ("Reduced motion");
    reducedMotionToggle.setTooltip ("Update the spectrum less often, without animated interpolation. Audio is unchanged.");
    reducedMotionToggle.onClick = [this]
    { reducedMotionClicked(); };
    canvas.addAndMakeVisible (reducedMotionToggle);

    tooltipsToggle.setButtonText ("Show tooltips");
    tooltipsToggle.setName ("Show tooltips");
    tooltipsToggle.onClick = [this]
    { tooltipsClicked(); };
    canvas.addAndMakeVisible (tooltipsToggle);

    statusLabel.setFont (twk::uiFont (12.0f));
    statusLabel.setColour (juce::Label::textColourId, twk::themeColour (twk::ColourRole::muted));
    statusLabel.setText ("Dry stays at unity  /  Amount adds reverb", juce::dontSendNotification);
    canvas.addAndMakeVisible (statusLabel);

    const std::pair<twk::ActionButton*, const char*> icons[] = {
        { &previousPresetButton, "prev" },
        { &nextPresetButton, "next" },
        { &presetActionsButton, "menu" },
        { &resetButton, "reset" },
        { &settingsButton, "settings" },
        { &helpButton, "help" },
    };

    // Text, name and tooltip from configureButton() stay in place; the properties are added on top
    // of them.
    for (const auto& [button, icon] : icons)
    {
        button->getProperties().set (twk::propertyKeys::icon, juce::String (icon));
        button->getProperties().set (twk::propertyKeys::iconOnly, true);
    }

    // The name stays "Unmask power"; the timer keeps the text at "On" or "Off".
    unmaskPowerButton.setTitle ("Unmask enabled");
    unmaskPowerButton.setButtonText ("On");
    soloButton.setTitle ("Solo reverb");

    using Presentation = twk::ParameterControl::Presentation;
    // One entry per addControl() call, in the same order. The loop below runs over controls and
    // indexes this array with no bounds check, so a new control needs a new row.
    const Presentation presentations[] = {
        Presentation::hero, // amount
        Presentation::numeric, // decay
        Presentation::numeric, // pre-delay
        Presentation::horizontal, // width
        Presentation::horizontal, // tilt
        Presentation::numeric, // low cut
        Presentation::numeric, // high cut
        Presentation::horizontal, // unmask
        Presentation::numeric, // sensitivity
        Presentation::numeric, // attack
        Presentation::numeric, // release
    };

    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->setPresentation (presentations[i]);

    configureButton (commandsButton, "Ctrl+K", "Search presets, editable parameters, themes and actions.", false);
    // The visible text is the shortcut, so the name is replaced with a word that describes the
    // button.
    commandsButton.setName ("Commands");
    commandsButton.onClick = [this]
    { showCommands(); };

    // Above every other child, the palette topmost.
    canvas.addChildComponent (dialog);
    canvas.addChildComponent (commands);

    // The framework applies the limits right away; restoringSettings keeps
    // those intermediate sizes out of the processor.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    // The limits agree with this ratio of about 1.677: a width of 640 gives 381.5, rounded to 382,
    // and 1664 gives exactly 992. Change the default size and the limits together.
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (static_cast<double> (defaultWidth) / static_cast<double> (defaultHeight));

    // Has to come after the toggles, controls and size limits exist, because it sets the toggles
    // and the window size.
    restoreEditorSettings();

    // Starts last, when everything a tick may read has been built. With reduced motion, every
    // sixth of 30 ticks leaves five spectrum updates per second.
    startTimerHz (30);
}

VesperinEditor::~VesperinEditor()
{
    // Timer is a base class, so its own destructor would stop the ticks only after the members are
    // gone.
    stopTimer();

    // Overlays must not stay in the modal stack once their window is gone.
    if (commands.isCurrentlyModal (true))
        commands.exitModalState (0);

    // The argument true counts just the front-most modal component. The palette lies above the
    // dialog and is therefore closed first, which brings a dialog beneath it to the front for this
    // check.
    if (dialog.isCurrentlyModal (true))
        dialog.exitModalState (0);

    // The look-and-feel is a member and is destroyed before the Component base, which must not
    // keep a pointer to it.
    setLookAndFeel (nullptr);
}

//==============================================================================
void VesperinEditor::refreshPresetBox()
{
    presetBox.clear (juce::dontSendNotification);
    // Item IDs start at 1 because ComboBox reserves 0 for "nothing selected": preset index 2 gets
    // ID 3. The selection below goes by index, so it needs no offset.
    presetBox.addItemList (processorRef.getPresetNames(), 1);

    // Index -1 (or one past the list) selects nothing, so the box shows "Custom".
    shownPresetIndex = processorRef.getCurrentPresetIndex();
    presetBox.setSelectedItemIndex (shownPresetIndex, juce::dontSendNotification);
}
