#pragma once

#include "GuiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>

namespace twk::test
{
using gui::test::artefactFolder;
using gui::test::dominantColour;
using gui::test::pumpMessages;
using gui::test::pumpUntil;
using gui::test::saveArtefact;

/** A top-level window on the (virtual) screen: keyboard focus and isShowing
    need a real peer. */
class TestWindow : public juce::Component
{
public:
    explicit TestWindow (int width = 400, int height = 300)
    {
        setOpaque (true);
        setBounds (40, 40, width, height);
        gui::test::showOnDesktop (*this);
        toFront (true);
        pumpMessages (50);
    }

    ~TestWindow() override
    {
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    /** Gives the child the focus, waiting for the window to become focusable. */
    bool focus (juce::Component& child) { return gui::test::focus (child); }
};

/** Largest difference of any channel between two colours. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()),
                       std::abs (a.getAlpha() - b.getAlpha()) });
}
} // namespace twk::test
