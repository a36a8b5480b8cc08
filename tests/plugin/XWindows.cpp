/*
 * Finds top-level X windows by exact title, to tell whether one is on screen or to ask it to
 * close. Both queries open their own connection, search through findWindow and hasTitle, and close
 * the connection before returning. XSession is separate: it holds one connection for its lifetime,
 * so the atoms it creates outlast those short connections.
 */
#include "XWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
bool hasTitle (Display* display, Window window, const std::string& title)
{
    // JUCE stores WM_NAME as UTF8_STRING, which XFetchName does not return.
    XTextProperty name {};
    if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
        return false;
    // The length comes from nitems, so the comparison covers the whole property and a mere prefix
    // does not match.
    const bool matches = title == std::string (reinterpret_cast<const char*> (name.value), name.nitems);
    XFree (name.value);
    return matches;
}
} // namespace

namespace
{
/** The first mapped top-level window with this title, or 0. */
Window findWindow (Display* display, const std::string& title)
{
    Window found = 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes {};
            // IsViewable also requires every ancestor to be mapped. The title is read last, only
            // for windows that pass.
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                && hasTitle (display, children[i], title))
                found = children[i];
        }
        if (children != nullptr)
            XFree (children);
    }
    return found;
}
} // namespace

bool isWindowShowing (const std::string& title)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const bool found = findWindow (display, title) != 0;
    XCloseDisplay (display);
    return found;
}

bool requestWindowClose (const std::string& title)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const Window window = findWindow (display, title);
    if (window != 0)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }

    XCloseDisplay (display);
    // True means a window was found and asked, not that it has closed.
    return window != 0;
}

XSession::XSession()
    : display (XOpenDisplay (nullptr))
{
    if (auto* d = static_cast<Display*> (display))
    {
        XInternAtom (d, "WM_PROTOCOLS", False);
        XInternAtom (d, "WM_DELETE_WINDOW", False);
        XSync (d, False);
    }
}

XSession::~XSession()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}
