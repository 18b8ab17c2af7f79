// The release packages as a user meets them: the zip unpacked into a folder whose path holds
// spaces and letters beyond ASCII (tests/release/wine_package.sh unpacks it and names the program),
// and the MSI installed into the system folder (tests/release/msi_test.py). Either way the
// program shows its version and runs full screen until a key.

#include <gtest/gtest.h>

#include <algorithm>

#include "Harness.h"
#include "common/Version.h"

namespace zarnek::testing {
namespace {

void ShowsItsVersionAndRunsUntilAKey(const std::wstring& scr) {
    const VersionResource version(scr);
    ASSERT_TRUE(version.Found());
    EXPECT_EQ(version.Fixed().dwFileVersionMS, static_cast<DWORD>(MAKELONG(kVersionMinor, kVersionMajor)));
    EXPECT_EQ(version.Fixed().dwFileVersionLS, static_cast<DWORD>(MAKELONG(kVersionRevision, kVersionBuild)));
    EXPECT_EQ(version.String(L"FileVersion"), std::to_wstring(kVersionMajor) + L"." + std::to_wstring(kVersionMinor) +
                                                  L"." + std::to_wstring(kVersionBuild) + L"." +
                                                  std::to_wstring(kVersionRevision));

    MovePointer(0, 0);  // a new window gets a move event at the pointer: (0, 0) is not counted
    PumpFor(100);
    SaverProcess saver(L"/s");
    HWND window = saver.WaitForFullScreenWindow();
    ASSERT_TRUE(window);
    PumpFor(1500);
    Screenshot screen = CaptureScreen();
    EXPECT_TRUE(std::any_of(screen.Pixels.begin(), screen.Pixels.end(), [](uint32_t p) { return (p >> 8 & 0xFF) > 100; }))
        << "green rain on the screen";
    EXPECT_FALSE(saver.WaitForExit(0)) << "still running";
    PressKey(VK_SPACE);
    EXPECT_EQ(saver.WaitForExit(5000), std::optional<DWORD>(0));
}

TEST(UnpackedPackage, StartsFromAFolderWithSpacesAndLettersBeyondAscii) {
    const std::wstring scr = ScrPath();
    ASSERT_NE(scr.find(L' '), std::wstring::npos) << "the unpacked program's path";
    ASSERT_TRUE(std::any_of(scr.begin(), scr.end(), [](wchar_t c) { return c > 127; }));
    ASSERT_NE(GetFileAttributesW(scr.c_str()), INVALID_FILE_ATTRIBUTES) << "the path arrived intact";
    ShowsItsVersionAndRunsUntilAKey(scr);
}

TEST(InstalledPackage, RunsFromTheSystemFolder) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    const std::wstring installed = std::wstring(folder, length) + L"\\ZarnekStyle.scr";
    ASSERT_EQ(_wcsicmp(ScrPath().c_str(), installed.c_str()), 0) << "the saver started is the installed one";
    ASSERT_NE(GetFileAttributesW(installed.c_str()), INVALID_FILE_ATTRIBUTES);
    ShowsItsVersionAndRunsUntilAKey(installed);
}

}  // namespace
}  // namespace zarnek::testing
