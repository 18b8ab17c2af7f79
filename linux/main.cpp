// zarnekstyle: the rain as a Linux program, for xscreensaver or on its own: the options, then
// the host that draws it (X11 or Wayland).

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/GlyphCodes.h"
#include "common/LetterColors.h"
#include "common/Settings.h"
#include "linux/AtlasGlyphs.h"
#include "linux/Options.h"
#include "linux/Signals.h"
#include "linux/XscreensaverList.h"
#include "x11/X11Program.h"
#if ZARNEK_WAYLAND
#include "wayland/WaylandProgram.h"
#endif

namespace {

// The home folder whose ~/.xscreensaver xscreensaver reads: $HOME, as xscreensaver itself takes it.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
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
    if (options.AddToXscreensaver || options.RemoveFromXscreensaver) {
        const std::string home = HomeFolder();
        if (home.empty()) return Fail("no home folder: HOME is not set");
        try {
            // Debian's xscreensaver reads its defaults from /etc; other systems keep them in /usr/share.
            const std::string done =
                options.AddToXscreensaver
                    ? AddToXscreensaver(home, {"/etc/X11/app-defaults/XScreenSaver",
                                               "/usr/share/X11/app-defaults/XScreenSaver"})
                    : RemoveFromXscreensaver(home);
            std::cout << "zarnekstyle: " << done << "\n";
        } catch (const XscreensaverListError& e) {
            return Fail(e.what());
        }
        return 0;
    }

    // The codes that own letters and the messages' letters take; the run gets the messages coded.
    GlyphCodes codes;
    try {
        codes = GlyphCodes(options.Settings.OwnLetters, options.Messages);
    } catch (const ConversionError&) {
        return Fail("-own-letters and the messages hold more than " + std::to_string(kFreeGlyphCodes) +
                    " characters that the glyph pictures lack");
    }
    options.Messages = codes.Coded(options.Messages);
    std::shared_ptr<const GlyphSource> glyphs;
    try {
        glyphs = std::make_shared<AtlasGlyphs>(std::move(codes), ParseRgb(options.Settings.LetterColor));
    } catch (const JpegError& e) {
        return Fail(e.what());
    }
    if (HostOf(options, std::getenv("WAYLAND_DISPLAY")) == DisplaySystem::Wayland) {
#if ZARNEK_WAYLAND
        return RunOnWayland(options, std::move(glyphs));
#else
        if (options.System == DisplaySystem::Wayland) return Fail("-wayland: this zarnekstyle was built without Wayland");
#endif
    }
    return RunOnX11(options, std::move(glyphs));
}
