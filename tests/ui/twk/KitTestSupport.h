#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace juce
{
// The message loop's single step. The plug-in is built without modal loops,
// so runDispatchLoopUntil is not there; the tests drive the loop with this.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace twk::test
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

/** Folder for rendered images a person can look at; created on demand. */
inline juce::File artefactFolder()
{
#ifdef VESPERIN_TWK_ARTEFACT_DIR
    juce::File folder (VESPERIN_TWK_ARTEFACT_DIR);
#else
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("twk-artefacts");
#endif
    folder.createDirectory();
    return folder;
}

inline void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const auto file = artefactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

/** A top-level window on the (virtual) screen: keyboard focus and isShowing
    need a real peer. */
class TestWindow : public juce::Component
{
public:
    explicit TestWindow (int width = 400, int height = 300)
    {
        setOpaque (true);
        setBounds (40, 40, width, height);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        toFront (true);
        pumpMessages (50);
    }

    ~TestWindow() override
    {
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    /** Gives the child the focus, waiting for the window to become focusable. */
    bool focus (juce::Component& child)
    {
        return pumpUntil ([&]
                          {
            child.grabKeyboardFocus();
            return child.hasKeyboardFocus (false); });
    }
};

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

/** Largest difference of any channel between two colours. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()),
                       std::abs (a.getAlpha() - b.getAlpha()) });
}
} // namespace twk::test
