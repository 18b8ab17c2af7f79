#pragma once
// Where the rain can draw: the visual of -visual for the program's own window, whether a
// visual is one the rain draws on, and the own window itself.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "linux/Options.h"
#include "surface/VisualFormat.h"

namespace zarnek {

// The visual of `choice` on `screen`. Raises OptionError when the screen has none such.
XVisualInfo ChooseVisual(Display* display, int screen, const VisualChoice& choice);

// How the rain draws on a visual of `depth`: its pixel layout and how the server pads an image's
// rows, in bits.
struct DrawingFormat {
    VisualFormat Format;
    int ScanlinePad = 32;
};
// Raises OptionError, naming the visual, for one the program does not draw on.
DrawingFormat FormatOf(Display* display, Visual* visual, int depth);

// The program's own window on `visual`: full screen, or placed by -geometry; above the others
// with MostTopWindow; its pointer hidden. Not mapped yet.
struct OwnWindow {
    Window Id = 0;
    Cursor BlankCursor = 0;
    Atom DeleteWindow = 0;  // WM_DELETE_WINDOW, as its window manager's close asks
};
OwnWindow OpenOwnWindow(Display* display, int screen, const XVisualInfo& visual, const ProgramOptions& options);

}  // namespace zarnek
