#include "linux/XSaverWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/dpms.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "model/Numeric.h"
#include "saver/FramePacer.h"
#include "saver/SceneMath.h"

namespace zarnek {
namespace {

// Xlib hands its error handler no context: the one error code it saw is kept here.
int lastXError = 0;
int RecordXError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}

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

// The back buffer's pixels as an image the server can read: a shared memory segment where the
// server offers one on this machine, else memory of the program's own sent with each copy.
class XImageBuffer {
public:
    XImageBuffer(Display* display, Visual* visual, int depth, int width, int height) : display_(display) {
        if (width <= 0 || height <= 0) return;
        if (XShmQueryExtension(display) && AttachShared(visual, depth, width, height)) return;
        image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (!image_) throw std::bad_alloc();
        own_.resize(static_cast<size_t>(image_->bytes_per_line / 4) * static_cast<size_t>(height));
        image_->data = reinterpret_cast<char*>(own_.data());
    }
    ~XImageBuffer() {
        if (!image_) return;
        if (shared_) {
            XShmDetach(display_, &segment_);
            XSync(display_, False);
        }
        image_->data = nullptr;  // not Xlib's to free
        XDestroyImage(image_);
        if (shared_) shmdt(segment_.shmaddr);
    }
    XImageBuffer(const XImageBuffer&) = delete;
    XImageBuffer& operator=(const XImageBuffer&) = delete;

    PixelView Pixels() const {
        if (!image_) return {};
        return {reinterpret_cast<uint32_t*>(image_->data), image_->width, image_->height, image_->bytes_per_line / 4};
    }

    void Put(Drawable d, GC gc, const PixelRect& r, int x, int y) const {
        if (!image_) return;
        const unsigned w = static_cast<unsigned>(r.Right - r.Left), h = static_cast<unsigned>(r.Bottom - r.Top);
        if (shared_)
            XShmPutImage(display_, d, gc, image_, r.Left, r.Top, x, y, w, h, False);
        else
            XPutImage(display_, d, gc, image_, r.Left, r.Top, x, y, w, h);
    }
    bool Shared() const { return shared_; }

private:
    bool AttachShared(Visual* visual, int depth, int width, int height) {
        image_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image_) return false;
        const size_t bytes = static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height);
        segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment_.shmid >= 0) {
            segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
            segment_.readOnly = False;
            // A remote server cannot attach: the attach fails with an X error.
            lastXError = 0;
            XErrorHandler previous = XSetErrorHandler(RecordXError);
            const bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &segment_);
            XSync(display_, False);
            XSetErrorHandler(previous);
            shmctl(segment_.shmid, IPC_RMID, nullptr);  // goes once both sides let go
            if (attached && lastXError == 0) return shared_ = true;
            if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
        }
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }

    Display* display_;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
    std::vector<uint32_t> own_;
};

XSaverWindow::XSaverWindow(Display* display, const ProgramOptions& options, const Atlases& atlases)
    : display_(display), options_(options), atlases_(atlases), screen_(DefaultScreen(display)) {
    random_.Seed(static_cast<uint32_t>(ticks_.Now()));
    XSetErrorHandler(RecordXError);  // a window destroyed under the program must not end it
    const bool root = options.Root && !options.WindowId;
    if (options.WindowId) {
        window_ = *options.WindowId;
    } else if (root) {
        window_ = RootWindow(display, screen_);
    } else {
        OpenOwnWindow();
    }
    XWindowAttributes a{};
    lastXError = 0;
    if (!XGetWindowAttributes(display, window_, &a) || lastXError) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window_);
        throw OptionError(std::string("there is no window ") + id);
    }
    if (a.depth < 24 || a.visual->c_class != TrueColor || a.visual->red_mask != 0xFF0000 ||
        a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF)
        throw OptionError("the window's visual is not 24-bit true colour");
    width_ = a.width;
    height_ = a.height;
    // Resting until the window shows. It hears when it becomes viewable (VisibilityNotify) and when
    // it is unmapped itself, but not when an ancestor is.
    if (!root && a.map_state != IsViewable) clock_.Hold(RestReason::WindowUnmapped, true);
    SelectEvents();
    XGCValues values{};
    values.graphics_exposures = False;
    values.foreground = 0;  // black in 24-bit true colour
    gc_ = XCreateGC(display, window_, GCGraphicsExposures | GCForeground, &values);
    int event = 0, error = 0;
    dpms_ = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
    if (ownWindow_) XMapRaised(display, window_);
}

XSaverWindow::~XSaverWindow() {
    scene_.reset();
    BackBuffer.reset();
    image_.reset();
    if (gc_) XFreeGC(display_, gc_);
    if (ownWindow_) XDestroyWindow(display_, window_);
    if (blankCursor_) XFreeCursor(display_, blankCursor_);
    XSync(display_, False);
}

void XSaverWindow::OpenOwnWindow() {
    const Window root = RootWindow(display_, screen_);
    const unsigned w = static_cast<unsigned>(DisplayWidth(display_, screen_));
    const unsigned h = static_cast<unsigned>(DisplayHeight(display_, screen_));
    XVisualInfo info{};
    if (!XMatchVisualInfo(display_, screen_, 24, TrueColor, &info))
        throw OptionError("the display offers no 24-bit true colour visual");
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.colormap = XCreateColormap(display_, root, info.visual, AllocNone);
    window_ = XCreateWindow(display_, root, 0, 0, w, h, 0, 24, InputOutput, info.visual,
                            CWBackPixel | CWBorderPixel | CWColormap, &attributes);
    ownWindow_ = true;
    XStoreName(display_, window_, "ZarnekStyleSSMainForm");
    XClassHint hint{const_cast<char*>("zarnekstyle"), const_cast<char*>("ZarnekStyle")};
    XSetClassHint(display_, window_, &hint);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    // Full screen, and above every other window when asked to be.
    Atom states[2] = {XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False),
                      XInternAtom(display_, "_NET_WM_STATE_ABOVE", False)};
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), options_.Settings.MostTopWindow ? 2 : 1);
    // The pointer is hidden over the rain.
    char nothing = 0;
    Pixmap empty = XCreateBitmapFromData(display_, window_, &nothing, 1, 1);
    XColor black{};
    blankCursor_ = XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0);
    XFreePixmap(display_, empty);
    XDefineCursor(display_, window_, blankCursor_);
}

void XSaverWindow::SelectEvents() {
    long mask = StructureNotifyMask | ExposureMask;
    if (window_ != RootWindow(display_, screen_)) mask |= VisibilityChangeMask;
    if (ownWindow_) mask |= KeyPressMask | ButtonPressMask | PointerMotionMask;
    XSelectInput(display_, window_, mask);
}

void XSaverWindow::BuildScene() {
    // The old scene goes first, so the two are never held at once.
    scene_.reset();
    BackBuffer.reset();
    image_.reset();
    XWindowAttributes a{};
    XGetWindowAttributes(display_, window_, &a);
    auto makeSurfaces = [&](const SceneGeometry& g, const SaverSettingsRecord& run) {
        auto composer = std::make_shared<SurfaceComposer>();
        image_ = std::make_shared<XImageBuffer>(display_, a.visual, a.depth, g.BuffWid, g.BuffHei);
        BackBuffer = std::make_shared<PixelSurface>(composer, image_->Pixels(), image_);
        BackBuffer->Clear();
        BackBuffer->EnableAlphaBlending = run.Alpha;
        auto hilight = std::make_shared<PixelSurface>(composer, g.StripWid, g.StripHei);
        auto normal = std::make_shared<PixelSurface>(composer, g.StripWid, g.StripHei);
        for (auto [strip, atlas] : {std::pair{hilight.get(), &atlases_.Hilight}, std::pair{normal.get(), &atlases_.Normal}}) {
            // The atlas joins the composer only while it is copied or stretched onto its strip.
            PixelSurface picture(composer,
                                 {const_cast<uint32_t*>(atlas->Pixels.data()), atlas->Width, atlas->Height, atlas->Width},
                                 nullptr);
            strip->DrawPictureDC(strip->DC(), 0, 0, g.StripWid, g.StripHei, picture.DC(), 0, 0, atlas->Width,
                                 atlas->Height, kSrcCopy, 255);
        }
        return SceneSurfaces{BackBuffer, hilight, normal};
    };
    scene_ = std::make_unique<Scene>(options_.Settings, RunKind{}, options_.Messages, width_, height_, makeSurfaces,
                                     random_, clock_);
    bufferLeft_ = CentringOffset(width_, scene_->Geometry().BuffWid);
    bufferTop_ = CentringOffset(height_, scene_->Geometry().BuffHei);
    repaint_ = true;
}

void XSaverWindow::Rest(RestReason reason, bool holds) {
    if (clock_.Hold(reason, holds)) repaint_ = true;
}

void XSaverWindow::OnMouseMove(int x, int y) {
    if (x == LastMouseX && y == LastMouseY) return;
    LastMouseX = x;
    LastMouseY = y;
    if (MouseMoveCount >= 3)
        StopRequested = true;
    else
        ++MouseMoveCount;
}

void XSaverWindow::Handle(const XEvent& e) {
    if (e.xany.window != window_) return;
    switch (e.type) {
        case KeyPress:
        case ButtonPress:
            StopRequested = true;
            break;
        case MotionNotify:
            OnMouseMove(e.xmotion.x, e.xmotion.y);
            break;
        case ClientMessage:
            if (static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_) StopRequested = true;
            break;
        case DestroyNotify:
            StopRequested = true;
            break;
        case ConfigureNotify:
            if (e.xconfigure.width != width_ || e.xconfigure.height != height_) {
                width_ = e.xconfigure.width;
                height_ = e.xconfigure.height;
                sizeChanged_ = true;
            }
            break;
        case UnmapNotify:
            Rest(RestReason::WindowUnmapped, true);
            break;
        case VisibilityNotify:
            // Only a viewable window hears of its visibility.
            Rest(RestReason::WindowUnmapped, false);
            Rest(RestReason::WindowObscured, e.xvisibility.state == VisibilityFullyObscured);
            if (ownWindow_ && e.xvisibility.state != VisibilityFullyObscured)
                XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            break;
        case Expose:
            if (e.xexpose.count == 0) repaint_ = true;
            break;
    }
}

void XSaverWindow::CheckDisplayPower(double now) {
    if (!dpms_ || now < nextPowerCheck_) return;
    nextPowerCheck_ = now + kPowerCheckMs;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    const bool off = DPMSInfo(display_, &level, &enabled) && enabled && level != DPMSModeOn;
    Rest(RestReason::DisplayOff, off);
}

void XSaverWindow::Show(const std::vector<PixelRect>& rects, bool margins) {
    if (margins) {
        const SceneGeometry& g = scene_->Geometry();
        const int right = bufferLeft_ + g.BuffWid, bottom = bufferTop_ + g.BuffHei;
        XFillRectangle(display_, window_, gc_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(std::max(bufferTop_, 0)));
        XFillRectangle(display_, window_, gc_, 0, bottom, static_cast<unsigned>(width_), static_cast<unsigned>(std::max(height_ - bottom, 0)));
        XFillRectangle(display_, window_, gc_, 0, 0, static_cast<unsigned>(std::max(bufferLeft_, 0)), static_cast<unsigned>(height_));
        XFillRectangle(display_, window_, gc_, right, 0, static_cast<unsigned>(std::max(width_ - right, 0)), static_cast<unsigned>(height_));
    }
    for (const PixelRect& r : rects) image_->Put(window_, gc_, r, bufferLeft_ + r.Left, bufferTop_ + r.Top);
    // The server reads a shared image when it carries out the copy: the next frame draws after it did.
    if (image_->Shared())
        XSync(display_, False);
    else
        XFlush(display_);
}

void XSaverWindow::ShowAll() {
    BackBuffer->TakeChanged();
    const SceneGeometry& g = scene_->Geometry();
    Show({{0, 0, g.BuffWid, g.BuffHei}}, true);
}

void XSaverWindow::DrawFrame() {
    BackBuffer->BeginFrame();
    scene_->Frame();
    BackBuffer->EndFrame();
    Show(BackBuffer->TakeChanged(), false);
}

void XSaverWindow::Run(int stopFd) {
    BuildScene();
    FramePacer pacer(FramePeriod(scene_->Settings().Speed));
    double due = MonotonicMs();
    pacer.Restart(due);
    const int xFd = ConnectionNumber(display_);
    while (!StopRequested) {
        while (XPending(display_) && !StopRequested) {
            XEvent e;
            XNextEvent(display_, &e);
            Handle(e);
        }
        if (StopRequested) break;
        double now = MonotonicMs();
        CheckDisplayPower(now);
        if (sizeChanged_ && !clock_.Resting()) {
            sizeChanged_ = false;
            BuildScene();
        }
        if (repaint_ && !clock_.Resting()) {
            // A rest has ended, or the window was uncovered: the schedule starts again from here.
            ShowAll();
            repaint_ = false;
            pacer.Restart(now);
            due = now;
        }
        if (!clock_.Resting() && now >= due) {
            DrawFrame();
            now = MonotonicMs();
            due = pacer.FrameEnded(now);
        }
        double until = clock_.Resting() ? now + kPowerCheckMs : due;
        if (dpms_) until = std::min(until, nextPowerCheck_);
        const double wait = std::clamp(std::ceil(until - now), 0.0, kPowerCheckMs);
        if (XPending(display_)) continue;
        pollfd fds[2] = {{xFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        poll(fds, 2, static_cast<int>(wait));
        if (fds[1].revents) StopRequested = true;
        if (fds[0].revents & (POLLHUP | POLLERR)) StopRequested = true;
    }
}

}  // namespace zarnek
