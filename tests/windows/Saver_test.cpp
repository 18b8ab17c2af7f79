// Full-screen and preview runs of the real saver, met as a user meets them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "Harness.h"
#include "windows/SSForm.h"
#include "windows/SaverWatch.h"
#include "windows/SettingForm.h"
#include "windows/WideText.h"
#include "windows/clsDC.h"
#include "windows/resource.h"

namespace zarnek::testing {
namespace {

using Cell = std::vector<uint32_t>;

// The 16 x 16 pixels with their top-left corner at (left, top).
Cell CellAt(const Screenshot& s, int left, int top) {
    Cell c;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) c.push_back(s.At(left + x, top + y));
    return c;
}

// Every non-blank 16 x 16 cell of an atlas, with its glyph code.
std::map<Cell, int> AtlasCells(int resource) {
    PictureBox atlas(DecodeImageResource(resource, "atlas"));
    Screenshot s = CaptureDC(atlas.DC(), 800, 128);
    std::map<Cell, int> cells;
    for (int code = 33; code <= 222; ++code) {
        int cell = code + 1;
        cells.emplace(CellAt(s, cell % 50 * 16, cell / 50 * 16), code);
    }
    return cells;
}

struct Found {
    int column, line, code;
};

// The screen's 16 x 16 grid cells that are exact copies of an atlas cell.
std::vector<Found> MatchingCells(const Screenshot& screen, const std::map<Cell, int>& atlas) {
    std::vector<Found> found;
    for (int line = 0; line < screen.Height / 16; ++line)
        for (int column = 0; column < screen.Width / 16; ++column) {
            auto it = atlas.find(CellAt(screen, column * 16, line * 16));
            if (it != atlas.end()) found.push_back({column, line, it->second});
        }
    return found;
}

class FullScreen : public ::testing::Test {
protected:
    void SetUp() override {
        MovePointer(0, 0);  // a new window gets a move event at the pointer: (0, 0) is not counted
        PumpFor(100);
    }
    static void ExpectEndsCleanly(SaverProcess& saver) {
        EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0));
        EXPECT_FALSE(FindWindowW(SSForm::kClassName, nullptr));
    }
};

TEST_F(FullScreen, CoversTheScreenWithRainFromTheAtlasesAndEndsOnAKey) {
    SaverProcess saver(L"/s");
    HWND window = saver.WaitForFullScreenWindow();
    ASSERT_TRUE(window);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) << "not asked to be top-most";

    PumpFor(2500);
    Screenshot screen = CaptureScreen();
    auto normal = MatchingCells(screen, AtlasCells(IDR_ATLAS_NORMAL));
    auto hilight = MatchingCells(screen, AtlasCells(IDR_ATLAS_HILIGHT));
    EXPECT_GT(normal.size(), 30u) << "glyphs in the normal colour";
    EXPECT_GT(hilight.size(), 2u) << "new glyphs highlighted";
    EXPECT_FALSE(saver.WaitForExit(0)) << "still running";

    PressKey(VK_SPACE);
    ExpectEndsCleanly(saver);
}

TEST_F(FullScreen, TopMostExactlyWhenAsked) {
    WriteSetting(L"Settings", L"MostTopWindow", L"True");
    SaverProcess saver(L"/S");
    HWND window = saver.WaitForFullScreenWindow();
    ASSERT_TRUE(window);
    PumpFor(300);
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    Click();
    ExpectEndsCleanly(saver);
}

TEST_F(FullScreen, FourthMoveToANewPositionEnds) {
    SaverProcess saver(L"/s");
    ASSERT_TRUE(saver.WaitForFullScreenWindow());
    PumpFor(500);
    for (int p : {100, 200, 300, 300, 300}) {
        MovePointer(p, p);
        PumpFor(300);
    }
    EXPECT_FALSE(saver.WaitForExit(300)) << "three new positions, and repeats, only count";
    MovePointer(400, 400);
    ExpectEndsCleanly(saver);
}

TEST_F(FullScreen, KeyToTheWindowItselfOrACloseFromTheSystemEndsToo) {
    for (UINT message : {UINT{WM_KEYDOWN}, UINT{WM_CLOSE}}) {
        SaverProcess saver(L"-s");
        HWND window = saver.WaitForFullScreenWindow();
        ASSERT_TRUE(window);
        PumpFor(300);
        PostMessageW(window, message, 'A', 0);
        ExpectEndsCleanly(saver);
    }
}

// Frames copy only what changed, so a paint must put back everything: the test draws over the
// window from outside and invalidates it, and the rain that was there must come back.
TEST_F(FullScreen, APaintRestoresWhatWasDrawnOver) {
    WriteSetting(L"Settings", L"Speed", L"300");  // slow frames: little changes between the pictures
    SaverProcess saver(L"/s");
    HWND window = saver.WaitForFullScreenWindow();
    ASSERT_TRUE(window);
    PumpFor(3000);
    const RECT area{GetSystemMetrics(SM_CXSCREEN) / 4, GetSystemMetrics(SM_CYSCREEN) / 4,
                    GetSystemMetrics(SM_CXSCREEN) * 3 / 4, GetSystemMetrics(SM_CYSCREEN) * 3 / 4};
    const uint32_t magenta = 0xFF00FF;
    auto count = [&](const Screenshot& s, auto&& test) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += test(x, y, s.At(x, y));
        return n;
    };
    Screenshot before = CaptureScreen();
    const int lit = count(before, [](int, int, uint32_t p) { return p != 0; });
    ASSERT_GT(lit, 1000) << "rain to restore";
    {
        WindowDC dc(window);
        UniqueBrush brush(CreateSolidBrush(RGB(255, 0, 255)));
        FillRect(dc.get(), &area, brush.get());
    }
    GdiFlush();
    InvalidateRect(window, &area, TRUE);
    // The first picture without the drawing, taken as soon as the window shows its paint.
    Screenshot after;
    int drawn = 0;
    for (int i = 0; i < 100; ++i) {
        PumpFor(10);
        after = CaptureScreen();
        drawn = count(after, [&](int, int, uint32_t p) { return p == magenta; });
        if (drawn == 0) break;
    }
    EXPECT_EQ(drawn, 0);
    const int lost = count(after, [&](int x, int y, uint32_t p) { return p == 0 && before.At(x, y) != 0; });
    // A frame or so may change some cells; a paint that only erased loses a third and more.
    EXPECT_LT(lost, lit / 6) << "lit pixels before " << lit;
    PressKey(VK_SPACE);
    ExpectEndsCleanly(saver);
}

void SendMouse(DWORD flags, DWORD data = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    in.mi.mouseData = data;
    SendInput(1, &in, sizeof in);
}

TEST_F(FullScreen, WheelExtraButtonsAndTouchEndItAsAClickDoes) {
    struct Way { const char* name; std::function<void(HWND)> press; };
    const DWORD down = static_cast<DWORD>(-WHEEL_DELTA);
    Way ways[] = {
        {"wheel away", [](HWND) { SendMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA); }},
        {"wheel back", [=](HWND) { SendMouse(MOUSEEVENTF_WHEEL, down); }},
        {"wheel tilted", [](HWND) { SendMouse(MOUSEEVENTF_HWHEEL, WHEEL_DELTA); }},
        {"X1", [](HWND) { SendMouse(MOUSEEVENTF_XDOWN, XBUTTON1), SendMouse(MOUSEEVENTF_XUP, XBUTTON1); }},
        {"X2", [](HWND) { SendMouse(MOUSEEVENTF_XDOWN, XBUTTON2), SendMouse(MOUSEEVENTF_XUP, XBUTTON2); }},
        // Wine injects no touch, so the contact comes as the message Windows sends for one.
        {"touch", [](HWND w) { PostMessageW(w, 0x0246 /* WM_POINTERDOWN */, 1, MAKELPARAM(50, 50)); }},
    };
    for (auto& way : ways) {
        SCOPED_TRACE(way.name);
        SaverProcess saver(L"/s");
        HWND window = saver.WaitForFullScreenWindow();
        ASSERT_TRUE(window);
        PumpFor(300);
        way.press(window);
        ExpectEndsCleanly(saver);
    }
}

TEST_F(FullScreen, StoredMessagesFallAsHighlightedLetters) {
    WriteSetting(L"Settings", L"MessageRate", L"1000");
    WriteSetting(L"Settings", L"Character", L"2");  // random glyphs are digits only
    WriteSetting(L"Settings", L"FillRate", L"100");
    WriteSetting(L"Messages", L"dummy", L"dummy");
    WriteSetting(L"Messages", L"msg0", L"WXYZWXYZWXYZ");
    SaverProcess saver(L"/s");
    ASSERT_TRUE(saver.WaitForFullScreenWindow());
    PumpFor(3000);
    auto hilight = MatchingCells(CaptureScreen(), AtlasCells(IDR_ATLAS_HILIGHT));
    int letters = 0, inOrder = 0;
    std::set<std::tuple<int, int, int>> at;
    for (auto& f : hilight)
        if (f.code >= 'W' && f.code <= 'Z') {
            ++letters;
            at.insert({f.column, f.line, f.code});
        }
    for (auto& [column, line, code] : at) {
        int next = code == 'Z' ? 'W' : code + 1;
        inOrder += at.count({column, line + 1, next});
    }
    EXPECT_GT(letters, 5);
    EXPECT_GT(inOrder, 3) << "the letters of a message follow each other down a column";
    PressKey(VK_RETURN);
    ExpectEndsCleanly(saver);
}

// Each stored value either runs or shows the run's error box, which names the settings outside the
// dialog's ranges; the process always ends.
TEST_F(FullScreen, BadStoredSettingsRunOrShowTheErrorBox) {
    struct Case { const wchar_t* key; const wchar_t* value; const wchar_t* error; };
    const std::wstring repair = L". The settings dialog repairs them: open it and close it.";
    for (auto c : {Case{L"LetterWidth", L"0", L"Division by zero"},
                   Case{L"LetterHeight", L"-3", L"Subscript out of range"},
                   Case{L"Character", L"16", L"Invalid procedure call or argument"},
                   Case{L"Volume", L"100000", nullptr}, Case{L"RowLength", L"2147483647", nullptr},
                   Case{L"Speed", L"-1000", nullptr}, Case{L"ChangeSpeed", L"-5", nullptr}}) {
        const std::wstring key = c.key, value = c.value;
        SCOPED_TRACE(::testing::Message() << "key " << std::string(key.begin(), key.end()));
        ClearStore();
        WriteSetting(L"Settings", key, value);
        SaverProcess saver(L"/s");
        if (c.error) {
            HWND box = saver.WaitForMessageBox();
            ASSERT_TRUE(box);
            EXPECT_EQ(TextOf(box), L"エラー");
            const std::wstring range = key == L"Character" ? L"0 to 15" : L"4 to 32";
            EXPECT_EQ(MessageBoxText(box), L"Error - InitSS\r\n" + std::wstring(c.error) +
                                               L"\r\nOutside the settings dialog's ranges: " + key + L" = " + value +
                                               L" (" + range + L")" + repair);
            EXPECT_TRUE(MessageBoxHasIcon(box));
            PressOk(box);
            auto code = saver.WaitForExit(5000);
            ASSERT_TRUE(code) << "ends when the box is closed";
            EXPECT_EQ(*code, 1u);
        } else {
            ASSERT_TRUE(saver.WaitForFullScreenWindow());
            PumpFor(1500);
            EXPECT_FALSE(saver.WaitForMessageBox(0));
            PressKey(VK_ESCAPE);
            EXPECT_EQ(saver.WaitForExit(10000), std::optional<DWORD>(0));
        }
    }
}

// The way out that the error box names: the dialog, opened and closed, stores values it can draw with.
TEST_F(FullScreen, TheErrorBoxNamesEverySettingOutsideTheDialogAndTheDialogRepairsThem) {
    ClearStore();
    WriteSetting(L"Settings", L"LetterWidth", L"-5");
    WriteSetting(L"Settings", L"LetterHeight", L"0");
    {
        SaverProcess saver(L"/s");
        HWND box = saver.WaitForMessageBox();
        ASSERT_TRUE(box);
        const std::wstring text = MessageBoxText(box);
        // The system's text first, whichever of the two settings the run trips on.
        const std::wstring line = L"\r\nOutside the settings dialog's ranges: LetterWidth = -5 (4 to 32), LetterHeight "
                                  L"= 0 (4 to 32). The settings dialog repairs them: open it and close it.";
        EXPECT_TRUE(text == L"Error - InitSS\r\nDivision by zero" + line ||
                    text == L"Error - InitSS\r\nSubscript out of range" + line)
            << Narrow(text);
        PressOk(box);
        EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(1));
    }
    {
        SaverProcess dialog(L"/c");
        HWND form = dialog.WaitForWindow([](HWND w) { return ClassOf(w) == SettingForm::kClassName && IsWindowVisible(w); });
        ASSERT_TRUE(form);
        PostMessageW(form, WM_CLOSE, 0, 0);
        EXPECT_EQ(dialog.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    }
    EXPECT_EQ(ReadSetting(L"Settings", L"LetterWidth"), std::optional<std::wstring>(L"4"));
    EXPECT_EQ(ReadSetting(L"Settings", L"LetterHeight"), std::optional<std::wstring>(L"4"));
    SaverProcess saver(L"/s");
    ASSERT_TRUE(saver.WaitForFullScreenWindow());
    EXPECT_FALSE(saver.WaitForMessageBox(0));
    PressKey(VK_ESCAPE);
    ExpectEndsCleanly(saver);
}

// Stored values far beyond the dialog's take seconds to set up and seconds a frame: millions of
// streams, or glyph strips of tens or hundreds of MB stretched from the atlases. A key or a close
// from the system during the set-up (the first one or the one after a display change) or during a
// frame still ends the run at once: the window goes (in milliseconds; the bound here only
// tolerates a loaded machine) and the process ends without finishing the set-up. Wine, with no
// window manager on the test display, waits 2 s for a hidden window to be withdrawn before the
// process can end; the strips of 784 MB take about 9 s to set up, so a set-up that went on after
// the key would end the process well past the bound.
TEST_F(FullScreen, AKeyOrACloseDuringALongSetUpOrFrameEndsTheRunAtOnce) {
    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> settings;
        DWORD after;  // ms after the window shows, or after the display change
        bool close, afterDisplayChange;
    };
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> streams{{L"Volume", L"4500000"}},
        strips{{L"LetterWidth", L"200"}, {L"LetterHeight", L"200"}},
        hugeStrips{{L"LetterWidth", L"700"}, {L"LetterHeight", L"700"}};
    for (const Case& c : {Case{"four million streams, a key in the set-up", streams, 300, false, false},
                          Case{"four million streams, a close in the set-up", streams, 300, true, false},
                          Case{"four million streams, a key in the first frames", streams, 8000, false, false},
                          Case{"strips of 64 MB, a key", strips, 300, false, false},
                          Case{"strips of 64 MB again after a display change, a key", strips, 300, false, true},
                          Case{"strips of 784 MB, a key early in their set-up", hugeStrips, 300, false, false}}) {
        SCOPED_TRACE(c.what);
        ClearStore();
        for (auto [key, value] : c.settings) WriteSetting(L"Settings", key, value);
        SaverProcess saver(L"/s");
        HWND window = saver.WaitForFullScreenWindow();
        ASSERT_TRUE(window);
        if (c.afterDisplayChange) {
            // The first set-up is over once a frame is shown. The screen is no sign of it: glyphs
            // drawn from fonts leave the blank cell black, and a few streams of 200 px cells may
            // all be blank for longer than the wait.
            auto shown = [window] { return FramesShown(window).value_or(0) > 0; };
            for (int i = 0; i < 300 && !shown(); ++i) PumpFor(100);
            ASSERT_TRUE(shown());
            PostMessageW(window, WM_DISPLAYCHANGE, 32,
                         MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
        }
        PumpFor(c.after);
        const DWORD asked = GetTickCount();
        if (c.close)
            PostMessageW(window, WM_CLOSE, 0, 0);
        else
            PressKey(VK_SPACE);
        while (IsWindowVisible(window) && GetTickCount() - asked < 30000) Sleep(1);
        EXPECT_LT(GetTickCount() - asked, 1500u) << "the window went at once";
        const auto exitCode = saver.WaitForExit(15000);
        EXPECT_LT(GetTickCount() - asked, 4500u) << "the process ended without finishing the set-up";
        EXPECT_EQ(exitCode, std::optional<DWORD>(0));
        EXPECT_FALSE(FindWindowW(SSForm::kClassName, nullptr));
    }
}

// A window that stands for the Display control panel's little monitor.
class PreviewHost {
public:
    std::wstring Argument() const { return L"/p " + std::to_wstring(reinterpret_cast<uintptr_t>(window)); }
    HWND WaitForPreview() const {
        return WaitFor([&] { return FindWindowExW(window, nullptr, SSForm::kClassName, L"ZarnekStyleSSPreview"); });
    }
    TestWindow host{L"PreviewHost", L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {100, 100, 300, 250},
                    WS_EX_TOPMOST};
    HWND window = host.get();
};

TEST(Preview, RunsAsAChildOfItsHostAndIgnoresInput) {
    WriteSetting(L"Settings", L"LetterWidth", L"20");
    PreviewHost host;
    SaverProcess saver(host.Argument());
    HWND preview = host.WaitForPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(GetAncestor(preview, GA_PARENT), host.window);
    RECT r;
    GetClientRect(preview, &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 150);
    GetWindowRect(preview, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);

    // Wine does not show what one process draws into a child window of another process's
    // window, so the little monitor's pixels cannot be read here; the run itself is checked.
    PumpFor(1000);
    EXPECT_TRUE(IsWindowVisible(preview));

    PostMessageW(preview, WM_LBUTTONDOWN, 0, 0);
    PostMessageW(preview, WM_KEYDOWN, 'A', 0);
    PostMessageW(preview, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    PostMessageW(preview, WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    PostMessageW(preview, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), 0);
    PostMessageW(preview, 0x0246 /* WM_POINTERDOWN */, 1, 0);
    for (int i = 1; i <= 6; ++i) PostMessageW(preview, WM_MOUSEMOVE, 0, MAKELPARAM(i * 10, i * 7));
    EXPECT_FALSE(saver.WaitForExit(1000)) << "input changes nothing in a preview";

    DestroyWindow(host.window);
    EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0));
    EXPECT_EQ(ReadSetting(L"Settings", L"LetterWidth"), std::wstring(L"20")) << "the stored size stays";
}

TEST(Preview, ClosingThePreviewItselfEndsIt) {
    PreviewHost host;
    SaverProcess saver(host.Argument());
    HWND preview = host.WaitForPreview();
    ASSERT_TRUE(preview);
    PumpFor(500);
    PostMessageW(preview, WM_CLOSE, 0, 0);
    EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0));
    EXPECT_TRUE(IsWindow(host.window));
}

}  // namespace
}  // namespace zarnek::testing
