#pragma once
// The rain in an X window: its own full-screen window, the root window or a window it is given.
// The window chooses where to draw, hears X events, the DPMS state and the stop signals, and
// shows frames (through shared memory where the server can attach it); the run itself, its
// scene, pacing and threads, is the RunDriver's.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <optional>
#include <vector>

#include "linux/JpegImage.h"
#include "linux/Options.h"
#include "surface/VisualFormat.h"
#include "model/Random.h"
#include "model/TickClock.h"
#include "saver/RunDriver.h"

namespace zarnek {

class SharedBytes;
class SharedPixels;

// Milliseconds of the monotonic clock.
double MonotonicMs();

class XSaverWindow final : private RunHost {
public:
    struct Atlases {
        JpegImage Normal, Hilight;
    };

    // Raises OptionError when the given window does not exist, when -visual names none of the
    // screen's, or when the window's visual is not a TrueColor one the program draws on.
    XSaverWindow(Display* display, const ProgramOptions& options, std::shared_ptr<const Atlases> atlases);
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
    // The back buffer as an image the server can read: the buffer itself, or its pixels converted
    // to the visual's layout, changed areas only, when the visual does not take them as they are.
    struct ShownImage {
        std::shared_ptr<const SharedPixels> pixels;
        std::unique_ptr<SharedBytes> converted;
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
        bool shared = false;
    };
    // The frame rate of -fps: frames shown over the last second or so.
    struct FrameRate {
        double since = -1;
        uint32_t framesBefore = 0;  // the run's count when `since` began
        double perSecond = -1;  // none measured yet
    };

    XVisualInfo ChooseVisual() const;
    // Sets format_, or raises OptionError for a visual the program does not draw on.
    void CheckFormat(Visual* visual, int depth);
    void OpenOwnWindow(const XVisualInfo& visual);
    void SelectEvents();
    void HandlePending();
    void Handle(const XEvent& e);
    void RootResized(const XEvent& e);
    void MonitorsMayHaveChanged();
    std::vector<MonitorArea> CurrentMonitors();
    void Stop();
    void CheckDisplayPower(double now);
    // The image of these pixels, made at their first showing; none for an empty buffer.
    ShownImage* Bind(const std::shared_ptr<const void>& pixels);
    XImage* MakeImage(ShownImage& shown, char* data, unsigned width, unsigned height, int bytesPerLine, int segmentId);
    void Unbind(ShownImage& shown);
    void UnbindAll();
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
    void BackBufferGone() override { UnbindAll(); }

    Display* display_;
    const ProgramOptions& options_;
    const std::shared_ptr<const Atlases> atlases_;
    int screen_;
    Window window_ = 0;
    bool ownWindow_ = false;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    std::optional<VisualFormat> format_;
    int scanlinePad_ = 32;
    GC gc_ = nullptr;
    GC fpsGc_ = nullptr;
    XFontStruct* font_ = nullptr;  // for -fps
    FrameRate rate_;
    Cursor blankCursor_ = 0;
    Atom deleteWindow_ = 0;
    int width_ = 0, height_ = 0;
    // A window of its own and the root window follow the monitors; a given window is one rain.
    bool followsMonitors_ = false;
    std::vector<MonitorArea> monitors_;  // as last read, with the scale
    // One image per back buffer, as several scenes show one each; held by pointer, as Xlib keeps
    // the address of each one's segment.
    std::vector<std::unique_ptr<ShownImage>> shown_;

    int stopFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    bool dpms_ = false;
    double nextPowerCheck_ = 0;

    MonotonicTicks ticks_;
    SeededUniformSource random_;
    std::unique_ptr<RunDriver> run_;
};

}  // namespace zarnek
