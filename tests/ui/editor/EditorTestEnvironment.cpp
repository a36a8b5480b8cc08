// Starts JUCE's GUI support once for the editor test program and points the
// user preset folder at a fresh temporary folder, so no test touches the
// user's own presets.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

#if defined(__linux__)
#include <X11/Xlib.h>

#include <cstdio>
#endif

namespace
{
#if defined(__linux__)
// Under Xvfb without a window manager the window-manager atoms are missing
// and X reports BadAtom; Xlib's default handler would end the program.
int reportAndContinue (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d (request %d) ignored\n", static_cast<int> (event->error_code), static_cast<int> (event->request_code));
    return 0;
}
#endif

class EditorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
#if defined(__linux__)
        XSetErrorHandler (reportAndContinue);
#endif
        presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vesperin-editor-tests-presets", "");
        presetFolder.createDirectory();
        setenv ("VESPERIN_PRESET_DIR", presetFolder.getFullPathName().toRawUTF8(), 1);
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

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new EditorEnvironment);
} // namespace
