#include "VesperinEditor.h"

// The quick guide and the About dialog. Neither has a confirm action, so any
// confirm callback of a preset dialog is dropped before they open.

namespace
{
const char* const quickGuide =
    "Start with a space, then set Amount and Decay. Dry stays at full level; Solo reverb auditions the wet bus.\n\n"
    "Unmask makes frequency-dependent room for your source. Delta auditions what it removes.\n\n"
    "Ctrl+K searches presets and actions. Map controls using DAW automation. Tab moves focus. "
    "Enter/Space activate buttons. Ctrl-drag adjusts finely. Double-click resets. Click a value to type. "
    "Escape closes dialogs.";

// Follows the version line.
const char* const aboutText =
    "\nAn adaptive reverb by Tarnwick.\n\n"
    "The dry signal stays at unity and the reverb is added on top; Unmask lowers the reverb where the source plays, so the source stays clear.\n\n"
    "Open-source software under the GNU General Public License, version 3. Built with JUCE.";
} // namespace

void VesperinEditor::showHelp()
{
    dialog.onConfirm = nullptr;
    dialog.show ("A little room to breathe", quickGuide, &helpButton, {}, {}, false);
}

void VesperinEditor::showAbout()
{
    dialog.onConfirm = nullptr;
    dialog.show ("Vesperin", juce::String ("Vesperin ") + versionText + aboutText, &aboutButton, {}, {}, false);
}
