// A full-screen run that nobody can see draws nothing, and one that is seen keeps its time.
// Wine sends none of the notices that tell a window it is not seen, so a test sends them as
// Windows does: the display's state as a power setting written into the saver's memory, and the
// session's changes as they come. Frames are counted by the saver itself and asked from here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "Harness.h"
#include "windows/SSForm.h"
#include "windows/SaverWatch.h"

namespace zarnek::testing {
namespace {

// What Windows tells a window about power and the session, delivered from this process.
class Notices {
public:
    Notices(DWORD processId, HWND window)
        : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId)), window_(window) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        // One writable page with an inaccessible one after it: a notice is written to end exactly at
        // the page's end, so reading past the length it declares faults.
        page0_ = static_cast<char*>(VirtualAllocEx(process_.get(), nullptr, 2 * page_, MEM_RESERVE, PAGE_NOACCESS));
        if (page0_) VirtualAllocEx(process_.get(), page0_, page_, MEM_COMMIT, PAGE_READWRITE);
    }
    ~Notices() {
        if (page0_) VirtualFreeEx(process_.get(), page0_, 0, MEM_RELEASE);
    }
    bool Ready() const { return page0_ != nullptr; }

    // A POWERBROADCAST_SETTING: the setting, the length of its data and the data's first bytes.
    void Setting(const GUID& setting, DWORD length, DWORD state) {
        std::vector<char> notice(offsetof(POWERBROADCAST_SETTING, Data) + length);
        std::memcpy(notice.data(), &setting, sizeof setting);
        std::memcpy(notice.data() + sizeof setting, &length, sizeof length);
        std::memcpy(notice.data() + offsetof(POWERBROADCAST_SETTING, Data), &state, std::min<size_t>(length, 4));
        char* at = page0_ + page_ - notice.size();
        SIZE_T written = 0;
        ASSERT_TRUE(WriteProcessMemory(process_.get(), at, notice.data(), notice.size(), &written));
        Power(PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(at));
    }
    void Display(DWORD state) { Setting(GUID_CONSOLE_DISPLAY_STATE, sizeof state, state); }
    void Power(WPARAM event, LPARAM data = 0) {
        DWORD_PTR result = 0;
        ASSERT_TRUE(SendMessageTimeoutW(window_, WM_POWERBROADCAST, event, data, SMTO_NORMAL, 5000, &result));
        EXPECT_EQ(result, DWORD_PTR{TRUE});
    }
    void Session(WPARAM event) { PostMessageW(window_, WM_WTSSESSION_CHANGE, event, 1); }

private:
    UniqueKernelHandle process_;
    HWND window_;
    size_t page_ = 0;
    char* page0_ = nullptr;
};

// Whether the saver shows a frame within `ms`. The count is asked first: a notice posted before
// is handled in the same pump as the question, so no frame of the old state is counted after it.
bool DrawsWithin(HWND window, DWORD ms) {
    const auto before = FramesShown(window);
    PumpFor(ms);
    const auto after = FramesShown(window);
    EXPECT_TRUE(before && after) << "the saver answers";
    return before && after && *after != *before;
}

class FullScreenRun : public ::testing::Test {
protected:
    // Starts a full-screen run and waits for its first frames.
    HWND Start() {
        MovePointer(0, 0);  // a new window gets a move event at the pointer: (0, 0) is not counted
        PumpFor(100);
        saver_.emplace(L"/s");
        HWND window = saver_->WaitForFullScreenWindow();
        if (window) PumpFor(500);
        return window;
    }
    void ExpectEndsCleanly() {
        EXPECT_EQ(saver_->WaitForExit(5000), std::optional<DWORD>(0));
        EXPECT_FALSE(FindWindowW(SSForm::kClassName, nullptr));
    }
    std::optional<SaverProcess> saver_;
};
class Resting : public FullScreenRun {};
class Pacing : public FullScreenRun {};

// Each notice in turn, and whether the run draws after it: it rests while any reason holds.
TEST_F(Resting, RestsWhileAnyReasonHoldsAndReadsOnlyWhatANoticeHolds) {
    HWND window = Start();
    ASSERT_TRUE(window);
    Notices notices(saver_->Id(), window);
    ASSERT_TRUE(notices.Ready());
    struct Step {
        const char* name;
        std::function<void()> deliver;
        bool draws;
    };
    const Step steps[] = {
        {"display off", [&] { notices.Display(0); }, false},
        {"locked", [&] { notices.Session(WTS_SESSION_LOCK); }, false},
        {"unlocked, display still off", [&] { notices.Session(WTS_SESSION_UNLOCK); }, false},
        {"display dimmed: still seen", [&] { notices.Display(2); }, true},
        {"locked", [&] { notices.Session(WTS_SESSION_LOCK); }, false},
        {"display on, still locked", [&] { notices.Display(1); }, false},
        {"unlocked", [&] { notices.Session(WTS_SESSION_UNLOCK); }, true},
        {"console disconnected", [&] { notices.Session(WTS_CONSOLE_DISCONNECT); }, false},
        {"console connected", [&] { notices.Session(WTS_CONSOLE_CONNECT); }, true},
        {"remote disconnected", [&] { notices.Session(WTS_REMOTE_DISCONNECT); }, false},
        {"remote connected", [&] { notices.Session(WTS_REMOTE_CONNECT); }, true},
        {"suspended", [&] { notices.Power(PBT_APMSUSPEND); }, false},
        {"resumed", [&] { notices.Power(PBT_APMRESUMEAUTOMATIC); }, true},
        // Not the display's state: the old monitor setting, where 0 also means off.
        {"another setting", [&] { notices.Setting(GUID_MONITOR_POWER_ON, 4, 0); }, true},
        // A state shorter than a DWORD, its one byte the last readable one: nothing past it is read.
        {"short state", [&] { notices.Setting(GUID_CONSOLE_DISPLAY_STATE, 1, 0); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.deliver();
        EXPECT_EQ(DrawsWithin(window, 300), step.draws);
        ASSERT_FALSE(saver_->WaitForExit(0)) << "still running";
    }
    PressKey(VK_SPACE);
    ExpectEndsCleanly();
}

// A rest may end with the window's picture covered or lost: the first frame shows all of it, and
// a key still ends a run that rests.
TEST_F(Resting, RepaintsInFullAfterARestAndAKeyEndsARest) {
    // One stream: a frame changes a few cells, and Wine shows no more of the window than changed.
    WriteSetting(L"Settings", L"Volume", L"0");
    HWND window = Start();
    ASSERT_TRUE(window);
    Notices notices(saver_->Id(), window);
    ASSERT_TRUE(notices.Ready());
    notices.Display(0);
    PumpFor(200);
    const RECT area{GetSystemMetrics(SM_CXSCREEN) / 4, GetSystemMetrics(SM_CYSCREEN) / 4,
                    GetSystemMetrics(SM_CXSCREEN) * 3 / 4, GetSystemMetrics(SM_CYSCREEN) * 3 / 4};
    {
        WindowDC dc(window);
        UniqueBrush brush(CreateSolidBrush(RGB(255, 0, 255)));
        FillRect(dc.get(), &area, brush.get());
    }
    GdiFlush();
    auto magenta = [&] {
        Screenshot s = CaptureScreen();
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += s.At(x, y) == 0xFF00FF;
        return n;
    };
    PumpFor(300);
    ASSERT_GT(magenta(), 0) << "nothing is drawn while the display is off";
    notices.Display(1);
    PumpFor(300);
    EXPECT_EQ(magenta(), 0);

    notices.Display(0);
    PumpFor(300);
    PressKey(VK_SPACE);
    ExpectEndsCleanly();
}

// The count of the next frame to be shown, and when it was seen.
std::optional<std::pair<uint32_t, double>> NextFrame(HWND window) {
    const auto first = FramesShown(window);
    for (const double start = NowMs(); first && NowMs() - start < 2000; Sleep(1)) {
        const auto now = FramesShown(window);
        if (!now) break;
        if (*now != *first) return std::pair{*now, NowMs()};
    }
    return std::nullopt;
}

// Frames fall due at whole periods from the start, so the part of a timer tick by which each wait
// ends late does not add up. The bounds allow for a loaded machine.
TEST_F(Pacing, KeepsAHundredMillisecondsAFrameAtTheDefaultSpeed) {
    HWND window = Start();
    ASSERT_TRUE(window);
    PumpFor(500);
    const auto first = NextFrame(window);
    ASSERT_TRUE(first);
    PumpFor(3000);
    const auto last = NextFrame(window);
    ASSERT_TRUE(last);
    const double period = (last->second - first->second) / (last->first - first->first);
    EXPECT_GT(period, 90.0);
    EXPECT_LT(period, 115.0);
    PressKey(VK_SPACE);
    ExpectEndsCleanly();
}

}  // namespace
}  // namespace zarnek::testing
