#pragma once
// One owner per OS handle, for every part of the program that holds one (start-up, the saver
// window, the surfaces, the settings dialog, the Windows tests): a move-only wrapper that frees
// its handle exactly once.

#include <windows.h>

#include <cstdint>
#include <utility>

namespace zarnek {

template <typename T, auto Free>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, T{})) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, T{}));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    T get() const { return handle_; }
    explicit operator bool() const { return handle_ != T{}; }
    void reset(T handle = T{}) {
        if (handle_ != T{}) Free(handle_);
        handle_ = handle;
    }

private:
    T handle_{};
};

namespace detail {
inline void FreeDC(HDC dc) { DeleteDC(dc); }
inline void FreeGdiObject(HGDIOBJ object) { DeleteObject(object); }
inline void FreeKey(HKEY key) { RegCloseKey(key); }
inline void FreeKernelHandle(HANDLE handle) { CloseHandle(handle); }
inline void FreeIcon(HICON icon) { DestroyIcon(icon); }
inline void FreeFontResource(HANDLE fonts) { RemoveFontMemResourceEx(fonts); }
}  // namespace detail

using UniqueDC = UniqueHandle<HDC, detail::FreeDC>;
using UniqueBitmap = UniqueHandle<HBITMAP, detail::FreeGdiObject>;
using UniqueFont = UniqueHandle<HFONT, detail::FreeGdiObject>;
using UniqueBrush = UniqueHandle<HBRUSH, detail::FreeGdiObject>;
using UniqueKey = UniqueHandle<HKEY, detail::FreeKey>;
using UniqueKernelHandle = UniqueHandle<HANDLE, detail::FreeKernelHandle>;
using UniqueIcon = UniqueHandle<HICON, detail::FreeIcon>;
// Fonts added for this process alone (AddFontMemResourceEx).
using UniqueFontResource = UniqueHandle<HANDLE, detail::FreeFontResource>;

// A 32-bit top-down DIB section, whose pixels the program can reach at `bits` (null with no
// bitmap), one 0x00RRGGBB value per pixel, row by row.
inline UniqueBitmap CreateTopDownDib(HDC dc, int32_t width, int32_t height, void*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bits = nullptr;
    return UniqueBitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

// A window's device context, released back to the window.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

}  // namespace zarnek
