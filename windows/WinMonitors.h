#pragma once
// The monitors that a window shows, as Windows lists them, with their display scale.

#include <windows.h>

#include <vector>

#include "saver/MonitorLayout.h"

namespace zarnek {

// Every monitor in the coordinates of `window`'s client area, with its scale (effective DPI / 96;
// the system's DPI before Windows 8.1 and wherever that fails); the primary is the main one.
std::vector<MonitorArea> ReadMonitors(HWND window);

}  // namespace zarnek
