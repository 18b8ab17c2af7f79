// Full-screen runs over several monitors. These suites run in a session of their own, whose
// monitors a stand-in Xinerama reports from a file that the tests rewrite (tests/windows/xinerama).

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "Harness.h"
#include "windows/SSForm.h"
#include "windows/SaverWatch.h"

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

bool IsGreen(uint32_t p) {
    int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return g >= 64 && g > r && g > b;
}

// Green pixels of rain in an area of the virtual screen, in its coordinates.
int GreenIn(const Screenshot& shot, const RECT& area) {
    RECT v = VirtualScreen();
    int green = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) green += IsGreen(shot.At(x - v.left, y - v.top));
    return green;
}

// Lit pixels of any colour: what a black area must not have.
int LitIn(const Screenshot& shot, const RECT& area) {
    RECT v = VirtualScreen();
    int lit = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) lit += (shot.At(x - v.left, y - v.top) & 0xFFFFFF) != 0;
    return lit;
}

// The run must have drawn on every monitor.
void ExpectRainOnEveryMonitor() {
    Screenshot shot = CaptureVirtualScreen();
    for (const RECT& m : Monitors()) EXPECT_GT(GreenIn(shot, m), 3000) << "rain on the monitor at " << Describe(m);
}

// A landscape primary beside a portrait monitor that reaches above and below it; on the virtual
// screen (-1080,-420)-(1920,1500), the areas above and below the primary show no monitor.
constexpr const char* kMixed = "1920x1080+1080+420 1080x1920+0+0";
const RECT kPrimary{0, 0, 1920, 1080}, kPortrait{-1080, -420, 0, 1500};
const RECT kAbovePrimary{0, -420, 1920, 0}, kBelowPrimary{0, 1080, 1920, 1500};

// The period of a profile that repeats: the shortest shift between 10 and 64 at which it is most
// like itself nearby and nearly as like itself as at the best one (a multiple of the period scores about as well as the period).
int Period(const std::vector<double>& profile) {
    double mean = 0;
    for (double v : profile) mean += v / static_cast<double>(profile.size());
    std::vector<double> score(65, 0);
    for (size_t lag = 10; lag <= 64; ++lag) {
        for (size_t i = 0; i + lag < profile.size(); ++i) score[lag] += (profile[i] - mean) * (profile[i + lag] - mean);
        score[lag] /= static_cast<double>(profile.size() - lag);
    }
    const double best = *std::max_element(score.begin() + 10, score.end());
    for (size_t lag = 10; lag <= 64; ++lag)
        if (score[lag] >= 0.85 * best && score[lag] >= score[lag - 1] && (lag == 64 || score[lag] >= score[lag + 1]))
            return static_cast<int>(lag);
    return 0;
}

constexpr const char* kTwoSideBySide = "1920x1080+0+0 1920x1080+1920+0";

class MultiMonitor : public ::testing::Test {
protected:
    void SetUp() override { ClearStore(); }
    void TearDown() override {
        ClearStore();
        SetHeads(kTwoSideBySide);
    }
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
    // Across every monitor, and each its own rain.
    for (const wchar_t* mode : {L"0", L"1"}) {
        SCOPED_TRACE(mode[0] == L'0' ? "across every monitor" : "each its own");
        WriteSetting(L"Settings", L"Monitors", mode);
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
        ExpectRainOnEveryMonitor();  // the new monitor too: the scenes were set up for the wider window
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
}

// The threads of a process now.
std::set<DWORD> ThreadsOf(DWORD process) {
    std::set<DWORD> found;
    UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{sizeof entry};
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        if (entry.th32OwnerProcessID == process) found.insert(entry.th32ThreadID);
    return found;
}

// A display change or a new DPI that leaves the monitors, their scales and the window's size as
// they were does not set the rain up again. A set-up makes each scene's surfaces on a thread of
// its own, which for glyphs of 200 x 200 lives while two strips of 64 MB are filled: no such
// thread comes while the next frames are shown.
TEST_F(MultiMonitor, ANoticeThatChangesNothingKeepsTheRain) {
    SetHeads("1920x1080+0+0");
    WriteSetting(L"Settings", L"LetterWidth", L"200");
    WriteSetting(L"Settings", L"LetterHeight", L"200");
    SaverProcess saver(L"/s");
    HWND window = saver.WaitForFullScreenWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitFor([&] {
        const std::optional<uint32_t> shown = FramesShown(window);
        return shown && *shown >= 3 ? window : nullptr;
    })) << "the rain shows";
    const std::set<DWORD> running = ThreadsOf(saver.Id());
    for (UINT notice : {UINT{WM_DISPLAYCHANGE}, UINT{WM_DPICHANGED}}) {
        SCOPED_TRACE(notice == WM_DISPLAYCHANGE ? "WM_DISPLAYCHANGE" : "WM_DPICHANGED");
        // Handled once it returns: the run looks at what changed before its next frame.
        if (notice == WM_DISPLAYCHANGE)
            SendMessageW(window, notice, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
        else
            SendMessageW(window, notice, MAKEWPARAM(96, 96), 0);
        const std::optional<uint32_t> before = FramesShown(window);
        ASSERT_TRUE(before);
        std::set<DWORD> came;
        ASSERT_TRUE(WaitFor([&] {
            for (DWORD thread : ThreadsOf(saver.Id()))
                if (!running.count(thread)) came.insert(thread);
            const std::optional<uint32_t> now = FramesShown(window);
            return now && *now >= *before + 2 ? window : nullptr;
        })) << "frames go on";
        EXPECT_TRUE(came.empty()) << came.size() << " new threads: the rain was set up again";
    }
    EXPECT_FALSE(saver.WaitForExit(0)) << "still running";
    PressKey(VK_SPACE);
    ExpectEndsCleanly(saver);
}

// Each monitor its own rain: within a second of the window's showing, short streams that start
// just above the top fall on the top of every monitor, the primary's too, which lies 420 pixels
// (26 glyphs) below the top of the portrait monitor; where no monitor is stays black.
TEST_F(MultiMonitor, EachMonitorItsOwnRainFromItsOwnTopEdge) {
    SetHeads(kMixed);
    ASSERT_EQ(Describe(VirtualScreen()), Describe({-1080, -420, 1920, 1500})) << "the session shows the layout";
    WriteSetting(L"Settings", L"Monitors", L"1");
    WriteSetting(L"Settings", L"FromUpperSide", L"True");
    WriteSetting(L"Settings", L"RowLength", L"10");  // streams start at most 10 glyphs above the top
    SaverProcess saver(L"/s");
    HWND window = saver.WaitForFullScreenWindow();
    ASSERT_TRUE(window);
    PumpFor(1000);
    const Screenshot early = CaptureVirtualScreen();
    for (const RECT& m : {kPrimary, kPortrait}) {
        const RECT top{m.left, m.top, m.right, m.top + 160};
        EXPECT_GT(GreenIn(early, top), 500) << "rain at the top of the monitor at " << Describe(m);
    }
    PumpFor(3000);
    const Screenshot later = CaptureVirtualScreen();
    ExpectRainOnEveryMonitor();
    for (const RECT& none : {kAbovePrimary, kBelowPrimary})
        EXPECT_EQ(LitIn(later, none), 0) << "where no monitor is, at " << Describe(none);
    PressKey(VK_SPACE);
    ExpectEndsCleanly(saver);
}

// The main monitor only: the portrait monitor stays black, and a click on it ends the run.
TEST_F(MultiMonitor, MainMonitorOnlyAndInputOnTheOthersEndsTheRun) {
    SetHeads(kMixed);
    WriteSetting(L"Settings", L"Monitors", L"2");
    MovePointerTo(-540, 500);
    PumpFor(100);
    SaverProcess saver(L"/s");
    ASSERT_TRUE(saver.WaitForFullScreenWindow());
    PumpFor(3000);
    const Screenshot shot = CaptureVirtualScreen();
    EXPECT_GT(GreenIn(shot, kPrimary), 3000);
    for (const RECT& none : {kPortrait, kAbovePrimary, kBelowPrimary})
        EXPECT_EQ(LitIn(shot, none), 0) << "black at " << Describe(none);
    EXPECT_FALSE(saver.WaitForExit(0)) << "still running";
    Click();
    ExpectEndsCleanly(saver);
}

// Across every monitor, as before, whatever the layout: rain on the portrait monitor and on the
// primary, and in the areas no monitor shows too, which the one scene covers.
TEST_F(MultiMonitor, SpanAcrossTheMixedLayoutAsBefore) {
    SetHeads(kMixed);
    WriteSetting(L"Settings", L"Monitors", L"0");
    SaverProcess saver(L"/s");
    HWND window = saver.WaitForFullScreenWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(Describe(WindowRect(window)), Describe({-1080, -420, 1920, 1500}));
    PumpFor(3000);
    ExpectRainOnEveryMonitor();
    EXPECT_GT(GreenIn(CaptureVirtualScreen(), kBelowPrimary), 300) << "one rain over the whole window";
    PressKey(VK_SPACE);
    ExpectEndsCleanly(saver);
}

// Glyphs follow the display's scale (Wine's LogPixels, one for every monitor): the rain's grid
// repeats every 24 pixels at 144 DPI and every 32 at 192 for 16-pixel glyphs, across and down.
TEST_F(MultiMonitor, ScaleWithDisplayFollowsTheDpi) {
    SetHeads("1920x1080+0+0");
    struct Row {
        DWORD dpi;
        int cell;
    };
    for (const Row& row : {Row{144, 24}, Row{192, 32}, Row{96, 16}}) {
        SCOPED_TRACE(row.dpi);
        HKEY desktop;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &desktop, nullptr),
                  ERROR_SUCCESS);
        UniqueKey key(desktop);
        ASSERT_EQ(RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&row.dpi),
                                 sizeof row.dpi),
                  ERROR_SUCCESS);
        WriteSetting(L"Settings", L"ScaleWithDisplay", L"True");
        WriteSetting(L"Settings", L"FillRate", L"100");
        WriteSetting(L"Settings", L"Volume", L"300");
        SaverProcess saver(L"/s");
        ASSERT_TRUE(saver.WaitForFullScreenWindow());
        PumpFor(4000);
        const Screenshot shot = CaptureVirtualScreen();
        std::vector<double> across(1920, 0), down(1080, 0);
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) {
                const uint32_t p = shot.At(x, y);
                const double g = p >> 8 & 0xFF;
                across[x] += g;
                down[y] += g;
            }
        EXPECT_EQ(Period(across), row.cell) << "across";
        EXPECT_EQ(Period(down), row.cell) << "down";
        PressKey(VK_SPACE);
        ExpectEndsCleanly(saver);
    }
}

}  // namespace
}  // namespace zarnek::testing
