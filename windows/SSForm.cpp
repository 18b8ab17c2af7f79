#include "windows/SSForm.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstring>
#include <system_error>
#include <utility>

#include "common/MessageTexts.h"
#include "common/Numeric.h"
#include "common/Settings.h"
#include "saver/FramePacer.h"
#include "common/GlyphCodes.h"
#include "common/LetterColors.h"
#include "saver/GlyphRecipe.h"
#include "saver/SurfaceRecipe.h"
#include "windows/GdiGlyphRaster.h"
#include "windows/ProcessState.h"
#include "windows/WideText.h"
#include "windows/WinMonitors.h"
#include "windows/modWindowSetting.h"
#include "windows/resource.h"

namespace zarnek {
namespace {

// The run's error, and the settings that the dialog would repair: a value that the saver cannot
// draw with lies outside the dialog's ranges.
void ShowRunError(const std::exception& error) {
    const std::string outside = OutsideDialogText(SaverSettings);
    const std::wstring text = Widen(RunErrorText(error, "\r\n") + (outside.empty() ? "" : "\r\n" + outside));
    MessageBoxW(nullptr, text.c_str(), Widen(kErrorCaption).c_str(), MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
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

// The rain's glyphs on a strip: the decoded atlases stretched by GDI to cells up to their own
// 16 x 16, at larger cells drawn from the carried fonts at the cell's size; the letters the
// atlases lack (own letters, message letters) drawn from fonts at any size; all of them in the
// letter colour. Where the carried fonts cannot be loaded, the atlases are stretched at any size.
class RainGlyphs final : public GlyphSource {
public:
    RainGlyphs(std::shared_ptr<const PictureBox> hilight, std::shared_ptr<const PictureBox> normal,
               std::shared_ptr<const CarriedGlyphFonts> fonts, std::vector<std::pair<uint8_t, char32_t>> fontCells,
               std::optional<Rgb> colour)
        : hilight_(std::move(hilight)),
          normal_(std::move(normal)),
          fonts_(std::move(fonts)),
          fontCells_(std::move(fontCells)),
          colour_(colour) {}

    void DrawStrip(DrawSurface& strip, int32_t width, int32_t height, bool hilight,
                   const std::shared_ptr<SurfaceComposer>&) const override {
        const int32_t cellWidth = width / 50, cellHeight = height / 8;
        const bool fromFonts = fonts_->Loaded() && DrawnFromFonts(cellWidth, cellHeight);
        if (!fromFonts) {
            const PictureBox& picture = hilight ? *hilight_ : *normal_;
            strip.DrawPictureDC(strip.DC(), 0, 0, width, height, picture.DC(), 0, 0, picture.Width(),
                                picture.Height(), SRCCOPY, 255);
        }
        std::vector<std::pair<uint8_t, char32_t>> cells = fromFonts ? PictureCells() : decltype(cells){};
        cells.insert(cells.end(), fontCells_.begin(), fontCells_.end());
        const PixelView& pixels = static_cast<clsDC&>(strip).Pixels();  // made by SurfaceMaker
        GdiFlush();
        if (!cells.empty() && fonts_->Loaded()) {
            const GdiGlyphRaster raster;
            DrawGlyphCells(pixels, cellWidth, cellHeight, hilight, raster, cells);
        }
        if (colour_) LetterColoring(*colour_).Apply(pixels, hilight);
    }

private:
    std::shared_ptr<const PictureBox> hilight_, normal_;
    std::shared_ptr<const CarriedGlyphFonts> fonts_;
    std::vector<std::pair<uint8_t, char32_t>> fontCells_;
    std::optional<Rgb> colour_;
};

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
    : PicNormalString(std::make_shared<PictureBox>(DecodeImageResource(IDR_ATLAS_NORMAL, "normal glyph picture"))),
      PicHilightString(
          std::make_shared<PictureBox>(DecodeImageResource(IDR_ATLAS_HILIGHT, "highlight glyph picture"))),
      glyphFonts_(std::make_shared<CarriedGlyphFonts>()) {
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
    if (msg == framesShownMessage_) return run_ ? run_->FramesShown() : 0;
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
            // Monitors added, removed, resized or turned: the run sets up new scenes between two frames.
            if (!IsPreview) {
                CoverVirtualScreen();
                if (run_) run_->Resized();
            }
            break;
        case WM_DPICHANGED:
            // A monitor's scale changed: the glyphs follow it. The window keeps covering every monitor
            // instead of taking the size Windows suggests.
            if (!IsPreview && run_) run_->Resized();
            return 0;
        case WM_POWERBROADCAST:
            OnPowerBroadcast(wParam, lParam);
            return TRUE;
        case WM_WTSSESSION_CHANGE:
            OnSessionChange(wParam);
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_DESTROY:
            // A preview whose host goes away is destroyed without being asked to close.
            sessionNotice_.reset();
            displayNotice_.reset();
            Release();
            return 0;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

// The window goes at once; what the run still has to let go of, a scene of millions of streams
// or a set-up under way, goes after it.
void SSForm::Stop() {
    if (run_) run_->Stop();
    if (!IsPreview) ShowWindow(hwnd_, SW_HIDE);
}

void SSForm::OnInput() {
    if (!IsPreview) Stop();
}

void SSForm::OnMouseMove(double x, double y) {
    if (IsPreview || !run_) return;
    if (run_->PointerMoved(RoundToInt32(x), RoundToInt32(y))) Stop();
}

// The display's state comes as a setting of the power manager: 0 off, 1 on, 2 dimmed (still seen).
void SSForm::OnPowerBroadcast(WPARAM event, LPARAM lParam) {
    switch (event) {
        case PBT_POWERSETTINGCHANGE: {
            const auto* notice = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
            if (!notice || notice->PowerSetting != GUID_CONSOLE_DISPLAY_STATE) return;
            DWORD state;
            if (notice->DataLength < sizeof state) return;
            std::memcpy(&state, notice->Data, sizeof state);
            OnRestNotice(RestReason::DisplayOff, state == 0);
            return;
        }
        case PBT_APMSUSPEND:
            OnRestNotice(RestReason::Suspended, true);
            return;
        case PBT_APMRESUMEAUTOMATIC:  // every resume, also one that no user started
        case PBT_APMRESUMESUSPEND:
            OnRestNotice(RestReason::Suspended, false);
            return;
    }
}

void SSForm::OnSessionChange(WPARAM event) {
    switch (event) {
        case WTS_SESSION_LOCK:
        case WTS_SESSION_UNLOCK:
            OnRestNotice(RestReason::SessionLocked, event == WTS_SESSION_LOCK);
            return;
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT:
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT:
            OnRestNotice(RestReason::SessionDisconnected,
                         event == WTS_CONSOLE_DISCONNECT || event == WTS_REMOTE_DISCONNECT);
            return;
    }
}

void SSForm::OnRestNotice(RestReason reason, bool holds) {
    if (IsPreview || !run_) return;  // the preview lives in a visible dialog: it never rests
    run_->RestNotice(reason, holds);
}

// Only the full-screen run rests. Windows reports the display's state at once on registering.
void SSForm::ListenForRestNotices() {
    displayNotice_.reset(RegisterPowerSettingNotification(hwnd_, &GUID_CONSOLE_DISPLAY_STATE,
                                                          DEVICE_NOTIFY_WINDOW_HANDLE));
    if (WTSRegisterSessionNotification(hwnd_, NOTIFY_FOR_THIS_SESSION)) sessionNotice_.reset(hwnd_);
}

void SSForm::OnFocus() {
    if (IsWindowVisible(hwnd_)) SetFocus(DummyText);
}

void SSForm::OnPaint() {
    // Frames show only what changed: whatever else overwrote the window is repaired here, in full.
    PAINTSTRUCT ps;
    paintDC_ = BeginPaint(hwnd_, &ps);
    if (run_) run_->Exposed();
    EndPaint(hwnd_, &ps);
    paintDC_ = nullptr;
}

void SSForm::OnClose() {
    if (closing_) return;
    closing_ = true;
    Stop();
    Pump();
    Release();
    DestroyWindow(hwnd_);
}

void SSForm::Release() {
    if (released_) return;
    released_ = true;
    if (run_) run_->Release();  // a frame at work keeps what it uses: the process ends under it (InitSS)
}

void SSForm::Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            if (run_) run_->Stop();
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The run exists before the first look at the window's messages: every input counts.
void SSForm::StartRun(RunKind kind) {
    // The messages as the model takes them, one glyph code a letter; the letters the atlases lack
    // take free codes, drawn from fonts. Reading the settings has refused letters that do not fit.
    const GlyphCodes codes(SaverSettings.OwnLetters, MessageList);
    fontCells_ = codes.FontCodes();
    codedMessages_ = codes.Coded(MessageList);
    run_ = std::make_unique<RunDriver>(static_cast<RunHost&>(*this), ticks_, ProcessRandom, SaverSettings, kind,
                                       codedMessages_);
}

int SSForm::InitFull() {
    StartRun(RunKind{false, IsWin95});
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
    ListenForRestNotices();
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
    StartRun(RunKind{true, IsWin95});
    UpdateWindow(hwnd_);
    Pump();
    return InitSS();
}

int SSForm::InitSS() {
    if (released_) return 0;  // closed by the system while starting: nothing left to run
    auto end = RunDriver::End::Stopped;
    try {
        if (run_->SetUp()) {
            if (!IsPreview) ShowCursor(FALSE);
            end = run_->DrawLoop();
            if (!IsPreview) ShowCursor(TRUE);
        }
    } catch (const std::exception& e) {
        ShowRunError(e);
        return 1;
    }
    if (IsWindow(hwnd_) && !closing_) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    // A frame left half-way still works on the scene on the run's worker: rather than wait for
    // it, or tear down what it uses, the process ends under it, the window already gone.
    if (end == RunDriver::End::FrameLeftRunning) TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

// The tick count moves in steps of a timer tick, and a wait measured with it would end late by
// part of one.
double SSForm::Now() { return NowMs(); }

// Pumps only when a message is there: under Wine every look into an empty queue is a round trip
// to its server, and the queue's masks set for a look are set back for the next wait.
void SSForm::WaitForEvents(double due) {
    // A stored Speed gives at most some twelve days; the bound keeps any wait clear of INFINITE.
    const DWORD ms = due == kForever ? INFINITE : static_cast<DWORD>(WaitMs(due, NowMs(), INFINITE - 1));
    const HANDLE wake = wake_.get();
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &wake, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_FAILED) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    if (woken == WAIT_OBJECT_0 + 1) Pump();
}

void SSForm::Wake() { SetEvent(wake_.get()); }

int32_t SSForm::ClientWidth() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    return client.right - client.left;
}

int32_t SSForm::ClientHeight() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    return client.bottom - client.top;
}

// The preview is on no monitor of its own.
std::vector<MonitorArea> SSForm::Monitors() {
    if (IsPreview) return {};
    return ReadMonitors(hwnd_);
}

// Runs off the window's thread and may outlive the window: a window already gone only leaves the
// bitmaps without a context to match, which a 32-bit section does not need.
SurfaceFactory SSForm::SurfaceMaker() {
    return SurfaceRecipe(
        [window = hwnd_](const std::shared_ptr<SurfaceComposer>& composer, const SurfaceRequest& asked) {
            auto surface = std::make_shared<clsDC>(composer);
            surface->CreateBitMap(window, asked.Width, asked.Height);
            if (asked.BackBuffer) surface->Clear(0);
            surface->EnableAlphaBlending = asked.AlphaBlending;  // already off on Windows 95
            return surface;
        },
        std::make_shared<RainGlyphs>(PicHilightString, PicNormalString, glyphFonts_,
                                     fontCells_,
                                     ParseRgb(SaverSettings.LetterColor)));
}

void SSForm::Present(DrawSurface& back, int32_t left, int32_t top, bool whole) {
    auto& buffer = static_cast<clsDC&>(back);  // made by MakeSurfaces
    if (paintDC_) return buffer.Flip(paintDC_, left, top);
    WindowDC front(hwnd_);
    if (whole)
        buffer.Flip(front.get(), left, top);
    else
        buffer.FlipChanged(front.get(), left, top);
}

// A paint has erased the whole client area already.
void SSForm::FillBlack(const PixelRect& area) {
    if (paintDC_) return;
    const RECT r{area.Left, area.Top, area.Right, area.Bottom};
    FillRect(WindowDC(hwnd_).get(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace zarnek
