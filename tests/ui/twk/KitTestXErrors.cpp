// Under Xvfb without a window manager the window-manager atoms do not exist,
// and X reports BadAtom when a window is put on the screen. Xlib's default
// handler ends the program; the plug-in's hosts install their own handler,
// a plain test program has to do the same.

#if defined(__linux__)
#include <X11/Xlib.h>

#include <cstdio>

namespace
{
int reportAndContinue (Display*, XErrorEvent* event)
{
    static int reported = 0;

    if (reported++ > 0)
        return 0;

    std::fprintf (stderr, "X error %d (request %d) ignored; later ones are ignored silently\n", static_cast<int> (event->error_code), static_cast<int> (event->request_code));
    return 0;
}

[[maybe_unused]] const auto previousHandler = XSetErrorHandler (reportAndContinue);
} // namespace
#endif
