#pragma once

// Under a bare X server (no window manager) X reports errors such as BadAtom for the
// _NET_WM_* atoms; Xlib's default handler would end the program on the first one.
// This handler logs each kind of error (error code, request and minor code) the
// first time it is seen and prints how often each kind came when the program ends.
void installLoggingXErrorHandler();
