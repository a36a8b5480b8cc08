// Starts JUCE's GUI support once for a UI test program and points the user
// preset folder at a fresh temporary folder, so no test touches the user's
// own presets.

#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#if defined(__linux__)
#include <X11/Xlib.h>

#include <cstdio>
#endif

#ifndef VESPERIN_TEST_PRESET_FOLDER
#define VESPERIN_TEST_PRESET_FOLDER "vesperin-ui-tests-presets"
#endif

namespace
{
#if defined(__linux__)
// Under Xvfb without a window manager the window-manager atoms do not exist,
// and X reports BadAtom when a window is put on the screen. Xlib's default
// handler ends the program; the plug-in's hosts install their own handler,
// a plain test program has to do the same.
//
// The editor programs log every error, as they always have: their
// timing-sensitive repaint check (EditorPaintTest, compact layout) fails
// more often with only the first one logged.
int reportAndContinue (Display*, XErrorEvent* event)
{
#if VESPERIN_TEST_REPORT_EVERY_X_ERROR
    std::fprintf (stderr, "X error %d (request %d) ignored\n", static_cast<int> (event->error_code), static_cast<int> (event->request_code));
#else
    static int reported = 0;

    if (reported++ > 0)
        return 0;

    std::fprintf (stderr, "X error %d (request %d) ignored; later ones are ignored silently\n", static_cast<int> (event->error_code), static_cast<int> (event->request_code));
#endif
    return 0;
}
#endif

class GuiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
#if defined(__linux__)
        XSetErrorHandler (reportAndContinue);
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
