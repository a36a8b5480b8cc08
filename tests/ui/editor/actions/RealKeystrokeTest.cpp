// Keys typed on the real keyboard path: the X server's key events go through
// JUCE's own translation (which reports Ctrl+letter with the lower-case key
// code) and its focus handling before the editor sees them. The synthetic key
// presses of the other tests cannot show that the two meet.

#include "ActionsTestSupport.h"

#include <gtest/gtest.h>

#if JUCE_LINUX && defined(VESPERIN_HAVE_XTEST)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
using namespace editor::actions::test;

/** A second connection to the test's X server that types as a person would. */
class FakeKeyboard
{
public:
    FakeKeyboard()
        : display (XOpenDisplay (nullptr)) {}
    ~FakeKeyboard()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isUsable() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    void focusWindow (juce::Component& window)
    {
        XSetInputFocus (display, (Window) reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle()), RevertToParent, CurrentTime);
        XSync (display, False);
    }

    /** Presses the keys in order, then releases them in reverse order. */
    void chord (std::initializer_list<KeySym> keys)
    {
        for (auto key : keys)
            send (key, true);

        for (auto it = std::rbegin (keys); it != std::rend (keys); ++it)
            send (*it, false);

        XSync (display, False);
    }

    /** Types the keys one after the other. */
    void type (std::initializer_list<KeySym> keys)
    {
        for (auto key : keys)
            chord ({ key });
    }

    /** A left click at a point of the screen (logical pixels, scale 1). */
    void clickAt (juce::Point<int> screenPosition)
    {
        XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
        XSync (display, False);
        pumpMessages (20);

        for (const bool down : { true, false })
        {
            XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
            XSync (display, False);
            pumpMessages (20);
        }
    }

private:
    void send (KeySym key, bool down)
    {
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), down ? True : False, CurrentTime);
        XSync (display, False);
        pumpMessages (20);
    }

    Display* display;
};

using RealKeystrokes = ActionsTest;

TEST_F (RealKeystrokes, CtrlKFromTheKeyboardOpensThePaletteAndKAloneDoesNot)
{
    FakeKeyboard keyboard;

    if (! keyboard.isUsable())
        GTEST_SKIP() << "no XTest extension on this display";

    auto& palette = Access::commands (editor());
    auto& help = Access::helpButton (editor());
    keyboard.focusWindow (editor());
    ASSERT_TRUE (focus (help));

    const struct
    {
        const char* what;
        std::initializer_list<KeySym> keys;
        bool opens;
    } cases[] = {
        { "K alone", { XK_k }, false },
        { "Ctrl+K", { XK_Control_L, XK_k }, true },
        { "Ctrl+Shift+K", { XK_Control_L, XK_Shift_L, XK_k }, true },
        { "Ctrl+J", { XK_Control_L, XK_j }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (focus (help));
        keyboard.chord (c.keys);
        pumpUntil ([&]
                   { return palette.isVisible(); },
                   c.opens ? 2000 : 300);
        EXPECT_EQ (palette.isVisible(), c.opens);

        if (palette.isVisible())
        {
            // Escape from the keyboard closes it again and the focus returns.
            keyboard.chord ({ XK_Escape });
            EXPECT_TRUE (pumpUntil ([&]
                                    { return ! palette.isVisible(); }));
            EXPECT_TRUE (waitForFocus (help));
        }
    }
}

/** The window that holds the editor, as a host's or the standalone program's
    does: a key that no component inside the editor takes goes to this window,
    not to the editor. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::Component& editor)
    {
        addAndMakeVisible (editor);
        setBounds (editor.getBounds().withPosition (20, 20));
        gui::test::showOnDesktop (*this);
        pumpUntil ([&]
                   { return editor.isShowing(); });
    }

    ~HostWindow() override
    {
        removeAllChildren();
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

TEST_F (RealKeystrokes, AfterATypedValueCtrlKAndTabStillWork)
{
    FakeKeyboard keyboard;

    if (! keyboard.isUsable())
        GTEST_SKIP() << "no XTest extension on this display";

    fixture = std::make_unique<EditorFixture> (false);
    HostWindow host (editor());
    keyboard.focusWindow (host);

    auto& palette = Access::commands (editor());
    auto& decay = Access::control (editor(), 1).slider;
    const auto background = editor().localPointToGlobal (juce::Point<int> (700, 90));
    const auto focused = []
    { return juce::Component::getCurrentlyFocusedComponent(); };
    const auto decayValue = [&]
    { return processor().parameters.getRawParameterValue ("decay")->load(); };

    const struct
    {
        const char* what;
        std::function<void()> endEdit;
        float decay;
    } cases[] = {
        { "Enter", [&]
          { keyboard.chord ({ XK_Return }); },
          3.5f },
        { "Escape", [&]
          { keyboard.chord ({ XK_Escape }); },
          2.4f },
        { "a click on the window's background", [&]
          { keyboard.clickAt (background); },
          3.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setParameter (processor(), "decay", 2.4f);
        ASSERT_TRUE (focus (decay));

        // Return opens the value box; type a value and end the edit.
        keyboard.chord ({ XK_Return });
        ASSERT_TRUE (pumpUntil ([&]
                                { return dynamic_cast<juce::TextEditor*> (focused()) != nullptr; }));
        keyboard.type ({ XK_3, XK_period, XK_5 });
        c.endEdit();
        ASSERT_TRUE (pumpUntil ([&]
                                { return dynamic_cast<juce::TextEditor*> (focused()) == nullptr; }));
        EXPECT_FLOAT_EQ (decayValue(), c.decay);

        // The keyboard stays with the control whose value was typed.
        EXPECT_TRUE (pumpUntil ([&]
                                { return focused() == &decay; },
                                1000));

        keyboard.chord ({ XK_Control_L, XK_k });
        EXPECT_TRUE (pumpUntil ([&]
                                { return palette.isVisible(); }));
        keyboard.chord ({ XK_Escape });
        EXPECT_TRUE (pumpUntil ([&]
                                { return ! palette.isVisible() && focused() == &decay; }));

        // Tab moves the focus on: first into the control's own value box (the
        // framework makes an editable box a stop of its own), then past it;
        // leaving the open box by Tab does not pull the focus back.
        keyboard.chord ({ XK_Tab });
        EXPECT_TRUE (pumpUntil ([&]
                                { return focused() != nullptr && focused() != &decay && editor().isParentOf (focused()); },
                                1000));
        keyboard.chord ({ XK_Tab });
        EXPECT_TRUE (pumpUntil ([&]
                                { return focused() != nullptr && ! decay.isParentOf (focused()) && focused() != &decay && editor().isParentOf (focused()); },
                                1000));
    }
}

// The menu's own window takes the system focus while it is open; when the
// editor's window gets it back, the framework hands the focus to the button
// that opened the menu, behind the dialog or palette that the choice opened.
TEST_F (RealKeystrokes, AfterAMenuChoiceTypingGoesToTheFieldItOpened)
{
    FakeKeyboard keyboard;

    if (! keyboard.isUsable())
        GTEST_SKIP() << "no XTest extension on this display";

    addUserPresets ({ "Air" });
    auto& dialog = Access::dialog (editor());
    auto& palette = Access::commands (editor());

    const struct
    {
        const char* what;
        juce::Button& opener;
        std::function<juce::PopupMenu()> menu;
        const char* item;
        juce::TextEditor& field;
        std::function<void()> close;
    } cases[] = {
        { "Save as new preset", Access::presetActionsButton (editor()), [&]
          { return Actions::presetMenu (editor()); },
          "Save as new preset...",
          dialog.getTextField(),
          [&]
          { dialog.close(); } },
        { "Rename current preset", Access::presetActionsButton (editor()), [&]
          { return Actions::presetMenu (editor()); },
          "Rename current preset...",
          dialog.getTextField(),
          [&]
          { dialog.close(); } },
        { "Commands and presets", Access::settingsButton (editor()), [&]
          { return Actions::settingsMenu (editor()); },
          "Commands and presets    Ctrl+K",
          palette.getSearchBox(),
          [&]
          { palette.close(); } },
    };

    keyboard.focusWindow (editor());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor().loadPreset (12); // "Air", so it can be renamed
        editor().refreshPresetBox();

        // The menu's lines and the rows of its window match one to one.
        const auto lines = linesOf (c.menu());
        const auto row = std::find_if (lines.begin(), lines.end(), [&] (const MenuLine& line)
                                       { return line.text == c.item; });
        ASSERT_NE (row, lines.end());

        keyboard.clickAt (c.opener.getScreenBounds().getCentre());
        auto* menuWindow = waitForMenuWindow();
        ASSERT_NE (menuWindow, nullptr);
        pumpMessages (400); // the menu ignores a click in its first moments
        ASSERT_EQ (menuWindow->getNumChildComponents(), static_cast<int> (lines.size()));
        keyboard.clickAt (menuWindow->getChildComponent (static_cast<int> (row - lines.begin()))->getScreenBounds().getCentre());

        ASSERT_TRUE (pumpUntil ([&]
                                { return c.field.isShowing(); }));
        pumpMessages (300); // the window's focus events
        // On this X server the first key after a choice from a menu now and
        // then goes nowhere, with or without a window manager; a Shift press
        // takes that place, so the check is about where the text goes.
        keyboard.chord ({ XK_Shift_L });
        keyboard.type ({ XK_w, XK_i, XK_d, XK_e });
        EXPECT_TRUE (pumpUntil ([&]
                                { return c.field.getText() == "wide"; },
                                1000))
            << "the field reads \"" << c.field.getText() << "\"";
        EXPECT_TRUE (c.field.hasKeyboardFocus (false));

        c.close();
        pumpMessages (20);
    }
}
} // namespace
#endif
