// Ctrl+K typed on the real keyboard path: the X server's key events go
// through JUCE's own translation (which reports Ctrl+letter with the
// lower-case key code) before the editor sees them. The synthetic key presses
// of the other tests cannot show that the two meet.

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
} // namespace
#endif
