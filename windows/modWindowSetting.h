#pragma once
// Moving a window in the z-order and to the foreground. Results are not looked at.

#include <windows.h>

namespace zarnek {

void SetTopMost(HWND window);
void SetTop(HWND window);
void SetForeground(HWND window);

// Kept with the others for completeness; the saver itself does not use them.
void SetBottom(HWND window);
void SetNoTopMost(HWND window);
void TileChildrenHorizontally(HWND window);
void TileChildrenVertically(HWND window);
void CascadeChildren(HWND window);

}  // namespace zarnek
