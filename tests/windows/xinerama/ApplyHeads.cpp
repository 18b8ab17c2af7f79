// Run after the tests rewrite the heads file: a new process reads the new layout from the
// stand-in, and resetting the display settings makes Wine keep that layout for every program and
// send WM_DISPLAYCHANGE to every window, as a monitor added or removed on Windows does.

#include <windows.h>

int wmain() { return ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL ? 0 : 1; }
