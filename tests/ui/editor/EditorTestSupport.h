#pragma once

#include "VesperinEditor.h"
#include "VesperinProcessor.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>

/** The editor's private parts, for the tests (the editor befriends it). */
struct VesperinEditorTestAccess
{
    using Editor = VesperinEditor;

    static void tick (Editor& e) { e.timerCallback(); }
    static juce::Timer& timer (Editor& e) { return e; }

    static twk::LookAndFeel& lookAndFeel (Editor& e) { return e.lookAndFeel; }
    static Editor::Canvas& canvas (Editor& e) { return e.canvas; }
    static twk::SpectrumDisplay& spectrum (Editor& e) { return e.spectrum; }
    static twk::ActionButton& aboutButton (Editor& e) { return e.aboutButton; }
    static twk::ActionButton& previousPresetButton (Editor& e) { return e.previousPresetButton; }
    static twk::ActionButton& nextPresetButton (Editor& e) { return e.nextPresetButton; }
    static twk::ActionButton& presetActionsButton (Editor& e) { return e.presetActionsButton; }
    static twk::ActionButton& resetButton (Editor& e) { return e.resetButton; }
    static twk::ActionButton& helpButton (Editor& e) { return e.helpButton; }
    static twk::ActionButton& settingsButton (Editor& e) { return e.settingsButton; }
    static twk::ActionButton& bypassButton (Editor& e) { return e.bypassButton; }
    static twk::ActionButton& soloButton (Editor& e) { return e.soloButton; }
    static twk::ActionButton& unmaskPowerButton (Editor& e) { return e.unmaskPowerButton; }
    static twk::ActionButton& deltaButton (Editor& e) { return e.deltaButton; }
    static twk::MotionToggle& tooltipsToggle (Editor& e) { return e.tooltipsToggle; }
    static twk::MotionToggle& reducedMotionToggle (Editor& e) { return e.reducedMotionToggle; }
    static juce::ComboBox& presetBox (Editor& e) { return e.presetBox; }
    static juce::ComboBox& modeBox (Editor& e) { return e.modeBox; }
    static juce::Label& statusLabel (Editor& e) { return e.statusLabel; }
    static juce::TooltipWindow* tooltipWindow (Editor& e) { return e.tooltipWindow.get(); }
    static twk::ParameterControl& control (Editor& e, size_t index) { return *e.controls.at (index); }
    static size_t numControls (Editor& e) { return e.controls.size(); }
    static twk::Dialog& dialog (Editor& e) { return e.dialog; }
    static twk::Commands& commands (Editor& e) { return e.commands; }
    static twk::ActionButton& commandsButton (Editor& e) { return e.commandsButton; }

    static bool compactLayout (Editor& e) { return e.compactLayout; }
    static int leftColumnWidth (Editor& e) { return e.leftColumnWidth; }
    static int statusHoldTicks (Editor& e) { return e.statusHoldTicks; }
    static float shownPredelay (Editor& e) { return e.shownPredelay; }
    static float shownDecay (Editor& e) { return e.shownDecay; }
    static int shownPresetIndex (Editor& e) { return e.shownPresetIndex; }
    static int seenStateRevision (Editor& e) { return e.seenStateRevision; }
    static bool restoringSettings (Editor& e) { return e.restoringSettings; }
    static float scaleFactor (Editor& e) { return e.scaleFactor; }

    static void showPresetMenu (Editor& e) { e.showPresetMenu(); }
    static void showSettings (Editor& e) { e.showSettings(); }
    static void showCommands (Editor& e) { e.showCommands(); }
};

namespace editor::test
{
using Access = VesperinEditorTestAccess;

using gui::test::artefactFolder;
using gui::test::pumpMessages;
using gui::test::showOnDesktop;

/** Runs the message loop until the condition holds or the time is up. The
    editor's window is given longer to settle than the kit's widgets. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    return gui::test::pumpUntil (condition, timeoutMs);
}

/** Sets a parameter as the host would, so the attachments follow at once. */
inline void setParameter (VesperinProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** A processor and its editor. With onDesktop the editor is a window of its
    own on the (virtual) screen, so isShowing holds, as in a host. The
    editor's own timer is stopped: tests tick it by hand, so counts are exact. */
struct EditorFixture
{
    explicit EditorFixture (bool onDesktop = true)
    {
        create (onDesktop);
    }

    ~EditorFixture()
    {
        editor.reset();
        pumpMessages (10);
    }

    void create (bool onDesktop)
    {
        editor = std::make_unique<VesperinEditor> (processor);
        Access::timer (*editor).stopTimer();

        if (onDesktop)
        {
            editor->setTopLeftPosition (20, 20);
            showOnDesktop (*editor);
            pumpUntil ([this]
                       { return editor->isShowing(); });
        }
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Access::tick (*editor);
    }

    VesperinProcessor processor;
    std::unique_ptr<VesperinEditor> editor;
};

/** Runs audio through a prepared processor so its spectra hold a known,
    non-trivial picture: a 440 Hz tone plus quieter noise. */
inline void feedKnownSignal (VesperinProcessor& processor, int blocks = 64)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    int64_t sample = 0;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            const auto tone = 0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * static_cast<double> (sample) / sampleRate));
            buffer.setSample (0, i, tone + 0.05f * (random.nextFloat() - 0.5f));
            buffer.setSample (1, i, tone + 0.05f * (random.nextFloat() - 0.5f));
        }

        processor.processBlock (buffer, midi);
    }
}
} // namespace editor::test
