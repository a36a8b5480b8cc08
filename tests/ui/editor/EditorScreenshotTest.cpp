// Screenshots of the window in each theme at the four listed sizes, with a
// known spectrum fed through the processor, written under the build folder
// (artefacts/editor) for a person to look at. The checks only make sure each
// picture is the window in that theme, not a blank or stale image.

#include "EditorTestSupport.h"

#include "twk/Theme.h"

#include <gtest/gtest.h>

namespace
{
using namespace editor::test;

using gui::test::dominantColour;
using gui::test::savePng;

TEST (EditorScreenshots, EachThemeAtEachListedSize)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    // A known picture: tone plus noise, with unmasking at work.
    setParameter (processor, "unmask", 80.0f);
    feedKnownSignal (processor, 96);

    const char* themeNames[] = { "midnight", "porcelain", "high-contrast" };
    const struct
    {
        int width, height;
    } sizes[] = { { 640, 382 }, { 832, 496 }, { 1040, 620 }, { 1664, 992 } };

    for (int theme = 0; theme < 3; ++theme)
    {
        editor.applyTheme (theme);

        for (const auto& size : sizes)
        {
            editor.setSize (size.width, size.height);
            fixture.tick (40); // let the eased curves settle
            pumpMessages (30);

            const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
            ASSERT_EQ (image.getWidth(), size.width);
            ASSERT_EQ (image.getHeight(), size.height);

            const auto name = juce::String (themeNames[theme]) + "-" + juce::String (size.width) + "x" + juce::String (size.height) + ".png";
            EXPECT_TRUE (savePng (image, artefactFolder().getChildFile (name)));

            // The strip between header and left column shows the background.
            const twk::ScopedTheme scoped (theme);
            EXPECT_EQ (dominantColour (image, { 0, 50, 8, 40 }), twk::themeColour (twk::ColourRole::background)) << name;
            EXPECT_EQ (dominantColour (image, { 14, size.height - 100, 6, 20 }), twk::themeColour (twk::ColourRole::panel)) << name;
        }
    }
}
} // namespace
