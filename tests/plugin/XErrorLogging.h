#pragma once

// Under a bare X server (no window manager) X reports errors such as BadAtom for the
// _NET_WM_* atoms; Xlib's default handler would end the program on the first one.
void installLoggingXErrorHandler();
