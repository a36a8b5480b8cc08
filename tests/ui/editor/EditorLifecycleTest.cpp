// Creating and deleting the editor: through the processor, for a processor
// that was never prepared, and while a menu, the dialog or the palette is open.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace editor::test;

// Each test brings a VesperinEditor into some state, destroys it and checks what is left behind.
// The first obtains the editor from the processor; the others let EditorFixture construct it
// directly, with its timer stopped and its window on the desktop. In the modal and menu tests an
// inner scope ends the fixture, which deletes the editor, runs the message loop briefly and then
// destroys the processor. The checks after that scope therefore see only state that outlived both.
TEST (EditorLifecycle, ProcessorCreatesTheEditorAndSurvivesItsDeletion)
{
    VesperinProcessor processor;
    ASSERT_TRUE (processor.hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* vesperinEditor = dynamic_cast<VesperinEditor*> (editor.get());
    ASSERT_NE (vesperinEditor, nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
    EXPECT_EQ (editor->getName(), "Vesperin by Tarnwick");
    EXPECT_EQ (editor->getWidth(), 1040);
    EXPECT_EQ (editor->getHeight(), 620);
    // The timer runs here because this editor does not come from EditorFixture, which would have
    // stopped it.
    EXPECT_TRUE (Access::timer (*vesperinEditor).isTimerRunning());
    EXPECT_EQ (Access::timer (*vesperinEditor).getTimerInterval(), 33);

    // Resizable with the 1040 : 620 ratio inside the limits.
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 640);
    // The height limits follow from the width limits: 640 x 620 / 1040 = 381.54, rounded to 382,
    // and 1664 x 620 / 1040 = 992 exactly.
    EXPECT_EQ (constrainer->getMinimumHeight(), 382);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1664);
    EXPECT_EQ (constrainer->getMaximumHeight(), 992);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1040.0 / 620.0);
    EXPECT_TRUE (editor->isResizable());

    // The old editor must be gone before the next createEditorIfNeeded call, which returns the
    // active editor if there is one; the unique_ptr would then delete the very object it was
    // given. From here on vesperinEditor dangles.
    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // A second editor for the same processor starts cleanly.
    editor.reset (processor.createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<VesperinEditor*> (editor.get()), nullptr);
}

TEST (EditorLifecycle, WorksForAProcessorThatWasNeverPrepared)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;
    ASSERT_TRUE (editor.isShowing());

    fixture.tick (3);

    // The start spectra: dry and wet silent, no reduction.
    for (auto level : Access::spectrum (editor).getDryLevels())
        EXPECT_FLOAT_EQ (level, fixture.processor.getDrySpectrum()[0]);
    for (auto level : Access::spectrum (editor).getReductionLevels())
        EXPECT_FLOAT_EQ (level, 0.0f);

    EXPECT_EQ (Access::statusLabel (editor).getText(), "Vesperin 0.1.2   /   Reverb adds to dry");

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (image.getWidth(), 1040);
    EXPECT_EQ (image.getHeight(), 620);
}

TEST (EditorLifecycle, DeletingWithTheDialogOrPaletteOpenLeavesNoModalState)
{
    auto* modal = juce::ModalComponentManager::getInstance();

    {
        EditorFixture fixture;
        auto& editor = *fixture.editor;
        Access::dialog (editor).show ("Preset action failed", "The preset could not be written.", &Access::presetActionsButton (editor), {}, {}, false);
        pumpMessages (20);
        // Without this check the zero count below would also pass if the dialog had never opened.
        ASSERT_TRUE (Access::dialog (editor).isCurrentlyModal());
    }

    EXPECT_EQ (modal->getNumModalComponents(), 0);

    {
        EditorFixture fixture;
        auto& editor = *fixture.editor;
        std::vector<twk::CommandEntry> entries;
        entries.push_back ({ "Theme   /   Midnight", [] {} });
        Access::commands (editor).open (std::move (entries), &Access::aboutButton (editor));
        pumpMessages (20);
        ASSERT_TRUE (Access::commands (editor).isCurrentlyModal());
    }

    EXPECT_EQ (modal->getNumModalComponents(), 0);
    pumpMessages (30);
}

TEST (EditorLifecycle, DeletingWithAMenuOpenIsSafe)
{
    // Both flags live outside the scope because the menu callback writes to them by reference,
    // possibly after the editor is deleted.
    bool callbackRan = false;
    bool editorWasGone = false;

    {
        EditorFixture fixture;
        auto& editor = *fixture.editor;

        // The editor's own menus, and one opened on its settings button the
        // way the editor opens them: asynchronously, guarded by a SafePointer.
        Access::showPresetMenu (editor);
        Access::showSettings (editor);

        juce::PopupMenu menu;
        menu.addItem (1, "Show tooltips");
        // The callback holds its own copy, which turns null when the editor is deleted, so it can
        // test for the editor without touching it.
        juce::Component::SafePointer<VesperinEditor> safe (&editor);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&Access::settingsButton (editor)),
                            [safe, &callbackRan, &editorWasGone] (int)
                            {
                                callbackRan = true;
                                editorWasGone = (safe == nullptr);
                            });
        pumpMessages (50);
    }

    // Closes any menu still open; its callback arrives through the message loop, hence the wait.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil ([&]
               { return callbackRan; },
               1000);
    pumpMessages (30);

    EXPECT_TRUE (callbackRan);
    // This flag also stays false if the callback ran while the editor still existed, so it proves
    // the order of events.
    EXPECT_TRUE (editorWasGone);
}
} // namespace
