// zarnekstyle: the rain as an X11 program, for xscreensaver or on its own.

#include <X11/Xlib.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "linux/Atlases.h"
#include "linux/JpegImage.h"
#include "linux/Options.h"
#include "linux/Signals.h"
#include "linux/XscreensaverList.h"
#include "x11/XSaverWindow.h"

namespace {

// The home folder whose ~/.xscreensaver xscreensaver reads: $HOME, as xscreensaver itself takes it.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

// The server went away, or the connection to it: nothing is left to draw on.
int OnLostDisplay(Display* display) {
    std::fprintf(stderr, "zarnekstyle: lost the connection to the display \"%s\"\n", DisplayString(display));
    std::_Exit(1);
}

int Fail(const std::string& text) {
    std::cerr << "zarnekstyle: " << text << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zarnek;
    // First of all: a signal that comes while the program starts must end it the same way.
    if (!CatchStopSignals()) return Fail("cannot catch the stop signals");
    ProgramOptions options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), std::getenv("XSCREENSAVER_WINDOW"),
                               ReadSmallFile, StopSignalled);
    } catch (const OptionError& e) {
        return Fail(e.what());
    }
    if (options.Stopped) return 0;
    if (options.Help || options.Version) {
        std::cout << (options.Help ? HelpText("zarnekstyle") : VersionText("zarnekstyle"));
        return 0;
    }
    if (options.AddToXscreensaver) {
        const std::string home = HomeFolder();
        if (home.empty()) return Fail("no home folder: HOME is not set");
        try {
            // Debian's xscreensaver reads its defaults from /etc; other systems keep them in /usr/share.
            const std::string done = AddToXscreensaver(
                home, {"/etc/X11/app-defaults/XScreenSaver", "/usr/share/X11/app-defaults/XScreenSaver"});
            std::cout << "zarnekstyle: " << done << "\n";
        } catch (const XscreensaverListError& e) {
            return Fail(e.what());
        }
        return 0;
    }

    auto atlases = std::make_shared<XSaverWindow::Atlases>();
    try {
        atlases->Normal = DecodeJpeg(kNormalAtlas, kNormalAtlasSize, "normal glyph picture");
        atlases->Hilight = DecodeJpeg(kHilightAtlas, kHilightAtlasSize, "highlight glyph picture");
    } catch (const JpegError& e) {
        return Fail(e.what());
    }

    // A stop ends the run within a frame or so; one held up in a round trip to the server ends
    // the process from outside it.
    constexpr int kStopGraceMs = 200;
    EndAfterStopWithin(kStopGraceMs, [] { XSaverWindow::EndProcess(0); });

    Display* display = XOpenDisplay(options.Display.empty() ? nullptr : options.Display.c_str());
    if (!display) return Fail("cannot open the display \"" + std::string(XDisplayName(options.Display.c_str())) + "\"");
    XSetIOErrorHandler(OnLostDisplay);
    if (options.Synchronous) XSynchronize(display, True);

    int code = 0;
    try {
        XSaverWindow window(display, options, atlases);
        window.Run(StopSignalFd());
        // Nothing the run made needs an orderly end, and letting go of a large scene takes long.
        XSaverWindow::EndProcess(0);
    } catch (const OptionError& e) {
        code = Fail(e.what());
    } catch (const std::exception& e) {
        std::cerr << RunErrorText(e, "\n") << "\n";
        code = 1;
    }
    XCloseDisplay(display);
    return code;
}
