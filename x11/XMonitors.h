#pragma once
// The monitors that a window shows, as RandR 1.5 lists them, and the display's scale as desktop
// toolkits take it: the Xft.dpi resource over 96.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "saver/RunDriver.h"

namespace zarnek {

// Xft.dpi / 96; 1 where the resource is unset or holds no positive finite number.
double ScaleOfDpi(std::optional<std::string_view> xftDpi);

// The Xft.dpi resource as it stands on the server now (not as it stood when the display opened).
std::optional<std::string> XftDpi(Display* display);

// The monitors of the screen in the client coordinates of `window` (width x height), cut to its
// client area; those it does not show are left out. The main one is RandR's primary, else the
// first listed. Without RandR 1.5 the screen is one monitor. Every monitor has `scale`.
std::vector<MonitorArea> ReadMonitors(Display* display, Window window, int32_t width, int32_t height, double scale);

// What ReadMonitors makes of the monitors as listed (`primary` is the index of RandR's primary,
// else 0) for a window whose client area is width x height at (x, y) of the root window.
std::vector<MonitorArea> ShownMonitors(const std::vector<PixelRect>& listed, size_t primary, int32_t x, int32_t y,
                                       int32_t width, int32_t height, double scale);

}  // namespace zarnek
