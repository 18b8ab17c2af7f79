#include "saver/SSForm.h"

#include <commctrl.h>
#include <windowsx.h>

#include "assets/resource.h"
#include "model/Numeric.h"
#include "saver/SceneMath.h"
#include "startup/ProcessState.h"
#include "startup/WideText.h"
#include "startup/modWindowSetting.h"

namespace zarnek {
namespace {

void ShowRunError(const std::string& description) {
    std::wstring text = L"Error - InitSS\r\n" + Widen(description);
    MessageBoxW(nullptr, text.c_str(), L"エラー", MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
}

constexpr UINT kPointerDown = 0x0246;  // WM_POINTERDOWN: a touch or pen contact, from Windows 8 on

// What ends a full-screen run as a click does: a key, any mouse button, the wheel turned either way
// or tilted, a touch or pen contact.
bool EndsARun(UINT msg) {
    switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case kPointerDown:
            return true;
    }
    return false;
}

}  // namespace

void SSForm::RegisterWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{sizeof wc};
        wc.lpfnWndProc = &ObjectWindowProc<SSForm>;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(IDI_PROGRAM));
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

SSForm::SSForm()
    : PicNormalString(DecodeImageResource(IDR_ATLAS_NORMAL, "normal glyph picture")),
      PicHilightString(DecodeImageResource(IDR_ATLAS_HILIGHT, "highlight glyph picture")) {
    RegisterWindowClass();
    // Not in the task bar, no border; shown and placed by the start methods.
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
    DummyText = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 100, 20, hwnd_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowSubclass(DummyText, &SSForm::DummyTextProc, 1, reinterpret_cast<DWORD_PTR>(this));
    OnLoad();
}

SSForm::~SSForm() {
    Release();
    if (IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void SSForm::OnLoad() {
    // Just beyond the top-left corner: invisible, but able to hold the focus.
    RECT r;
    GetWindowRect(DummyText, &r);
    SetWindowPos(DummyText, nullptr, -(r.right - r.left), -(r.bottom - r.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT CALLBACK SSForm::DummyTextProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self) {
    // Keys and the wheel go to the window with the focus, which is this one.
    if (EndsARun(msg)) reinterpret_cast<SSForm*>(self)->OnInput();
    const LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
    // The box lies out of sight: its caret would only wake the run twice a second to blink.
    if (msg == WM_SETFOCUS) HideCaret(hwnd);
    return result;
}

LRESULT SSForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (EndsARun(msg)) OnInput();
    switch (msg) {
        case WM_MOUSEMOVE:
            OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_SETFOCUS:
            OnFocus();
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_DISPLAYCHANGE:
            // Monitors added, removed or resized: the frame loop follows between two frames.
            if (!IsPreview) displayChanged_ = true;
            break;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_DESTROY:
            // A preview whose host goes away is destroyed without being asked to close.
            StopRequested = true;
            Release();
            return 0;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

void SSForm::OnInput() {
    if (!IsPreview) StopRequested = true;
}

void SSForm::OnMouseMove(double x, double y) {
    if (IsPreview) return;
    if (x == LastMouseX && y == LastMouseY) return;
    LastMouseX = RoundToInt32(x);
    LastMouseY = RoundToInt32(y);
    if (MouseMoveCount >= 3)
        StopRequested = true;
    else
        ++MouseMoveCount;
}

void SSForm::OnFocus() {
    if (IsWindowVisible(hwnd_)) SetFocus(DummyText);
}

void SSForm::OnPaint() {
    // Frames show only what changed: whatever else overwrote the window is repaired here, in full.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (BackBuffer) BackBuffer->Flip(dc, bufferLeft_, bufferTop_);
    EndPaint(hwnd_, &ps);
}

void SSForm::OnClose() {
    if (closing_) return;
    closing_ = true;
    StopRequested = true;
    Pump();
    Release();
    DestroyWindow(hwnd_);
}

void SSForm::Release() {
    if (released_) return;
    released_ = true;
    scene_.reset();
    BackBuffer.reset();
}

void SSForm::Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            StopRequested = true;
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

int SSForm::InitFull() {
    UpdateWindow(hwnd_);
    Pump();
    CoverVirtualScreen();
    UpdateWindow(hwnd_);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetWindowTextW(hwnd_, kFullScreenTitle);
    Pump();
    SetFocus(DummyText);
    if (SaverSettings.MostTopWindow)
        SetTopMost(hwnd_);
    else
        SetTop(hwnd_);
    SetForeground(hwnd_);
    Pump();
    return InitSS();
}

// Every monitor, not just the primary: the virtual screen may begin left of or above it. The old
// picture is not kept: frames copy only what changed, so the next paint must show the new scene
// in full.
void SSForm::CoverVirtualScreen() {
    SetWindowPos(hwnd_, nullptr, GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

int SSForm::InitPreview() {
    SetWindowTextW(hwnd_, kPreviewTitle);
    IsPreview = true;
    UpdateWindow(hwnd_);
    Pump();
    return InitSS();
}

SceneSurfaces SSForm::MakeSurfaces(const SceneGeometry& g, const SaverSettingsRecord& run) {
    // The three surfaces draw glyphs among themselves on their pixels.
    auto composer = std::make_shared<SurfaceComposer>();
    BackBuffer = std::make_shared<clsDC>(composer);
    BackBuffer->CreateBitMap(hwnd_, g.BuffWid, g.BuffHei);
    BackBuffer->Clear(0);
    BackBuffer->EnableAlphaBlending = run.Alpha;  // already off on Windows 95

    auto hilight = std::make_shared<clsDC>(composer);
    hilight->CreateBitMap(hwnd_, g.StripWid, g.StripHei);
    auto normal = std::make_shared<clsDC>(composer);
    normal->CreateBitMap(hwnd_, g.StripWid, g.StripHei);
    for (auto [strip, picture] : {std::pair{hilight.get(), &PicHilightString}, std::pair{normal.get(), &PicNormalString}})
        strip->DrawPictureDC(strip->DC(), 0, 0, g.StripWid, g.StripHei, picture->DC(), 0, 0, picture->Width(),
                             picture->Height(), SRCCOPY, 255);
    return {BackBuffer, hilight, normal};
}

int SSForm::InitSS() {
    if (released_) return 0;  // closed by the system while starting: nothing left to run
    try {
        BuildScene();
        if (!IsPreview) ShowCursor(FALSE);
        DrawLoop();
        if (!IsPreview) ShowCursor(TRUE);
    } catch (const std::bad_alloc&) {
        ShowRunError("Out of memory");
        return 1;
    } catch (const std::exception& e) {
        ShowRunError(e.what());
        return 1;
    }
    if (IsWindow(hwnd_) && !closing_) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    return 0;
}

// A new scene for the client area as it is now; the old one goes first, so the two are never
// held at once.
void SSForm::BuildScene() {
    scene_.reset();
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int32_t W = client.right - client.left, H = client.bottom - client.top;
    scene_ = std::make_unique<Scene>(
        SaverSettings, RunKind{IsPreview, IsWin95}, MessageList, W, H,
        [this](const SceneGeometry& g, const SaverSettingsRecord& run) { return MakeSurfaces(g, run); },
        ProcessRandom, clock_);
    bufferLeft_ = CentringOffset(W, BackBuffer->BuffWid());
    bufferTop_ = CentringOffset(H, BackBuffer->BuffHei());
}

void SSForm::DrawLoop() {
    while (!StopRequested) {
        if (displayChanged_) {
            displayChanged_ = false;
            CoverVirtualScreen();
            BuildScene();
        }
        const uint32_t t0 = GetTickCount();
        BackBuffer->BeginFrame();
        scene_->Frame();
        BackBuffer->EndFrame();
        {
            WindowDC front(hwnd_);
            BackBuffer->FlipChanged(front.get(), bufferLeft_, bufferTop_);
        }
        // Messages that came during the frame are pumped at once by the wait, before it sleeps.
        // A close in a pump releases every object of the run: the loop touches none of them again.
        WaitTicks(FrameWait(scene_->Settings().Speed, TickDiff(GetTickCount(), t0)));
    }
}

// Pumps only when a message is there: under Wine every look into an empty queue is a round trip
// to its server, and the queue's masks set for a look are set back for the next wait.
void SSForm::WaitTicks(int32_t ms) {
    const uint32_t start = GetTickCount();
    int64_t elapsed = 0;
    for (;;) {
        const DWORD rest = elapsed < ms ? static_cast<DWORD>(ms - elapsed) : 0;
        if (MsgWaitForMultipleObjectsEx(0, nullptr, rest, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT) return;
        Pump();
        if (StopRequested) return;
        elapsed = TickDiff(GetTickCount(), start);
        if (elapsed >= ms) return;
    }
}

}  // namespace zarnek
