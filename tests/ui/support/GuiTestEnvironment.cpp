// Starts JUCE's GUI support once for a UI test program and points the user
// preset folder at a fresh temporary folder, so no test touches the user's
// own presets.

#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#if defined(__linux__)
#include "XErrorLogging.h"
#endif

#ifndef VESPERIN_TEST_PRESET_FOLDER
#define VESPERIN_TEST_PRESET_FOLDER "vesperin-ui-tests-presets"
#endif

namespace
{
class GuiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
#if defined(__linux__)
        // Under Xvfb without a window manager the window-manager atoms do not
        // exist, and X reports BadAtom when a window is put on the screen or
        // asked whether it is minimised. Xlib's default handler ends the
        // program; the plug-in's hosts install their own handler, a plain test
        // program has to do the same.
        installLoggingXErrorHandler();
#endif
        presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (VESPERIN_TEST_PRESET_FOLDER, "");
        presetFolder.createDirectory();
        gui::test::pointPresetFolder (presetFolder.getFullPathName());
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        gui.reset();
        presetFolder.deleteRecursively();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    juce::File presetFolder;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new GuiTestEnvironment);
} // namespace
