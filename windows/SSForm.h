#pragma once
// The window that shows the rain, over the whole screen or inside the preview: its start, its
// input rules, the notices that tell whether anybody can see it, and the copy of frames to the
// screen. The run itself, its scene, pacing and threads, is the RunDriver's.

#include <windows.h>
#include <wtsapi32.h>

#include <memory>

#include "model/TickClock.h"
#include "saver/RunDriver.h"
#include "windows/SaverWatch.h"
#include "windows/Win32Handles.h"
#include "windows/GdiGlyphRaster.h"
#include "windows/WindowProcedure.h"
#include "windows/clsDC.h"

namespace zarnek {

class SSForm final : private RunHost {
public:
    static constexpr const wchar_t* kClassName = kSaverClassName;
    static constexpr const wchar_t* kFullScreenTitle = kSaverFullScreenTitle;
    static constexpr const wchar_t* kPreviewTitle = kSaverPreviewTitle;
    // Answered with the number of frames shown, so that pacing and resting can be watched from outside.
    static constexpr const wchar_t* kFramesShownMessage = kSaverFramesShownMessage;

    // Loads the window hidden, with its pictures. Raises ImageError when a
    // glyph picture cannot be decoded.
    SSForm();
    ~SSForm() override;
    SSForm(const SSForm&) = delete;
    SSForm& operator=(const SSForm&) = delete;

    HWND Handle() const { return hwnd_; }

    // Run until the user or the system stops them; the result is the process's exit code.
    int InitFull();
    int InitPreview();

private:
    class TickCount : public TickClock {
        uint32_t Now() override { return GetTickCount(); }
    };
    // The full-screen window's registrations for the notices that tell whether anybody can see it.
    using PowerNotice = UniqueHandle<HPOWERNOTIFY, &UnregisterPowerSettingNotification>;
    using SessionNotice = UniqueHandle<HWND, &WTSUnRegisterSessionNotification>;

    static void RegisterWindowClass();
    template <class T>
    friend LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK DummyTextProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    void OnLoad();
    void Stop();
    void OnInput();
    void OnMouseMove(double x, double y);
    void OnFocus();
    void OnPaint();
    void OnClose();
    void Release();
    void OnPowerBroadcast(WPARAM event, LPARAM lParam);
    void OnSessionChange(WPARAM event);
    void OnRestNotice(RestReason reason, bool holds);
    void ListenForRestNotices();

    void CoverVirtualScreen();
    void StartRun(RunKind kind);
    int InitSS();
    void Pump();

    // What the run asks of its window.
    double Now() override;
    void WaitForEvents(double due) override;
    void Wake() override;
    int32_t ClientWidth() override;
    int32_t ClientHeight() override;
    std::vector<MonitorArea> Monitors() override;
    SurfaceFactory SurfaceMaker() override;
    void Present(DrawSurface& back, int32_t left, int32_t top, bool whole) override;
    void FillBlack(const PixelRect& area) override;

    // Decoded before the window exists, so a broken picture leaves no window behind. Shared with
    // the thread that fills the glyph strips, which may outlive the window.
    std::shared_ptr<const PictureBox> PicNormalString;
    std::shared_ptr<const PictureBox> PicHilightString;
    // The glyph fonts, for cells larger than the atlases' and letters they lack; shared as the
    // pictures are.
    std::shared_ptr<const CarriedGlyphFonts> glyphFonts_;
    // The glyph codes of the letters the atlases lack, with their characters, and the messages
    // coded with them, which the run reads for as long as it lives.
    std::vector<std::pair<uint8_t, char32_t>> fontCells_;
    MessageListType codedMessages_;
    HWND hwnd_ = nullptr;
    HWND DummyText = nullptr;

    TickCount ticks_;
    PowerNotice displayNotice_;
    SessionNotice sessionNotice_;
    const UINT framesShownMessage_ = RegisterWindowMessageW(kFramesShownMessage);
    // Set by the run's worker when a frame it ran is done.
    UniqueKernelHandle wake_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    // The context of a paint under way: a whole present in it repairs what was overwritten.
    HDC paintDC_ = nullptr;

    bool IsPreview = false;
    bool closing_ = false;
    bool released_ = false;
    // The run: its scene, clock, pacing and threads. Made by the start methods, before the
    // window's first input, which it counts.
    std::unique_ptr<RunDriver> run_;
};

}  // namespace zarnek
