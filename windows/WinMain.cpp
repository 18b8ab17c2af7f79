/*
 * Passes the process's whole command line to Main, whose result is the exit code.
 */
#include <windows.h>

#include "windows/StartModule.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return zarnek::Main(GetCommandLineW()); }
