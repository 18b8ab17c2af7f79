#include "x11/XSaverWindow.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/dpms.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#include "saver/SurfaceRecipe.h"
#include "surface/PixelSurface.h"
#include "x11/ShownImages.h"
#include "x11/VisualAndWindow.h"
#include "x11/XErrorTrap.h"
#include "x11/XMonitors.h"

namespace zarnek {
namespace {

constexpr double kPowerCheckMs = 1000;  // DPMS sends no event when the monitor goes off

}  // namespace

double MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

uint32_t XSaverWindow::MonotonicTicks::Now() {
    return static_cast<uint32_t>(static_cast<uint64_t>(MonotonicMs()));
}

void XSaverWindow::EndProcess(int code) {
    std::fflush(nullptr);
    SharedBytes::HoldSegmentsForever();
    std::_Exit(code);
}

XSaverWindow::XSaverWindow(Display* display, const ProgramOptions& options, std::shared_ptr<const GlyphSource> glyphs)
    : display_(display), options_(options), glyphs_(std::move(glyphs)), screen_(DefaultScreen(display)) {
    random_.Seed(static_cast<uint32_t>(ticks_.Now()));
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category());
    XSetErrorHandler(RecordXError);  // a window destroyed under the program must not end it
    const bool root = options.Root && !options.WindowId;
    followsMonitors_ = !options.WindowId;
    if (options.WindowId) {
        window_ = *options.WindowId;
    } else if (root) {
        window_ = RootWindow(display, screen_);
    } else {
        const XVisualInfo chosen = ChooseVisual(display, screen_, options.Visual);
        FormatOf(display, chosen.visual, chosen.depth);  // before a window is made with it
        const OwnWindow own = OpenOwnWindow(display, screen_, chosen, options);
        window_ = own.Id;
        blankCursor_ = own.BlankCursor;
        deleteWindow_ = own.DeleteWindow;
        ownWindow_ = true;
    }
    XWindowAttributes a{};
    LastXError() = 0;
    if (!XGetWindowAttributes(display, window_, &a) || LastXError()) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window_);
        throw OptionError(std::string("there is no window ") + id);
    }
    if (a.c_class == InputOnly) {
        char text[80];
        std::snprintf(text, sizeof text, "the window 0x%lx is an InputOnly window: it shows nothing to draw on", window_);
        throw OptionError(text);
    }
    const DrawingFormat drawing = FormatOf(display, a.visual, a.depth);
    format_ = drawing.Format;
    width_ = a.width;
    height_ = a.height;
    if (options.ShowFps) {
        font_ = XLoadQueryFont(display, "fixed");
        if (!font_) throw OptionError("-fps: the X server has no font \"fixed\"");
        XGCValues text{};
        text.graphics_exposures = False;
        text.foreground = format_->Pixel(0xFFFFFF);
        text.background = format_->Pixel(0);
        text.font = font_->fid;
        fpsGc_ = XCreateGC(display, window_, GCGraphicsExposures | GCForeground | GCBackground | GCFont, &text);
    }
    // xscreensaver shows an error box for a hack that exits: where no glyph fits, the rain is black.
    run_ = std::make_unique<RunDriver>(static_cast<RunHost&>(*this), ticks_, random_, options_.Settings, RunKind{},
                                       options_.Messages, RunTuning{.BlackWithoutGlyphCell = true});
    // Resting until the window shows. It hears when it becomes viewable (VisibilityNotify) and when
    // it is unmapped itself, but not when an ancestor is.
    if (!root && a.map_state != IsViewable) run_->RestNotice(RestReason::WindowUnmapped, true);
    SelectEvents();
    XGCValues values{};
    values.graphics_exposures = False;
    values.foreground = format_->Pixel(0);
    gc_ = XCreateGC(display, window_, GCGraphicsExposures | GCForeground, &values);
    images_ = std::make_unique<ShownImages>(display, window_, gc_, a.visual, a.depth, *format_, drawing.ScanlinePad);
    int event = 0, error = 0;
    dpms_ = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
    if (ownWindow_) XMapRaised(display, window_);
}

XSaverWindow::~XSaverWindow() {
    run_->Release();
    images_.reset();
    if (gc_) XFreeGC(display_, gc_);
    if (fpsGc_) XFreeGC(display_, fpsGc_);
    if (font_) XFreeFont(display_, font_);
    if (ownWindow_) XDestroyWindow(display_, window_);
    if (blankCursor_) XFreeCursor(display_, blankCursor_);
    XSync(display_, False);
    for (int fd : wakePipe_) close(fd);
}

void XSaverWindow::SelectEvents() {
    const Window root = RootWindow(display_, screen_);
    long mask = StructureNotifyMask | ExposureMask;
    if (window_ != root) mask |= VisibilityChangeMask;
    if (ownWindow_) mask |= KeyPressMask | ButtonPressMask | PointerMotionMask;
    // The root window tells of new monitors and of new resources (Xft.dpi).
    const long rootMask =
        (followsMonitors_ ? StructureNotifyMask : 0) | (options_.Settings.ScaleWithDisplay ? PropertyChangeMask : 0);
    if (window_ == root) mask |= rootMask;
    XSelectInput(display_, window_, mask);
    if (window_ != root && rootMask) XSelectInput(display_, root, rootMask);
}

void XSaverWindow::Run(int stopFd) {
    stopFd_ = stopFd;
    if (run_->SetUp()) run_->DrawLoop();
}

void XSaverWindow::Stop() { run_->Stop(); }

void XSaverWindow::Handle(const XEvent& e) {
    if (e.xany.window == RootWindow(display_, screen_)) {
        // Every change of monitors comes as a ConfigureNotify on the root window, even where the
        // screen keeps its size: xrandr --setmonitor and --delmonitor send no RandR event at all,
        // and a new primary output sends RandR's screen change and then this.
        if (followsMonitors_ && e.type == ConfigureNotify) RootResized(e);
        // xrdb replaces the resources as a whole: Xft.dpi may be new.
        if (options_.Settings.ScaleWithDisplay && e.type == PropertyNotify && e.xproperty.atom == XA_RESOURCE_MANAGER)
            resourcesChanged_ = true;
    }
    if (e.xany.window != window_) return;
    switch (e.type) {
        case KeyPress:
        case ButtonPress:
            Stop();
            break;
        case MotionNotify:
            if (run_->PointerMoved(e.xmotion.x, e.xmotion.y)) Stop();
            break;
        case ClientMessage:
            if (static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_) Stop();
            break;
        case DestroyNotify:
            Stop();
            break;
        case ConfigureNotify:
            if (e.xconfigure.width != width_ || e.xconfigure.height != height_) {
                width_ = e.xconfigure.width;
                height_ = e.xconfigure.height;
                run_->Resized();
            }
            break;
        case UnmapNotify:
            run_->RestNotice(RestReason::WindowUnmapped, true);
            break;
        case VisibilityNotify:
            // Only a viewable window hears of its visibility.
            run_->RestNotice(RestReason::WindowUnmapped, false);
            run_->RestNotice(RestReason::WindowObscured, e.xvisibility.state == VisibilityFullyObscured);
            if (ownWindow_ && e.xvisibility.state != VisibilityFullyObscured)
                XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            break;
        case Expose:
            exposed_ = true;
            break;
    }
}

void XSaverWindow::RootResized(const XEvent& e) {
    XRRUpdateConfiguration(const_cast<XEvent*>(&e));
    // Its own full-screen window covers the whole screen as it grows or shrinks (one placed by
    // -geometry keeps its place); the resize comes back as the window's own ConfigureNotify.
    const int w = DisplayWidth(display_, screen_), h = DisplayHeight(display_, screen_);
    if (ownWindow_ && !options_.Geometry && (w != width_ || h != height_))
        XResizeWindow(display_, window_, static_cast<unsigned>(w), static_cast<unsigned>(h));
    run_->Resized();  // the run sets up anew only when its scenes' layout changed
}

std::vector<MonitorArea> XSaverWindow::Monitors() {
    const double scale = DisplayScale();
    // xscreensaver gives each monitor a window of its own: a given window is one monitor.
    if (!followsMonitors_) return {{PixelRect{0, 0, width_, height_}, scale, true}};
    return ReadMonitors(display_, window_, width_, height_, scale);
}

// The events queued now, not those that come meanwhile: a client that floods the window must not
// hold the frames back. A stop signal ends the batch between any two events; what many events
// ask for is done once, and at most once a frame: a whole repaint, a look at the resources.
void XSaverWindow::HandlePending() {
    for (int queued = XPending(display_); queued > 0 && !Stopping(); --queued) {
        XEvent e;
        XNextEvent(display_, &e);
        Handle(e);
    }
    if (run_->StopRequested()) return;
    const uint32_t frame = run_->FramesShown();
    if (exposed_ && lastRepaint_ != frame) {
        exposed_ = false;
        lastRepaint_ = frame;
        run_->Exposed();
    }
    if (resourcesChanged_ && lastResourceLook_ != frame) {
        resourcesChanged_ = false;
        lastResourceLook_ = frame;
        run_->Resized();
    }
}

bool XSaverWindow::Stopping() {
    if (run_->StopRequested()) return true;
    pollfd stop{stopFd_, POLLIN, 0};
    if (poll(&stop, 1, 0) > 0) Stop();
    return run_->StopRequested();
}

void XSaverWindow::CheckDisplayPower(double now) {
    if (!dpms_ || now < nextPowerCheck_) return;
    nextPowerCheck_ = now + kPowerCheckMs;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    const bool off = DPMSInfo(display_, &level, &enabled) && enabled && level != DPMSModeOn;
    run_->RestNotice(RestReason::DisplayOff, off);
}

// Xft.dpi's scale, read anew. One the rain cannot be drawn at is said once and passed over: the
// run keeps the last good one (1 at the start), and never ends for it.
double XSaverWindow::DisplayScale() {
    if (!options_.Settings.ScaleWithDisplay) return 1;
    const std::optional<std::string> dpi = XftDpi(display_);
    const double scale = ScaleOfDpi(dpi);
    if (DrawableScale(scale)) {
        scale_ = scale;
        refusedDpi_.reset();
    } else if (dpi != refusedDpi_) {
        refusedDpi_ = dpi;
        std::fprintf(stderr, "zarnekstyle: Xft.dpi %.40s is a display scale of %g, outside %g..%g; the rain keeps %g\n",
                     dpi->c_str(), scale, kMinDisplayScale, kMaxDisplayScale, scale_);
    }
    return scale_;
}

double XSaverWindow::Now() { return MonotonicMs(); }

void XSaverWindow::WaitForEvents(double due) {
    if (XPending(display_)) {
        HandlePending();
    } else {
        const double until = dpms_ ? std::min(due, nextPowerCheck_) : due;
        const int timeout = until == kForever ? -1 : static_cast<int>(WaitMs(until, MonotonicMs(), INT_MAX));
        pollfd fds[3] = {{ConnectionNumber(display_), POLLIN, 0}, {stopFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        poll(fds, 3, timeout);
        if (fds[1].revents) Stop();
        if (fds[2].revents) {
            char drained[64];
            while (read(wakePipe_[0], drained, sizeof drained) > 0) {
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) Stop();
        HandlePending();
    }
    CheckDisplayPower(MonotonicMs());
}

void XSaverWindow::Wake() {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(wakePipe_[1], &byte, 1);
}

SurfaceFactory XSaverWindow::SurfaceMaker() {
    return SurfaceRecipe(
        [](const std::shared_ptr<SurfaceComposer>& composer, const SurfaceRequest& asked) -> std::shared_ptr<DrawSurface> {
            if (!asked.BackBuffer) return std::make_shared<PixelSurface>(composer, asked.Width, asked.Height);
            auto pixels = std::make_shared<SharedPixels>(asked.Width, asked.Height);
            auto back = std::make_shared<PixelSurface>(composer, pixels->View(), pixels);
            back->Clear();
            back->EnableAlphaBlending = asked.AlphaBlending;
            return back;
        },
        glyphs_);
}

void XSaverWindow::Present(DrawSurface& back, int32_t left, int32_t top, bool whole) {
    auto& surface = static_cast<PixelSurface&>(back);  // made by SurfaceMaker
    const ShownImages::Put put = images_->Show(surface, left, top, whole);
    if (put == ShownImages::Put::Nothing) return;
    if (options_.ShowFps) ShowFrameRate();
    // The server reads a shared image when it carries out the copy: the next frame draws after it did.
    if (put == ShownImages::Put::Shared)
        XSync(display_, False);
    else
        XFlush(display_);
}

// Drawn over the rain after every frame, as other hacks draw theirs.
void XSaverWindow::ShowFrameRate() {
    const std::optional<double> perSecond = rate_.At(MonotonicMs(), run_->FramesShown());
    if (!perSecond) return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "FPS: %5.1f", *perSecond);
    constexpr int kMargin = 10;
    XDrawImageString(display_, window_, fpsGc_, kMargin, height_ - kMargin - font_->descent, text, length);
}

void XSaverWindow::BackBufferGone() { images_->Clear(); }

void XSaverWindow::FillBlack(const PixelRect& area) {
    XFillRectangle(display_, window_, gc_, area.Left, area.Top, static_cast<unsigned>(area.Right - area.Left),
                   static_cast<unsigned>(area.Bottom - area.Top));
}

}  // namespace zarnek
