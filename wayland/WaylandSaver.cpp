#include "wayland/WaylandSaver.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "saver/FramePacer.h"
#include "surface/PixelSurface.h"
#include "wayland/FpsText.h"
#include "wayland/ShmBuffer.h"

namespace zarnek {
namespace {

double MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Objects of version 3 and later have a request that lets go of them on the compositor's side too.
void ReleaseOutput(wl_output* o) { wl_output_get_version(o) >= 3 ? wl_output_release(o) : wl_output_destroy(o); }
void ReleaseSeat(wl_seat* s) { wl_seat_get_version(s) >= 5 ? wl_seat_release(s) : wl_seat_destroy(s); }
void ReleaseKeyboard(wl_keyboard* k) {
    wl_keyboard_get_version(k) >= 3 ? wl_keyboard_release(k) : wl_keyboard_destroy(k);
}
void ReleasePointer(wl_pointer* p) { wl_pointer_get_version(p) >= 3 ? wl_pointer_release(p) : wl_pointer_destroy(p); }
void ReleaseTouch(wl_touch* t) { wl_touch_get_version(t) >= 3 ? wl_touch_release(t) : wl_touch_destroy(t); }

// An output's scale as the compositor gives it, held where buffers can still be made.
constexpr int32_t kMaxIntegerScale = 16;
// Logical sizes beyond any display: a compositor's mistake must not make sizes leave 32 bits.
constexpr int32_t kMaxLogical = 1 << 16;
// The rest begins once the compositor has asked for no frame for this many periods.
constexpr double kPeriodsUnasked = 2;
// Damage rectangles sent with one commit before they are sent as one (the compositor's cost).
constexpr size_t kMaxDamage = 256;
// Buffers an output keeps: one shown, one drawn, and one the compositor has not let go of yet.
constexpr size_t kMaxBuffers = 3;
// The -fps text's distance from the lower left corner, in bitmap dots.
constexpr int32_t kFpsMarginDots = 10;

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

struct WaylandSaver::Output {
    WaylandSaver* saver = nullptr;
    uint32_t name = 0;
    WaylandOwned<wl_output> output{nullptr, ReleaseOutput};
    WaylandOwned<zxdg_output_v1> xdgOutput{nullptr, zxdg_output_v1_destroy};

    // As the compositor describes the output: wl_output's place is the fallback of xdg-output's.
    int32_t integerScale = 1;
    double logicalX = 0, logicalY = 0, logicalW = 0, logicalH = 0;

    // What the window shows it in: buffers first, so that they go after the surface.
    std::vector<std::unique_ptr<ShmBuffer>> buffers;
    ShmBuffer* drawing = nullptr;  // collects the changes since the last commit
    ShmBuffer* shown = nullptr;    // the last one committed
    ChangedArea damage;  // of the drawing buffer, since the last commit
    WaylandOwned<wl_surface> surface{nullptr, wl_surface_destroy};
    WaylandOwned<xdg_surface> xdgSurface{nullptr, xdg_surface_destroy};
    WaylandOwned<xdg_toplevel> toplevel{nullptr, xdg_toplevel_destroy};
    WaylandOwned<wp_viewport> viewport{nullptr, wp_viewport_destroy};
    WaylandOwned<wp_fractional_scale_v1> fractional{nullptr, wp_fractional_scale_v1_destroy};
    WaylandOwned<wl_callback> frame{nullptr, wl_callback_destroy};  // asked for with the last commit
    double frameAskedAt = 0;

    uint32_t fractional120 = 0;        // wp_fractional_scale_v1's preferred scale, in 120ths
    int32_t askedW = 0, askedH = 0;    // the toplevel's size, taken at the next xdg_surface configure
    int32_t windowW = 0, windowH = 0;  // the window's logical size
    bool configured = false;
    bool needsCommit = false;  // a configure was acknowledged
    int32_t width = 0, height = 0;  // the buffers' pixels
    PixelRect place;                // where they lie in the client area

    static const wl_output_listener kOutputListener;
    static const zxdg_output_v1_listener kXdgOutputListener;
    static const xdg_surface_listener kXdgSurfaceListener;
    static const xdg_toplevel_listener kToplevelListener;
    static const wp_fractional_scale_v1_listener kFractionalListener;
    static const wl_callback_listener kFrameListener;

    double Scale() const { return fractional120 && viewport ? fractional120 / 120.0 : integerScale; }

    // The buffers' size for the window's size and the scale; new buffers when it changed.
    void Resize() {
        int32_t w = windowW, h = windowH;
        if (w <= 0 || h <= 0) {
            w = static_cast<int32_t>(std::lround(logicalW));
            h = static_cast<int32_t>(std::lround(logicalH));
        }
        w = std::clamp(w, 0, kMaxLogical);
        h = std::clamp(h, 0, kMaxLogical);
        const int32_t scale = std::clamp(integerScale, 1, kMaxIntegerScale);
        int32_t pixelsW = w * scale, pixelsH = h * scale;
        if (fractional120 && viewport) {
            const double f = std::min(fractional120 / 120.0, double{kMaxIntegerScale});
            pixelsW = static_cast<int32_t>(std::lround(w * f));
            pixelsH = static_cast<int32_t>(std::lround(h * f));
        }
        if (pixelsW == width && pixelsH == height) return;
        width = pixelsW;
        height = pixelsH;
        drawing = shown = nullptr;
        damage = ChangedArea(width, height);
        buffers.clear();
    }

    // The buffer this frame's changes go into: one the compositor does not hold (the one shown,
    // where the compositor let go of it already), brought up to the picture last committed.
    ShmBuffer& Drawing(wl_shm* shm) {
        if (drawing) return *drawing;
        if (shown && !shown->Busy) drawing = shown;
        for (auto& b : buffers)
            if (!drawing && !b->Busy) drawing = b.get();
        // A compositor that keeps every buffer must not make the program's memory grow without
        // end: past a few, one it holds is drawn into, which costs it at most a torn frame.
        if (!drawing && buffers.size() >= kMaxBuffers)
            for (auto& b : buffers)
                if (!drawing && b.get() != shown) drawing = b.get();
        if (!drawing) {
            buffers.push_back(std::make_unique<ShmBuffer>(shm, width, height));
            drawing = buffers.back().get();
        }
        const std::vector<PixelRect> stale = drawing->Stale.Take();
        if (shown && shown != drawing)
            for (const PixelRect& r : stale)
                for (int32_t y = r.Top; y < r.Bottom; ++y)
                    std::memcpy(drawing->View().Bits + static_cast<ptrdiff_t>(y) * width + r.Left,
                                shown->View().Bits + static_cast<ptrdiff_t>(y) * width + r.Left,
                                static_cast<size_t>(r.Right - r.Left) * 4);
        return *drawing;
    }

    // `area` of the drawing buffer changed: damage to send, and stale in every other buffer.
    void Drawn(const PixelRect& area) {
        damage.Mark(area);
        for (auto& b : buffers)
            if (b.get() != drawing) b->Stale.Mark(area);
    }
};

struct WaylandSaver::Seat {
    WaylandSaver* saver = nullptr;
    uint32_t name = 0;
    WaylandOwned<wl_seat> seat{nullptr, ReleaseSeat};
    WaylandOwned<wl_keyboard> keyboard{nullptr, ReleaseKeyboard};
    WaylandOwned<wl_pointer> pointer{nullptr, ReleasePointer};
    WaylandOwned<wl_touch> touch{nullptr, ReleaseTouch};
    wl_surface* pointerOn = nullptr;  // the surface the pointer is over

    static const wl_seat_listener kSeatListener;
    static const wl_keyboard_listener kKeyboardListener;
    static const wl_pointer_listener kPointerListener;
    static const wl_touch_listener kTouchListener;

    void Moved(wl_fixed_t x, wl_fixed_t y) {
        Output* o = saver->OutputOf(pointerOn);
        if (!o || o->windowW <= 0 || o->windowH <= 0) return;
        const double px = wl_fixed_to_double(x) * o->width / o->windowW;
        const double py = wl_fixed_to_double(y) * o->height / o->windowH;
        const auto cx = static_cast<int32_t>(std::clamp(px, 0.0, static_cast<double>(o->width))) + o->place.Left;
        const auto cy = static_cast<int32_t>(std::clamp(py, 0.0, static_cast<double>(o->height))) + o->place.Top;
        if (saver->run_->PointerMoved(cx, cy)) saver->Stop();
    }
};


// What the compositor says of an output, and of its window on it.
const wl_output_listener WaylandSaver::Output::kOutputListener = {
    .geometry = [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) {
        auto* o = static_cast<Output*>(data);
        if (!o->xdgOutput) {
            o->logicalX = x;
            o->logicalY = y;
        }
    },
    .mode = [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
    // Every change of an output ends with done (xdg-output 3 sends its own no more).
    .done =
        [](void* data, wl_output*) {
            auto* o = static_cast<Output*>(data);
            o->saver->layoutChanged_ = true;
            if (!o->surface) o->saver->OpenWindow(*o);
        },
    .scale = [](void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->integerScale = factor; },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener WaylandSaver::Output::kXdgOutputListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            auto* o = static_cast<Output*>(data);
            o->logicalX = x;
            o->logicalY = y;
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, int32_t w, int32_t h) {
            auto* o = static_cast<Output*>(data);
            o->logicalW = w;
            o->logicalH = h;
        },
    .done = [](void* data, zxdg_output_v1*) { static_cast<Output*>(data)->saver->layoutChanged_ = true; },
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

const xdg_surface_listener WaylandSaver::Output::kXdgSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, uint32_t serial) {
            auto* o = static_cast<Output*>(data);
            xdg_surface_ack_configure(surface, serial);
            o->windowW = o->askedW;
            o->windowH = o->askedH;
            o->configured = true;
            o->needsCommit = true;
            o->saver->layoutChanged_ = true;
        },
};

const xdg_toplevel_listener WaylandSaver::Output::kToplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
            auto* o = static_cast<Output*>(data);
            o->askedW = w;
            o->askedH = h;
        },
    .close = [](void* data, xdg_toplevel*) { static_cast<Output*>(data)->saver->Stop(); },
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const wp_fractional_scale_v1_listener WaylandSaver::Output::kFractionalListener = {
    .preferred_scale =
        [](void* data, wp_fractional_scale_v1*, uint32_t scale) {
            auto* o = static_cast<Output*>(data);
            o->fractional120 = scale;
            o->saver->layoutChanged_ = true;
        },
};

const wl_callback_listener WaylandSaver::Output::kFrameListener = {
    .done = [](void* data, wl_callback*, uint32_t) { static_cast<Output*>(data)->frame.reset(); },
};

// Input: a key, a button, the wheel or a touch ends the run; pointer moves go to the driver's rule.
const wl_seat_listener WaylandSaver::Seat::kSeatListener = {
    .capabilities =
        [](void* data, wl_seat* seat, uint32_t caps) {
            auto* s = static_cast<Seat*>(data);
            const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD, pointer = caps & WL_SEAT_CAPABILITY_POINTER,
                       touch = caps & WL_SEAT_CAPABILITY_TOUCH;
            if (keyboard && !s->keyboard) {
                s->keyboard.reset(wl_seat_get_keyboard(seat));
                wl_keyboard_add_listener(s->keyboard.get(), &kKeyboardListener, s);
            } else if (!keyboard) {
                s->keyboard.reset();
            }
            if (pointer && !s->pointer) {
                s->pointer.reset(wl_seat_get_pointer(seat));
                wl_pointer_add_listener(s->pointer.get(), &kPointerListener, s);
            } else if (!pointer) {
                s->pointer.reset();
                s->pointerOn = nullptr;
            }
            if (touch && !s->touch) {
                s->touch.reset(wl_seat_get_touch(seat));
                wl_touch_add_listener(s->touch.get(), &kTouchListener, s);
            } else if (!touch) {
                s->touch.reset();
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_keyboard_listener WaylandSaver::Seat::kKeyboardListener = {
    // The keys' names are of no use: any key ends the run.
    .keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); },
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED) static_cast<Seat*>(data)->saver->Stop();
        },
    .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

const wl_pointer_listener WaylandSaver::Seat::kPointerListener = {
    .enter =
        [](void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t, wl_fixed_t) {
            auto* s = static_cast<Seat*>(data);
            s->pointerOn = surface;
            wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);  // no pointer over the rain
        },
    .leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<Seat*>(data)->pointerOn = nullptr; },
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) { static_cast<Seat*>(data)->Moved(x, y); },
    .button =
        [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
            if (state == WL_POINTER_BUTTON_STATE_PRESSED) static_cast<Seat*>(data)->saver->Stop();
        },
    // The wheel is a button on X11.
    .axis = [](void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { static_cast<Seat*>(data)->saver->Stop(); },
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

const wl_touch_listener WaylandSaver::Seat::kTouchListener = {
    .down = [](void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t,
               wl_fixed_t) { static_cast<Seat*>(data)->saver->Stop(); },
    .up = [](void*, wl_touch*, uint32_t, uint32_t, int32_t) {},
    .motion = [](void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {},
    .frame = [](void*, wl_touch*) {},
    .cancel = [](void*, wl_touch*) {},
    .shape = [](void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {},
    .orientation = [](void*, wl_touch*, int32_t, wl_fixed_t) {},
};

namespace {

const xdg_wm_base_listener kWmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

}  // namespace

uint32_t WaylandSaver::MonotonicTicks::Now() { return static_cast<uint32_t>(static_cast<uint64_t>(MonotonicMs())); }

void WaylandSaver::EndProcess(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

WaylandSaver::WaylandSaver(wl_display* display, const ProgramOptions& options, std::shared_ptr<const GlyphSource> glyphs)
    : display_(display), options_(options), glyphs_(std::move(glyphs)) {
    random_.Seed(static_cast<uint32_t>(ticks_.Now()));
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category());
    // A compositor has no monitor to leave out: where no glyph fits, the rain is black.
    run_ = std::make_unique<RunDriver>(static_cast<RunHost&>(*this), ticks_, random_, options_.Settings, RunKind{},
                                       options_.Messages, RunTuning{.BlackWithoutGlyphCell = true});
    static const wl_registry_listener registryListener = {.global = OnGlobal, .global_remove = OnGlobalRemove};
    registry_.reset(wl_display_get_registry(display));
    wl_registry_add_listener(registry_.get(), &registryListener, this);
    // The globals; then the outputs' descriptions, which open the windows; then their sizes.
    for (int round = 0; round < 3; ++round) {
        if (wl_display_roundtrip(display) < 0) {
            ConnectionEnded();
            return;
        }
        if (round == 0 && (!compositor_ || !shm_ || !wmBase_))
            throw OptionError("the Wayland compositor offers no windows to draw in (wl_compositor 4, wl_shm, xdg_wm_base)");
    }
    HandleChanges();
}

WaylandSaver::~WaylandSaver() {
    run_->Release();
    seats_.clear();
    outputs_.clear();
    for (int fd : wakePipe_) close(fd);
}

void WaylandSaver::OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandSaver*>(data);
    const std::string_view is = interface;
    if (is == wl_compositor_interface.name && version >= 4) {
        self->compositor_.reset(Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4));
    } else if (is == wl_shm_interface.name) {
        self->shm_.reset(Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1));
    } else if (is == xdg_wm_base_interface.name) {
        self->wmBase_.reset(Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1));
        xdg_wm_base_add_listener(self->wmBase_.get(), &kWmBaseListener, self);
    } else if (is == zxdg_output_manager_v1_interface.name) {
        self->outputManager_.reset(
            Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3));
        for (auto& o : self->outputs_) self->DescribeLogically(*o);
    } else if (is == wp_viewporter_interface.name) {
        self->viewporter_.reset(Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1));
    } else if (is == wp_fractional_scale_manager_v1_interface.name) {
        self->fractionalScale_.reset(Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1));
    } else if (is == wl_output_interface.name && version >= 2) {
        auto o = std::make_unique<Output>();
        o->saver = self;
        o->name = name;
        o->output.reset(Bind<wl_output>(registry, name, &wl_output_interface, version, 3));
        wl_output_add_listener(o->output.get(), &Output::kOutputListener, o.get());
        self->DescribeLogically(*o);
        self->outputs_.push_back(std::move(o));
    } else if (is == wl_seat_interface.name) {
        auto s = std::make_unique<Seat>();
        s->saver = self;
        s->name = name;
        s->seat.reset(Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5));
        wl_seat_add_listener(s->seat.get(), &Seat::kSeatListener, s.get());
        self->seats_.push_back(std::move(s));
    }
}

void WaylandSaver::OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<WaylandSaver*>(data);
    std::erase_if(self->seats_, [name](const auto& s) { return s->name == name; });
    if (std::erase_if(self->outputs_, [name](const auto& o) { return o->name == name; }))
        self->layoutChanged_ = true;
}

void WaylandSaver::DescribeLogically(Output& o) {
    if (!outputManager_ || o.xdgOutput) return;
    o.xdgOutput.reset(zxdg_output_manager_v1_get_xdg_output(outputManager_.get(), o.output.get()));
    zxdg_output_v1_add_listener(o.xdgOutput.get(), &Output::kXdgOutputListener, &o);
}

// A full-screen window on the output; it shows once its first buffer is committed.
void WaylandSaver::OpenWindow(Output& o) {
    o.surface.reset(wl_compositor_create_surface(compositor_.get()));
    o.xdgSurface.reset(xdg_wm_base_get_xdg_surface(wmBase_.get(), o.surface.get()));
    xdg_surface_add_listener(o.xdgSurface.get(), &Output::kXdgSurfaceListener, &o);
    o.toplevel.reset(xdg_surface_get_toplevel(o.xdgSurface.get()));
    xdg_toplevel_add_listener(o.toplevel.get(), &Output::kToplevelListener, &o);
    xdg_toplevel_set_title(o.toplevel.get(), "ZarnekStyle");
    xdg_toplevel_set_app_id(o.toplevel.get(), "zarnekstyle");
    xdg_toplevel_set_fullscreen(o.toplevel.get(), o.output.get());
    if (viewporter_) o.viewport.reset(wp_viewporter_get_viewport(viewporter_.get(), o.surface.get()));
    if (fractionalScale_) {
        o.fractional.reset(wp_fractional_scale_manager_v1_get_fractional_scale(fractionalScale_.get(), o.surface.get()));
        wp_fractional_scale_v1_add_listener(o.fractional.get(), &Output::kFractionalListener, &o);
    }
    wl_surface_commit(o.surface.get());
}

WaylandSaver::Output* WaylandSaver::OutputOf(wl_surface* surface) {
    if (!surface) return nullptr;
    for (auto& o : outputs_)
        if (o->surface.get() == surface) return o.get();
    return nullptr;
}

// New sizes and places after what the compositor said: the run sets up anew when its layout differs.
void WaylandSaver::HandleChanges() {
    if (!std::exchange(layoutChanged_, false)) return;
    std::vector<OutputPlace> places;
    std::vector<Output*> placed;
    for (auto& o : outputs_) {
        o->place = {};
        if (!o->configured) continue;
        o->Resize();
        if (o->width <= 0 || o->height <= 0) continue;
        const double logicalW = o->logicalW > 0 ? o->logicalW : o->windowW;
        const double logicalH = o->logicalH > 0 ? o->logicalH : o->windowH;
        places.push_back({o->logicalX, o->logicalY, logicalW, logicalH, o->width, o->height, o->Scale()});
        placed.push_back(o.get());
    }
    layout_ = LayOutOutputs(places);
    for (size_t i = 0; i < placed.size(); ++i) placed[i]->place = layout_.Shown[i];
    run_->Resized();
}

double WaylandSaver::Period() const { return FramePeriod(options_.Settings.Speed); }

void WaylandSaver::CommitFrames() {
    std::optional<std::string> fps;
    if (options_.ShowFps)
        if (const std::optional<double> perSecond = rate_.At(MonotonicMs(), run_->FramesShown()))
            fps = FpsLine(*perSecond);
    for (auto& o : outputs_) {
        if (!o->configured || !o->surface) continue;
        if (o->drawing && !o->frame) {
            ShmBuffer& b = *o->drawing;
            // Drawn over the rain of every output, opaque, so each frame may draw it anew.
            if (fps) {
                const int32_t dot = std::max(1, static_cast<int32_t>(std::lround(o->Scale())));
                const PixelRect box = DrawFpsText(b.View(), *fps, dot, kFpsMarginDots * dot);
                if (!box.Empty()) o->Drawn(box);
            }
            wl_surface_attach(o->surface.get(), b.Buffer(), 0, 0);
            if (o->fractional120 && o->viewport) {
                wl_surface_set_buffer_scale(o->surface.get(), 1);
                wp_viewport_set_destination(o->viewport.get(), o->windowW, o->windowH);
            } else {
                wl_surface_set_buffer_scale(o->surface.get(), std::clamp(o->integerScale, 1, kMaxIntegerScale));
                if (o->viewport) wp_viewport_set_destination(o->viewport.get(), -1, -1);
            }
            std::vector<PixelRect> damage = o->damage.Take();
            if (damage.size() > kMaxDamage) {
                PixelRect all;
                for (const PixelRect& r : damage) all = Bounds(all, r);
                damage = {all};
            }
            for (const PixelRect& r : damage)
                wl_surface_damage_buffer(o->surface.get(), r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
            o->frame.reset(wl_surface_frame(o->surface.get()));
            wl_callback_add_listener(o->frame.get(), &Output::kFrameListener, o.get());
            o->frameAskedAt = MonotonicMs();
            wl_surface_commit(o->surface.get());
            b.Busy = true;
            o->shown = &b;
            o->drawing = nullptr;
            o->needsCommit = false;
        } else if (std::exchange(o->needsCommit, false)) {
            wl_surface_commit(o->surface.get());
        }
    }
}

// The run rests while the compositor has asked none of the windows that show something to draw
// for two periods: they are hidden (another workspace, a locker above them).
void WaylandSaver::LookForRest(double now) {
    bool any = false, unasked = true;
    for (auto& o : outputs_) {
        if (!o->configured || !o->surface) continue;
        any = true;
        if (!o->frame || now - o->frameAskedAt < kPeriodsUnasked * Period()) unasked = false;
    }
    const bool rest = any && unasked;
    if (rest == resting_) return;
    resting_ = rest;
    run_->RestNotice(RestReason::WindowObscured, rest);
}

// When the rest begins if no frame is asked for meanwhile.
double WaylandSaver::RestDue() const {
    double due = kForever;
    for (auto& o : outputs_)
        if (o->frame) due = std::min(due, o->frameAskedAt + kPeriodsUnasked * Period());
    return due;
}

void WaylandSaver::Dispatch(int timeoutMs) {
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) return ConnectionEnded();
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return ConnectionEnded();
    }
    pollfd fds[3] = {{wl_display_get_fd(display_), POLLIN, 0}, {stopFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    poll(fds, 3, timeoutMs);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        if (wl_display_read_events(display_) < 0) return ConnectionEnded();
    } else {
        wl_display_cancel_read(display_);
    }
    if (fds[1].revents) Stop();
    if (fds[2].revents) {
        char drained[64];
        while (read(wakePipe_[0], drained, sizeof drained) > 0) {
        }
    }
    if (wl_display_dispatch_pending(display_) < 0) ConnectionEnded();
}

// The compositor went away or closed the connection: the run ends, and a protocol error, which
// only the program's own fault brings, is said.
void WaylandSaver::ConnectionEnded() {
    if (connectionEnded_) return;
    connectionEnded_ = true;
    if (wl_display_get_error(display_) == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        protocolError_ = "the Wayland compositor ended the connection: error " + std::to_string(code) + " of " +
                         (interface ? interface->name : "an unknown object");
    }
    Stop();
}

void WaylandSaver::Stop() { run_->Stop(); }

void WaylandSaver::Run(int stopFd) {
    stopFd_ = stopFd;
    if (run_->StopRequested()) return;
    if (run_->SetUp()) run_->DrawLoop();
}

double WaylandSaver::Now() { return MonotonicMs(); }

void WaylandSaver::WaitForEvents(double due) {
    if (connectionEnded_) return Stop();
    CommitFrames();
    LookForRest(MonotonicMs());
    const double until = resting_ ? due : std::min(due, RestDue());
    Dispatch(until == kForever ? -1 : static_cast<int>(WaitMs(until, MonotonicMs(), INT_MAX)));
    if (run_->StopRequested()) return;
    HandleChanges();
    CommitFrames();
    LookForRest(MonotonicMs());
}

void WaylandSaver::Wake() {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(wakePipe_[1], &byte, 1);
}

SurfaceFactory WaylandSaver::SurfaceMaker() {
    return SurfaceRecipe(
        [](const std::shared_ptr<SurfaceComposer>& composer, const SurfaceRequest& asked) -> std::shared_ptr<DrawSurface> {
            auto surface = std::make_shared<PixelSurface>(composer, asked.Width, asked.Height);
            if (asked.BackBuffer) surface->EnableAlphaBlending = asked.AlphaBlending;
            return surface;
        },
        glyphs_);
}

// The changed areas of the back buffer (all of it when `whole`) go into the buffer of every
// output that shows them; they are committed when the compositor asks for the output's next frame.
void WaylandSaver::Present(DrawSurface& back, int32_t left, int32_t top, bool whole) {
    auto& surface = static_cast<PixelSurface&>(back);  // made by SurfaceMaker
    const PixelView& pixels = surface.Pixels();
    std::vector<PixelRect> changed = surface.TakeChanged();
    if (whole) changed = {{0, 0, pixels.Width, pixels.Height}};
    const PixelRect buffer{left, top, left + pixels.Width, top + pixels.Height};
    for (auto& o : outputs_) {
        if (o->place.Empty() || !o->surface) continue;
        for (const PixelRect& r : changed) {
            const PixelRect area =
                Overlap(Overlap({r.Left + left, r.Top + top, r.Right + left, r.Bottom + top}, buffer), o->place);
            if (area.Empty()) continue;
            ShmBuffer& b = o->Drawing(shm_.get());
            for (int32_t y = area.Top; y < area.Bottom; ++y)
                std::memcpy(b.View().Bits + static_cast<ptrdiff_t>(y - o->place.Top) * b.Width() + (area.Left - o->place.Left),
                            pixels.Bits + static_cast<ptrdiff_t>(y - top) * pixels.Stride + (area.Left - left),
                            static_cast<size_t>(area.Right - area.Left) * 4);
            o->Drawn({area.Left - o->place.Left, area.Top - o->place.Top, area.Right - o->place.Left,
                      area.Bottom - o->place.Top});
        }
    }
}

void WaylandSaver::FillBlack(const PixelRect& area) {
    for (auto& o : outputs_) {
        if (o->place.Empty() || !o->surface) continue;
        const PixelRect black = Overlap(area, o->place);
        if (black.Empty()) continue;
        ShmBuffer& b = o->Drawing(shm_.get());
        for (int32_t y = black.Top; y < black.Bottom; ++y)
            std::fill_n(b.View().Bits + static_cast<ptrdiff_t>(y - o->place.Top) * b.Width() + (black.Left - o->place.Left),
                        black.Right - black.Left, 0u);
        o->Drawn({black.Left - o->place.Left, black.Top - o->place.Top, black.Right - o->place.Left,
                  black.Bottom - o->place.Top});
    }
}

}  // namespace zarnek
