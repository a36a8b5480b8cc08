#include "XErrorLogging.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace
{
int logXError (Display*, XErrorEvent* event)
{
    // The same few errors repeat for every window; the first ones say enough.
    static int count = 0;
    if (++count > 3)
        return 0;

    std::fprintf (stderr,
                  "X error ignored: code %d, request %d.%d\n",
                  static_cast<int> (event->error_code),
                  static_cast<int> (event->request_code),
                  static_cast<int> (event->minor_code));
    return 0;
}
} // namespace

void installLoggingXErrorHandler()
{
    XSetErrorHandler (logXError);
}
