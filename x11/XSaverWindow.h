#pragma once
// The rain in an X window: its own full-screen window, the root window or a window it is given.
// The window chooses where to draw, hears X events, the DPMS state and the stop signals, and
// shows frames (through shared memory where the server can attach it); the run itself, its
// scene, pacing and threads, is the RunDriver's.

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/Options.h"
#include "model/Random.h"
#include "model/TickClock.h"
#include "saver/FrameRate.h"
#include "saver/RunDriver.h"
#include "saver/SurfaceRecipe.h"
#include "surface/VisualFormat.h"

namespace zarnek {

class ShownImages;

// Milliseconds of the monotonic clock.
double MonotonicMs();

class XSaverWindow final : private RunHost {
public:
    // Raises OptionError when the given window does not exist, when -visual names none of the
    // screen's, or when the window's visual is not a TrueColor one the program draws on.
    XSaverWindow(Display* display, const ProgramOptions& options, std::shared_ptr<const GlyphSource> glyphs);
    ~XSaverWindow() override;
    XSaverWindow(const XSaverWindow&) = delete;
    XSaverWindow& operator=(const XSaverWindow&) = delete;

    // Runs until input in its own window, the destruction of the window it draws on, or `stopFd`
    // becoming readable (a signal). Raises the run's errors (the scene's and std::bad_alloc).
    void Run(int stopFd);

    // Ends the process at once with `code`, leaving whatever the run still holds (a scene of
    // millions of streams, a frame or a set-up still at work) to the end of the process. The
    // server lets go of the windows and shared images of a connection that ends.
    [[noreturn]] static void EndProcess(int code);

private:
    class MonotonicTicks : public TickClock {
    public:
        uint32_t Now() override;
    };
    void SelectEvents();
    void HandlePending();
    // Whether the run was stopped, or a stop signal is waiting.
    bool Stopping();
    void Handle(const XEvent& e);
    void RootResized(const XEvent& e);
    double DisplayScale();
    void Stop();
    void CheckDisplayPower(double now);
    void ShowFrameRate();

    // What the run asks of its window.
    double Now() override;
    void WaitForEvents(double due) override;
    void Wake() override;
    int32_t ClientWidth() override { return width_; }
    int32_t ClientHeight() override { return height_; }
    std::vector<MonitorArea> Monitors() override;
    SurfaceFactory SurfaceMaker() override;
    void Present(DrawSurface& back, int32_t left, int32_t top, bool whole) override;
    void FillBlack(const PixelRect& area) override;
    void BackBufferGone() override;

    Display* display_;
    const ProgramOptions& options_;
    const std::shared_ptr<const GlyphSource> glyphs_;
    int screen_;
    Window window_ = 0;
    bool ownWindow_ = false;
    std::optional<VisualFormat> format_;
    GC gc_ = nullptr;
    GC fpsGc_ = nullptr;
    XFontStruct* font_ = nullptr;  // for -fps
    FrameRate rate_;
    Cursor blankCursor_ = 0;
    Atom deleteWindow_ = 0;
    int width_ = 0, height_ = 0;
    // A window of its own and the root window follow the monitors; a given window is one rain.
    bool followsMonitors_ = false;
    double scale_ = 1;                       // the last display scale the rain can be drawn at
    std::optional<std::string> refusedDpi_;  // the Xft.dpi last said to be refused
    std::unique_ptr<ShownImages> images_;

    // Asked for by events since the last repaint or look, and the frame (FramesShown) it came in.
    bool exposed_ = false, resourcesChanged_ = false;
    std::optional<uint32_t> lastRepaint_, lastResourceLook_;

    int stopFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    bool dpms_ = false;
    double nextPowerCheck_ = 0;

    MonotonicTicks ticks_;
    SeededUniformSource random_;
    std::unique_ptr<RunDriver> run_;
};

}  // namespace zarnek
