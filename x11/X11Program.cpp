#include "x11/X11Program.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "linux/Signals.h"
#include "saver/RunDriver.h"
#include "x11/XSaverWindow.h"

namespace zarnek {
namespace {

// The server went away, or the connection to it: nothing is left to draw on.
int OnLostDisplay(Display* display) {
    std::fprintf(stderr, "zarnekstyle: lost the connection to the display \"%s\"\n", DisplayString(display));
    std::_Exit(1);
}

}  // namespace

int RunOnX11(const ProgramOptions& options, std::shared_ptr<const GlyphSource> glyphs) {
    // A stop ends the run within a frame or so; one held up in a round trip to the server ends
    // the process from outside it.
    constexpr int kStopGraceMs = 200;
    EndAfterStopWithin(kStopGraceMs, [] { XSaverWindow::EndProcess(0); });

    Display* display = XOpenDisplay(options.Display.empty() ? nullptr : options.Display.c_str());
    if (!display) {
        std::fprintf(stderr, "zarnekstyle: cannot open the display \"%s\"\n", XDisplayName(options.Display.c_str()));
        return 1;
    }
    XSetIOErrorHandler(OnLostDisplay);
    if (options.Synchronous) XSynchronize(display, True);

    std::string error;
    try {
        XSaverWindow window(display, options, std::move(glyphs));
        window.Run(StopSignalFd());
        // Nothing the run made needs an orderly end, and letting go of a large scene takes long.
        XSaverWindow::EndProcess(0);
    } catch (const OptionError& e) {
        error = std::string("zarnekstyle: ") + e.what();
    } catch (const std::exception& e) {
        error = RunErrorText(e, "\n");
    }
    XCloseDisplay(display);
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

}  // namespace zarnek
