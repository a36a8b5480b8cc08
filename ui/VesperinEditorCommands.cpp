/*
 * Gives the editor's actions three entrances: a keyboard shortcut, a settings menu and a
 * searchable palette. The menu and the palette list are built afresh on each opening, so ticks and
 * entries match the state at that moment. A menu choice comes back later as an item ID, while a
 * palette entry carries its own callback. Both routes end in the same editor methods or in
 * simulated clicks on the real buttons, so a change behaves alike wherever it starts.
 */
#include "VesperinEditor.h"

// Ctrl+K, the settings menu and the command palette's entries.

namespace
{
// IDs start at 1 because a dismissed PopupMenu reports 0. The three theme items must stay
// consecutive and in theme order, since the handler subtracts midnightItem to get the theme
// number.
enum SettingsMenuItem
{
    showTooltipsItem = 1,
    reducedMotionItem = 2,
    compactWindowItem = 3,
    defaultWindowItem = 4,
    largeWindowItem = 5,
    helpItem = 6,
    midnightItem = 7,
    porcelainItem = 8,
    highContrastItem = 9,
    commandsItem = 10
};

// Widths for the three size items: 80%, 100% and 120% of the default 1040, all inside the resize
// limits. Any other ID gives 0, which is not a usable width, so call it for those three alone.
int windowWidthForItem (int itemId) noexcept
{
    switch (itemId)
    {
        case compactWindowItem:
            return 832;
        case defaultWindowItem:
            return 1040;
        case largeWindowItem:
            return 1248;
        default:
            return 0;
    }
}
} // namespace

bool VesperinEditor::keyPressed (const juce::KeyPress& key)
{
    // JUCE on Linux reports Ctrl+letter with the lower-case key code, so both
    // cases count. Only Ctrl is examined: Ctrl+Shift+K opens the palette too.
    const auto keyCode = key.getKeyCode();

    // isCommandDown() means Ctrl on Windows and Linux and Cmd on macOS. Returning false passes the
    // key on to the next handler.
    if (! key.getModifiers().isCommandDown() || (keyCode != 'K' && keyCode != 'k'))
        return false;

    // While an overlay is showing, the shortcut must not open the palette over it.
    if (commands.isVisible() || dialog.isVisible())
        return false;

    // A text field keeps its own keys.
    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;

    showCommands();
    return true;
}

//==============================================================================
juce::PopupMenu VesperinEditor::createSettingsMenu()
{
    const auto theme = lookAndFeel.theme;

    juce::PopupMenu menu;
    // The menu is not a child of the editor, so it does not inherit the editor's look and has to
    // be given it.
    menu.setLookAndFeel (&lookAndFeel);
    // The two flags are "enabled" and "ticked". Plain actions are never ticked; the themes and the
    // two toggles show their current state.
    menu.addItem (commandsItem, "Commands and presets    Ctrl+K", true, false);
    menu.addSectionHeader ("THEME");
    menu.addItem (midnightItem, "Midnight", true, theme == 0);
    menu.addItem (porcelainItem, "Porcelain", true, theme == 1);
    menu.addItem (highContrastItem, "High Contrast", true, theme == 2);
    menu.addSectionHeader ("INTERFACE");
    menu.addItem (showTooltipsItem, "Show tooltips", true, tooltipsToggle.getToggleState());
    menu.addItem (reducedMotionItem, "Reduced motion", true, reducedMotionToggle.getToggleState());
    menu.addSeparator();
    menu.addItem (compactWindowItem, "Compact window", true, false);
    menu.addItem (defaultWindowItem, "Default window", true, false);
    menu.addItem (largeWindowItem, "Large window", true, false);
    menu.addSeparator();
    menu.addItem (helpItem, "Keyboard and control help", true, false);
    return menu;
}

// Runs after the menu has closed. The toggle items click the real toggles rather than setting a
// state, and triggerClick() is asynchronous, so the preference changes shortly after this method
// returns.
void VesperinEditor::handleSettingsMenuResult (int itemId)
{
    switch (itemId)
    {
        // The toggles' own click handlers store the preference.
        case showTooltipsItem:
            tooltipsToggle.triggerClick();
            break;
        case reducedMotionItem:
            reducedMotionToggle.triggerClick();
            break;
        case compactWindowItem:
        case defaultWindowItem:
        case largeWindowItem:
        {
            const auto width = windowWidthForItem (itemId);
            // The height follows from the width to keep the aspect ratio: 1248 gives 744 and 832
            // gives 496. fitToDisplay() comes second because it can only shrink the size set here.
            setSize (width, heightForWidth (width));
            fitToDisplay();
            break;
        }
        case helpItem:
            showHelp();
            break;
        case midnightItem:
        case porcelainItem:
        case highContrastItem:
            // Maps the ID to a theme number: 7 to 0, 8 to 1 and 9 to 2.
            applyTheme (itemId - midnightItem);
            break;
        case commandsItem:
            showCommands();
            break;
        default:
            break; // 0: dismissed
    }
}

void VesperinEditor::showSettings()
{
    // The call returns at once and the result arrives later. The host may delete the editor while
    // the menu is open; the SafePointer is then null and the choice is dropped.
    createSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton),
                                        [safeEditor = juce::Component::SafePointer<VesperinEditor> (this)] (int itemId)
                                        {
                                            if (auto* editor = safeEditor.getComponent())
                                                editor->handleSettingsMenuResult (itemId);
                                        });
}

//==============================================================================
std::vector<twk::CommandEntry> VesperinEditor::createCommandEntries()
{
    // The callbacks hold plain pointers to the editor and its controls, so the list must not
    // outlive the editor.
    std::vector<twk::CommandEntry> entries;

    entries.push_back ({ "Help and keyboard shortcuts", [this]
                         { showHelp(); } });
    entries.push_back ({ "Theme   /   Midnight", [this]
                         { applyTheme (0); } });
    entries.push_back ({ "Theme   /   Porcelain", [this]
                         { applyTheme (1); } });
    entries.push_back ({ "Theme   /   High Contrast", [this]
                         { applyTheme (2); } });
    entries.push_back ({ "Toggle reduced motion", [this]
                         { reducedMotionToggle.triggerClick(); } });
    entries.push_back ({ "Toggle solo reverb", [this]
                         {
                             // Solo is locked while Delta is on; say why instead of doing nothing.
                             if (soloButton.isEnabled())
                                 soloButton.triggerClick();
                             else
                                 showStatus ("Exit Delta before using Solo.");
                         } });
    // The simulated click passes through the button's parameter attachment, so the processor sees
    // the same change as from a mouse click.
    entries.push_back ({ "Toggle Delta audition", [this]
                         { deltaButton.triggerClick(); } });
    entries.push_back ({ "Preset actions", [this]
                         { showPresetMenu(); } });
    entries.push_back ({ "About Vesperin", [this]
                         { showAbout(); } });

    // Only what can be edited now: the timer disables the unmask group while
    // unmasking is off.
    for (const auto& control : controls)
    {
        if (! control->isEnabled())
            continue;

        // Picking the entry focuses the slider and opens its text field, ready for a typed value.
        // The captured pointer is valid as long as controls keeps this element.
        entries.push_back ({ "Edit   /   " + control->getName(), [target = control.get()]
                             {
                                 target->slider.grabKeyboardFocus();
                                 target->slider.showTextBox();
                             } });
    }

    // Each entry keeps the index it was built with; the processor ignores one
    // that has left its list by the time it runs.
    const auto presetNames = processorRef.getPresetNames();

    for (int index = 0; index < presetNames.size(); ++index)
        entries.push_back ({ "Preset   /   " + presetNames[index], [this, index]
                             {
                                 processorRef.loadPreset (index);
                                 // Shows the preset that the processor now reports, so the box
                                 // stays right even when the load was ignored.
                                 refreshPresetBox();
                             } });

    return entries;
}

void VesperinEditor::showCommands()
{
    // The focus goes back where it was, if that was inside the editor.
    juce::Component* focusReturn = &aboutButton;

    // Looked up before the palette opens, as opening it may move the focus. isParentOf() finds
    // children at any depth; with no focus, or focus in another window, the About button is the
    // fallback.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
        focusReturn = focused;

    commands.open (createCommandEntries(), focusReturn);
}
