#include "VesperinEditor.h"

// Preset navigation, reset and the preset menu with its dialogs. The preset
// logic and its failure messages are the processor's; the editor calls it,
// shows the answer and keeps its preset box in step.

namespace
{
enum PresetMenuItem
{
    saveAsNewItem = 1,
    updateCurrentItem = 2,
    renameCurrentItem = 3,
    deleteCurrentItem = 4
};
} // namespace

void VesperinEditor::presetBoxChanged()
{
    const auto index = presetBox.getSelectedItemIndex();

    if (index < 0)
        return;

    // A load the processor refuses leaves its index as it was; recording that
    // index keeps the timer from re-selecting the box on the next tick.
    processorRef.loadPreset (index);
    shownPresetIndex = processorRef.getCurrentPresetIndex();
}

void VesperinEditor::stepPreset (int direction)
{
    const auto count = presetBox.getNumItems();

    if (count > 0)
    {
        // From "Custom" (-1) previous lands on count - 2 and next on 0.
        const auto current = processorRef.getCurrentPresetIndex();
        const auto target = direction < 0 ? (current + count - 1) % count
                                          : (current + 1) % count;
        processorRef.loadPreset (target);
    }

    refreshPresetBox();
}

void VesperinEditor::resetToDefaultSound()
{
    // The box follows the processor's new preset at the next timer tick.
    processorRef.resetToDefaults();
    showStatus ("Default sound restored.");
}

//==============================================================================
juce::PopupMenu VesperinEditor::createPresetMenu()
{
    const auto userPresetSelected = processorRef.isUserPresetSelected();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addSectionHeader ("YOUR PRESETS");
    menu.addItem (saveAsNewItem, "Save as new preset...", true, false);
    menu.addItem (updateCurrentItem, "Update current preset", userPresetSelected, false);
    menu.addSeparator();
    menu.addItem (renameCurrentItem, "Rename current preset...", userPresetSelected, false);
    menu.addItem (deleteCurrentItem, "Delete current preset...", userPresetSelected, false);
    return menu;
}

void VesperinEditor::handlePresetMenuResult (int itemId)
{
    switch (itemId)
    {
        case saveAsNewItem:
            savePreset (false);
            break;
        case updateCurrentItem:
            savePreset (true);
            break;
        case renameCurrentItem:
            renamePreset();
            break;
        case deleteCurrentItem:
            deletePreset();
            break;
        default:
            break; // 0: dismissed
    }
}

void VesperinEditor::showPresetMenu()
{
    // The result can arrive after the editor is gone (a host may close the
    // window while the menu is open).
    createPresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetActionsButton),
                                      [safeEditor = juce::Component::SafePointer<VesperinEditor> (this)] (int itemId)
                                      {
                                          if (auto* editor = safeEditor.getComponent())
                                              editor->handlePresetMenuResult (itemId);
                                      });
}

//==============================================================================
void VesperinEditor::savePreset (bool update)
{
    if (update)
    {
        // The processor sanitises every name, so its own name goes back as is.
        handlePresetResult (processorRef.saveUserPreset (processorRef.getCurrentPresetName()));
        return;
    }

    dialog.onConfirm = [this] (juce::String text)
    { confirmSavePreset (text); };
    dialog.show ("Save your space",
                 "Save the current sound as a Vesperin user preset.\nFactory presets remain available in the preset menu.",
                 &presetActionsButton,
                 "Save preset",
                 "My space",
                 true);
}

// Rename and delete act on whatever preset is current when OK is pressed. The
// host can restore a state naming another preset while the dialog is open (a
// host-side preset browser, an undo), so each confirm keeps the name the
// dialog showed and refuses to touch a different preset.
void VesperinEditor::renamePreset()
{
    const auto shownName = processorRef.getCurrentPresetName();
    dialog.onConfirm = [this, shownName] (juce::String text)
    { confirmRenamePreset (shownName, text); };
    dialog.show ("Rename preset",
                 "Choose a new name for this user preset.",
                 &presetActionsButton,
                 "Rename",
                 shownName,
                 true);
}

void VesperinEditor::deletePreset()
{
    const auto shownName = processorRef.getCurrentPresetName();
    dialog.onConfirm = [this, shownName] (juce::String)
    { confirmDeletePreset (shownName); };
    dialog.show ("Delete preset?",
                 "Delete \"" + shownName + "\" from your user preset library?\nYour current sound will remain in this session.",
                 &presetActionsButton,
                 "Delete preset",
                 {},
                 false);
}

// The confirm callbacks close the dialog before showing the outcome, because
// a failure opens the same dialog again. Closing clears onConfirm, which holds
// the callback that is running, so nothing of it is touched afterwards.
void VesperinEditor::confirmSavePreset (const juce::String& text)
{
    const auto result = processorRef.saveUserPreset (text.trim());
    auto* editor = this;
    dialog.close();
    editor->handlePresetResult (result);
}

void VesperinEditor::confirmRenamePreset (const juce::String& shownName, const juce::String& text)
{
    const auto result = processorRef.getCurrentPresetName() == shownName
                            ? processorRef.renameUserPreset (text.trim())
                            : juce::Result::fail ("The current preset changed while this dialog was open. Nothing was renamed.");
    auto* editor = this;
    dialog.close();
    editor->handlePresetResult (result);
}

void VesperinEditor::confirmDeletePreset (const juce::String& shownName)
{
    const auto result = processorRef.getCurrentPresetName() == shownName
                            ? processorRef.deleteUserPreset()
                            : juce::Result::fail ("The current preset changed while this dialog was open. Nothing was deleted.");
    auto* editor = this;
    dialog.close();
    editor->handlePresetResult (result);
}

void VesperinEditor::handlePresetResult (const juce::Result& result)
{
    if (result.failed())
    {
        // No earlier confirm callback may stay attached to the report.
        dialog.onConfirm = nullptr;
        dialog.show ("Preset action failed", result.getErrorMessage(), &presetActionsButton, {}, {}, false);
        return;
    }

    refreshPresetBox();
    showStatus ("Preset library updated.");
}
