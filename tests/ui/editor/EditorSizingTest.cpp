// Window size: the height rule, fitting to the display, the host scale
// factor, and the size, theme and preferences kept in the processor.

#include "EditorTestSupport.h"

#include "twk/Theme.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace editor::test;

TEST (EditorSizing, HeightForWidthRoundsTheFloatQuotientTiesToEven)
{
    const struct
    {
        int width, height;
    } cases[] = {
        { 1040, 620 },
        { 640, 382 }, // 381.54
        { 702, 418 }, // 418.5: tie, down to even
        { 650, 388 }, // 387.5: tie, up to even
        { 832, 496 },
        { 1046, 624 }, // 623.58
        { 1248, 744 },
        { 1664, 992 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VesperinEditor::heightForWidth (c.width), c.height) << "width " << c.width;
}

TEST (EditorSizing, FittedWidthForAUserArea)
{
    const struct
    {
        juce::Rectangle<int> userArea;
        float scale;
        int width;
    } cases[] = {
        { { 0, 0, 1280, 720 }, 1.0f, 1046 }, // by height: 624 x 1040 / 620
        { { 0, 0, 1000, 900 }, 1.0f, 952 }, // by width: 1000 - 48
        { { 0, 0, 1920, 1200 }, 1.0f, 1664 }, // the maximum
        { { 0, 0, 1920, 1200 }, 2.0f, 925 }, // 552 x 1040 / 620
        { { 0, 0, 1280, 720 }, 0.5f, 1664 }, // more room than the maximum
        { { 0, 0, 500, 300 }, 1.0f, 640 }, // smaller than the minimum
        { { 100, 50, 80, 60 }, 1.0f, 640 }, // nearly nothing left
        { { 1920, 0, 1280, 720 }, 1.0f, 1046 }, // a second screen: only the size counts
    };

    for (const auto& c : cases)
        EXPECT_EQ (VesperinEditor::fittedWidth (c.userArea, c.scale), c.width) << c.userArea.toString() << " at " << c.scale;
}

TEST (EditorSizing, FitToDisplayShrinksButNeverEnlarges)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds());
    ASSERT_NE (display, nullptr);
    ASSERT_EQ (display->userArea.getWidth(), 1920) << "the test runs on a 1920 x 1200 virtual screen";
    ASSERT_EQ (display->userArea.getHeight(), 1200);

    // Room for 1664: nothing changes, also not upwards.
    editor.fitToDisplay();
    EXPECT_EQ (editor.getBounds().getWidth(), 1040);
    EXPECT_EQ (editor.getHeight(), 620);

    // An odd height is corrected to the ratio even when the width fits.
    editor.setSize (1040, 600);
    editor.fitToDisplay();
    EXPECT_EQ (editor.getHeight(), 620);

    // At scale 2 the display holds 925 logical pixels of width.
    editor.setScaleFactor (2.0f);
    EXPECT_EQ (editor.getWidth(), 925);
    EXPECT_EQ (editor.getHeight(), 551);
    EXPECT_EQ (fixture.processor.editorWidth.load(), 925);
    EXPECT_EQ (fixture.processor.editorHeight.load(), 551);

    // Back to scale 1 the window stays small: fitting never enlarges it.
    editor.setScaleFactor (1.0f);
    EXPECT_EQ (editor.getWidth(), 925);
}

TEST (EditorSizing, ScaleFactorIsClampedAndReachesTheTransform)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;

    const struct
    {
        float requested, stored;
    } cases[] = { { 8.0f, 4.0f }, { 0.25f, 0.5f }, { 1.5f, 1.5f }, { 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        editor.setScaleFactor (c.requested);
        EXPECT_FLOAT_EQ (Access::scaleFactor (editor), c.stored) << c.requested;
        EXPECT_EQ (editor.getTransform(), juce::AffineTransform::scale (c.stored)) << c.requested;
    }

    // At scale 4 the display holds 463 logical pixels of width; the minimum holds.
    editor.setScaleFactor (4.0f);
    EXPECT_EQ (editor.getWidth(), 640);
    EXPECT_EQ (editor.getHeight(), 382);
}

TEST (EditorSizing, NewEditorStartsFromTheStoredWidthThemeAndToggles)
{
    EditorFixture fixture (false);
    auto& processor = fixture.processor;
    fixture.editor.reset();

    processor.editorWidth = 832;
    processor.editorHeight = 900; // never read back: the height follows the width
    processor.editorTheme = 2;
    processor.reducedMotion = true;
    processor.tooltips = false;

    fixture.create (false);
    auto& editor = *fixture.editor;

    // Construction passes through the minimum size while the limits are set;
    // that intermediate size must not have replaced the stored width.
    EXPECT_EQ (editor.getWidth(), 832);
    EXPECT_EQ (editor.getHeight(), 496);
    EXPECT_EQ (processor.editorWidth.load(), 832);
    EXPECT_EQ (processor.editorHeight.load(), 496);
    EXPECT_FALSE (Access::restoringSettings (editor));

    EXPECT_EQ (Access::lookAndFeel (editor).theme, 2);
    EXPECT_EQ (&editor.getLookAndFeel(), &Access::lookAndFeel (editor));
    EXPECT_TRUE (Access::reducedMotionToggle (editor).getToggleState());
    EXPECT_FALSE (Access::tooltipsToggle (editor).getToggleState());
    EXPECT_EQ (Access::tooltipWindow (editor), nullptr);

    // Closing changes nothing in the processor.
    fixture.editor.reset();
    EXPECT_EQ (processor.editorWidth.load(), 832);
    EXPECT_EQ (processor.editorHeight.load(), 496);
    EXPECT_EQ (processor.editorTheme.load(), 2);
    EXPECT_TRUE (processor.reducedMotion.load());
    EXPECT_FALSE (processor.tooltips.load());

    // Stored widths outside the limits are clamped; tooltips on gives a window.
    const struct
    {
        int stored, width, height;
    } cases[] = { { 5000, 1664, 992 }, { 100, 640, 382 }, { 702, 702, 418 } };

    for (const auto& c : cases)
    {
        processor.editorWidth = c.stored;
        processor.tooltips = true;
        fixture.create (false);
        EXPECT_EQ (fixture.editor->getWidth(), c.width) << c.stored;
        EXPECT_EQ (fixture.editor->getHeight(), c.height) << c.stored;
        EXPECT_EQ (processor.editorWidth.load(), c.width) << c.stored;
        EXPECT_NE (Access::tooltipWindow (*fixture.editor), nullptr);
        fixture.editor.reset();
    }
}

/** Records what the processor holds each time the editor's size changes
    (listeners hear of it right after the editor's own layout). */
struct StoredSizeRecorder : public juce::ComponentListener
{
    explicit StoredSizeRecorder (VesperinProcessor& p)
        : processor (p) {}

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            storedHeights.push_back (processor.editorHeight.load());
    }

    VesperinProcessor& processor;
    std::vector<int> storedHeights;
};

TEST (EditorSizing, SizesAppliedWhileRestoringAreNotStored)
{
    EditorFixture fixture (false);
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    StoredSizeRecorder recorder (processor);
    editor.addComponentListener (&recorder);

    // Restoring applies the stored width; its layout writes nothing, only
    // the end of the restore stores the final size.
    processor.editorWidth = 1248;
    processor.editorHeight = 1;
    editor.restoreEditorSettings();
    ASSERT_EQ (recorder.storedHeights.size(), 1u);
    EXPECT_EQ (recorder.storedHeights[0], 1);
    EXPECT_EQ (editor.getWidth(), 1248);
    EXPECT_EQ (processor.editorWidth.load(), 1248);
    EXPECT_EQ (processor.editorHeight.load(), 744);

    // Any later layout stores its size at once.
    editor.setSize (900, 537);
    ASSERT_EQ (recorder.storedHeights.size(), 2u);
    EXPECT_EQ (recorder.storedHeights[1], 537);
    EXPECT_EQ (processor.editorWidth.load(), 900);

    editor.removeComponentListener (&recorder);
}

TEST (EditorSizing, ApplyThemeClampsAndStores)
{
    EditorFixture fixture (false);
    auto& editor = *fixture.editor;

    const struct
    {
        int requested, theme;
    } cases[] = { { 1, 1 }, { 5, 2 }, { -3, 0 }, { 2, 2 } };

    for (const auto& c : cases)
    {
        editor.applyTheme (c.requested);
        EXPECT_EQ (Access::lookAndFeel (editor).theme, c.theme) << c.requested;
        EXPECT_EQ (fixture.processor.editorTheme.load(), c.theme) << c.requested;

        const twk::ScopedTheme scoped (c.theme);
        EXPECT_EQ (Access::statusLabel (editor).findColour (juce::Label::textColourId), twk::themeColour (twk::ColourRole::muted)) << c.requested;
    }
}
} // namespace
