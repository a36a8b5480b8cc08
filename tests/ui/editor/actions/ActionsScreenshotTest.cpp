// Screenshots of the editor's dialogs and the palette in each theme, written
// under the build folder (artefacts/editor-actions) for a person to look at:
// the save dialog, a failure report, help, About, the palette with a search
// typed and with a search that matches nothing, and both menus. The checks
// make sure each picture shows the overlay in that theme.

#include "ActionsTestSupport.h"

#include "twk/Theme.h"

#include <gtest/gtest.h>

namespace
{
using namespace editor::actions::test;

using ActionsScreenshots = ActionsTest;

TEST_F (ActionsScreenshots, DialogsAndPaletteInEachTheme)
{
    addUserPresets ({ "Air", "Night room" });
    auto& dialog = Access::dialog (editor());
    auto& palette = Access::commands (editor());

    const char* themeNames[] = { "midnight", "porcelain", "high-contrast" };

    const struct
    {
        const char* name;
        std::function<void()> open;
        bool isPalette;
    } scenes[] = {
        { "save-dialog", [&]
          { Actions::presetMenuResult (editor(), 1); },
          false },
        { "failure-dialog", [&]
          { editor().handlePresetResult (juce::Result::fail ("That preset name already exists. Select it before updating.")); },
          false },
        { "help", [&]
          { editor().showHelp(); },
          false },
        { "about", [&]
          { editor().showAbout(); },
          false },
        { "palette-search", [&]
          {
              Access::showCommands (editor());
              palette.getSearchBox().insertTextAtCaret ("theme");
          },
          true },
        { "palette-no-match", [&]
          {
              Access::showCommands (editor());
              palette.getSearchBox().insertTextAtCaret ("zzqx");
          },
          true },
    };

    for (int theme = 0; theme < 3; ++theme)
    {
        editor().applyTheme (theme);

        for (const auto& scene : scenes)
        {
            const auto name = juce::String (themeNames[theme]) + "-" + scene.name;
            SCOPED_TRACE (name);

            scene.open();
            pumpMessages (60); // the search's filtering and the repaint

            if (scene.isPalette)
                ASSERT_TRUE (palette.isVisible());
            else
                ASSERT_TRUE (dialog.isVisible());

            const auto image = editor().createComponentSnapshot (editor().getLocalBounds());
            EXPECT_TRUE (gui::test::saveArtefact (image, name));

            // The panel's left margin shows the panel colour; the corner
            // shows the dimmed window.
            const twk::ScopedTheme scoped (theme);
            const auto panelX = (editor().getWidth() - (scene.isPalette ? 550 : 600)) / 2 + 8;
            EXPECT_EQ (image.getPixelAt (panelX, editor().getHeight() / 2), twk::themeColour (twk::ColourRole::panel));

            const auto background = twk::themeColour (twk::ColourRole::background);
            const auto corner = image.getPixelAt (2, editor().getHeight() - 3);
            EXPECT_LT (corner.getBrightness(), background.getBrightness() * 0.5f + 0.01f);

            if (scene.isPalette)
            {
                const auto expectedRows = juce::String (scene.name) == "palette-search" ? 3 : 0;
                EXPECT_EQ (palette.getNumRows(), expectedRows);
                palette.close();
            }
            else
            {
                dialog.close();
            }

            pumpMessages (20);
        }

        // The two menus, drawn by the editor's look-and-feel in this theme.
        const struct
        {
            const char* name;
            void (*open) (VesperinEditor&);
        } menus[] = { { "preset-menu", &Access::showPresetMenu }, { "settings-menu", &Access::showSettings } };

        for (const auto& menu : menus)
        {
            const auto name = juce::String (themeNames[theme]) + "-" + menu.name;
            SCOPED_TRACE (name);
            menu.open (editor());
            auto* window = waitForMenuWindow();
            ASSERT_NE (window, nullptr);
            pumpMessages (60);

            const auto image = window->createComponentSnapshot (window->getLocalBounds());
            EXPECT_TRUE (gui::test::saveArtefact (image, name));

            const twk::ScopedTheme scoped (theme);
            EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 2), twk::themeColour (twk::ColourRole::field));
            closeAllMenus();
        }
    }
}
} // namespace
