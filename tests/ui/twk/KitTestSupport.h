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

/** The editor's arrangement for an overlay (dialog, palette): a canvas filling
    a window, with a button outside the overlay and the button that opens it
    (which has the focus once the overlays are added). Overlays are hidden
    children of the canvas with its whole area. */
struct OverlayStage
{
    OverlayStage (int width, int height)
        : window (width, height)
    {
        window.addAndMakeVisible (canvas);
        canvas.setBounds (window.getLocalBounds());
        canvas.addAndMakeVisible (outside);
        outside.setBounds (10, 10, 100, 30);
        canvas.addAndMakeVisible (opener);
        opener.setBounds (120, 10, 100, 30);
    }

    void addOverlay (juce::Component& overlay)
    {
        canvas.addChildComponent (overlay);
        overlay.setBounds (canvas.getLocalBounds());
    }

    /** A key press through the window's peer, as a keystroke would arrive. */
    void pressKey (const juce::KeyPress& key)
    {
        window.getPeer()->handleKeyPress (key);
        pumpMessages();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TestWindow window;
    juce::Component canvas;
    juce::TextButton outside { "Outside" };
    juce::TextButton opener { "Opener" };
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
