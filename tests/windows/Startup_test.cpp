// Start-up as a user meets it: the password box, the refusal beside a running saver, a stored
// value that does not convert, and preview handles that name no window.

#include <gtest/gtest.h>

#include "Harness.h"
#include "saver/SSForm.h"

namespace zarnek::testing {
namespace {

TEST(Startup, PasswordRequestShowsTheBoxAndEndsWhenItCloses) {
    for (const wchar_t* args : {L"/a", L"/A 1234"}) {
        SaverProcess saver(args);
        HWND box = saver.WaitForMessageBox();
        ASSERT_TRUE(box) << "no box for " << ::testing::PrintToString(std::wstring(args));
        EXPECT_EQ(TextOf(box), L"ZarnekStyle");
        EXPECT_EQ(MessageBoxText(box), L"パスワードは設定できません");
        EXPECT_TRUE(MessageBoxHasIcon(box));
        EXPECT_FALSE(saver.WaitForExit(300)) << "the process waits for the box";
        PressOk(box);
        EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0));
    }
}

// A window of the saver's class with the full-screen title, as a running saver has.
class RunningSaverWindow {
public:
    explicit RunningSaverWindow(const wchar_t* title) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = SSForm::kClassName;
        RegisterClassW(&wc);
        window_ = CreateWindowW(SSForm::kClassName, title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    ~RunningSaverWindow() {
        DestroyWindow(window_);
        UnregisterClassW(SSForm::kClassName, GetModuleHandleW(nullptr));
    }

private:
    HWND window_;
};

TEST(Startup, SecondStartBesideAFullScreenSaverEndsAtOnceWithoutAWindow) {
    RunningSaverWindow running(L"ZarnekStyleSSMainForm");
    for (const wchar_t* args : {L"/s", L"/c", L"", L"/a", L"/p 1234"}) {
        SaverProcess saver(args);
        EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0)) << std::wstring(args).size();
        EXPECT_TRUE(saver.TopLevelWindows().empty());
    }
    EXPECT_FALSE(ReadSetting(L"Messages", L"dummy")) << "nothing was read or stored";
}

TEST(Startup, StartBesideAPreviewIsNotRefused) {
    RunningSaverWindow preview(L"ZarnekStyleSSPreview");
    SaverProcess saver(L"/a");
    HWND box = saver.WaitForMessageBox();
    ASSERT_TRUE(box);
    PressOk(box);
    EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0));
}

TEST(Startup, StoredValueThatDoesNotConvertIsReportedAndChangesNothing) {
    struct Case { const wchar_t* key; const wchar_t* value; };
    for (auto c : {Case{L"LetterWidth", L"abc"}, Case{L"Alpha", L""}, Case{L"FillRate", L"99999999999"},
                   Case{L"Speed", L"1e99"}}) {
        ClearStore();
        WriteSetting(L"Settings", c.key, c.value);
        WriteSetting(L"Messages", L"msg0", L"keep me");
        auto settingsBefore = SectionSnapshot(L"Settings");
        auto messagesBefore = SectionSnapshot(L"Messages");

        SaverProcess saver(L"/s");
        HWND box = saver.WaitForMessageBox();
        ASSERT_TRUE(box) << std::wstring(c.key).size();
        std::wstring text = MessageBoxText(box);
        EXPECT_NE(text.find(c.key), std::wstring::npos) << text.size();
        EXPECT_NE(text.find(L"\"" + std::wstring(c.value) + L"\""), std::wstring::npos);
        EXPECT_NE(text.find(L"HKEY_CURRENT_USER\\Software\\ZarnekStyleSSVersion3byqel\\Settings"), std::wstring::npos);
        EXPECT_EQ(saver.VisibleWindows().size(), 1u) << "no other window opens";
        EXPECT_FALSE(FindWindowW(SSForm::kClassName, nullptr));
        PressOk(box);
        auto code = saver.WaitForExit(5000);
        ASSERT_TRUE(code);
        EXPECT_NE(*code, 0u);
        EXPECT_EQ(SectionSnapshot(L"Settings"), settingsBefore);
        EXPECT_EQ(SectionSnapshot(L"Messages"), messagesBefore);
    }
}

TEST(Startup, PreviewHandleThatNamesNoWindowEndsQuietly) {
    for (const wchar_t* args : {L"/p abc", L"/p 99999999999999999999", L"/p -5", L"/p:1234", L"/p"}) {
        SaverProcess saver(args);
        EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(1)) << std::wstring(args).size();
        EXPECT_TRUE(saver.TopLevelWindows().empty());
    }
}

}  // namespace
}  // namespace zarnek::testing
