// Full-screen runs over several monitors. These suites run in a session of their own, whose
// monitors a stand-in Xinerama reports from a file that the tests rewrite (tests/windows/xinerama).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Harness.h"
#include "saver/SSForm.h"

namespace zarnek::testing {
namespace {

// Makes Wine show the monitors of `layout`, WIDTHxHEIGHT+X+Y per head, the primary first, in the
// coordinates of the X screen; every window then gets WM_DISPLAYCHANGE. Wine refuses a layout
// whose primary has another size than before, so every layout here keeps a 1920 x 1080 primary.
void SetHeads(const char* layout) {
    char unixPath[MAX_PATH];
    ASSERT_TRUE(GetEnvironmentVariableA("ZARNEK_HEADS_FILE", unixPath, MAX_PATH)) << "not a session with heads";
    std::string path = std::string("Z:") + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs(layout, file);
    std::fclose(file);

    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring tool = std::wstring(self, n);
    tool = tool.substr(0, tool.find_last_of(L'\\') + 1) + L"apply_heads.exe";
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(tool.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    ASSERT_EQ(WaitForSingleObject(process.get(), 20000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    ASSERT_EQ(code, 0u);
    PumpFor(200);
}

RECT VirtualScreen() {
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::vector<RECT> Monitors() {
    std::vector<RECT> found;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, RECT* r, LPARAM p) {
            reinterpret_cast<std::vector<RECT>*>(p)->push_back(*r);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Moves the pointer to a position on the virtual screen, left of or above the primary too.
void MovePointerTo(int x, int y) {
    RECT v = VirtualScreen();
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(x - v.left, 65535, v.right - v.left - 1);
    in.mi.dy = MulDiv(y - v.top, 65535, v.bottom - v.top - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &in, sizeof in);
}

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Waits until the window covers the virtual screen as it is now.
bool CoversVirtualScreen(HWND window) {
    return WaitFor(
        [&] {
            RECT now = WindowRect(window), wanted = VirtualScreen();
            return EqualRect(&now, &wanted) ? window : nullptr;
        },
        5000);
}

// Green pixels of rain on each monitor; the run must have drawn on every one of them.
void ExpectRainOnEveryMonitor() {
    Screenshot shot = CaptureVirtualScreen();
    RECT v = VirtualScreen();
    for (const RECT& m : Monitors()) {
        int green = 0;
        for (int y = m.top; y < m.bottom; ++y)
            for (int x = m.left; x < m.right; ++x) {
                uint32_t p = shot.At(x - v.left, y - v.top);
                int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                green += g >= 64 && g > r && g > b;
            }
        EXPECT_GT(green, 3000) << "rain on the monitor at " << Describe(m);
    }
}

constexpr const char* kTwoSideBySide = "1920x1080+0+0 1920x1080+1920+0";

class MultiMonitor : public ::testing::Test {
protected:
    void TearDown() override { SetHeads(kTwoSideBySide); }
    static void ExpectEndsCleanly(SaverProcess& saver) {
        EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0));
        EXPECT_FALSE(FindWindowW(SSForm::kClassName, nullptr));
    }
};

TEST_F(MultiMonitor, CoversEveryMonitorWithRainAndEndsOnAKey) {
    struct Case {
        const char* heads;
        RECT virtualScreen;
    };
    for (const Case& c : {Case{"1920x1080+0+0 1280x1024+1920+0", {0, 0, 3200, 1080}},  // unlike sizes
                          Case{"1920x1080+1920+0 1920x1080+0+0", {-1920, 0, 1920, 1080}},  // left of the primary
                          Case{"1920x1080+0+1080 1920x1080+0+0", {0, -1080, 1920, 1080}}}) {  // above it
        SCOPED_TRACE(c.heads);
        SetHeads(c.heads);
        ASSERT_EQ(Describe(VirtualScreen()), Describe(c.virtualScreen)) << "the session shows the layout";
        ASSERT_EQ(Monitors().size(), 2u);

        SaverProcess saver(L"/s");
        HWND window = saver.WaitForFullScreenWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(Describe(WindowRect(window)), Describe(c.virtualScreen));
        PumpFor(3000);
        ExpectRainOnEveryMonitor();
        EXPECT_FALSE(saver.WaitForExit(0)) << "still running";
        PressKey(VK_SPACE);
        ExpectEndsCleanly(saver);
    }
}

TEST_F(MultiMonitor, FourthMoveToANewPositionEndsLeftOfThePrimaryToo) {
    SetHeads("1920x1080+1920+0 1920x1080+0+0");
    MovePointerTo(-1920, 0);  // the window's top-left corner: not a new position
    PumpFor(100);
    SaverProcess saver(L"/s");
    ASSERT_TRUE(saver.WaitForFullScreenWindow());
    PumpFor(500);
    for (int p : {100, 200, 300, 300}) {
        MovePointerTo(-1920 + p, p);
        PumpFor(300);
    }
    EXPECT_FALSE(saver.WaitForExit(300)) << "three new positions, and a repeat, only count";
    MovePointerTo(-1500, 400);
    ExpectEndsCleanly(saver);
}

TEST_F(MultiMonitor, FollowsMonitorsAddedAndRemovedDuringTheRun) {
    SetHeads("1920x1080+0+0");
    SaverProcess saver(L"/s");
    HWND window = saver.WaitForFullScreenWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(Describe(WindowRect(window)), Describe({0, 0, 1920, 1080}));
    PumpFor(1000);
    const uint32_t magenta = 0xFF00FF;
    {
        // Frames copy only what changed: this stays unless the new scene is shown in full.
        WindowDC dc(window);
        UniqueBrush brush(CreateSolidBrush(RGB(255, 0, 255)));
        RECT all{0, 0, 1920, 1080};
        FillRect(dc.get(), &all, brush.get());
    }
    GdiFlush();

    SetHeads("1920x1080+1920+0 1920x1080+0+0");  // a monitor added left of the primary
    EXPECT_TRUE(CoversVirtualScreen(window)) << Describe(WindowRect(window));
    PumpFor(3000);
    ExpectRainOnEveryMonitor();  // the new monitor too: the scene was set up for the wider window
    const Screenshot shot = CaptureVirtualScreen();
    EXPECT_EQ(std::count(shot.Pixels.begin(), shot.Pixels.end(), magenta), 0) << "the old picture is gone";

    SetHeads("1920x1080+0+0");  // and taken away again
    EXPECT_TRUE(CoversVirtualScreen(window)) << Describe(WindowRect(window));
    PumpFor(2000);
    ExpectRainOnEveryMonitor();
    EXPECT_FALSE(saver.WaitForExit(0)) << "a display change does not end the run";
    PressKey(VK_SPACE);
    ExpectEndsCleanly(saver);
}

}  // namespace
}  // namespace zarnek::testing
