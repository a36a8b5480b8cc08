#pragma once

#include <string>

// True when the X display named by DISPLAY shows a mapped top-level window with this title.
bool isWindowShowing (const std::string& title);

// Asks the window with this title to close, as a window manager does (WM_DELETE_WINDOW).
// Returns false when there is no such window.
bool requestWindowClose (const std::string& title);

/** Keeps a connection to the X server open and creates the WM_PROTOCOLS and WM_DELETE_WINDOW
    atoms. JUCE looks these up only if they already exist; on a bare server without a window
    manager nobody has made them, and the server forgets atoms whenever its last client leaves. */
class XSession
{
public:
    XSession();
    ~XSession();
    XSession (const XSession&) = delete;
    XSession& operator= (const XSession&) = delete;

    bool isOpen() const { return display != nullptr; }

private:
    void* display;
};
