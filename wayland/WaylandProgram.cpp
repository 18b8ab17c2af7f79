#include "wayland/WaylandProgram.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "linux/Signals.h"
#include "saver/RunDriver.h"
#include "wayland/WaylandSaver.h"

namespace zarnek {

int RunOnWayland(const ProgramOptions& options, std::shared_ptr<const GlyphSource> glyphs) {
    // A stop ends the run within a frame or so; one held up in a round trip ends the process from outside it.
    constexpr int kStopGraceMs = 200;
    EndAfterStopWithin(kStopGraceMs, [] { WaylandSaver::EndProcess(0); });

    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "zarnekstyle: cannot connect to the Wayland display \"%s\"\n",
                     name && *name ? name : "wayland-0");
        return 1;
    }
    std::string error;
    try {
        WaylandSaver saver(display, options, std::move(glyphs));
        saver.Run(StopSignalFd());
        // Nothing the run made needs an orderly end, and letting go of a large scene takes long.
        if (saver.ProtocolError().empty()) WaylandSaver::EndProcess(0);
        error = "zarnekstyle: " + saver.ProtocolError();
    } catch (const OptionError& e) {
        error = std::string("zarnekstyle: ") + e.what();
    } catch (const std::exception& e) {
        error = RunErrorText(e, "\n");
    }
    wl_display_disconnect(display);
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

}  // namespace zarnek
