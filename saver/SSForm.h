#pragma once
// The window that shows the rain, over the whole screen or inside the preview: its start, its
// input rules, the pacing of the scene's frames and their copy to the screen.

#include <windows.h>
#include <wtsapi32.h>

#include <memory>
#include <utility>
#include <vector>

#include "model/TickClock.h"
#include "saver/FrameThread.h"
#include "saver/RunClock.h"
#include "saver/Scene.h"
#include "surface/clsDC.h"
#include "win32/SaverWatch.h"
#include "win32/Win32Handles.h"
#include "win32/WindowProcedure.h"

namespace zarnek {

class SSForm {
public:
    static constexpr const wchar_t* kClassName = kSaverClassName;
    static constexpr const wchar_t* kFullScreenTitle = kSaverFullScreenTitle;
    static constexpr const wchar_t* kPreviewTitle = kSaverPreviewTitle;
    // Answered with the number of frames shown, so that pacing and resting can be watched from outside.
    static constexpr const wchar_t* kFramesShownMessage = kSaverFramesShownMessage;

    // Loads the window hidden, with its pictures. Raises ImageError when a
    // glyph picture cannot be decoded.
    SSForm();
    ~SSForm();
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
    void TakeDeferredNotices();
    void ListenForRestNotices();

    void CoverVirtualScreen();
    int InitSS();
    bool BuildScene();
    void DrawLoop();
    bool RunFrame();
    void WaitUntil(double due);
    void RestUntilSeen();
    void Pump();

    // Decoded before the window exists, so a broken picture leaves no window behind. Shared with
    // the thread that fills the glyph strips, which may outlive the window.
    std::shared_ptr<const PictureBox> PicNormalString;
    std::shared_ptr<const PictureBox> PicHilightString;
    HWND hwnd_ = nullptr;
    HWND DummyText = nullptr;

    TickCount ticks_;
    // The model's clock: it stands still while nobody can see the run.
    RunClock clock_{ticks_};
    bool restEnded_ = false;  // the next frame repaints the whole window and restarts the pacing
    std::vector<std::pair<RestReason, bool>> deferredNotices_;  // came during a frame on the frame thread
    PowerNotice displayNotice_;
    SessionNotice sessionNotice_;
    const UINT framesShownMessage_ = RegisterWindowMessageW(kFramesShownMessage);
    uint32_t framesShown_ = 0;

    bool StopRequested = false;
    bool IsPreview = false;
    int32_t MouseMoveCount = 0;
    std::unique_ptr<Scene> scene_;
    // The scene's back buffer, kept as what the frame is copied from.
    std::shared_ptr<clsDC> BackBuffer;
    // Where the back buffer sits in the client area: centred.
    int32_t bufferLeft_ = 0;
    int32_t bufferTop_ = 0;
    bool displayChanged_ = false;
    int32_t LastMouseX = 0;
    int32_t LastMouseY = 0;

    bool closing_ = false;
    bool released_ = false;

    std::unique_ptr<FrameThread> frames_;
    // A frame's work is under way on the frame thread: nothing but it may touch the scene.
    bool frameRunning_ = false;
    // How long the last frame's work took; -1 before the first of a scene.
    int64_t lastFrameMs_ = -1;
    // A paint came while a frame ran: the whole window is painted again after it.
    bool paintAll_ = false;
};

}  // namespace zarnek
