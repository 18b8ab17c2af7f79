#pragma once
// Starting the real ZarnekStyle.scr and looking at it from outside: its windows, exit code,
// registry and pixels.

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "windows/Win32Handles.h"

namespace zarnek::testing {

// How long a window may take to appear. Generous, because a Wine start on a busy machine can
// take half a minute and more; a window that does appear ends the wait at once.
inline constexpr DWORD kAppearWithinMs = 120000;
// How long the program may take to reach a state the test drove it to (a focus, a choice, its
// end): as generous, for the same reason.
inline constexpr DWORD kReachWithinMs = kAppearWithinMs;

// The path of ZarnekStyle.scr, as the test session gives it.
std::wstring ScrPath();

// A program file's version resource: its fixed part and its Japanese strings by name.
class VersionResource {
public:
    explicit VersionResource(const std::wstring& path);
    bool Found() const { return fixed_ != nullptr; }
    const VS_FIXEDFILEINFO& Fixed() const { return *fixed_; }
    const void* Data() const { return info_.data(); }
    // "<none>" for a string the resource lacks; `block` names its language and code page.
    std::wstring String(const wchar_t* name, const wchar_t* block = L"041104B0") const;

private:
    std::vector<BYTE> info_;
    VS_FIXEDFILEINFO* fixed_ = nullptr;
};

class SaverProcess {
public:
    explicit SaverProcess(const std::wstring& arguments);
    ~SaverProcess();  // a process still running is ended: no test leaves one behind
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    DWORD Id() const { return id_; }
    // The exit code, or nothing while it still runs after `ms`.
    std::optional<DWORD> WaitForExit(DWORD ms);
    // The first top-level window of this process that `match` accepts, waiting up to `ms`.
    HWND WaitForWindow(const std::function<bool(HWND)>& match, DWORD ms = kAppearWithinMs);
    // Its shown full-screen saver window.
    HWND WaitForFullScreenWindow(DWORD ms = kAppearWithinMs);
    HWND WaitForMessageBox(DWORD ms = kAppearWithinMs);
    std::vector<HWND> TopLevelWindows() const;
    std::vector<HWND> VisibleWindows() const;

private:
    UniqueKernelHandle process_;
    DWORD id_ = 0;
};

// A plain top-level window of this test process, with a class of its own, white unless `brush`
// says otherwise; destroyed with its class at the end of its scope.
class TestWindow {
public:
    TestWindow(const wchar_t* className, const wchar_t* title, DWORD style, RECT place, DWORD exStyle = 0,
               HBRUSH brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND get() const { return window_; }

private:
    std::wstring className_;
    HWND window_;
};

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
// The text and caption of a message box, and whether it shows an icon.
std::wstring MessageBoxText(HWND box);
bool MessageBoxHasIcon(HWND box);
void PressOk(HWND box);

// The settings of the program, under HKEY_CURRENT_USER.
void ClearStore();
void WriteSetting(const std::wstring& section, const std::wstring& key, const std::wstring& value);
std::optional<std::wstring> ReadSetting(const std::wstring& section, const std::wstring& key);
// The path of a section under HKEY_CURRENT_USER.
std::wstring SectionPath(const std::wstring& section);
// A value exactly as stored: its type and its bytes.
struct RawValue {
    DWORD type;
    std::vector<BYTE> data;
    bool operator==(const RawValue&) const = default;
};
using RawSection = std::map<std::wstring, RawValue>;
// Every value of a section, the unnamed one (the store's list of the order of writing) included.
RawSection RawSnapshot(const std::wstring& section);
// Every named value of a section as text, sorted by name: for comparing before and after.
std::vector<std::pair<std::wstring, std::wstring>> SectionSnapshot(const std::wstring& section);

// A copy of the screen, one 0x00RRGGBB value per pixel, row by row.
struct Screenshot {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};
Screenshot CaptureScreen();
// The whole virtual screen, every monitor; pixel (0, 0) is its top-left corner.
Screenshot CaptureVirtualScreen();
Screenshot CaptureDC(HDC dc, int width, int height, int left = 0, int top = 0);

// Moves the pointer to a screen position, as the user would.
void MovePointer(int x, int y);
// Presses and releases `key`, with `held` (a shift key) down around it when given.
void PressKey(WORD key, WORD held = 0);
void Click();
// Types `text` as characters, whatever the keyboard layout (KEYEVENTF_UNICODE).
void TypeText(const std::wstring& text);
// The window that has the keyboard focus in the thread that owns `window`, as the system sees it.
HWND FocusIn(HWND window);

// Pumps this thread's messages for `ms` milliseconds.
void PumpFor(DWORD ms);
// Asks `find` again and again, pumping in between, until it names a window or `ms` have passed.
HWND WaitFor(const std::function<HWND()>& find, DWORD ms = kAppearWithinMs);

}  // namespace zarnek::testing
