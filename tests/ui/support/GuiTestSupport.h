#pragma once

// What every UI test program needs around JUCE's message loop and the
// (virtual) screen: driving the loop, putting a component on the desktop,
// giving it the focus, the preset folder the processors use, and writing
// pictures for a person to look at.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace juce
{
// The message loop's single step. The plug-in is built without modal loops,
// so runDispatchLoopUntil is not there; the tests drive the loop with this.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace gui::test
{
/** Runs the message loop for a while, so posted clicks and async updates land. */
inline void pumpMessages (int milliseconds = 30)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

/** Runs the message loop until the condition holds or the time is up. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        pumpMessages (10);
    }

    return true;
}

/** Makes the component a window of its own on the screen; keyboard focus and
    isShowing need a real peer. */
inline void showOnDesktop (juce::Component& component)
{
    component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    component.setVisible (true);
}

/** Gives a component the keyboard focus, waiting for its window to accept it. */
inline bool focus (juce::Component& component, int timeoutMs = 2000)
{
    return pumpUntil ([&]
                      {
                          component.grabKeyboardFocus();
                          return component.hasKeyboardFocus (false); },
                      timeoutMs);
}

/** The environment variable that moves the processors' user preset folder. */
constexpr const char* presetFolderVariable = "VESPERIN_PRESET_DIR";

/** Points the processors made from here on at this user preset folder. */
inline void pointPresetFolder (const juce::String& path)
{
#if defined(_WIN32)
    _putenv_s (presetFolderVariable, path.toRawUTF8());
#else
    setenv (presetFolderVariable, path.toRawUTF8(), 1);
#endif
}

/** Folder for rendered images a person can look at (each test program has
    its own under the build folder); created on demand. */
inline juce::File artefactFolder()
{
#ifdef VESPERIN_TEST_ARTEFACT_DIR
    juce::File folder (VESPERIN_TEST_ARTEFACT_DIR);
#else
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesperin-test-artefacts");
#endif
    folder.createDirectory();
    return folder;
}

/** Writes the image as a PNG file, replacing an older one; says why not if
    it could not. */
inline ::testing::AssertionResult savePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return ::testing::AssertionFailure() << "cannot open " << file.getFullPathName();

    if (! juce::PNGImageFormat().writeImageToStream (image, out))
        return ::testing::AssertionFailure() << "cannot write " << file.getFullPathName();

    return ::testing::AssertionSuccess();
}

/** Writes the image as <name>.png in the artefact folder. */
inline ::testing::AssertionResult saveArtefact (const juce::Image& image, const juce::String& name)
{
    return savePng (image, artefactFolder().getChildFile (name + ".png"));
}

/** The colour that covers most of the pixels in a rectangle of the image. */
inline juce::Colour dominantColour (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    juce::uint32 best = 0;
    int bestCount = -1;

    for (const auto& [argb, count] : counts)
        if (count > bestCount)
            best = argb, bestCount = count;

    return juce::Colour (best);
}
} // namespace gui::test
