// The settings dialog, read back control by control and closed every way a user can; its English
// tips, and the font it carries for systems without a Japanese face.

#include <gtest/gtest.h>

#include "Harness.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "common/DialogLayout.h"
#include "common/MessageTexts.h"
#include "common/SettingsGuide.h"
#include "windows/RegistryStore.h"
#include "windows/SettingForm.h"
#include "windows/WideText.h"
#include "windows/resource.h"

namespace zarnek::testing {
namespace {

// Runs the screen saver's settings dialog in a separate saver process and checks it against the
// shared control design table. It reads controls back through window messages, drives them with
// pointer and key input, and then reads the store the process leaves behind. The helpers find a
// control by its design name, mapping the name's index in DialogControls() to the dialog item ID
// 100 plus that index, so Named, Ticked, Bar and Chosen all rest on that numbering. Most tests
// seed or clear the store, start the process, wait for the visible dialog, act, close it, and
// require exit code 0. They then read the stored values, and often reopen the dialog to see those
// values loaded. Later tests set registry values for the length of one test, and two of them run
// the dialog or load its font inside this test process.
HWND WaitForDialog(SaverProcess& p) {
    return p.WaitForWindow([](HWND w) {
        return ClassOf(w) == SettingForm::kClassName && TextOf(w) == L"ZarnekStyleSSSettingForm" && IsWindowVisible(w);
    });
}

// The dialog's controls in z-order, which is their creation and tab order.
std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> all;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT walks down the z-order, so the vector holds
    // only direct children of the dialog, in z-order.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
    return all;
}

// Returns the control whose ID is 100 plus the name's index in the design table, so the design at
// index 3 is item 103. The first matching name wins, and a name missing from the table gives
// nullptr.
HWND Named(HWND dialog, const std::string& name) {
    const auto& designs = DialogControls();
    for (size_t i = 0; i < designs.size(); ++i)
        if (name == designs[i].Name) return GetDlgItem(dialog, 100 + static_cast<int>(i));
    return nullptr;
}

// GetWindowRect gives screen coordinates. Mapping the RECT as two POINTs (left/top and
// right/bottom) from the screen (nullptr) into the parent gives the control's place in the
// dialog's client area, which is what the design's twips convert to.
RECT PlaceInClient(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Only BST_CHECKED counts as ticked, so an indeterminate state reads as unticked.
bool Ticked(HWND dialog, const char* name) {
    return SendMessageW(Named(dialog, name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// SB_CTL reads the scroll bar control's own position, not a window scroll bar attached to it.
int Bar(HWND dialog, const char* name) { return GetScrollPos(Named(dialog, name), SB_CTL); }

// Gives the zero-based index of the chosen entry, or CB_ERR (-1) when none is chosen.
int Chosen(HWND dialog, const char* name) {
    return static_cast<int>(SendMessageW(Named(dialog, name), CB_GETCURSEL, 0, 0));
}

// A missing key reads as the literal <missing>, so a check for an empty value tells a stored empty
// string apart from an absent key.
std::wstring Stored(const wchar_t* key) { return ReadSetting(L"Settings", key).value_or(L"<missing>"); }

// Maps each design kind to the window class the dialog must create. Labels and the swatch are
// Static, both text kinds are Edit, the drop-down list is ComboBox, and every other kind falls to
// Button.
const wchar_t* ClassFor(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label: return L"Static";
        case ControlKind::ScrollBar: return L"ScrollBar";
        case ControlKind::MultiLineText: return L"Edit";
        case ControlKind::DropDownList: return L"ComboBox";
        case ControlKind::Text: return L"Edit";
        case ControlKind::Swatch: return L"Static";
        default: return L"Button";
    }
}

TEST(SettingForm, EveryWayOfOpeningShowsTheDesignedControlsWithTheDefaults) {
    // Three command lines are tried: /c alone, /c with a suffix, and no argument at all. All three
    // must open the same dialog, and the store is cleared first each time so the defaults show.
    for (const wchar_t* args : {L"/c", L"/c:1234", L""}) {
        ClearStore();
        SaverProcess saver(args);
        HWND dialog = WaitForDialog(saver);
        ASSERT_TRUE(dialog);
        SCOPED_TRACE(Narrow(args));

        RECT client;
        GetClientRect(dialog, &client);
        // The client area is 480 x 477 pixels at 96 dpi. The high-dpi test expects 720 x 716 at
        // 144 dpi, since 477 x 1.5 = 715.5 rounds to 716, which is the same size in inches.
        EXPECT_EQ(client.right, 480);
        EXPECT_EQ(client.bottom, 477);
        RECT outer;
        GetWindowRect(dialog, &outer);
        EXPECT_LE(outer.bottom - outer.top, 768) << "fits a 1024 x 768 screen";
        EXPECT_LE(outer.right - outer.left, 1024);
        LONG style = GetWindowLongW(dialog, GWL_STYLE);
        EXPECT_TRUE(style & WS_SYSMENU);
        // The dialog has a fixed size: it has a system menu with close, but no minimize box, no
        // maximize box and no sizing border.
        EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
        // The dialog has no owner, so it stands alone as a top-level window.
        EXPECT_FALSE(GetWindow(dialog, GW_OWNER));

        const auto& designs = DialogControls();
        std::vector<HWND> controls = Controls(dialog);
        // Each design entry must become exactly one child window, with no extra children.
        ASSERT_EQ(controls.size(), designs.size());
        std::vector<int> tabs;
        for (HWND c : controls) {
            // A child's ID minus 100 indexes its design. An ID below 100 wraps to a huge size_t
            // and fails the next assertion.
            size_t i = static_cast<size_t>(GetDlgCtrlID(c) - 100);
            ASSERT_LT(i, designs.size());
            const ControlSpec& design = designs[i];
            SCOPED_TRACE(design.Name);
            EXPECT_EQ(ClassOf(c), ClassFor(design.Kind));
            std::string name = design.Name;
            if (name == "labVersion") {
                EXPECT_EQ(TextOf(c), L"VER.3.4.3");
            } else if (design.Kind == ControlKind::DropDownList) {
                // Each drop-down list starts on its first item and holds exactly the designed
                // items.
                EXPECT_EQ(TextOf(c), Widen(design.Items.at(0))) << "the list shows its chosen entry";
                EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(design.Items.size()));
            } else if (name == kLetterColorSwatch) {
                EXPECT_EQ(TextOf(c), L"#1E8C23") << "the pictures' own green";
            } else if (name != "texMessages") {
                EXPECT_EQ(TextOf(c), Widen(design.Text));
            }
            RECT r = PlaceInClient(c);
            if (name == "labVersion") {  // as wide as its text, at the designed right edge
                // The version label is right-aligned. Only its right edge matches the design, and
                // its left edge lies inside the designed left because the text is narrower than
                // the designed width.
                EXPECT_EQ(r.right, TwipsToPixels(design.Left + design.Width, 96));
                EXPECT_GT(r.left, TwipsToPixels(design.Left, 96));
            } else {
                EXPECT_EQ(r.left, TwipsToPixels(design.Left, 96));
                // labTitle spans the full 480-pixel client width whatever its designed width.
                // Every other control's width comes from its twips.
                EXPECT_EQ(r.right - r.left, name == "labTitle" ? 480 : TwipsToPixels(design.Width, 96));
            }
            EXPECT_EQ(r.top, TwipsToPixels(design.Top, 96));
            EXPECT_EQ(r.bottom - r.top, TwipsToPixels(design.Height, 96));
            EXPECT_TRUE(IsWindowEnabled(c));
            LONG s = GetWindowLongW(c, GWL_STYLE);
            // A design Tab below zero means no tab stop. Zero or above must give WS_TABSTOP, and
            // the number is collected for the order check.
            EXPECT_EQ((s & WS_TABSTOP) != 0, design.Tab >= 0);
            if (s & WS_TABSTOP) tabs.push_back(design.Tab);
            if (design.Kind == ControlKind::ScrollBar) {
                int low = 0, high = 0;
                GetScrollRange(c, SB_CTL, &low, &high);
                EXPECT_EQ(low, design.Min);
                EXPECT_EQ(high, design.Max);
            }
            if (design.Kind == ControlKind::PushLikeCheckBox) {
                EXPECT_TRUE(s & BS_PUSHLIKE);
            }
        }
        // Read in z-order, the tab stops' design numbers must run 0 through 26 with no gap or
        // repeat. So there are exactly 27 tab stops, and the z-order follows the designed tab
        // order.
        std::vector<int> inOrder(27);
        for (int t = 0; t < 27; ++t) inOrder[static_cast<size_t>(t)] = t;
        EXPECT_EQ(tabs, inOrder) << "tab order";

        // A few places straight from the design, in pixels at 96 dpi.
        RECT speed = PlaceInClient(Named(dialog, "scrSpeed"));
        // scrSpeed sits at (176, 104) and is 229 wide. The high-dpi test expects these values
        // times 1.5: 264, 156, and 343.5 rounded to 344.
        EXPECT_EQ(speed.left, 176);
        EXPECT_EQ(speed.top, 104);
        EXPECT_EQ(speed.right, 176 + 229);
        RECT ok = PlaceInClient(Named(dialog, "CommOK"));
        EXPECT_EQ(ok.left, 348);
        EXPECT_EQ(ok.top, 456);
        // Captions outside ASCII must come back unchanged.
        EXPECT_EQ(TextOf(Named(dialog, "cheChar(2)")), L"カナ");
        EXPECT_EQ(TextOf(Named(dialog, "Label38")), L"列の長さのばらつき");

        EXPECT_TRUE(Ticked(dialog, "cheAlphaBlend"));
        for (const char* off :
             {"cheUseMostTopWindow", "cheDestroy", "cheCommitSuicide", "cheFromUpperSide", "cheScaleWithDisplay"})
            EXPECT_FALSE(Ticked(dialog, off)) << off;
        // The four kind boxes cheChar(0) through cheChar(3) all start ticked. The Character value
        // 15 stored on close is these boxes as bits 1, 2, 4 and 8.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Ticked(dialog, ("cheChar(" + std::to_string(i) + ")").c_str()));
        struct Expect { const char* bar; int value; };
        // Each scroll bar's default position, which the next test changes through the store.
        for (auto e : {Expect{"scrSpeed", 100}, Expect{"scrVolume", 100}, Expect{"scrLetterWidth", 16},
                       Expect{"scrLetterHeight", 16}, Expect{"scrSukaRate", 0}, Expect{"scrChangeSpeed", 500},
                       Expect{"scrFillRate", 50}, Expect{"scrMessageRate", 0}, Expect{"scrLifeLength", 30},
                       Expect{"scrLifeLengthError", 10}, Expect{"scrRowLength", 1000}, Expect{"scrRowLengthError", 100}})
            EXPECT_EQ(Bar(dialog, e.bar), e.value) << e.bar;
        EXPECT_EQ(TextOf(Named(dialog, "texMessages")), L"");
        EXPECT_EQ(Chosen(dialog, "cmbMonitors"), 0);
        EXPECT_EQ(Chosen(dialog, "cmbLetterColor"), 0);
        EXPECT_EQ(TextOf(Named(dialog, "txtOwnLetters")), L"");

        // Closing with WM_CLOSE also stores, so the process must exit with 0 and leave the whole
        // settings section written.
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
        auto written = SectionSnapshot(L"Settings");
        // The section holds exactly one value per known setting, no more and no fewer.
        EXPECT_EQ(written.size(), kSettings.size());
        EXPECT_EQ(Stored(L"Alpha"), L"True");
        EXPECT_EQ(Stored(L"Speed"), L"100");
        EXPECT_EQ(Stored(L"Character"), L"15");
        EXPECT_EQ(Stored(L"FromUpperSide"), L"False");
        EXPECT_EQ(Stored(L"Monitors"), L"0");
        EXPECT_EQ(Stored(L"ScaleWithDisplay"), L"False");
        // Both the default green letter colour and the empty own letters are stored as empty
        // values, which Stored tells apart from <missing>.
        EXPECT_EQ(Stored(L"LetterColor"), L"");
        EXPECT_EQ(Stored(L"OwnLetters"), L"");
        // The Messages section keeps a dummy=dummy entry, and with an empty message box no msg0 is
        // written.
        EXPECT_EQ(ReadSetting(L"Messages", L"dummy"), std::wstring(L"dummy"));
        EXPECT_FALSE(ReadSetting(L"Messages", L"msg0"));
    }
}

TEST(SettingForm, StoredValuesShowAndOffRangeValuesAreClamped) {
    // Character 5 is bits 1 and 4, so boxes 0 and 2 are ticked and boxes 1 and 3 are not.
    WriteSetting(L"Settings", L"Character", L"5");
    // Speed -50 shows unchanged, so the speed bar's range reaches below zero.
    WriteSetting(L"Settings", L"Speed", L"-50");
    WriteSetting(L"Settings", L"Volume", L"75");
    // Values beyond a bar's range are clamped to its ends: LifeLength 1000 shows as 100, and
    // RowLength -7 shows as 0.
    WriteSetting(L"Settings", L"LifeLength", L"1000");
    WriteSetting(L"Settings", L"RowLength", L"-7");
    // Monitors 7 names no list entry, so the list falls back to entry 0, and 0 is what gets
    // stored.
    WriteSetting(L"Settings", L"Monitors", L"7");
    // Stored messages msg0 and msg1 appear in the box joined by CR LF.
    WriteSetting(L"Messages", L"msg0", L"A");
    WriteSetting(L"Messages", L"msg1", L"B");
    SaverProcess saver(L"/c");
    HWND dialog = WaitForDialog(saver);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(Ticked(dialog, "cheChar(0)"));
    EXPECT_FALSE(Ticked(dialog, "cheChar(1)"));
    EXPECT_TRUE(Ticked(dialog, "cheChar(2)"));
    EXPECT_FALSE(Ticked(dialog, "cheChar(3)"));
    EXPECT_EQ(Bar(dialog, "scrSpeed"), -50);
    EXPECT_EQ(Bar(dialog, "scrVolume"), 75);
    EXPECT_EQ(Bar(dialog, "scrLifeLength"), 100);
    EXPECT_EQ(Bar(dialog, "scrRowLength"), 0);
    EXPECT_EQ(Chosen(dialog, "cmbMonitors"), 0) << "a number that names no entry";
    EXPECT_EQ(TextOf(Named(dialog, "texMessages")), L"A\r\nB");
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    // Closing writes back what the dialog shows: Character stays 5, while the clamped LifeLength
    // is stored as 100.
    EXPECT_EQ(Stored(L"Character"), L"5");
    EXPECT_EQ(Stored(L"LifeLength"), L"100");
    EXPECT_EQ(Stored(L"Monitors"), L"0");
    EXPECT_EQ(ReadSetting(L"Messages", L"msg0"), std::wstring(L"A"));
    EXPECT_EQ(ReadSetting(L"Messages", L"msg1"), std::wstring(L"B"));
}

TEST(SettingForm, EveryWayOfClosingStoresTheChanges) {
    struct Way { const char* name; std::function<void(HWND)> close; };
    // Every way here must store the changes just as OK does. Alt+O is posted as WM_SYSCHAR with
    // bit 29 of lParam set, which marks the Alt key as down.
    Way ways[] = {
        {"OK", [](HWND d) { PostMessageW(Named(d, "CommOK"), BM_CLICK, 0, 0); }},
        {"close button", [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Alt+F4", [](HWND d) {
             SetForegroundWindow(d);
             // The dialog is brought to the foreground first so the keyboard input reaches it.
             PressKey(VK_F4, VK_MENU);
         }},
        {"Alt+O", [](HWND d) { PostMessageW(d, WM_SYSCHAR, 'o', 1 << 29); }},
        {"end of the session", [](HWND d) {
             // This follows the order Windows uses at session end. WM_ENDSESSION with TRUE is
             // posted only if WM_QUERYENDSESSION returned nonzero, so a dialog that refused would
             // never get it and the exit wait would fail.
             if (SendMessageW(d, WM_QUERYENDSESSION, 0, 0)) PostMessageW(d, WM_ENDSESSION, TRUE, 0);
         }},
    };
    // step makes each way's first message differ (A1, A2, and so on), so a value left by the
    // previous way cannot pass.
    int step = 0;
    for (auto& way : ways) {
        SCOPED_TRACE(way.name);
        ++step;
        SaverProcess saver(L"/c");
        HWND dialog = WaitForDialog(saver);
        ASSERT_TRUE(dialog);
        // The current values are read first, so the expected ones are the flip and the +1 of
        // whatever the previous way stored.
        bool destroy = Ticked(dialog, "cheDestroy");
        int speed = Bar(dialog, "scrSpeed");
        SendMessageW(Named(dialog, "cheDestroy"), BM_CLICK, 0, 0);
        // SB_LINERIGHT, with the bar's handle in lParam, steps the bar by one. For example, 100
        // becomes 101.
        SendMessageW(dialog, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(Named(dialog, "scrSpeed")));
        std::wstring text = L"A" + std::to_wstring(step) + L"\r\nB";
        SetWindowTextW(Named(dialog, "texMessages"), text.c_str());
        way.close(dialog);
        ASSERT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
        EXPECT_EQ(Stored(L"Destroy"), destroy ? L"False" : L"True");
        EXPECT_EQ(Stored(L"Speed"), std::to_wstring(speed + 1));
        EXPECT_EQ(SectionSnapshot(L"Settings").size(), kSettings.size());
        // The box text is split at CR LF into msg0 and msg1, which follow the kept dummy entry.
        EXPECT_EQ(SectionSnapshot(L"Messages"),
                  (std::vector<std::pair<std::wstring, std::wstring>>{
                      {L"dummy", L"dummy"}, {L"msg0", L"A" + std::to_wstring(step)},
                      {L"msg1", L"B"}}));

        // A second process must load the stored values back into the controls.
        SaverProcess again(L"/c");
        HWND reopened = WaitForDialog(again);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(Ticked(reopened, "cheDestroy"), !destroy);
        EXPECT_EQ(Bar(reopened, "scrSpeed"), speed + 1);
        EXPECT_EQ(TextOf(Named(reopened, "texMessages")), text);
        PostMessageW(reopened, WM_CLOSE, 0, 0);
        ASSERT_EQ(again.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    }
}

TEST(SettingForm, KeysAsAUserPressesThem) {
    SaverProcess saver(L"/c");
    HWND dialog = WaitForDialog(saver);
    ASSERT_TRUE(dialog);
    HWND box = Named(dialog, "texMessages"), ok = Named(dialog, "CommOK");
    // This is true once the dialog's focus reaches want within kReachWithinMs.
    auto focusReaches = [&](HWND want) {
        return WaitFor([&] { return FocusIn(dialog) == want ? want : nullptr; }, kReachWithinMs) == want;
    };

    RECT r;
    GetWindowRect(box, &r);
    MovePointer((r.left + r.right) / 2, r.top + 8);  // on the text, above the horizontal scroll bar
    Click();
    ASSERT_TRUE(focusReaches(box));
    // A, B, Enter and C read back as ab, a line break, and c, since no Shift key is held.
    for (WORD key : {WORD{'A'}, WORD{'B'}, WORD{VK_RETURN}, WORD{'C'}}) PressKey(key);
    EXPECT_TRUE(WaitFor([&] { return TextOf(box) == L"ab\r\nc" ? box : nullptr; }, kReachWithinMs))
        << "Enter in the message box starts a new line: " << Narrow(TextOf(box));

    // Escape inside the multi-line message box must leave the dialog open.
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(saver.WaitForExit(500)) << "Escape in the message box closes nothing";
    HWND list = Named(dialog, "cmbMonitors"), scale = Named(dialog, "cheScaleWithDisplay");
    // After texMessages, Tab visits cmbMonitors, then cheScaleWithDisplay, then CommOK.
    for (HWND next : {list, scale, ok}) {
        PressKey(VK_TAB);
        EXPECT_TRUE(focusReaches(next)) << "Tab leaves the message box for the monitor settings, then OK";
    }
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(saver.WaitForExit(500)) << "Escape on OK closes nothing";
    for (HWND back : {scale, list, box}) {
        PressKey(VK_TAB, VK_SHIFT);
        EXPECT_TRUE(focusReaches(back)) << "Shift+Tab goes back";
    }
    // Three Tabs from the message box land on OK again.
    for (int i = 0; i < 3; ++i) PressKey(VK_TAB);
    ASSERT_TRUE(focusReaches(ok));
    PressKey(VK_RETURN);
    ASSERT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0)) << "Enter on OK closes";
    EXPECT_EQ(SectionSnapshot(L"Settings").size(), kSettings.size());
    // The two typed lines are stored as msg0 and msg1, after the dummy entry.
    EXPECT_EQ(SectionSnapshot(L"Messages"), (std::vector<std::pair<std::wstring, std::wstring>>{
                                                {L"dummy", L"dummy"}, {L"msg0", L"ab"}, {L"msg1", L"c"}}));
}

// The monitor settings, driven from the message box onwards as a user tabs, types and clicks.
TEST(SettingForm, MonitorSettingsStoreAndLoadByKeysAndClicks) {
    // Monitors 2 is the list's third entry, which the dialog must show as chosen.
    WriteSetting(L"Settings", L"Monitors", L"2");
    WriteSetting(L"Settings", L"ScaleWithDisplay", L"True");
    SaverProcess saver(L"/c");
    HWND dialog = WaitForDialog(saver);
    ASSERT_TRUE(dialog);
    HWND list = Named(dialog, "cmbMonitors"), scale = Named(dialog, "cheScaleWithDisplay");
    EXPECT_EQ(Chosen(dialog, "cmbMonitors"), 2);
    EXPECT_EQ(TextOf(list), L"メインモニターのみ");
    EXPECT_TRUE(Ticked(dialog, "cheScaleWithDisplay"));
    auto focusReaches = [&](HWND want) {
        return WaitFor([&] { return FocusIn(dialog) == want ? want : nullptr; }, kReachWithinMs) == want;
    };
    RECT r;
    GetWindowRect(Named(dialog, "texMessages"), &r);
    MovePointer((r.left + r.right) / 2, r.top + 8);
    Click();
    PressKey(VK_TAB);
    ASSERT_TRUE(focusReaches(list)) << "the list follows the message box";
    // Up moves the choice from entry 2 to entry 1 without opening the list.
    PressKey(VK_UP);
    EXPECT_TRUE(WaitFor([&] { return Chosen(dialog, "cmbMonitors") == 1 ? list : nullptr; }, kReachWithinMs))
        << "Up chooses the entry above: " << Chosen(dialog, "cmbMonitors");
    PressKey(VK_TAB);
    ASSERT_TRUE(focusReaches(scale));
    // Space on the focused, ticked box unticks it, so ScaleWithDisplay is stored as False.
    PressKey(VK_SPACE);
    PressKey(VK_TAB);
    ASSERT_TRUE(focusReaches(Named(dialog, "CommOK")));
    PressKey(VK_RETURN);
    ASSERT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    EXPECT_EQ(Stored(L"Monitors"), L"1");
    EXPECT_EQ(Stored(L"ScaleWithDisplay"), L"False");

    SaverProcess again(L"/c");
    dialog = WaitForDialog(again);
    ASSERT_TRUE(dialog);
    list = Named(dialog, "cmbMonitors");
    EXPECT_EQ(Chosen(dialog, "cmbMonitors"), 1);
    EXPECT_FALSE(Ticked(dialog, "cheScaleWithDisplay"));
    // Clicks the middle of the combo box and waits for its drop-down, a visible ComboLBox window
    // of the saver process. It returns nullptr if the drop-down never shows.
    auto openList = [&]() -> HWND {
        GetWindowRect(list, &r);
        MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Click();
        return WaitFor(
            [&]() -> HWND {
                for (HWND w : again.VisibleWindows())
                    if (ClassOf(w) == L"ComboLBox") return w;
                return nullptr;
            },
            kReachWithinMs);
    };
    HWND entries = openList();
    ASSERT_TRUE(entries) << "a click opens the list";
    // Escape must close only the open drop-down, not the dialog, and must leave the choice at 1.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(WaitFor([&] { return IsWindowVisible(entries) ? nullptr : entries; }, kReachWithinMs), entries)
        << "Escape closes the open list";
    EXPECT_FALSE(again.WaitForExit(500)) << "and not the dialog";
    EXPECT_EQ(Chosen(dialog, "cmbMonitors"), 1);

    entries = openList();
    ASSERT_TRUE(entries);
    const int entryHeight = static_cast<int>(SendMessageW(entries, LB_GETITEMHEIGHT, 0, 0));
    // This aims at the middle of the third entry, entryHeight x 2.5 below the list's top; with
    // 16-pixel entries that is 40. x = 8 stays inside the list.
    POINT last{8, entryHeight * 2 + entryHeight / 2};
    ClientToScreen(entries, &last);
    MovePointer(last.x, last.y);
    Click();
    EXPECT_TRUE(WaitFor([&] { return Chosen(dialog, "cmbMonitors") == 2 ? list : nullptr; }, kReachWithinMs))
        << "a click on the last entry chooses it";
    GetWindowRect(Named(dialog, "cheScaleWithDisplay"), &r);
    // A click near the box's left edge ticks it again, turning False back to True.
    MovePointer(r.left + 6, (r.top + r.bottom) / 2);
    Click();
    EXPECT_TRUE(WaitFor([&] { return Ticked(dialog, "cheScaleWithDisplay") ? list : nullptr; }, kReachWithinMs));
    GetWindowRect(Named(dialog, "CommOK"), &r);
    MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Click();
    ASSERT_EQ(again.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    EXPECT_EQ(Stored(L"Monitors"), L"2");
    EXPECT_EQ(Stored(L"ScaleWithDisplay"), L"True");
}

// The glyphs' colour and own letters, driven by keys and clicks: a named colour from the list,
// characters typed into the box, which greys the kind buttons out while it holds any.
TEST(SettingForm, LookSettingsStoreAndLoadByKeysAndClicks) {
    // The store is cleared so the list starts on green and the box starts empty.
    ClearStore();
    SaverProcess saver(L"/c");
    HWND dialog = WaitForDialog(saver);
    ASSERT_TRUE(dialog);
    HWND list = Named(dialog, "cmbLetterColor"), box = Named(dialog, "txtOwnLetters");
    HWND swatch = Named(dialog, kLetterColorSwatch);
    // Polls state until it holds or kReachWithinMs passes. The dialog handle only serves as
    // WaitFor's non-null result.
    auto reaches = [&](const std::function<bool()>& state) {
        return WaitFor([&] { return state() ? dialog : nullptr; }, kReachWithinMs) == dialog;
    };
    RECT r;
    GetWindowRect(box, &r);
    MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Click();
    ASSERT_TRUE(reaches([&] { return FocusIn(dialog) == box; }));
    // Types two digits and U+0416, a character outside Latin script, all of which must be kept as
    // typed.
    TypeText(L"01\x0416");
    EXPECT_TRUE(reaches([&] { return TextOf(box) == L"01\x0416"; })) << Narrow(TextOf(box));
    // While the box holds any character, the four kind buttons are greyed out.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(reaches([&] { return !IsWindowEnabled(Named(dialog, "cheChar(" + std::to_string(i) + ")")); }))
            << "kind button " << i << " greyed out";
    // Shift+Tab from the box reaches the colour list, so the list is the tab stop just before it.
    PressKey(VK_TAB, VK_SHIFT);
    ASSERT_TRUE(reaches([&] { return FocusIn(dialog) == list; })) << "the colour list comes before the box";
    PressKey(VK_DOWN);
    // Down moves the choice from entry 0 to entry 1, and the swatch text changes to that colour's
    // hex value.
    EXPECT_TRUE(reaches([&] { return Chosen(dialog, "cmbLetterColor") == 1 && TextOf(swatch) == L"#FFB000"; }))
        << "Down chooses amber, and the swatch shows it: " << Narrow(TextOf(swatch));
    GetWindowRect(Named(dialog, "CommOK"), &r);
    MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Click();
    ASSERT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    // A named colour is stored as the same #RRGGBB text the swatch shows.
    EXPECT_EQ(Stored(L"LetterColor"), L"#FFB000");
    EXPECT_EQ(Stored(L"OwnLetters"), L"01\x0416");

    SaverProcess again(L"/c");
    dialog = WaitForDialog(again);
    ASSERT_TRUE(dialog);
    list = Named(dialog, "cmbLetterColor");
    box = Named(dialog, "txtOwnLetters");
    EXPECT_EQ(Chosen(dialog, "cmbLetterColor"), 1);
    EXPECT_EQ(TextOf(list), L"琥珀");
    EXPECT_EQ(TextOf(Named(dialog, kLetterColorSwatch)), L"#FFB000");
    EXPECT_EQ(TextOf(box), L"01\x0416");
    // The stored own letters grey the kind buttons out again as soon as the dialog opens.
    EXPECT_FALSE(IsWindowEnabled(Named(dialog, "cheChar(2)")));
    // Emptied, the box gives the kinds back; the list goes back to the pictures' green.
    GetWindowRect(box, &r);
    // A click near the right edge, followed by End, puts the caret after the third character, so
    // three Backspaces empty the box.
    MovePointer(r.right - 4, (r.top + r.bottom) / 2);
    Click();
    ASSERT_TRUE(reaches([&] { return FocusIn(dialog) == box; }));
    PressKey(VK_END);
    for (int i = 0; i < 3; ++i) PressKey(VK_BACK);
    EXPECT_TRUE(reaches([&] { return TextOf(box).empty() && IsWindowEnabled(Named(dialog, "cheChar(2)")); }));
    PressKey(VK_TAB, VK_SHIFT);
    ASSERT_TRUE(reaches([&] { return FocusIn(dialog) == list; }));
    // Up from entry 1 goes back to entry 0, the green, which is stored as an empty value.
    PressKey(VK_UP);
    EXPECT_TRUE(reaches([&] { return Chosen(dialog, "cmbLetterColor") == 0; }));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_EQ(again.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    EXPECT_EQ(Stored(L"LetterColor"), L"") << "green stores an empty value";
    EXPECT_EQ(Stored(L"OwnLetters"), L"");
}

// The last entry opens the system's colour dialog: the colour typed there is stored and shown in
// the swatch, the custom colours added there are kept beside the settings, and a cancel changes
// nothing.
TEST(SettingForm, TheColourDialogOpensAndItsChoiceIsStoredAndShown) {
    ClearStore();
    SaverProcess saver(L"/c");
    HWND dialog = WaitForDialog(saver);
    ASSERT_TRUE(dialog);
    HWND list = Named(dialog, "cmbLetterColor");
    RECT r;
    // Clicks the middle of a window, or dx pixels in from its left edge when dx is zero or more.
    auto clickAt = [](HWND w, int dx = -1) {
        RECT b;
        GetWindowRect(w, &b);
        MovePointer(dx < 0 ? (b.left + b.right) / 2 : b.left + dx, (b.top + b.bottom) / 2);
        Click();
    };
    // Finds a visible standard dialog (class #32770) owned by the settings dialog that has a
    // control with ID 706, the red box filled in below.
    auto colourDialog = [&](SaverProcess& p) {
        return p.WaitForWindow([&](HWND w) {
            return ClassOf(w) == L"#32770" && IsWindowVisible(w) && GetDlgItem(w, 706) && GetWindow(w, GW_OWNER) == dialog;
        });
    };
    // A click opens the list, a click on its last entry the colour dialog.
    GetWindowRect(list, &r);
    clickAt(list);
    HWND entries = WaitFor([&]() -> HWND {
        for (HWND w : saver.VisibleWindows())
            if (ClassOf(w) == L"ComboLBox") return w;
        return nullptr;
    });
    ASSERT_TRUE(entries);
    const int entryHeight = static_cast<int>(SendMessageW(entries, LB_GETITEMHEIGHT, 0, 0));
    // This aims at the middle of the sixth entry, entryHeight x 5.5 below the list's top, which is
    // the list's last entry.
    POINT last{8, entryHeight * 5 + entryHeight / 2};
    ClientToScreen(entries, &last);
    MovePointer(last.x, last.y);
    Click();
    HWND chooser = colourDialog(saver);
    ASSERT_TRUE(chooser) << "the colour dialog opens";
    // Red, green and blue typed into its boxes, as a user types them.
    for (auto [id, value] : {std::pair{706, L"18"}, {707, L"52"}, {708, L"86"}}) {
        HWND field = GetDlgItem(chooser, id);
        clickAt(field);
        ASSERT_TRUE(WaitFor([&] { return FocusIn(chooser) == field ? field : nullptr; }, kReachWithinMs));
        // End followed by three Backspaces clears up to three digits, enough for any value from 0
        // to 255.
        PressKey(VK_END);
        for (int i = 0; i < 3; ++i) PressKey(VK_BACK);
        TypeText(value);
        EXPECT_TRUE(WaitFor([&] { return TextOf(field) == value ? field : nullptr; }, kReachWithinMs));
    }
    clickAt(GetDlgItem(chooser, 712));  // Add to Custom Colors
    clickAt(GetDlgItem(chooser, IDOK));
    // Once IsWindow is false, the colour dialog has been destroyed.
    EXPECT_TRUE(WaitFor([&] { return IsWindow(chooser) ? nullptr : dialog; }, kReachWithinMs)) << "OK closes it";
    EXPECT_TRUE(WaitFor([&] { return TextOf(Named(dialog, kLetterColorSwatch)) == L"#123456" ? dialog : nullptr; },
                        kReachWithinMs))
        << "the swatch shows the chosen colour: " << Narrow(TextOf(Named(dialog, kLetterColorSwatch)));
    // Entry 5, the last one, stays chosen while the swatch holds the custom colour.
    EXPECT_EQ(Chosen(dialog, "cmbLetterColor"), 5);
    EXPECT_EQ(TextOf(list), L"その他…");
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    EXPECT_EQ(Stored(L"LetterColor"), L"#123456");
    // CustomColors must begin with the added colour followed by a space. Only the first 8
    // characters are compared, and the rest of the list is not checked.
    EXPECT_EQ(Narrow(Stored(L"CustomColors")).substr(0, 8), "#123456 ") << "the custom colour, kept";

    // Opened again and cancelled with Escape, the colour stays.
    SaverProcess again(L"/c");
    // A new process must show entry 5 with the stored colour.
    dialog = WaitForDialog(again);
    ASSERT_TRUE(dialog);
    list = Named(dialog, "cmbLetterColor");
    EXPECT_EQ(Chosen(dialog, "cmbLetterColor"), 5);
    EXPECT_EQ(TextOf(Named(dialog, kLetterColorSwatch)), L"#123456");
    clickAt(list);
    ASSERT_TRUE(WaitFor([&]() -> HWND {
        for (HWND w : again.VisibleWindows())
            if (ClassOf(w) == L"ComboLBox") return w;
        return nullptr;
    }));
    PressKey(VK_RETURN);  // the open list's chosen entry, the last, once more
    chooser = colourDialog(again);
    ASSERT_TRUE(chooser) << "choosing the last entry again opens the colour dialog again";
    // The red box reads 18, which is hex 12 of #123456, so the colour dialog opens on the colour
    // shown.
    EXPECT_EQ(TextOf(GetDlgItem(chooser, 706)), L"18") << "it starts at the colour shown";
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return IsWindow(chooser) ? nullptr : dialog; }, kReachWithinMs));
    // With no exit within 300 ms, the settings dialog is still open after the Escape.
    EXPECT_FALSE(again.WaitForExit(300)) << "Escape closes the colour dialog only";
    EXPECT_EQ(TextOf(Named(dialog, kLetterColorSwatch)), L"#123456");
    EXPECT_EQ(Chosen(dialog, "cmbLetterColor"), 5);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_EQ(again.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    EXPECT_EQ(Stored(L"LetterColor"), L"#123456");
}

}  // namespace
}  // namespace zarnek::testing

namespace zarnek::testing {
namespace {

// The screen's DPI as Wine reads it when a program starts, set for one test and then removed.
class ScreenDpi {
public:
    // Writes LogPixels as a DWORD under the user's desktop settings. The object must be created
    // before the SaverProcess it is meant to affect.
    explicit ScreenDpi(DWORD dpi) {
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
    }
    // The value is deleted on destruction, so later tests start without it.
    ~ScreenDpi() { RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels"); }
};

// The Windows version that Wine reports to the program, set for one test and then removed.
class ReportedVersion {
public:
    // The string is stored with its terminating null, which is why the size is size() + 1 wide
    // characters.
    explicit ReportedVersion(const std::wstring& version) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Version", REG_SZ, version.c_str(),
                        static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
    }
    // The whole per-program key is deleted, not just the Version value.
    ~ReportedVersion() { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }

private:
    // Under AppDefaults, this key applies only to a program whose file name is ZarnekStyle.scr.
    static constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\ZarnekStyle.scr";
};

TEST(SettingForm, OnWindows95AlphaBlendingIsGreyedAndKeepsTheStoredValue) {
    // The version stays set for both passes of the loop, because the object lives until the test
    // ends.
    ReportedVersion win95(L"win95");
    for (std::wstring alpha : {L"True", L"False"}) {
        SCOPED_TRACE(Narrow(alpha));
        WriteSetting(L"Settings", L"Alpha", alpha);
        SaverProcess saver(L"/c");
        HWND dialog = WaitForDialog(saver);
        ASSERT_TRUE(dialog);
        HWND box = Named(dialog, "cheAlphaBlend");
        EXPECT_FALSE(IsWindowEnabled(box));
        // Although greyed out, the box still shows the stored value.
        EXPECT_EQ(Ticked(dialog, "cheAlphaBlend"), alpha == L"True");
        RECT r;
        GetWindowRect(box, &r);
        MovePointer(r.left + 6, (r.top + r.bottom) / 2);
        Click();
        // PumpFor gives the click time to be handled before the box is read.
        PumpFor(300);
        EXPECT_EQ(Ticked(dialog, "cheAlphaBlend"), alpha == L"True") << "a click changes nothing";
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        ASSERT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
        // The stored value passes through the greyed box unchanged for both True and False.
        EXPECT_EQ(Stored(L"Alpha"), alpha);
    }
}

TEST(SettingForm, KeepsItsSizeInInchesOnAHighDpiScreen) {
    // 144 dpi is 1.5 times 96, so every pixel size grows by half while the size in inches stays
    // the same.
    ScreenDpi dpi(144);
    SaverProcess saver(L"/c");
    HWND dialog = WaitForDialog(saver);
    ASSERT_TRUE(dialog);
    RECT client;
    GetClientRect(dialog, &client);
    // 480 x 1.5 = 720, and 477 x 1.5 = 715.5, which rounds to 716.
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 716);
    RECT speed = PlaceInClient(Named(dialog, "scrSpeed"));
    EXPECT_EQ(speed.left, 264);
    EXPECT_EQ(speed.top, 156);
    EXPECT_EQ(speed.right - speed.left, 344);  // 3435 twips: 343.5, to the nearest pixel
    // The title still spans the whole client width, now 720 pixels.
    EXPECT_EQ(PlaceInClient(Named(dialog, "labTitle")).right, 720);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace zarnek::testing

namespace zarnek::testing {
namespace {

// Waits up to ms for any visible tooltip window of the saver process.
HWND ShownTip(SaverProcess& p, DWORD ms) {
    return p.WaitForWindow([](HWND w) { return ClassOf(w) == TOOLTIPS_CLASSW && IsWindowVisible(w); }, ms);
}

TEST(SettingForm, AnEnglishTipShowsWhereThePointerRestsAndWhereTheKeyboardGoes) {
    // The pointer is parked in the screen's bottom-right corner before the saver starts, away from
    // the dialog, so no tip is requested by accident.
    const int right = GetSystemMetrics(SM_CXSCREEN) - 1, bottom = GetSystemMetrics(SM_CYSCREEN) - 1;
    MovePointer(right, bottom);
    SaverProcess saver(L"/c");
    HWND dialog = WaitForDialog(saver);
    ASSERT_TRUE(dialog);
    // Every control with a tip is a tool of the pointer's tip window; the keyboard's has one tool,
    // which it moves from control to control.
    std::vector<LRESULT> tools;
    for (HWND w : saver.TopLevelWindows())
        if (ClassOf(w) == TOOLTIPS_CLASSW) tools.push_back(SendMessageW(w, TTM_GETTOOLCOUNT, 0, 0));
    std::sort(tools.begin(), tools.end());
    // There must be exactly two tooltip windows. Sorted, their tool counts are 1 for the
    // keyboard's window and one per ControlTips entry for the pointer's window.
    EXPECT_EQ(tools, (std::vector<LRESULT>{1, static_cast<LRESULT>(ControlTips().size())}));
    PumpFor(500);
    EXPECT_FALSE(ShownTip(saver, 0)) << "no tip before the pointer or the keyboard asks";

    // A control to rest the pointer on, and the text its tip must start with.
    struct Rest {
        const char *control, *tipStart;
    };
    for (Rest rest : {Rest{"scrSpeed", "Speed: "}, Rest{"Label20", "SukaRate: "},
                      Rest{"cheChar(2)", "Character: "}, Rest{"CommOK", "Stores every setting"}}) {
        SCOPED_TRACE(rest.control);
        RECT r;
        GetWindowRect(Named(dialog, rest.control), &r);
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Moving two pixels short and then onto the point gives a move over the control followed
        // by a rest.
        MovePointer(at.x - 2, at.y);
        MovePointer(at.x, at.y);
        HWND tip = ShownTip(saver, kReachWithinMs);
        ASSERT_TRUE(tip) << "no tip where the pointer rests";
        // rfind with start 0 returns 0 only when the tip text begins with the expected prefix.
        EXPECT_EQ(Narrow(TextOf(tip)).rfind(rest.tipStart, 0), 0u) << Narrow(TextOf(tip));
        RECT t;
        GetWindowRect(tip, &t);
        // The tip's top must lie within 60 pixels of the pointer's height.
        EXPECT_LT(std::abs(t.top - at.y), 60) << "beside the pointer";
        // Moving the pointer back to the corner must hide the tip before the next control is
        // tried.
        MovePointer(right, bottom);
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(tip) ? nullptr : tip; }, kReachWithinMs)) << "gone with the pointer";
    }

    // The keyboard: Tab from the dialog itself goes to the first check box.
    SetForegroundWindow(dialog);
    // The dialog itself holds the focus at first, so one Tab lands on the first tab stop.
    PressKey(VK_TAB);
    HWND first = Named(dialog, "cheAlphaBlend");
    ASSERT_EQ(WaitFor([&] { return FocusIn(dialog) == first ? first : nullptr; }, kReachWithinMs), first);
    HWND tip = ShownTip(saver, kReachWithinMs);
    ASSERT_TRUE(tip) << "no tip for the control the keyboard reached";
    EXPECT_EQ(Narrow(TextOf(tip)).rfind("Alpha: Glyphs fade in and out", 0), 0u) << Narrow(TextOf(tip));
    RECT box, t;
    GetWindowRect(first, &box);
    GetWindowRect(tip, &t);
    // The keyboard tip sits below the control's bottom edge so it does not cover the caption.
    EXPECT_GE(t.top, box.bottom) << "under the control, its caption left free";
    PressKey(VK_TAB);
    HWND second = Named(dialog, "cheUseMostTopWindow");
    ASSERT_EQ(WaitFor([&] { return FocusIn(dialog) == second ? second : nullptr; }, kReachWithinMs), second);
    // The same tip window changes its text when the focus moves, rather than a new one showing.
    EXPECT_TRUE(WaitFor([&] { return Narrow(TextOf(tip)).rfind("MostTopWindow: ", 0) == 0 ? tip : nullptr; }, kReachWithinMs))
        << "the tip follows the focus: " << Narrow(TextOf(tip));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
}

// With a Japanese face installed, as IPAPGothic is in the test session, the captions are set in it:
// the carried font is for systems without one. The dialog runs on a thread of this process, since
// GetObject reads no other process's font.
TEST(SettingForm, CaptionsTakeAnInstalledJapaneseFace) {
    // The test requires IPAPGothic; without it the claim that an installed face is used cannot be
    // checked.
    ASSERT_TRUE(FaceInstalled(L"IPAPGothic"));
    ClearStore();
    RegistryStore store;
    // The thread ID is kept in an atomic so this thread can post WM_QUIT to the dialog thread if
    // no dialog appears.
    std::atomic<DWORD> thread{0};
    std::thread shown([&] {
        thread = GetCurrentThreadId();
        // Run shows the dialog on this thread and is expected to return once the dialog closes,
        // which the join below waits for.
        SettingForm::Run(store);
    });
    const HWND dialog = WaitFor([] {
        // The class name alone could match another process's dialog, so the owning process must be
        // this one.
        const HWND w = FindWindowW(SettingForm::kClassName, nullptr);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        return w && owner == GetCurrentProcessId() && IsWindowVisible(w) ? w : nullptr;
    });
    const auto& designs = DialogControls();
    // The dialog && condition skips every check when no dialog was found, leaving the failure to
    // EXPECT_TRUE(dialog).
    for (size_t i = 0; dialog && i < designs.size(); ++i) {
        // Only controls designed with the default font are checked; scroll bars are skipped since
        // they show no text.
        if (designs[i].Font != FontKind::Default || designs[i].Kind == ControlKind::ScrollBar) continue;
        SCOPED_TRACE(designs[i].Name);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(Named(dialog, designs[i].Name), WM_GETFONT, 0, 0));
        LOGFONTW face{};
        // GetObjectW must fill the whole LOGFONTW, which shows the handle is a font.
        EXPECT_EQ(GetObjectW(font, sizeof face, &face), static_cast<int>(sizeof face));
        EXPECT_STRNE(face.lfFaceName, SettingForm::kCarriedFace);
        EXPECT_TRUE(FaceInstalled(face.lfFaceName)) << Narrow(face.lfFaceName);
    }
    EXPECT_TRUE(dialog);
    // Closing the dialog lets Run return. Without a dialog, WM_QUIT is posted to the thread's
    // queue instead, before the join.
    if (dialog) PostMessageW(dialog, WM_CLOSE, 0, 0);
    else PostThreadMessageW(thread, WM_QUIT, 0, 0);
    shown.join();
}

// The font carried for systems without a Japanese face, taken from the program as it ships.
TEST(SettingForm, TheCarriedFontHoldsEveryCharacterOfTheDialogAndItsBoxes) {
    // Loaded as a data file, the program's resources can be read without running any of its code.
    HMODULE scr = LoadLibraryExW(ScrPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(scr);
    HRSRC found = FindResourceW(scr, MAKEINTRESOURCEW(IDR_DIALOG_FONT), MAKEINTRESOURCEW(10));  // RT_RCDATA
    ASSERT_TRUE(found);
    DWORD count = 0;
    // The memory font stays private to this process, and count receives the number of fonts added.
    UniqueFontResource fonts(
        AddFontMemResourceEx(LockResource(LoadResource(scr, found)), SizeofResource(scr, found), nullptr, &count));
    ASSERT_TRUE(fonts);
    LOGFONTW lf{};
    // A negative height asks for a character height of 12 pixels, and the charset asks for
    // Japanese glyphs.
    lf.lfHeight = -12;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    wcscpy(lf.lfFaceName, SettingForm::kCarriedFace);
    UniqueFont font(CreateFontIndirectW(&lf));
    UniqueDC dc(CreateCompatibleDC(nullptr));
    SelectObject(dc.get(), font.get());
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, face);
    // GetTextFace must name the carried face, which shows it was picked rather than a substitute.
    EXPECT_STREQ(face, SettingForm::kCarriedFace);
    for (const std::string& text : ShownTexts()) {
        for (wchar_t c : Widen(text)) {
            // Control characters such as CR and LF in the texts need no glyph.
            if (c < L' ') continue;
            WORD glyph = 0;
            // With GGI_MARK_NONEXISTING_GLYPHS, a character the font lacks gets index 0xFFFF
            // instead of a default glyph.
            GetGlyphIndicesW(dc.get(), &c, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
            EXPECT_NE(glyph, 0xFFFF) << "no glyph for U+" << std::hex << static_cast<int>(c) << " of \"" << text
                                     << "\": run tools/make_assets.py";
        }
    }
    // The memory font is removed before the program module is unloaded.
    fonts.reset();
    FreeLibrary(scr);
}

}  // namespace
}  // namespace zarnek::testing
