/*
 * Thin wrappers that move a window in the z-order through SetWindowPos, bring it to the
 * foreground, or ask its first child to arrange MDI windows.
 */
#include "windows/modWindowSetting.h"

namespace zarnek {
namespace {

// Shown, and only its place in the z-order changes.
constexpr UINT kZOrderOnly = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;

// The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE.
void PlaceAfter(HWND window, HWND after) { SetWindowPos(window, after, 0, 0, 0, 0, kZOrderOnly); }

void SendToFirstChild(HWND window, UINT message, WPARAM wParam) {
    // Only the first child gets the message; with no child the handle is null.
    SendMessageA(GetWindow(window, GW_CHILD), message, wParam, 0);
}

}  // namespace

void SetTopMost(HWND window) { PlaceAfter(window, HWND_TOPMOST); }
void SetTop(HWND window) { PlaceAfter(window, HWND_TOP); }
void SetForeground(HWND window) { SetForegroundWindow(window); }
void SetBottom(HWND window) { PlaceAfter(window, HWND_BOTTOM); }
void SetNoTopMost(HWND window) { PlaceAfter(window, HWND_NOTOPMOST); }
void TileChildrenHorizontally(HWND window) { SendToFirstChild(window, WM_MDITILE, MDITILE_HORIZONTAL); }
void TileChildrenVertically(HWND window) { SendToFirstChild(window, WM_MDITILE, MDITILE_VERTICAL); }
void CascadeChildren(HWND window) { SendToFirstChild(window, WM_MDICASCADE, 0); }

}  // namespace zarnek
