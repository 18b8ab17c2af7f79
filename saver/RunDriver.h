#pragma once
// One run of the rain, whatever window shows it: its scenes (one across the window, one per
// monitor or one on the main monitor) and their set-up in steps, the run's clock and why it
// rests, the pacing of frames, long frames on a worker thread while the window's thread answers
// input, notices that come during such a frame, the pointer rule, the whole repaint after a
// rest, and stopping. The window gives it a RunHost: the time, a wait for events, its monitors,
// the surfaces and a way to show the back buffers.
//
// Threads: every method but the host's Wake runs on the window's thread. The frame's data (the
// scenes with their surfaces, the run's clock, the random sources) belongs to that thread, except
// while a long frame runs on the worker; the window's thread then answers events without
// touching it, and what the events ask for waits for the frame's end. The thread that runs a
// frame shares its parts with a team of helpers: several scenes side by side, or the bands of
// one scene's back buffer, and takes the frame back whole when they are done.

#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Random.h"
#include "model/TickClock.h"
#include "saver/FramePacer.h"
#include "saver/FrameWorker.h"
#include "saver/MonitorLayout.h"
#include "saver/RunClock.h"
#include "saver/Scene.h"
#include "saver/ThreadChecks.h"
#include "saver/WorkTeam.h"
#include "surface/PixelComposer.h"

namespace zarnek {

class RunHost {
public:
    virtual ~RunHost() = default;

    // Milliseconds of a monotonic clock finer than the model's ticks: frames are paced by it.
    virtual double Now() = 0;
    // Waits until an event comes, Now() reaches `due` or Wake is called, and hands whatever
    // events are there to the driver. A `due` already past only looks; kForever never times out.
    virtual void WaitForEvents(double due) = 0;
    // Ends a WaitForEvents under way or the next one; from any thread.
    virtual void Wake() = 0;
    // The client area new scenes are set up for.
    virtual int32_t ClientWidth() = 0;
    virtual int32_t ClientHeight() = 0;
    // The monitors within the client area, read when the scenes are set up and after Resized;
    // none for a window that is not on a monitor of its own (a preview), which shows one rain at
    // scale 1.
    virtual std::vector<MonitorArea> Monitors() { return {}; }
    // Makes a scene's surfaces. It runs on a thread of its own and may outlive the host: it
    // holds its own references to what it reads.
    virtual SurfaceFactory SurfaceMaker() = 0;
    // Shows a back buffer (made by SurfaceMaker) with its top-left corner at (left, top) of the
    // client area: all of it when `whole`, else what changed since it was last shown. With
    // several scenes, each frame shows each scene's buffer in turn.
    virtual void Present(DrawSurface& back, int32_t left, int32_t top, bool whole) = 0;
    // Paints `area` of the client area black: what no back buffer covers, in a whole present.
    virtual void FillBlack(const PixelRect& area) = 0;
    // The back buffers shown so far are about to go.
    virtual void BackBufferGone() {}

    static constexpr double kForever = std::numeric_limits<double>::infinity();
    static constexpr double kJustLook = -kForever;
};

// How the driver splits its work, and what it does where no glyph fits; the tests make the
// long-frame rule bite early.
struct RunTuning {
    // Streams set up between two looks at the events: about a millisecond of work.
    size_t StreamsPerSlice = 4096;
    // A frame this long or longer keeps input waiting too long on the window's thread.
    double LongFrameMs = 30;
    // The first frame of scenes with this many streams in all is taken for a long one (a stream's share
    // of a frame is about a microsecond, more while the first frames fill the registry).
    int32_t StreamsOfALongFrame = 20000;
    // Threads a frame may use, the one that runs it included; 0 for one per processor core.
    size_t Cores = 0;
    // One scene's lines go to the team once its frames take this share of the period or more, and
    // return to one thread below BandsOffShare: a frame that keeps pace alone spares the team's
    // hand-overs, and the gap between the two keeps a banded frame from flipping back and forth.
    double BandsOnShare = 0.8;
    double BandsOffShare = 0.5;
    // An area too small for one whole glyph cell (a window smaller than a glyph, a monitor the
    // window barely reaches, glyphs scaled beyond the monitor) is left black while the run goes
    // on; otherwise such a scene raises DivisionByZeroError, before any surface is made.
    bool BlackWithoutGlyphCell = false;
};

// The text a window shows for an error the run raised: "Error - InitSS", `lineBreak`, and what
// went wrong ("Out of memory" for std::bad_alloc).
std::string RunErrorText(const std::exception& error, std::string_view lineBreak);

class RunDriver {
public:
    // `ticks` (the model's clock source, read from every thread of a frame) and `random` (the
    // process's: a rain across the window draws from it, and each rain of a monitor from a source
    // of its own seeded from it) must outlive any frame that a stop leaves running.
    RunDriver(RunHost& host, TickClock& ticks, UniformSource& random, const SaverSettingsRecord& settings,
              RunKind kind, const MessageListType& messages, RunTuning tuning = {});
    // A frame still running on the worker is left to it: the worker drops the frame's data when
    // it ends.
    ~RunDriver();
    RunDriver(const RunDriver&) = delete;
    RunDriver& operator=(const RunDriver&) = delete;

    // Sets up the scenes for the host's client area and monitors, answering events meanwhile:
    // false when the run was stopped first, and then nothing of the set-up is kept. Raises the
    // scenes' errors.
    bool SetUp();

    enum class End {
        Stopped,
        // A long frame is still at work on the worker: rather than wait for it, the process ends
        // under it.
        FrameLeftRunning,
    };
    // Frames, paced, until a stop; a rest waits for events only. Raises the frame's errors.
    End DrawLoop();

    // What the window heard, on its thread.
    void Stop();
    // The pointer moved to (x, y) of the client area: true when this move ends the run (the
    // fourth to a new place); the window then stops as it does for a key.
    bool PointerMoved(int32_t x, int32_t y);
    // A reason to rest began (`holds`) or ended.
    void RestNotice(RestReason reason, bool holds);
    // What the window showed was lost: all of it is shown again now, or after a running frame.
    void Exposed();
    // The client area or the monitors may have changed: the next frame is new scenes' when the
    // size, the monitors or their scales differ from those the scenes were made for.
    void Resized();
    // Lets go of the scenes now, unless a frame on the worker holds them; the run is over.
    void Release();

    bool StopRequested() const { return stopRequested_; }
    bool Resting() const { return resting_; }
    uint32_t FramesShown() const { return framesShown_; }

private:
    // One rain: its random source when it has one of its own (declared first, to go last), the
    // scene with its surfaces and streams, and where its back buffer sits in the client area.
    struct PlacedScene {
        std::unique_ptr<SeededUniformSource> random;
        std::unique_ptr<Scene> scene;
        int32_t left = 0, top = 0;
    };
    // What the scenes were made for.
    struct Layout {
        int32_t width = 0, height = 0;
        std::vector<MonitorArea> monitors;
    };
    // The frame's data: the helpers that share a frame, the run's clock (it stands still while
    // the run rests) and the scenes. Shared with a long frame's work, which may outlive the driver.
    struct FrameData {
        explicit FrameData(TickClock& ticks) : clock(ticks) {}
        Sequence owner;
        // Shared with the back buffer that draws in bands; made when a frame first has parts.
        std::shared_ptr<WorkTeam> team GUARDED_BY(owner);
        RunClock clock GUARDED_BY(owner);
        std::vector<PlacedScene> scenes GUARDED_BY(owner);
    };

    static void DrawFrame(FrameData& data) REQUIRES(data.owner);
    Layout HostLayout();
    bool SameLayout(const Layout& now) const;
    bool BuildScene(Layout layout) REQUIRES(frame_->owner);
    void DropScene() REQUIRES(frame_->owner);
    int64_t Streams() const REQUIRES(frame_->owner);
    bool RunFrame() REQUIRES(frame_->owner);
    bool RunLongFrame() REQUIRES(frame_->owner);
    void ChooseBands(bool isLong) REQUIRES(frame_->owner);
    bool AwaitWorker();
    void Present(bool whole) REQUIRES(frame_->owner);
    void Hold(RestReason reason, bool holds) REQUIRES(frame_->owner);
    void WaitUntil(double due);

    RunHost& host_;
    UniformSource& random_;
    const SaverSettingsRecord& settings_;
    const RunKind kind_;
    const MessageListType& messages_;
    const RunTuning tuning_;

    // The window's thread owns it, but while a long frame runs on the worker.
    const std::shared_ptr<FrameData> data_;
    FrameData* const frame_;
    std::unique_ptr<FrameWorker> worker_;  // made for the first long frame

    bool stopRequested_ = false;
    bool frameRunning_ = false;  // a long frame is out on the worker
    bool resting_ = false;       // the clock's state, as the window's thread last set it
    bool showAll_ = false;       // the next frame shows everything and starts the schedule again
    bool resized_ = false;
    bool built_ = false;  // the scenes were set up, though an area too small may have none
    Layout madeFor_;
    bool exposedDuringFrame_ = false;
    std::vector<std::pair<RestReason, bool>> deferredNotices_;
    double lastFrameMs_ = -1;  // how long the last frame took; -1 before the first of a scene
    bool banding_ = false;     // the one scene's back buffer draws in bands
    int32_t MouseMoveCount = 0;
    int32_t LastMouseX = 0, LastMouseY = 0;
    uint32_t framesShown_ = 0;
};

}  // namespace zarnek
