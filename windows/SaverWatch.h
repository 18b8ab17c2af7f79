#pragma once
// The saver's window as other processes find and watch it (the Windows tests and the measuring
// tools): the names it goes by, the count of frames it has shown, and a clock fine enough to time
// them. The saver takes its names from here, so that no watcher can drift from them.

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <optional>

namespace zarnek {

inline constexpr wchar_t kSaverClassName[] = L"ZarnekStyleSSForm";
inline constexpr wchar_t kSaverFullScreenTitle[] = L"ZarnekStyleSSMainForm";
inline constexpr wchar_t kSaverPreviewTitle[] = L"ZarnekStyleSSPreview";
// A registered message the window answers with the number of frames it has shown.
inline constexpr wchar_t kSaverFramesShownMessage[] = L"ZarnekStyleSSFramesShown";

// A shown full-screen saver window. The title is read without a message to the window, which may
// be busy setting its scene up.
inline bool IsFullScreenSaverWindow(HWND window) {
    wchar_t name[64] = L"";
    return IsWindowVisible(window) && GetClassNameW(window, name, 64) &&
           std::wcscmp(name, kSaverClassName) == 0 && GetWindowTextW(window, name, 64) &&
           std::wcscmp(name, kSaverFullScreenTitle) == 0;
}

// Asked without SMTO_ABORTIFHUNG: the saver looks into its queue only when a message is there,
// and Wine takes a busy window that has not looked for five seconds for a hung one.
inline std::optional<uint32_t> FramesShown(HWND window) {
    static const UINT message = RegisterWindowMessageW(kSaverFramesShownMessage);
    DWORD_PTR frames = 0;
    if (!SendMessageTimeoutW(window, message, 0, 0, SMTO_NORMAL, 5000, &frames)) return std::nullopt;
    return static_cast<uint32_t>(frames);
}

// Milliseconds from the performance counter.
inline double NowMs() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / frequency;
}

}  // namespace zarnek
