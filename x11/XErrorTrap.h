#pragma once
// X errors of requests that may fail under the program (a window destroyed, a segment the server
// cannot attach) are kept instead of ending it. Xlib hands its error handler no context: the one
// error code it saw is kept here.

#include <X11/Xlib.h>

namespace zarnek {

// The error handler that keeps the code.
int RecordXError(Display*, XErrorEvent* e);

// The code of the last error kept; 0 clears it.
int& LastXError();

}  // namespace zarnek
