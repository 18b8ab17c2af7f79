/*
 * Reads the monitor rectangles through RandR, or takes the whole screen without it, and reads the
 * Xft.dpi resource from the server. ReadMonitors gathers the list and the window's position on the
 * root window. ShownMonitors then clips each monitor to the window's client area and picks the
 * primary. The deleters free the Xlib, RandR and Xrm allocations on every return path.
 */
#include "x11/XMonitors.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

namespace zarnek {
namespace {

// A scale of 1 stands for 96 dpi, so Xft.dpi 144 gives 1.5.
constexpr double kBaseDpi = 96;

struct XFreeDeleter {
    void operator()(void* p) const { XFree(p); }
};
struct MonitorsDeleter {
    void operator()(XRRMonitorInfo* m) const { XRRFreeMonitors(m); }
};
struct DatabaseDeleter {
    void operator()(XrmDatabase db) const { XrmDestroyDatabase(db); }
};

bool HasMonitorList(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    // XRRGetMonitors needs RandR 1.5 or later: version 1.4 fails this test, while 1.5 and 2.0
    // pass.
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

double ScaleOfDpi(std::optional<std::string_view> xftDpi) {
    if (!xftDpi) return 1;
    std::string_view text = *xftDpi;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    double dpi = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), dpi);
    // A failed parse, trailing text as in "96dpi", infinity, zero or a negative value all give 1;
    // " 120 " gives 1.25.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(dpi) || dpi <= 0) return 1;
    return dpi / kBaseDpi;
}

std::optional<std::string> XftDpi(Display* display) {
    // From the server, where xrdb keeps them on the first screen's root window: Xlib's own copy
    // is the one read when the display opened.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 64 MiB of resource text is read in one call.
    if (XGetWindowProperty(display, RootWindow(display, 0), XA_RESOURCE_MANAGER, 0, 1L << 24, False, XA_STRING, &type,
                           &format, &count, &after, &data) != Success)
        return std::nullopt;
    std::unique_ptr<unsigned char, XFreeDeleter> text(data);
    if (!text || type != XA_STRING || format != 8) return std::nullopt;
    XrmInitialize();
    std::unique_ptr<std::remove_pointer_t<XrmDatabase>, DatabaseDeleter> db(
        XrmGetStringDatabase(reinterpret_cast<const char*>(text.get())));
    char* kind = nullptr;
    XrmValue value{};
    // value.addr points into the database, so it is copied into a string before db is destroyed.
    if (!db || !XrmGetResource(db.get(), "Xft.dpi", "Xft.Dpi", &kind, &value) || !value.addr) return std::nullopt;
    return std::string(value.addr);
}

std::vector<MonitorArea> ReadMonitors(Display* display, Window window, int32_t width, int32_t height, double scale) {
    const Window root = DefaultRootWindow(display);
    std::vector<PixelRect> listed;
    size_t primary = 0;
    if (HasMonitorList(display)) {
        int count = 0;
        // True asks for active monitors only.
        std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> monitors(XRRGetMonitors(display, root, True, &count));
        for (int i = 0; monitors && i < count; ++i) {
            const XRRMonitorInfo& m = monitors.get()[i];
            if (m.primary) primary = static_cast<size_t>(i);
            listed.push_back({m.x, m.y, m.x + m.width, m.y + m.height});
        }
    }
    // With no RandR 1.5, or an empty list, the whole screen counts as one monitor at the origin.
    if (listed.empty()) {
        const int screen = DefaultScreen(display);
        listed.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    }

    int x = 0, y = 0;
    Window child = 0;
    // The client origin of the window in root coordinates; each monitor is shifted by it.
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    return ShownMonitors(listed, primary, x, y, width, height, scale);
}

std::vector<MonitorArea> ShownMonitors(const std::vector<PixelRect>& listed, size_t primary, int32_t x, int32_t y,
                                       int32_t width, int32_t height, double scale) {
    std::vector<MonitorArea> shown;
    bool primaryShown = false;
    for (size_t i = 0; i < listed.size(); ++i) {
        const PixelRect& r = listed[i];
        // With the window at x 1920 and 1920 wide, a monitor spanning 1920..3840 becomes 0..1920.
        const PixelRect area{std::max(r.Left - x, 0), std::max(r.Top - y, 0), std::min(r.Right - x, width),
                             std::min(r.Bottom - y, height)};
        if (area.Empty()) continue;
        const bool isPrimary = i == primary;
        primaryShown |= isPrimary;
        shown.push_back({area, scale, isPrimary});
    }
    // When the primary is clipped away, the first shown monitor takes its role.
    if (!primaryShown && !shown.empty()) shown.front().Primary = true;
    return shown;
}

}  // namespace zarnek
