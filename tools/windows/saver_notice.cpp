// Tells a running full-screen saver what Windows would tell it, and asks it how many frames it
// has shown. Run under Wine by tools/windows/measure_rest.sh.
//   saver_notice display 0|1|2   the console display's state: off, on, dimmed
//   saver_notice frames SECONDS  frames shown over SECONDS and their mean period

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "windows/SaverWatch.h"

namespace zarnek {
namespace {

// A POWERBROADCAST_SETTING written into the saver's memory, sent as Windows sends it.
int Display(HWND window, DWORD state) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, id);
    if (!process) return 1;
    std::vector<char> notice(offsetof(POWERBROADCAST_SETTING, Data) + sizeof state);
    const DWORD length = sizeof state;
    std::memcpy(notice.data(), &GUID_CONSOLE_DISPLAY_STATE, sizeof(GUID));
    std::memcpy(notice.data() + sizeof(GUID), &length, sizeof length);
    std::memcpy(notice.data() + offsetof(POWERBROADCAST_SETTING, Data), &state, sizeof state);
    void* at = VirtualAllocEx(process, nullptr, notice.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD_PTR result = 0;
    const bool sent = at && WriteProcessMemory(process, at, notice.data(), notice.size(), nullptr) &&
                      SendMessageTimeoutW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                                          reinterpret_cast<LPARAM>(at), SMTO_NORMAL, 5000, &result);
    // The saver reads the notice only while it handles it, and that has ended.
    if (at) VirtualFreeEx(process, at, 0, MEM_RELEASE);
    CloseHandle(process);
    std::printf("display %lu: %s\n", state, sent && result == TRUE ? "delivered" : "not delivered");
    return sent ? 0 : 1;
}

int Frames(HWND window, double seconds) {
    const double start = NowMs();
    const auto first = FramesShown(window);
    if (!first) return 1;
    Sleep(static_cast<DWORD>(seconds * 1000));
    const auto last = FramesShown(window);
    if (!last) return 1;
    const double elapsed = NowMs() - start;
    const uint32_t frames = *last - *first;
    std::printf("frames shown: %u in %.0f ms, mean period %.1f ms\n", frames, elapsed,
                frames ? elapsed / frames : 0.0);
    return 0;
}

}  // namespace
}  // namespace zarnek

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: saver_notice display 0|1|2 | frames SECONDS\n");
        return 2;
    }
    HWND window = FindWindowW(zarnek::kSaverClassName, zarnek::kSaverFullScreenTitle);
    if (!window) {
        std::fprintf(stderr, "no full-screen saver window\n");
        return 1;
    }
    if (std::wcscmp(argv[1], L"display") == 0) return zarnek::Display(window, static_cast<DWORD>(_wtoi(argv[2])));
    if (std::wcscmp(argv[1], L"frames") == 0) return zarnek::Frames(window, _wtof(argv[2]));
    return 2;
}
