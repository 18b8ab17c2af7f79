// Measures how fast a full-screen saver goes when asked: starts ZarnekStyle.scr /s, waits until
// its window shows, waits DELAY ms more (into the scene's set-up at heavy settings), asks it to
// stop, and reports the milliseconds from the request until the window is hidden or gone and until
// the process has ended, with its exit code. Run under Wine by tools/windows/measure_stop.sh.
//
//   stop_timing PATH\ZarnekStyle.scr WAY DELAY_MS [SETTLE_MS]
//
// WAY: key (a key press, as the user makes it), close (WM_CLOSE, as the system sends it),
// display (WM_DISPLAYCHANGE SETTLE_MS after the window shows, once the first set-up is over, so
// that the scene is set up again; then a key DELAY_MS later).

#include <windows.h>

#include <cstdio>
#include <string>

#include "windows/SaverWatch.h"

using zarnek::NowMs;

namespace {

struct Found {
    DWORD process;
    HWND window;
};

HWND SaverWindow(DWORD process) {
    Found found{process, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) {
            auto* f = reinterpret_cast<Found*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner != f->process || !zarnek::IsFullScreenSaverWindow(w)) return TRUE;
            f->window = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.window;
}

void PressKey() {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_SPACE;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: stop_timing PATH\\ZarnekStyle.scr key|close|display DELAY_MS [SETTLE_MS]\n");
        return 2;
    }
    const std::wstring way = argv[2];
    const DWORD delay = static_cast<DWORD>(_wtoi(argv[3]));

    // A new window gets a move at the pointer: at (0, 0) it is not counted.
    INPUT park{};
    park.type = INPUT_MOUSE;
    park.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &park, sizeof park);

    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" /s";
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
    const double started = NowMs();
    HWND window = nullptr;
    while (!(window = SaverWindow(pi.dwProcessId))) {
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0 || NowMs() - started > 60000) {
            std::printf("no window\n");
            return 1;
        }
    }
    const double shown = NowMs();
    if (way == L"display") {
        Sleep(argc > 4 ? static_cast<DWORD>(_wtoi(argv[4])) : 0);
        PostMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    }
    Sleep(delay);

    const double asked = NowMs();
    if (way == L"close")
        PostMessageW(window, WM_CLOSE, 0, 0);
    else
        PressKey();
    while (IsWindow(window) && IsWindowVisible(window)) Sleep(1);
    const double gone = NowMs();
    const DWORD ended = WaitForSingleObject(pi.hProcess, 600000);
    const double exited = NowMs();
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    std::printf("%-7ls delay %5lu ms (shown %6.0f ms after start): window gone after %7.1f ms, process ended after "
                "%7.1f ms, exit code %lu%s\n",
                way.c_str(), delay, shown - started, gone - asked, exited - asked, code,
                ended == WAIT_OBJECT_0 ? "" : " (still running)");
    if (ended != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
