/*
 * Keeps one table of X error kinds, shared under a mutex by the handler that fills it and the exit
 * routine that prints the totals. A new kind is described and logged at once, while a repeat only
 * raises its count. Nothing is recorded until the install function has run.
 */
#include "XErrorLogging.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// One kind of error: the same error code for the same request. Without a
// window manager the same few kinds repeat thousands of times per run.
struct ErrorKind
{
    int errorCode, requestCode, minorCode;
    // Built when the kind is first seen, so printing totals at exit needs no display connection.
    std::string description;
    long count;
};

std::mutex kindsLock;
std::vector<ErrorKind> kinds;

std::string describe (Display* display, const XErrorEvent& event)
{
    char error[128] = {};
    char request[128] = {};
    XGetErrorText (display, event.error_code, error, sizeof (error));
    XGetErrorDatabaseText (display, "XRequest", std::to_string (event.request_code).c_str(), "unknown request", request, sizeof (request));

    return "code " + std::to_string (event.error_code) + " " + error + ", request " + std::to_string (event.request_code) + "."
           + std::to_string (event.minor_code) + " " + request;
}

int logXError (Display* display, XErrorEvent* event)
{
    const std::lock_guard<std::mutex> lock (kindsLock);
    const auto key = std::make_tuple (static_cast<int> (event->error_code), static_cast<int> (event->request_code), static_cast<int> (event->minor_code));

    for (auto& kind : kinds)
    {
        if (std::tie (kind.errorCode, kind.requestCode, kind.minorCode) == key)
        {
            ++kind.count;
            return 0;
        }
    }

    // The count starts at 1 for this first error, so three equal errors give one line now and "3
    // x" at exit.
    kinds.push_back ({ std::get<0> (key), std::get<1> (key), std::get<2> (key), describe (display, *event), 1 });
    std::fprintf (stderr, "X error ignored: %s; repeats are counted\n", kinds.back().description.c_str());
    return 0;
}

void printCounts()
{
    const std::lock_guard<std::mutex> lock (kindsLock);

    for (const auto& kind : kinds)
        std::fprintf (stderr, "X errors ignored: %ld x %s\n", kind.count, kind.description.c_str());
}
} // namespace

void installLoggingXErrorHandler()
{
    // The static initialiser runs once, so installing the handler again does not register a second
    // printout of the totals.
    static const bool countsPrintedAtExit = (std::atexit (printCounts) == 0);
    (void) countsPrintedAtExit;

    XSetErrorHandler (logXError);
}
