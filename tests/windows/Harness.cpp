/*
 * Shared helpers for the Windows tests: starting the saver executable and waiting on it or its
 * windows, reading its version resource and its settings under the current user's registry key,
 * capturing screen pixels and sending synthetic mouse and keyboard input. Every wait polls with
 * PumpFor, which dispatches this thread's messages between checks, so windows the test owns keep
 * responding while it waits. WaitFor, WaitForExit and SaverProcess's window waits are all built
 * this way and measure time with unsigned GetTickCount differences, so a wrap of the tick count
 * does not end a wait early.
 */
#include "Harness.h"

#include "windows/RegistryStore.h"
#include "windows/SaverWatch.h"

#include <algorithm>
#include <cstdio>

namespace zarnek::testing {
// When ZARNEK_SCR is unset (length 0), the bare file name is used, which CreateProcessW then looks
// up on its usual search path.
std::wstring ScrPath() {
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(L"ZARNEK_SCR", path, static_cast<DWORD>(std::size(path)));
    return n ? std::wstring(path, n) : L"ZarnekStyle.scr";
}

// fixed_ points into info_'s bytes, as VerQueryValueW returns; it is left null when the file has
// no version block, the root query fails, or the root is shorter than a whole VS_FIXEDFILEINFO.
VersionResource::VersionResource(const std::wstring& path) : info_(GetFileVersionInfoSizeW(path.c_str(), nullptr)) {
    UINT length = 0;
    if (info_.empty() || !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info_.size()), info_.data()) ||
        !VerQueryValueW(info_.data(), L"\\", reinterpret_cast<void**>(&fixed_), &length) ||
        length < sizeof(VS_FIXEDFILEINFO))
        fixed_ = nullptr;
}

std::wstring VersionResource::String(const wchar_t* name, const wchar_t* block) const {
    if (!Found()) return L"<none>";
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
    if (!VerQueryValueW(info_.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) return L"<none>";
    // The reported length counts the terminating null in characters, so one is dropped; a zero
    // length gives an empty string.
    return std::wstring(value, length ? length - 1 : 0);
}

SaverProcess::SaverProcess(const std::wstring& arguments) {
    // The path is quoted so a space in it does not split it from the arguments.
    std::wstring command = L"\"" + ScrPath() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    // Wine's process creation has failed now and then on a loaded machine, for a command line that
    // starts the next time; the saver is not what is tested there, so a start is tried three times.
    DWORD error = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) break;
        error = GetLastError();
        std::fprintf(stderr, "CreateProcessW failed (error %lu), attempt %d\n", error, attempt + 1);
        Sleep(250);
    }
    // pi stays zeroed unless a CreateProcessW call succeeds, so a null process handle means all
    // three tries failed and error holds the last failure.
    if (!pi.hProcess) throw std::runtime_error("cannot start the saver: error " + std::to_string(error));
    // Only the process handle is kept; the thread handle is closed at once.
    CloseHandle(pi.hThread);
    process_.reset(pi.hProcess);
    id_ = pi.dwProcessId;
}

SaverProcess::~SaverProcess() {
    // A saver still running at the end of a test is killed with exit code 99 and waited on for up
    // to 5 seconds.
    if (!WaitForExit(0)) {
        TerminateProcess(process_.get(), 99);
        WaitForSingleObject(process_.get(), 5000);
    }
}

// Polls instead of blocking so this thread's messages keep being dispatched; with ms 0 it checks
// exactly once and returns nullopt if the process is still running.
std::optional<DWORD> SaverProcess::WaitForExit(DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        if (WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process_.get(), &code);
            return code;
        }
        if (GetTickCount() - start >= ms) return std::nullopt;
        PumpFor(10);
    }
}

std::vector<HWND> SaverProcess::TopLevelWindows() const {
    struct Search {
        DWORD id;
        std::vector<HWND> found;
    } search{id_, {}};
    // The lambda captures nothing so it converts to the callback pointer EnumWindows takes; the
    // search state travels through the LPARAM, and returning TRUE keeps the enumeration going over
    // every top-level window.
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == s->id) s->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> SaverProcess::VisibleWindows() const {
    std::vector<HWND> visible;
    for (HWND w : TopLevelWindows())
        if (IsWindowVisible(w)) visible.push_back(w);
    return visible;
}

// The saver's windows are enumerated afresh on each poll, since they appear only after it starts.
HWND SaverProcess::WaitForWindow(const std::function<bool(HWND)>& match, DWORD ms) {
    return WaitFor(
        [&]() -> HWND {
            for (HWND w : TopLevelWindows())
                if (match(w)) return w;
            return nullptr;
        },
        ms);
}

HWND SaverProcess::WaitForFullScreenWindow(DWORD ms) { return WaitForWindow(IsFullScreenSaverWindow, ms); }

HWND SaverProcess::WaitForMessageBox(DWORD ms) {
    return WaitForWindow([](HWND w) { return ClassOf(w) == L"#32770" && IsWindowVisible(w); }, ms);
}

TestWindow::TestWindow(const wchar_t* className, const wchar_t* title, DWORD style, RECT place, DWORD exStyle,
                       HBRUSH brush)
    : className_(className) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = brush;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    window_ = CreateWindowExW(exStyle, className, title, style, place.left, place.top, place.right - place.left,
                              place.bottom - place.top, nullptr, nullptr, wc.hInstance, nullptr);
    // Lets the creation and show messages run before the test inspects the window.
    PumpFor(100);
}

TestWindow::~TestWindow() {
    if (IsWindow(window_)) DestroyWindow(window_);
    // Unregistering lets a later TestWindow register the same class name again.
    UnregisterClassW(className_.c_str(), GetModuleHandleW(nullptr));
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    int n = GetClassNameW(window, name, 256);
    // GetClassNameW returns 0 on failure, giving an empty name.
    return std::wstring(name, static_cast<size_t>(std::max(n, 0)));
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT, since GetWindowText does not read the text of another process's edit box.
    DWORD_PTR length = 0;
    // SMTO_ABORTIFHUNG with a 2-second limit keeps a hung window from stalling the test; on
    // failure length stays 0.
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
    // One extra character for the terminating null that WM_GETTEXT writes; copied excludes it, so
    // the resize drops it.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        2000, &copied);
    text.resize(copied);
    return text;
}

std::wstring MessageBoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

bool MessageBoxHasIcon(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            return true;
    return false;
}

// Posted, not sent, so the test does not wait for the box's process to handle the click.
void PressOk(HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

std::wstring SectionPath(const std::wstring& section) { return std::wstring(kApplicationKey) + L"\\" + section; }

// Deletes the whole application key with every section; the result is not checked, so an absent
// key is fine.
void ClearStore() { RegDeleteTreeW(HKEY_CURRENT_USER, kApplicationKey); }

void WriteSetting(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    // The size is in bytes and includes the terminating null, as REG_SZ needs; RegSetKeyValueW
    // creates the section key if it does not exist.
    RegSetKeyValueW(HKEY_CURRENT_USER, SectionPath(section).c_str(), key.c_str(), REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

std::optional<std::wstring> ReadSetting(const std::wstring& section, const std::wstring& key) {
    wchar_t value[4096];
    DWORD size = sizeof value;
    // Values of any type other than REG_SZ, or longer than the 4096-character buffer, give
    // nullopt.
    if (RegGetValueW(HKEY_CURRENT_USER, SectionPath(section).c_str(), key.c_str(), RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

RawSection RawSnapshot(const std::wstring& section) {
    RawSection values;
    HKEY raw;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS)
        return values;
    UniqueKey key(raw);
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        // The lengths are reset on each pass because RegEnumValueW overwrites them; 16384
        // characters holds the longest value name the registry allows, plus its null.
        DWORD nameLength = 16384, type = 0, size = 0;
        // The first call asks only for each value's size, so the second can read it into a buffer
        // of exactly that size; enumeration stops at the first index that fails.
        if (RegEnumValueW(key.get(), i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        RawValue v{type, std::vector<BYTE>(size)};
        RegQueryValueExW(key.get(), name, nullptr, &type, v.data.data(), &size);
        values.emplace(std::wstring(name, nameLength), v);
    }
    return values;
}

std::vector<std::pair<std::wstring, std::wstring>> SectionSnapshot(const std::wstring& section) {
    std::vector<std::pair<std::wstring, std::wstring>> values;
    for (const auto& [name, v] : RawSnapshot(section)) {
        // The unnamed default value is skipped.
        if (name.empty()) continue;
        // Every value's bytes are read as UTF-16 whatever their type; trailing nulls are stripped
        // so "abc" with or without its terminator compares equal.
        std::wstring value(reinterpret_cast<const wchar_t*>(v.data.data()), v.data.size() / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        values.emplace_back(name, value);
    }
    return values;  // a map's order: by name
}

Screenshot CaptureDC(HDC dc, int width, int height, int left, int top) {
    Screenshot shot;
    shot.Width = width;
    shot.Height = height;
    shot.Pixels.resize(static_cast<size_t>(width) * height);
    void* bits = nullptr;
    UniqueBitmap dib = CreateTopDownDib(dc, width, height, bits);
    UniqueDC memory(CreateCompatibleDC(dc));
    HGDIOBJ old = SelectObject(memory.get(), dib.get());
    BitBlt(memory.get(), 0, 0, width, height, dc, left, top, SRCCOPY);
    // GdiFlush makes GDI finish writing the DIB's bits before they are read.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    // The top byte is cleared so pixels compare by colour alone: 0xFF123456 becomes 0x123456.
    for (size_t i = 0; i < shot.Pixels.size(); ++i) shot.Pixels[i] = p[i] & 0x00FFFFFF;
    // The old bitmap is selected back so the DIB is no longer selected into the memory DC when
    // both are destroyed.
    SelectObject(memory.get(), old);
    return shot;
}

Screenshot CaptureScreen() {
    WindowDC screen(nullptr);
    return CaptureDC(screen.get(), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

Screenshot CaptureVirtualScreen() {
    WindowDC screen(nullptr);
    // The virtual screen's origin can be negative when monitors lie left of or above the primary
    // one, so it is passed as the source corner.
    return CaptureDC(screen.get(), GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                     GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN));
}

void MovePointer(int x, int y) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute moves use 0 to 65535 across the primary screen: on a 1920-pixel-wide screen, x 1919
    // maps to 65535.
    in.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

void PressKey(WORD key, WORD held) {
    std::vector<INPUT> in;
    auto add = [&](WORD vk, DWORD flags) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.dwFlags = flags;
        in.push_back(i);
    };
    // held, when nonzero, is pressed before the key and released after it; all events go in one
    // SendInput so no other input falls between them.
    if (held) add(held, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (held) add(held, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof in[0]);
}

HWND FocusIn(HWND window) {
    GUITHREADINFO info{sizeof info};
    // Asks the window's own GUI thread for its focus, which can be in another process; null if the
    // query fails.
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

void Click() {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Clicks wherever the pointer already is.
    SendInput(2, in, sizeof in[0]);
}

void TypeText(const std::wstring& text) {
    std::vector<INPUT> in;
    for (wchar_t c : text)
        for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT i{};
            i.type = INPUT_KEYBOARD;
            i.ki.wScan = c;
            // KEYEVENTF_UNICODE sends each UTF-16 unit as a down and an up packet with no virtual
            // key.
            i.ki.dwFlags = KEYEVENTF_UNICODE | up;
            in.push_back(i);
        }
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof in[0]);
}

HWND WaitFor(const std::function<HWND()>& find, DWORD ms) {
    DWORD start = GetTickCount();
    // A do-while, so find runs at least once even when ms is 0.
    do {
        if (HWND found = find()) return found;
        PumpFor(20);
    } while (GetTickCount() - start < ms);
    return nullptr;
}

void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    do {
        MSG m;
        // Empties this thread's whole queue before each 5-millisecond sleep; a zero ms still pumps
        // once.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

}  // namespace zarnek::testing
