#include <windows.h>

#include "startup/StartModule.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return zarnek::Main(GetCommandLineW()); }
