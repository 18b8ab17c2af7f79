#pragma once
// The window procedure of a window class whose windows each belong to one object of T, passed
// as the creation parameter of CreateWindowExW: the object is kept in the window's user data,
// learns its window (T::hwnd_) at WM_NCCREATE and handles every message from then on
// (T::OnMessage). T makes this its friend.

#include <windows.h>

namespace zarnek {

template <class T>
LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (created) created->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->OnMessage(msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace zarnek
