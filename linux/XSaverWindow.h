#pragma once
// The rain in an X window: its own full-screen window, the root window or a window it is given.
// Frames show only what changed (through shared memory where the server offers it), keep time
// as the Windows program's do, and stop, with the model's clock, while nobody can see them.

#include <X11/Xlib.h>

#include <memory>

#include "linux/JpegImage.h"
#include "linux/Options.h"
#include "model/Random.h"
#include "model/TickClock.h"
#include "saver/RunClock.h"
#include "saver/Scene.h"
#include "surface/PixelSurface.h"

namespace zarnek {

class XImageBuffer;

// Milliseconds of the monotonic clock.
double MonotonicMs();

class XSaverWindow {
public:
    struct Atlases {
        JpegImage Normal, Hilight;
    };

    // Raises OptionError when the given window does not exist or has a visual the program does not
    // draw on (anything but 24-bit true colour).
    XSaverWindow(Display* display, const ProgramOptions& options, const Atlases& atlases);
    ~XSaverWindow();
    XSaverWindow(const XSaverWindow&) = delete;
    XSaverWindow& operator=(const XSaverWindow&) = delete;

    // Runs until input in its own window, the destruction of the window it draws on, or `stopFd`
    // becoming readable (a signal). Raises the run's errors (the scene's and std::bad_alloc).
    void Run(int stopFd);

private:
    class MonotonicTicks : public TickClock {
    public:
        uint32_t Now() override;
    };

    void OpenOwnWindow();
    void SelectEvents();
    void BuildScene();
    void Handle(const XEvent& e);
    void OnMouseMove(int x, int y);
    void CheckDisplayPower(double now);
    void Rest(RestReason reason, bool holds);
    void DrawFrame();
    // The back buffer's rectangles to the window, and black around the buffer when `margins`.
    void Show(const std::vector<PixelRect>& rects, bool margins);
    void ShowAll();

    Display* display_;
    const ProgramOptions& options_;
    const Atlases& atlases_;
    int screen_;
    Window window_ = 0;
    bool ownWindow_ = false;
    GC gc_ = nullptr;
    Cursor blankCursor_ = 0;
    Atom deleteWindow_ = 0;
    int width_ = 0, height_ = 0;
    bool sizeChanged_ = false;
    bool repaint_ = false;

    MonotonicTicks ticks_;
    RunClock clock_{ticks_};
    SeededUniformSource random_;
    std::unique_ptr<Scene> scene_;
    std::shared_ptr<PixelSurface> BackBuffer;
    std::shared_ptr<XImageBuffer> image_;
    int32_t bufferLeft_ = 0, bufferTop_ = 0;

    bool StopRequested = false;
    int32_t MouseMoveCount = 0;
    int32_t LastMouseX = 0, LastMouseY = 0;
    bool dpms_ = false;
    double nextPowerCheck_ = 0;
};

}  // namespace zarnek
