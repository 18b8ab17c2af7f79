#pragma once
// The window that shows the rain, over the whole screen or inside the preview: its start, its
// input rules, the pacing of the scene's frames and their copy to the screen.

#include <windows.h>

#include <memory>

#include "model/TickClock.h"
#include "saver/FrameThread.h"
#include "saver/Scene.h"
#include "surface/clsDC.h"
#include "win32/WindowProcedure.h"

namespace zarnek {

class SSForm {
public:
    static constexpr wchar_t kClassName[] = L"ZarnekStyleSSForm";
    static constexpr wchar_t kFullScreenTitle[] = L"ZarnekStyleSSMainForm";
    static constexpr wchar_t kPreviewTitle[] = L"ZarnekStyleSSPreview";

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

    void CoverVirtualScreen();
    int InitSS();
    bool BuildScene();
    void DrawLoop();
    bool RunFrame();
    void WaitTicks(int32_t ms);
    void Pump();
    void PumpWaiting();

    // Decoded before the window exists, so a broken picture leaves no window behind. Shared with
    // the thread that fills the glyph strips, which may outlive the window.
    std::shared_ptr<const PictureBox> PicNormalString;
    std::shared_ptr<const PictureBox> PicHilightString;
    HWND hwnd_ = nullptr;
    HWND DummyText = nullptr;

    TickCount clock_;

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
