#pragma once
// The rain on a Wayland compositor: a full-screen xdg-shell window on every output, showing that
// output's part of the client area (OutputLayout) in shared-memory buffers of its own pixels. It
// follows outputs that come, go or change scale, ends on input, a close or the connection's end,
// and rests while the compositor asks none of its windows to draw (no frame callback for two
// periods). The run itself, its scenes, pacing and threads, is the RunDriver's.

#include <fractional-scale-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <xdg-output-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "linux/Options.h"
#include "model/Random.h"
#include "model/TickClock.h"
#include "saver/FrameRate.h"
#include "saver/RunDriver.h"
#include "saver/SurfaceRecipe.h"
#include "wayland/OutputLayout.h"
#include "wayland/WaylandHandles.h"

namespace zarnek {

class WaylandSaver final : private RunHost {
public:
    // Binds what the compositor offers and opens a window on every output. Raises OptionError
    // when the compositor lacks what the rain needs (wl_compositor 4, wl_shm, xdg_wm_base).
    WaylandSaver(wl_display* display, const ProgramOptions& options, std::shared_ptr<const GlyphSource> glyphs);
    ~WaylandSaver() override;
    WaylandSaver(const WaylandSaver&) = delete;
    WaylandSaver& operator=(const WaylandSaver&) = delete;

    // Runs until input, a close, the connection's end or `stopFd` becoming readable (a signal).
    // Raises the run's errors (the scene's and std::bad_alloc).
    void Run(int stopFd);
    // The compositor ended the connection for a fault of the program's: what it said; else empty.
    const std::string& ProtocolError() const { return protocolError_; }

    // Ends the process at once with `code`, leaving whatever the run still holds to the end of the
    // process; the compositor lets go of the windows and buffers of a connection that ends.
    [[noreturn]] static void EndProcess(int code);

private:
    struct Output;
    struct Seat;

    class MonotonicTicks : public TickClock {
    public:
        uint32_t Now() override;
    };
    static void OnGlobal(void* self, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void OnGlobalRemove(void* self, wl_registry* registry, uint32_t name);
    void DescribeLogically(Output& output);
    void OpenWindow(Output& output);
    void HandleChanges();
    Output* OutputOf(wl_surface* surface);
    double Period() const;
    // Commits the frames drawn for outputs whose compositor asked for one; then whether the run rests.
    void CommitFrames();
    void LookForRest(double now);
    double RestDue() const;
    void Dispatch(int timeoutMs);
    void ConnectionEnded();
    void Stop();

    // What the run asks of its window.
    double Now() override;
    void WaitForEvents(double due) override;
    void Wake() override;
    int32_t ClientWidth() override { return layout_.Width; }
    int32_t ClientHeight() override { return layout_.Height; }
    std::vector<MonitorArea> Monitors() override { return layout_.Monitors; }
    SurfaceFactory SurfaceMaker() override;
    void Present(DrawSurface& back, int32_t left, int32_t top, bool whole) override;
    void FillBlack(const PixelRect& area) override;

    wl_display* display_;
    const ProgramOptions& options_;
    const std::shared_ptr<const GlyphSource> glyphs_;
    WaylandOwned<wl_registry> registry_{nullptr, wl_registry_destroy};
    WaylandOwned<wl_compositor> compositor_{nullptr, wl_compositor_destroy};
    WaylandOwned<wl_shm> shm_{nullptr, wl_shm_destroy};
    WaylandOwned<xdg_wm_base> wmBase_{nullptr, xdg_wm_base_destroy};
    WaylandOwned<zxdg_output_manager_v1> outputManager_{nullptr, zxdg_output_manager_v1_destroy};
    WaylandOwned<wp_viewporter> viewporter_{nullptr, wp_viewporter_destroy};
    WaylandOwned<wp_fractional_scale_manager_v1> fractionalScale_{nullptr, wp_fractional_scale_manager_v1_destroy};
    // In the order the compositor announced them: the first is the main output.
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::unique_ptr<Seat>> seats_;
    ClientLayout layout_;
    FrameRate rate_;

    // Asked for by events since they were last handled.
    bool layoutChanged_ = false;
    bool resting_ = false;  // as last told to the run
    bool connectionEnded_ = false;
    std::string protocolError_;

    int stopFd_ = -1;
    int wakePipe_[2] = {-1, -1};

    MonotonicTicks ticks_;
    SeededUniformSource random_;
    std::unique_ptr<RunDriver> run_;
};

}  // namespace zarnek
