#include "x11/XSaverWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/dpms.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "saver/SurfaceRecipe.h"
#include "surface/PixelSurface.h"
#include "x11/XMonitors.h"

namespace zarnek {
namespace {

// Xlib hands its error handler no context: the one error code it saw is kept here.
int lastXError = 0;
int RecordXError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}

constexpr double kPowerCheckMs = 1000;  // DPMS sends no event when the monitor goes off

const char* ClassName(int visualClass) {
    constexpr const char* kClasses[] = {"StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor",
                                        "DirectColor"};
    return visualClass >= 0 && visualClass < 6 ? kClasses[visualClass] : "unknown";
}

// Held from a segment's creation until it is marked for removal, and by the end of the process:
// no segment outlives the program, whenever it ends.
std::mutex& SegmentLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// Memory the server can read without a copy: a shared memory segment where one can be had, else
// memory of the program's own. Made without a word to the server: the window attaches it when
// it first shows it.
class SharedBytes {
public:
    explicit SharedBytes(size_t size) {
        if (size == 0) return;
        {
            std::lock_guard hold(SegmentLock());
            id_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
            if (id_ >= 0) {
                void* at = shmat(id_, nullptr, 0);
                // Gone once both sides let go; Linux lets the server attach it until then.
                shmctl(id_, IPC_RMID, nullptr);
                if (at == reinterpret_cast<void*>(-1))
                    id_ = -1;
                else
                    data_ = static_cast<uint8_t*>(at);
            }
        }
        if (!data_) {
            own_.reset(new uint8_t[size]());  // storage for pixels of any width
            data_ = own_.get();
        }
    }
    ~SharedBytes() {
        if (id_ >= 0) shmdt(data_);
    }
    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    uint8_t* Data() const { return data_; }
    int SegmentId() const { return id_; }

private:
    int id_ = -1;
    uint8_t* data_ = nullptr;
    std::unique_ptr<uint8_t[]> own_;
};

// The back buffer's pixels, made on the set-up's surface thread.
class SharedPixels {
public:
    SharedPixels(int32_t width, int32_t height)
        : width_(width), height_(height),
          bytes_(width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4 : 0) {}

    PixelView View() const { return {reinterpret_cast<uint32_t*>(bytes_.Data()), width_, height_, width_}; }
    const SharedBytes& Bytes() const { return bytes_; }

private:
    int32_t width_, height_;
    SharedBytes bytes_;
};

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
    SegmentLock().lock();  // never let go: the process ends holding it
    std::_Exit(code);
}

XSaverWindow::XSaverWindow(Display* display, const ProgramOptions& options, std::shared_ptr<const Atlases> atlases)
    : display_(display), options_(options), atlases_(std::move(atlases)), screen_(DefaultScreen(display)) {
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
        const XVisualInfo chosen = ChooseVisual();
        CheckFormat(chosen.visual, chosen.depth);  // before a window is made with it
        OpenOwnWindow(chosen);
    }
    XWindowAttributes a{};
    lastXError = 0;
    if (!XGetWindowAttributes(display, window_, &a) || lastXError) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window_);
        throw OptionError(std::string("there is no window ") + id);
    }
    CheckFormat(a.visual, a.depth);
    visual_ = a.visual;
    depth_ = a.depth;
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
    int event = 0, error = 0;
    dpms_ = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
    if (ownWindow_) XMapRaised(display, window_);
}

XSaverWindow::~XSaverWindow() {
    run_->Release();
    UnbindAll();
    if (gc_) XFreeGC(display_, gc_);
    if (fpsGc_) XFreeGC(display_, fpsGc_);
    if (font_) XFreeFont(display_, font_);
    if (ownWindow_) XDestroyWindow(display_, window_);
    if (blankCursor_) XFreeCursor(display_, blankCursor_);
    XSync(display_, False);
    for (int fd : wakePipe_) close(fd);
}

// The visual of -visual, for the program's own window.
XVisualInfo XSaverWindow::ChooseVisual() const {
    const VisualChoice& choice = options_.Visual;
    XVisualInfo wanted{};
    wanted.screen = screen_;
    long mask = VisualScreenMask;
    switch (choice.How) {
        case VisualChoice::Kind::Default:
            wanted.visualid = XVisualIDFromVisual(DefaultVisual(display_, screen_));
            mask |= VisualIDMask;
            break;
        case VisualChoice::Kind::Id:
            wanted.visualid = choice.Id;
            mask |= VisualIDMask;
            break;
        case VisualChoice::Kind::Class:
            wanted.c_class = choice.Class;
            mask |= VisualClassMask;
            break;
        case VisualChoice::Kind::Best:
            wanted.c_class = TrueColor;
            mask |= VisualClassMask;
            break;
    }
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display_, mask, &wanted, &count);
    if (!found || count == 0) {
        if (found) XFree(found);
        char text[80];
        if (choice.How == VisualChoice::Kind::Id)
            std::snprintf(text, sizeof text, "-visual: the screen has no visual 0x%lx", choice.Id);
        else
            std::snprintf(text, sizeof text, "-visual: the screen has no %s visual",
                          ClassName(wanted.c_class));
        throw OptionError(text);
    }
    // The most bits of colour; of equals the smaller depth, which spends none on alpha.
    XVisualInfo chosen = found[0];
    auto colourBits = [](const XVisualInfo& v) { return std::popcount(v.red_mask | v.green_mask | v.blue_mask); };
    if (choice.How == VisualChoice::Kind::Best)
        for (int i = 1; i < count; ++i)
            if (colourBits(found[i]) > colourBits(chosen) ||
                (colourBits(found[i]) == colourBits(chosen) && found[i].depth < chosen.depth))
                chosen = found[i];
    XFree(found);
    return chosen;
}

void XSaverWindow::CheckFormat(Visual* visual, int depth) {
    int bitsPerPixel = 0;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display_, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth) {
                bitsPerPixel = formats[i].bits_per_pixel;
                scanlinePad_ = formats[i].scanline_pad;
            }
        XFree(formats);
    }
    if (visual->c_class == TrueColor)
        format_ = VisualFormat::Of(static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
                                   static_cast<uint32_t>(visual->blue_mask), depth, bitsPerPixel);
    if (format_ && scanlinePad_ % 8 == 0 && scanlinePad_ > 0) return;
    char text[200];
    std::snprintf(text, sizeof text,
                  "the visual 0x%lx (%s, depth %d, %d bits a pixel) is not one the rain draws on: TrueColor of "
                  "16, 24, 30 or 32 bits",
                  XVisualIDFromVisual(visual), ClassName(visual->c_class), depth, bitsPerPixel);
    throw OptionError(text);
}

void XSaverWindow::OpenOwnWindow(const XVisualInfo& visual) {
    const Window root = RootWindow(display_, screen_);
    const auto screenW = static_cast<unsigned>(DisplayWidth(display_, screen_));
    const auto screenH = static_cast<unsigned>(DisplayHeight(display_, screen_));
    unsigned w = screenW, h = screenH;
    int x = 0, y = 0;
    const std::optional<WindowGeometry>& g = options_.Geometry;
    if (g && g->Width) {
        w = *g->Width;
        h = *g->Height;
    }
    if (g && g->X) {
        x = g->XFromRight ? static_cast<int>(screenW) - static_cast<int>(w) - *g->X : *g->X;
        y = g->YFromBottom ? static_cast<int>(screenH) - static_cast<int>(h) - *g->Y : *g->Y;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.colormap = XCreateColormap(display_, root, visual.visual, AllocNone);
    window_ = XCreateWindow(display_, root, x, y, w, h, 0, visual.depth, InputOutput, visual.visual,
                            CWBackPixel | CWBorderPixel | CWColormap, &attributes);
    ownWindow_ = true;
    XStoreName(display_, window_, "ZarnekStyleSSMainForm");
    XClassHint hint{const_cast<char*>("zarnekstyle"), const_cast<char*>("ZarnekStyle")};
    XSetClassHint(display_, window_, &hint);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    // Full screen unless placed by -geometry, and above every other window when asked to be.
    std::vector<Atom> states;
    if (g) {
        XSizeHints size{};
        size.flags = USPosition | USSize;
        size.x = x;
        size.y = y;
        size.width = static_cast<int>(w);
        size.height = static_cast<int>(h);
        XSetWMNormalHints(display_, window_, &size);
    } else {
        states.push_back(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False));
    }
    if (options_.Settings.MostTopWindow) states.push_back(XInternAtom(display_, "_NET_WM_STATE_ABOVE", False));
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    // The pointer is hidden over the rain.
    char nothing = 0;
    Pixmap empty = XCreateBitmapFromData(display_, window_, &nothing, 1, 1);
    XColor black{};
    blankCursor_ = XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0);
    XFreePixmap(display_, empty);
    XDefineCursor(display_, window_, blankCursor_);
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
            MonitorsMayHaveChanged();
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
            if (e.xexpose.count == 0) run_->Exposed();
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
    MonitorsMayHaveChanged();
}

// The run sets up anew only when what its scenes were made for changed.
void XSaverWindow::MonitorsMayHaveChanged() { run_->Resized(); }

std::vector<MonitorArea> XSaverWindow::Monitors() {
    const double scale = ScaleOfDpi(XftDpi(display_));
    // xscreensaver gives each monitor a window of its own: a given window is one monitor.
    if (!followsMonitors_) return {{PixelRect{0, 0, width_, height_}, scale, true}};
    return ReadMonitors(display_, window_, width_, height_, scale);
}

void XSaverWindow::HandlePending() {
    while (XPending(display_) && !run_->StopRequested()) {
        XEvent e;
        XNextEvent(display_, &e);
        Handle(e);
    }
}

void XSaverWindow::CheckDisplayPower(double now) {
    if (!dpms_ || now < nextPowerCheck_) return;
    nextPowerCheck_ = now + kPowerCheckMs;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    const bool off = DPMSInfo(display_, &level, &enabled) && enabled && level != DPMSModeOn;
    run_->RestNotice(RestReason::DisplayOff, off);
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

namespace {

// The glyphs of the decoded atlases: an atlas joins the composer only while it is copied or
// stretched onto its strip.
class AtlasGlyphs final : public GlyphSource {
public:
    explicit AtlasGlyphs(std::shared_ptr<const XSaverWindow::Atlases> atlases) : atlases_(std::move(atlases)) {}
    void DrawStrip(DrawSurface& strip, int32_t width, int32_t height, bool hilight,
                   const std::shared_ptr<SurfaceComposer>& composer) const override {
        const JpegImage& atlas = hilight ? atlases_->Hilight : atlases_->Normal;
        PixelSurface picture(composer, {const_cast<uint32_t*>(atlas.Pixels.data()), atlas.Width, atlas.Height, atlas.Width},
                             nullptr);
        strip.DrawPictureDC(strip.DC(), 0, 0, width, height, picture.DC(), 0, 0, atlas.Width, atlas.Height, kSrcCopy,
                            255);
    }

private:
    std::shared_ptr<const XSaverWindow::Atlases> atlases_;
};

}  // namespace

SurfaceFactory XSaverWindow::SurfaceMaker() {
    return SurfaceRecipe(
        [](const std::shared_ptr<SurfaceComposer>& composer, const SurfaceSpec& spec) -> std::shared_ptr<DrawSurface> {
            if (!spec.BackBuffer) return std::make_shared<PixelSurface>(composer, spec.Width, spec.Height);
            auto pixels = std::make_shared<SharedPixels>(spec.Width, spec.Height);
            auto back = std::make_shared<PixelSurface>(composer, pixels->View(), pixels);
            back->Clear();
            back->EnableAlphaBlending = spec.AlphaBlending;
            return back;
        },
        std::make_shared<AtlasGlyphs>(atlases_));
}

// The layout of an image's data as the program writes it: 3-byte pixels least significant byte
// first, others in the processor's order.
static int DataByteOrder(int bytesPerPixel) {
    return bytesPerPixel == 3 || std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
}

// Shared memory where the server can attach the segment (a remote one cannot: the attach fails
// with an X error, and one of another byte order reads it otherwise), else the pixels go with
// each copy.
XImage* XSaverWindow::MakeImage(ShownImage& shown, char* data, unsigned width, unsigned height, int bytesPerLine,
                                int segmentId) {
    const auto depth = static_cast<unsigned>(depth_);
    const int order = DataByteOrder(format_->BytesPerPixel());
    if (segmentId >= 0 && XShmQueryExtension(display_)) {
        XImage* image = XShmCreateImage(display_, visual_, depth, ZPixmap, data, &shown.segment, width, height);
        if (image && (image->byte_order != order || image->bytes_per_line != bytesPerLine)) {
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
        }
        if (image) {
            shown.segment.shmid = segmentId;
            shown.segment.shmaddr = data;
            shown.segment.readOnly = False;
            lastXError = 0;
            XErrorHandler previous = XSetErrorHandler(RecordXError);
            const bool attached = XShmAttach(display_, &shown.segment);
            XSync(display_, False);
            XSetErrorHandler(previous);
            shown.shared = attached && lastXError == 0;
            if (shown.shared) return image;
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
    XImage* image = XCreateImage(display_, visual_, depth, ZPixmap, 0, data, width, height, scanlinePad_, bytesPerLine);
    if (image) image->byte_order = order;  // Xlib reorders the bytes for a server that differs
    return image;
}

XSaverWindow::ShownImage* XSaverWindow::Bind(const std::shared_ptr<const void>& owner) {
    for (const auto& shown : shown_)
        if (shown->pixels == owner) return shown.get();
    auto pixels = std::static_pointer_cast<const SharedPixels>(owner);  // made by SurfaceMaker
    const PixelView view = pixels->View();
    if (view.Width <= 0 || view.Height <= 0) return nullptr;
    const auto w = static_cast<unsigned>(view.Width), h = static_cast<unsigned>(view.Height);
    auto shown = std::make_unique<ShownImage>();
    if (format_->TakesBackBuffer()) {
        shown->image = MakeImage(*shown, reinterpret_cast<char*>(view.Bits), w, h, view.Width * 4,
                                 pixels->Bytes().SegmentId());
    } else {
        // Rows padded as the server pads them, so that a shared image reads them where they are.
        const size_t pad = static_cast<size_t>(scanlinePad_);
        const size_t rowBits = static_cast<size_t>(w) * static_cast<size_t>(format_->BytesPerPixel()) * 8;
        const size_t bytesPerLine = (rowBits + pad - 1) / pad * pad / 8;
        shown->converted = std::make_unique<SharedBytes>(bytesPerLine * h);
        shown->image = MakeImage(*shown, reinterpret_cast<char*>(shown->converted->Data()), w, h,
                                 static_cast<int>(bytesPerLine), shown->converted->SegmentId());
    }
    if (!shown->image) throw std::bad_alloc();
    shown->pixels = pixels;
    shown_.push_back(std::move(shown));
    return shown_.back().get();
}

void XSaverWindow::Unbind(ShownImage& shown) {
    if (shown.shared) {
        XShmDetach(display_, &shown.segment);
        XSync(display_, False);
    }
    shown.image->data = nullptr;  // not Xlib's to free
    XDestroyImage(shown.image);
}

void XSaverWindow::UnbindAll() {
    for (const auto& shown : shown_) Unbind(*shown);
    shown_.clear();
}

void XSaverWindow::Present(DrawSurface& back, int32_t left, int32_t top, bool whole) {
    auto& surface = static_cast<PixelSurface&>(back);  // made by SurfaceMaker
    const ShownImage* shown = Bind(surface.Owner());
    if (!shown) return;
    std::vector<PixelRect> rects = surface.TakeChanged();
    if (whole) rects.assign(1, PixelRect{0, 0, shown->image->width, shown->image->height});
    for (const PixelRect& r : rects) {
        if (shown->converted)
            format_->Convert(shown->pixels->View(), r, shown->converted->Data(),
                             static_cast<size_t>(shown->image->bytes_per_line));
        const unsigned w = static_cast<unsigned>(r.Right - r.Left), h = static_cast<unsigned>(r.Bottom - r.Top);
        if (shown->shared)
            XShmPutImage(display_, window_, gc_, shown->image, r.Left, r.Top, left + r.Left, top + r.Top, w, h, False);
        else
            XPutImage(display_, window_, gc_, shown->image, r.Left, r.Top, left + r.Left, top + r.Top, w, h);
    }
    if (options_.ShowFps) ShowFrameRate();
    // The server reads a shared image when it carries out the copy: the next frame draws after it did.
    if (shown->shared)
        XSync(display_, False);
    else
        XFlush(display_);
}

// Frames shown per second, measured over about a second, drawn over the rain after every frame as
// other hacks draw theirs.
void XSaverWindow::ShowFrameRate() {
    // Counted by the run, not by presents: a frame of several scenes presents each of them.
    const double now = MonotonicMs();
    const uint32_t frames = run_->FramesShown();
    if (rate_.since < 0) {
        rate_.since = now;
        rate_.framesBefore = frames;
    }
    if (now - rate_.since >= 1000) {
        rate_.perSecond = (frames - rate_.framesBefore) * 1000.0 / (now - rate_.since);
        rate_.framesBefore = frames;
        rate_.since = now;
    }
    if (rate_.perSecond < 0) return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "FPS: %5.1f", rate_.perSecond);
    constexpr int kMargin = 10;
    XDrawImageString(display_, window_, fpsGc_, kMargin, height_ - kMargin - font_->descent, text, length);
}

void XSaverWindow::FillBlack(const PixelRect& area) {
    XFillRectangle(display_, window_, gc_, area.Left, area.Top, static_cast<unsigned>(area.Right - area.Left),
                   static_cast<unsigned>(area.Bottom - area.Top));
}

}  // namespace zarnek
