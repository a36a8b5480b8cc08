#include "VesperinEditor.h"

// Preset navigation, reset and the preset menu with its dialogs.
// Placeholders: the actions arrive with the preset editing work.

void VesperinEditor::presetBoxChanged()
{
}

void VesperinEditor::stepPreset (int)
{
}

void VesperinEditor::resetToDefaultSound()
{
}

juce::PopupMenu VesperinEditor::createPresetMenu()
{
    return {};
}

void VesperinEditor::handlePresetMenuResult (int)
{
}

void VesperinEditor::showPresetMenu()
{
}

void VesperinEditor::savePreset (bool)
{
}

void VesperinEditor::renamePreset()
{
}

void VesperinEditor::deletePreset()
{
}

void VesperinEditor::confirmSavePreset (const juce::String&)
{
}

void VesperinEditor::confirmRenamePreset (const juce::String&)
{
}

void VesperinEditor::confirmDeletePreset()
{
}

void VesperinEditor::handlePresetResult (const juce::Result&)
{
}
