#pragma once

#include "EditorTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <ostream>
#include <vector>

/** The editor's private actions, for these tests (the editor befriends it). */
struct VesperinEditorActionsTestAccess
{
    using Editor = VesperinEditor;

    static juce::PopupMenu presetMenu (Editor& e) { return e.createPresetMenu(); }
    static juce::PopupMenu settingsMenu (Editor& e) { return e.createSettingsMenu(); }
    static void presetMenuResult (Editor& e, int itemId) { e.handlePresetMenuResult (itemId); }
    static void settingsMenuResult (Editor& e, int itemId) { e.handleSettingsMenuResult (itemId); }
    static std::vector<twk::CommandEntry> commandEntries (Editor& e) { return e.createCommandEntries(); }
};

namespace editor::actions::test
{
using namespace editor::test;
using Actions = VesperinEditorActionsTestAccess;

/** A fresh, empty preset folder for one test; the previous folder setting
    comes back afterwards. */
class ScopedPresetFolder
{
public:
    ScopedPresetFolder()
        : previous (juce::SystemStats::getEnvironmentVariable (gui::test::presetFolderVariable, {}))
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vesperin-editor-actions-presets", "");
        folder.createDirectory();
        point (folder.getFullPathName());
    }

    ~ScopedPresetFolder()
    {
        point (previous);
        folder.deleteRecursively();
    }

    /** Points the processor at another place (for instance one that cannot
        be created). */
    static void point (const juce::String& path) { gui::test::pointPresetFolder (path); }

    juce::Array<juce::File> files() const
    {
        auto found = folder.findChildFiles (juce::File::findFiles, false, "*");
        found.sort();
        return found;
    }

    juce::StringArray fileNames() const
    {
        juce::StringArray names;

        for (const auto& file : files())
            names.add (file.getFileName());

        return names;
    }

    juce::File folder;

private:
    juce::String previous;
};

/** One line of a popup menu as a person sees it. */
struct MenuLine
{
    enum Kind
    {
        item,
        header,
        separator
    };

    Kind kind = item;
    int id = 0;
    juce::String text;
    bool enabled = false;
    bool ticked = false;

    bool operator== (const MenuLine& other) const
    {
        return kind == other.kind && id == other.id && text == other.text && enabled == other.enabled && ticked == other.ticked;
    }
};

inline void PrintTo (const MenuLine& line, std::ostream* os)
{
    const char* kinds[] = { "item", "header", "separator" };
    *os << kinds[line.kind] << " " << line.id << " \"" << line.text << "\"" << (line.enabled ? " enabled" : " disabled") << (line.ticked ? " ticked" : "");
}

inline MenuLine item (int id, const char* text, bool enabled = true, bool ticked = false)
{
    return { MenuLine::item, id, text, enabled, ticked };
}

inline MenuLine header (const char* text)
{
    return { MenuLine::header, 0, text, true, false };
}

inline MenuLine separator()
{
    return { MenuLine::separator, 0, {}, true, false };
}

inline std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& entry = it.getItem();

        if (entry.isSeparator)
            lines.push_back (separator());
        else if (entry.isSectionHeader)
            lines.push_back (header (entry.text.toRawUTF8()));
        else
            lines.push_back ({ MenuLine::item, entry.itemID, entry.text, entry.isEnabled, entry.isTicked });
    }

    return lines;
}

/** The open popup menu's window (JUCE names it "menu"), or null. */
inline juce::Component* findMenuWindow()
{
    auto* modal = juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* component = modal->getModalComponent (i); component->getName() == "menu")
            return component;

    return nullptr;
}

inline juce::Component* waitForMenuWindow()
{
    pumpUntil ([]
               { return findMenuWindow() != nullptr && findMenuWindow()->isShowing(); });
    return findMenuWindow();
}

/** Chooses the enabled item at this position (counted from 1 among the
    enabled items) of the open menu with the keyboard, as a person would. */
inline void chooseFromOpenMenu (juce::Component& menuWindow, int position)
{
    for (int i = 0; i < position; ++i)
        menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

/** Closes every menu and lets their callbacks run. */
inline void closeAllMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil ([]
               { return findMenuWindow() == nullptr; });
    pumpMessages (20);
}

/** Clicks a button through the message loop, as triggerClick does for menu items. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessages (20);
}

/** The editor window's peer delivers a key press to the focused component
    and its parents, as a real keystroke would. */
inline bool pressKeyInWindow (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

/** Waits until the component (or a child of it) has the keyboard focus. */
inline bool waitForFocus (juce::Component& component)
{
    return pumpUntil ([&]
                      { return component.hasKeyboardFocus (true); },
                      1000);
}

using gui::test::focus;

/** An editor on the screen with a fresh preset folder. The editor is made
    after the folder is in place, so its preset box starts from that folder. */
class ActionsTest : public ::testing::Test
{
protected:
    VesperinEditor& editor() { return *fixture->editor; }
    VesperinProcessor& processor() { return fixture->processor; }

    void TearDown() override
    {
        closeAllMenus();
        fixture.reset();
    }

    /** Saves user presets directly through the processor and refreshes the box. */
    void addUserPresets (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            ASSERT_TRUE (processor().saveUserPreset (name).wasOk()) << name;

        editor().refreshPresetBox();
    }

    ScopedPresetFolder presets;
    std::unique_ptr<EditorFixture> fixture = std::make_unique<EditorFixture>();
};
} // namespace editor::actions::test
