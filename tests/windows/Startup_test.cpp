// Start-up as a user meets it: the password box, the refusal beside a running saver and no refusal
// beside a preview or a settings dialog, a stored value that does not convert, and preview handles
// that name no window.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Harness.h"
#include "windows/SSForm.h"
#include "windows/SettingForm.h"
#include "windows/WideText.h"

namespace zarnek::testing {
namespace {

TEST(Startup, PasswordRequestShowsTheBoxAndEndsWhenItCloses) {
    for (const wchar_t* args : {L"/a", L"/A 1234"}) {
        SaverProcess saver(args);
        HWND box = saver.WaitForMessageBox();
        ASSERT_TRUE(box) << "no box for " << ::testing::PrintToString(std::wstring(args));
        EXPECT_EQ(TextOf(box), L"ZarnekStyle");
        EXPECT_EQ(MessageBoxText(box), L"パスワードは設定できません\r\n\r\nNo password can be set for this screen saver.")
            << "the Japanese text, then an English line";
        EXPECT_TRUE(MessageBoxHasIcon(box));
        EXPECT_FALSE(saver.WaitForExit(300)) << "the process waits for the box";
        PressOk(box);
        EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0));
    }
}

// Creates, in this test process, a top-level window with the saver's class and main-form title,
// which every start below must take as a full-screen saver already running.
TEST(Startup, SecondStartBesideAFullScreenSaverEndsAtOnceWithoutAWindow) {
    TestWindow running(SSForm::kClassName, L"ZarnekStyleSSMainForm", WS_POPUP, {0, 0, 10, 10});
    // Every mode ends with code 0 here, even the preview with a handle. A preview handle that
    // names no window ends with code 1 when no saver runs, so the refusal comes before the handle
    // is looked at.
    for (const wchar_t* args : {L"/s", L"/c", L"", L"/a", L"/p 1234"}) {
        SaverProcess saver(args);
        // The argument's length is streamed instead of the wide text, to narrow down which case
        // failed.
        EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0)) << std::wstring(args).size();
        EXPECT_TRUE(saver.TopLevelWindows().empty());
    }
    // An unset value reads back empty, so a refused start read and wrote nothing in the store.
    EXPECT_FALSE(ReadSetting(L"Messages", L"dummy")) << "nothing was read or stored";
}

TEST(Startup, StartBesideAPreviewIsNotRefused) {
    // Same class as the running-saver window in the previous test but the preview title. The start
    // must still go ahead, so the class alone does not trigger the refusal.
    TestWindow preview(SSForm::kClassName, L"ZarnekStyleSSPreview", WS_POPUP, {0, 0, 10, 10});
    // The password request is used because its box proves the process got past the refusal.
    SaverProcess saver(L"/a");
    HWND box = saver.WaitForMessageBox();
    ASSERT_TRUE(box);
    PressOk(box);
    EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0));
}

TEST(Startup, FullScreenStartBesideAnOpenSettingsDialogIsNotRefused) {
    // The settings dialog comes from the real program, so the check meets the dialog's own class
    // and window.
    SaverProcess dialog(L"/c");
    HWND form = dialog.WaitForWindow([](HWND w) { return ClassOf(w) == SettingForm::kClassName && IsWindowVisible(w); });
    ASSERT_TRUE(form);
    // The pointer is parked on the top-left point before the saver starts. That is the same point
    // whose root window is awaited and then clicked, so no pointer move falls between the saver
    // appearing and the click.
    MovePointer(0, 0);
    SaverProcess saver(L"/s");
    HWND window = saver.WaitForWindow([](HWND w) { return ClassOf(w) == SSForm::kClassName && IsWindowVisible(w); });
    ASSERT_TRUE(window);
    // The click must land on the saver, not on the dialog it is still rising above.
    ASSERT_TRUE(WaitFor([&] { return GetAncestor(WindowFromPoint({0, 0}), GA_ROOT) == window ? window : nullptr; }));
    PumpFor(300);
    // A click on the full-screen saver ends it, and exit code 0 is expected.
    Click();
    // Generous: under Wine a program takes about two seconds to end after its window has gone,
    // and far longer on a loaded machine.
    EXPECT_EQ(saver.WaitForExit(20000), std::optional<DWORD>(0));
    // The dialog is closed only after the saver has gone, showing it lived through the saver's
    // whole run.
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog.WaitForExit(20000), std::optional<DWORD>(0));
}

TEST(Startup, StoredValueThatDoesNotConvertIsReportedAndChangesNothing) {
    struct Case { const wchar_t* key; const wchar_t* value; };
    // Four ways a stored value fails to convert: letters, an empty string, a number larger than
    // any 32-bit integer, and exponent notation.
    for (auto c : {Case{L"LetterWidth", L"abc"}, Case{L"Alpha", L""}, Case{L"FillRate", L"99999999999"},
                   Case{L"Speed", L"1e99"}}) {
        // The store is cleared each round so a previous case's value cannot be the one reported.
        ClearStore();
        WriteSetting(L"Settings", c.key, c.value);
        // An unrelated message value, to show the failed start also leaves the Messages section
        // alone.
        WriteSetting(L"Messages", L"msg0", L"keep me");
        auto settingsBefore = SectionSnapshot(L"Settings");
        auto messagesBefore = SectionSnapshot(L"Messages");

        SaverProcess saver(L"/s");
        HWND box = saver.WaitForMessageBox();
        ASSERT_TRUE(box) << std::wstring(c.key).size();
        std::wstring text = MessageBoxText(box);
        EXPECT_NE(text.find(c.key), std::wstring::npos) << text.size();
        // The stored value must appear in double quotes. For the empty case this looks for two
        // adjacent quotes.
        EXPECT_NE(text.find(L"\"" + std::wstring(c.value) + L"\""), std::wstring::npos);
        // The report must name the full registry path of the Settings key.
        EXPECT_NE(text.find(L"HKEY_CURRENT_USER\\Software\\ZarnekStyleSSVersion3byqel\\Settings"), std::wstring::npos);
        // The box must be the process's only visible window, and no saver-class window may exist
        // while it is open.
        EXPECT_EQ(saver.VisibleWindows().size(), 1u) << "no other window opens";
        EXPECT_FALSE(FindWindowW(SSForm::kClassName, nullptr));
        PressOk(box);
        auto code = saver.WaitForExit(5000);
        ASSERT_TRUE(code);
        // Pressing OK ends the process with a non-zero code, unlike the refused and normal ends in
        // the other tests.
        EXPECT_NE(*code, 0u);
        // Both sections must match their snapshots, so neither the bad value nor anything else was
        // rewritten.
        EXPECT_EQ(SectionSnapshot(L"Settings"), settingsBefore);
        EXPECT_EQ(SectionSnapshot(L"Messages"), messagesBefore);
    }
}

// The dialog is the way out: it reports each value, opens with the defaults in their places and
// stores values that convert when it closes.
TEST(Startup, SettingsDialogReportsAStoredValueThatDoesNotConvertThenOpensWithTheDefault) {
    // LetterWidth and Alpha fail to convert, while FillRate is valid and must survive the store
    // made when the dialog closes.
    ClearStore();
    WriteSetting(L"Settings", L"LetterWidth", L"abc");
    WriteSetting(L"Settings", L"Alpha", L"");
    WriteSetting(L"Settings", L"FillRate", L"20");
    SaverProcess saver(L"/c");
    // Each bad value gets its own box, one at a time, with Alpha's first.
    for (const wchar_t* key : {L"Alpha", L"LetterWidth"}) {  // in the order of reading
        HWND box = saver.WaitForMessageBox();
        ASSERT_TRUE(box) << Narrow(key);
        const std::wstring text = MessageBoxText(box);
        EXPECT_NE(text.find(std::wstring(L"The stored setting ") + key + L" = "), std::wstring::npos) << Narrow(text);
        // The dialog window must not exist yet while a box is up.
        EXPECT_FALSE(FindWindowW(SettingForm::kClassName, nullptr)) << "the dialog waits for the box";
        PressOk(box);
        // WaitFor needs a non-null handle to succeed, so the desktop window is returned once the
        // box has been destroyed. The next round starts only after that.
        ASSERT_TRUE(WaitFor([&] { return IsWindow(box) ? HWND{} : GetDesktopWindow(); })) << "the box closes";
    }
    HWND dialog = saver.WaitForWindow(
        [](HWND w) { return ClassOf(w) == SettingForm::kClassName && IsWindowVisible(w); });
    ASSERT_TRUE(dialog);
    // The checkbox is found by its caption among the dialog's child buttons. It must be checked,
    // since Alpha fell back to its default.
    EXPECT_EQ(SendMessageW(FindWindowExW(dialog, nullptr, L"Button", L"アルファブレンディングを使用する"), BM_GETCHECK, 0, 0),
              BST_CHECKED)
        << "Alpha's default";
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    // Closing stores every value: the defaults 16 and True replace the two bad ones, and FillRate
    // stays 20.
    EXPECT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
    EXPECT_EQ(ReadSetting(L"Settings", L"LetterWidth"), std::optional<std::wstring>(L"16"));
    EXPECT_EQ(ReadSetting(L"Settings", L"Alpha"), std::optional<std::wstring>(L"True"));
    EXPECT_EQ(ReadSetting(L"Settings", L"FillRate"), std::optional<std::wstring>(L"20")) << "a good value is kept";

    // Repaired: nothing to report any more.
    SaverProcess again(L"/s");
    // With the store repaired, the full-screen window appears, and a zero-length wait confirms
    // that no box came with it.
    EXPECT_TRUE(again.WaitForFullScreenWindow());
    EXPECT_FALSE(again.WaitForMessageBox(0));
    // Escape ends the saver with code 0.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(again.WaitForExit(10000), std::optional<DWORD>(0));
}

TEST(Startup, PreviewHandleThatNamesNoWindowEndsQuietly) {
    // Letters, a number too large, a negative number, a colon in place of the space, and no handle
    // at all. None names a window, so each run ends with code 1 and opens no top-level window.
    for (const wchar_t* args : {L"/p abc", L"/p 99999999999999999999", L"/p -5", L"/p:1234", L"/p"}) {
        SaverProcess saver(args);
        EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(1)) << std::wstring(args).size();
        EXPECT_TRUE(saver.TopLevelWindows().empty());
    }
}

}  // namespace
}  // namespace zarnek::testing

namespace zarnek::testing {
namespace {

TEST(Startup, ProgramFileCarriesVersionNameAndIcon) {
    std::wstring scr = ScrPath();
    const VersionResource version(scr);
    ASSERT_TRUE(version.Found());
    EXPECT_EQ(version.Fixed().dwFileVersionMS, 0x00030004u);
    EXPECT_EQ(version.Fixed().dwFileVersionLS, 0x00000003u);
    EXPECT_EQ(version.Fixed().dwProductVersionMS, 0x00030004u);
    EXPECT_EQ(version.Fixed().dwProductVersionLS, 0x00000003u);
    EXPECT_EQ(version.String(L"ProductName"), L"ZarnekStyle");
    EXPECT_EQ(version.String(L"InternalName"), L"ZarnekStyle");
    EXPECT_EQ(version.String(L"OriginalFilename"), L"ZarnekStyle.scr");
    EXPECT_EQ(version.String(L"FileDescription"), L"ZarnekStyle スクリーンセーバー");
    EXPECT_NE(version.String(L"LegalCopyright").find(L"MIT License"), std::wstring::npos);
    // An English block beside the Japanese one, listed after it.
    for (const wchar_t* name : {L"ProductName", L"InternalName", L"OriginalFilename", L"FileVersion", L"LegalCopyright"})
        EXPECT_EQ(version.String(name, L"040904B0"), version.String(name)) << Narrow(name);
    EXPECT_EQ(version.String(L"FileVersion", L"040904B0"), L"3.4.0.3");
    EXPECT_EQ(version.String(L"FileDescription", L"040904B0"), L"ZarnekStyle screen saver");
    // VerQueryValueW points into the version data held by version, so nothing here is freed.
    DWORD* translations = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(version.Data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                               &length));
    // Eight bytes hold two translation entries.
    ASSERT_EQ(length, 8u);
    // Each entry packs the language in the low word and the code page in the high word. Japanese
    // (0x0411) comes first, then US English (0x0409), both with code page 1200, UTF-16.
    EXPECT_EQ(translations[0], MAKELONG(0x0411, 1200));
    EXPECT_EQ(translations[1], MAKELONG(0x0409, 1200));

    // Loaded only as a data and image-resource file, so none of the saver's code runs while its
    // resources are read.
    HMODULE module = LoadLibraryExW(scr.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(module);
    wchar_t name[64] = {};
    // LoadStringW returns the copied length without the terminator: 11 characters for ZarnekStyle.
    EXPECT_EQ(LoadStringW(module, 1, name, 64), 11);
    EXPECT_EQ(std::wstring(name), L"ZarnekStyle");

    // Resource type 24 is RT_MANIFEST, and id 1 is the manifest of an executable.
    HRSRC manifestResource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_TRUE(manifestResource);
    std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, manifestResource))),
                         SizeofResource(module, manifestResource));
    // Both forms of per-monitor DPI awareness, the Common Controls dependency and the listed GUID
    // must each appear as text in the manifest.
    for (const char* part : {"PerMonitorV2, PerMonitor", "true/pm", "Microsoft.Windows.Common-Controls",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;

    // The icon: every size Windows shows, with alpha; the 32 x 32 image has transparent corners and
    // a bright green glyph on dark green.
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(14));
    ASSERT_TRUE(group);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
    // Type 14 is RT_GROUP_ICON. Its data starts with a 6-byte header whose image count sits at
    // offset 4, followed by one 14-byte entry per image.
    const WORD count = *reinterpret_cast<WORD*>(directory + 4);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = directory + 6 + 14 * i;  // GRPICONDIRENTRY: width, height, ..., bit count at 6
        // A width byte of 0 means 256 pixels.
        sizes.push_back(entry[0] ? entry[0] : 256);
        // Every image must be 32 bits per pixel, the depth that carries an alpha channel.
        EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32) << "bits of the " << sizes.back() << " px image";
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
    // LookupIconIdFromDirectoryEx picks the entry that best fits 32 x 32 and returns its id, which
    // names an RT_ICON (type 3) resource.
    int id = LookupIconIdFromDirectoryEx(directory, TRUE, 32, 32, 0);
    HRSRC icon = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
    ASSERT_TRUE(icon);
    auto* header = static_cast<BITMAPINFOHEADER*>(LockResource(LoadResource(module, icon)));
    EXPECT_EQ(header->biWidth, 32);
    // An icon image's header counts the colour rows and the mask rows together, so 32 rows show as
    // a height of 64.
    EXPECT_EQ(header->biHeight, 64);
    ASSERT_EQ(header->biBitCount, 32);
    // The pixels follow the header directly and their rows run bottom-up, so pixel maps y to row
    // 31 - y.
    auto* pixels = reinterpret_cast<RGBQUAD*>(header + 1);
    auto pixel = [&](int x, int y) { return pixels[(31 - y) * 32 + x]; };
    // rgbReserved holds alpha: corners under 16 count as transparent, and the centre must be fully
    // opaque.
    EXPECT_TRUE(pixel(0, 0).rgbReserved < 16 && pixel(31, 0).rgbReserved < 16 && pixel(0, 31).rgbReserved < 16 &&
                pixel(31, 31).rgbReserved < 16)
        << "transparent corners";
    EXPECT_EQ(pixel(16, 16).rgbReserved, 255);
    // A pixel just inside the left edge, halfway down, must be green under 160 with red under 40.
    RGBQUAD edge = pixel(1, 16);
    EXPECT_TRUE(edge.rgbGreen > 0 && edge.rgbGreen < 160 && edge.rgbRed < 40) << "dark green ground";
    int bright = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) bright += pixel(x, y).rgbGreen > 200;
    // More than 40 of the 1024 pixels must have green above 200.
    EXPECT_GT(bright, 40) << "a bright green glyph";
    FreeLibrary(module);
}

}  // namespace
}  // namespace zarnek::testing
