// Starts JUCE's GUI support once for the whole kit test program, and keeps
// user presets of the processors made by the tests out of the user's folders.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace
{
class KitEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("twk-tests-presets", "");
        presetFolder.createDirectory();
#if defined(_WIN32)
        _putenv_s ("VESPERIN_PRESET_DIR", presetFolder.getFullPathName().toRawUTF8());
#else
        setenv ("VESPERIN_PRESET_DIR", presetFolder.getFullPathName().toRawUTF8(), 1);
#endif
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

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new KitEnvironment);
} // namespace
