// Measures a running full-screen saver from outside: starts ZarnekStyle.scr /s, then watches the
// screen and reports the mean time between frames (a frame is a change of the screen's
// content) over the given number of seconds. Run under Wine by tools/windows/measure_saver.sh.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "windows/SaverWatch.h"
#include "windows/Win32Handles.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: saver_timing PATH\\ZarnekStyle.scr [seconds]\n");
        return 2;
    }
    const double seconds = argc > 2 ? _wtof(argv[2]) : 60.0;
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" /s";
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
    Sleep(3000);  // past the start and the first frames

    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    zarnek::UniqueBitmap dib = zarnek::CreateTopDownDib(screen, w, h, bits);
    HGDIOBJ old = SelectObject(memory, dib.get());

    const double start = zarnek::NowMs();
    uint64_t lastHash = 0;
    std::vector<double> changes;
    int samples = 0;
    for (;;) {
        double t = (zarnek::NowMs() - start) / 1000;
        if (t >= seconds) break;
        BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
        GdiFlush();
        uint64_t hash = 1469598103934665603ull;
        const uint64_t* p = static_cast<const uint64_t*>(bits);
        for (size_t i = 0; i < size_t(w) * h / 2; i += 7) hash = (hash ^ p[i]) * 1099511628211ull;
        if (hash != lastHash) changes.push_back(t);
        lastHash = hash;
        ++samples;
        Sleep(1);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    TerminateProcess(pi.hProcess, 0);

    double mean = changes.size() > 1 ? (changes.back() - changes.front()) / double(changes.size() - 1) : 0;
    std::printf("screen %dx%d, %.0f s: %zu frames seen in %d samples (%.1f ms per sample)\n", w, h, seconds,
                changes.size(), samples, seconds * 1000 / samples);
    std::printf("mean frame period: %.1f ms (expected 100 ms at the default speed)\n", mean * 1000);
    return 0;
}
