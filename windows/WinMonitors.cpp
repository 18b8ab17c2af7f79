/*
 * Lists the monitors in a window's client coordinates, each with its scale against 96 dots per
 * inch and whether it is the primary one. The DPI comes from shcore's GetDpiForMonitor, looked up
 * at run time, or else from the screen's LOGPIXELSX.
 */
#include "windows/WinMonitors.h"

#include "windows/Win32Handles.h"

namespace zarnek {
namespace {

// A monitor's effective DPI, from Windows 8.1 on; elsewhere, and where it fails, the system's
// (under Wine 8 every monitor has that one, the registry's LogPixels).
UINT MonitorDpi(HMONITOR monitor) {
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    // Looked up once; null where shcore.dll or the function is absent.
    static const auto getDpi = [] {
        const HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    UINT x = 0, y = 0;
    // A zero x also falls back.
    if (getDpi && SUCCEEDED(getDpi(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
    WindowDC screen(nullptr);
    return static_cast<UINT>(GetDeviceCaps(screen.get(), LOGPIXELSX));
}

}  // namespace

std::vector<MonitorArea> ReadMonitors(HWND window) {
    struct Found {
        POINT origin;
        std::vector<MonitorArea> monitors;
    } found{{0, 0}, {}};
    // Subtracting this moves screen rectangles to client coordinates: with the window at (100,50),
    // a monitor at (0,0) lands at (-100,-50).
    ClientToScreen(window, &found.origin);
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, RECT*, LPARAM data) -> BOOL {
            auto& f = *reinterpret_cast<Found*>(data);
            MONITORINFO info{sizeof info};
            // A monitor without readable info is skipped; enumeration continues.
            if (!GetMonitorInfoW(monitor, &info)) return TRUE;
            const RECT& r = info.rcMonitor;
            f.monitors.push_back({{r.left - f.origin.x, r.top - f.origin.y, r.right - f.origin.x, r.bottom - f.origin.y},
                                  MonitorDpi(monitor) / 96.0, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.monitors;
}

}  // namespace zarnek
