#include "VesperinEditor.h"

// Ctrl+K, the settings menu, the command palette's entries, help and about.
// Placeholders: the actions arrive with the settings and commands work.

bool VesperinEditor::keyPressed (const juce::KeyPress&)
{
    return false;
}

juce::PopupMenu VesperinEditor::createSettingsMenu()
{
    return {};
}

void VesperinEditor::handleSettingsMenuResult (int)
{
}

std::vector<twk::CommandEntry> VesperinEditor::createCommandEntries()
{
    return {};
}

void VesperinEditor::showSettings()
{
}

void VesperinEditor::showCommands()
{
}

void VesperinEditor::showHelp()
{
}

void VesperinEditor::showAbout()
{
}
