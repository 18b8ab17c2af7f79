#include "saver/RunDriver.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <new>

#include "saver/SceneMath.h"
#include "saver/SceneSetUp.h"

namespace zarnek {

RunDriver::RunDriver(RunHost& host, TickClock& ticks, UniformSource& random, const SaverSettingsRecord& settings,
                     RunKind kind, const MessageListType& messages, RunTuning tuning)
    : host_(host),
      random_(random),
      settings_(settings),
      kind_(kind),
      messages_(messages),
      tuning_(tuning),
      data_(std::make_shared<FrameData>(ticks)),
      frame_(data_.get()) {
    frame_->owner.Enter();
}

RunDriver::~RunDriver() NO_THREAD_SAFETY_ANALYSIS {
    // A frame still at work keeps its data and ends the worker when it is done.
    worker_.reset();
    if (!frameRunning_) frame_->owner.Leave();
}

std::string RunErrorText(const std::exception& error, std::string_view lineBreak) {
    const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    return "Error - InitSS" + std::string(lineBreak) + (memory ? "Out of memory" : error.what());
}

bool RunDriver::SetUp() {
    frame_->owner.AssertHeld();
    return BuildScene(HostLayout());
}

RunDriver::Layout RunDriver::HostLayout() { return {host_.ClientWidth(), host_.ClientHeight(), host_.Monitors()}; }

bool RunDriver::SameLayout(const Layout& now) const {
    auto same = [](const MonitorArea& a, const MonitorArea& b) {
        return a.Area == b.Area && a.Primary == b.Primary && a.Scale == b.Scale;
    };
    return now.width == madeFor_.width && now.height == madeFor_.height &&
           std::equal(now.monitors.begin(), now.monitors.end(), madeFor_.monitors.begin(), madeFor_.monitors.end(), same);
}

// New scenes for the client area and monitors as they are now; the old ones go first, so the two
// sets are never held at once. Rains of their own draw from sources seeded from the run's, in
// the order of the monitors; one rain across the window draws from the run's own. An area with no
// whole glyph cell gets no scene when the host leaves it black.
bool RunDriver::BuildScene(Layout layout) {
    DropScene();
    built_ = false;
    std::vector<ScenePlace> places;
    for (ScenePlace& place : PlaceScenes(layout.width, layout.height, layout.monitors, settings_, kind_.IsPreview)) {
        const SaverSettingsRecord run = RunSettings(place.Settings, kind_);
        const int32_t w = place.Area.Right - place.Area.Left, h = place.Area.Bottom - place.Area.Top;
        if (tuning_.BlackWithoutGlyphCell && GlyphsExceed(w, h, run.LetterWidth, run.LetterHeight)) continue;
        // Settings that make no scene fail before any scene's surfaces, which take long at a huge
        // glyph size.
        CheckSceneNumbers(w, h, run);
        places.push_back(std::move(place));
    }
    std::vector<PlacedScene> scenes(places.size());
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i].OwnRandom) {
            const auto high = static_cast<uint32_t>(random_.Next() * 16777216.0f);
            const auto low = static_cast<uint32_t>(random_.Next() * 16777216.0f);
            scenes[i].random = std::make_unique<SeededUniformSource>(high << 8 ^ low);
        }
    for (size_t i = 0; i < places.size(); ++i) {
        const PixelRect& area = places[i].Area;
        const int32_t width = area.Right - area.Left, height = area.Bottom - area.Top;
        PlacedScene& placed = scenes[i];
        placed.scene = SetUpScene(places[i].Settings, kind_, messages_, width, height, host_.SurfaceMaker(),
                                  placed.random ? *placed.random : random_, frame_->clock, tuning_.StreamsPerSlice,
                                  [this] {
                                      host_.WaitForEvents(RunHost::kJustLook);
                                      return !stopRequested_;
                                  });
        if (!placed.scene) return false;
        placed.left = area.Left + CentringOffset(width, placed.scene->Geometry().BuffWid);
        placed.top = area.Top + CentringOffset(height, placed.scene->Geometry().BuffHei);
    }
    // Several scenes draw side by side, one a core; one draws its lines in bands when it needs to.
    const size_t cores = CoresToUse(tuning_.Cores);
    if (cores > 1 && !frame_->team) frame_->team = std::make_shared<WorkTeam>(cores - 1);
    frame_->scenes = std::move(scenes);
    madeFor_ = std::move(layout);
    built_ = true;
    lastFrameMs_ = -1;
    banding_ = false;
    // Whatever the window showed before belongs to other scenes or to nothing.
    showAll_ = true;
    return true;
}

void RunDriver::DropScene() {
    if (frame_->scenes.empty()) return;
    host_.BackBufferGone();
    frame_->scenes.clear();
}

int64_t RunDriver::Streams() const {
    int64_t streams = 0;
    for (const PlacedScene& placed : frame_->scenes) streams += int64_t{placed.scene->MaxRowIndex()} + 1;
    return streams;
}

// Frame k is due at the schedule's start + k periods: a wait that ends late delays one frame, not
// all that follow. While nobody can see the run it draws nothing and waits for events only.
RunDriver::End RunDriver::DrawLoop() {
    frame_->owner.AssertHeld();
    if (!built_) return End::Stopped;
    FramePacer pacer(FramePeriod(settings_.Speed));
    while (!stopRequested_) {
        if (resting_) {
            host_.WaitForEvents(RunHost::kForever);
            continue;
        }
        if (std::exchange(resized_, false)) {
            Layout now = HostLayout();
            if (!SameLayout(now) && !BuildScene(std::move(now))) break;
        }
        // Nothing to draw: the window stays black until the next change.
        if (frame_->scenes.empty()) {
            if (std::exchange(showAll_, false)) Present(true);
            host_.WaitForEvents(RunHost::kForever);
            continue;
        }
        const bool whole = std::exchange(showAll_, false);
        if (whole) pacer.Restart(host_.Now());
        if (!RunFrame()) return End::FrameLeftRunning;
        for (auto [reason, holds] : std::exchange(deferredNotices_, {})) Hold(reason, holds);
        Present(whole || std::exchange(exposedDuringFrame_, false));
        ++framesShown_;
        WaitUntil(pacer.FrameEnded(host_.Now()));
    }
    return End::Stopped;
}

namespace {

void DrawScene(Scene& scene) {
    DrawSurface& back = *scene.Surfaces().BackBuffer;
    back.BeginFrame();
    scene.Frame();
    back.EndFrame();
}

}  // namespace

// Scenes side by side: each has its own streams, registry, surfaces and random source; they share
// only the clock, which stands still during a frame.
void RunDriver::DrawFrame(FrameData& data) {
    std::vector<Scene*> scenes;
    for (PlacedScene& placed : data.scenes) scenes.push_back(placed.scene.get());
    if (scenes.size() > 1 && data.team)
        data.team->Run(scenes.size(), [&scenes](size_t i) { DrawScene(*scenes[i]); });
    else
        for (Scene* scene : scenes) DrawScene(*scene);
}

// A frame that takes long (the last one did, or the scene holds streams enough for it) runs on the
// worker while this thread answers events; a short one runs here, which spares every frame of the
// usual scene two hand-overs between threads. False when the run was stopped during a long
// frame: that frame is left to run on.
bool RunDriver::RunFrame() {
    const bool isLong = lastFrameMs_ < 0 ? Streams() > tuning_.StreamsOfALongFrame
                                         : lastFrameMs_ >= tuning_.LongFrameMs;
    ChooseBands(isLong);
    const double start = host_.Now();
    if (isLong) {
        if (!RunLongFrame()) return false;
    } else {
        DrawFrame(*frame_);
    }
    lastFrameMs_ = host_.Now() - start;
    return true;
}

// One scene's lines in bands on every core while its frames take most of the period (its first
// frame, when it is a long one); one thread's once they are short again.
void RunDriver::ChooseBands(bool isLong) {
    if (frame_->scenes.size() != 1 || !frame_->team) return;
    const double period = FramePeriod(settings_.Speed);
    const bool band = lastFrameMs_ < 0 ? isLong
                      : banding_      ? lastFrameMs_ >= tuning_.BandsOffShare * period
                                      : lastFrameMs_ >= tuning_.BandsOnShare * period;
    if (band == banding_) return;
    banding_ = band;
    DrawSurface& back = *frame_->scenes[0].scene->Surfaces().BackBuffer;
    if (band)
        back.DrawInBands(frame_->team->Size(), [team = frame_->team](size_t count, const std::function<void(size_t)>& task) {
            team->Run(count, task);
        });
    else
        back.DrawInBands(1, nullptr);
}

// The worker holds the frame's data for as long as the frame runs, however it ends.
bool RunDriver::RunLongFrame() {
    if (!worker_) worker_ = std::make_unique<FrameWorker>([&host = host_] { host.Wake(); });
    frameRunning_ = true;
    frame_->owner.Leave();
    worker_->Begin([data = data_] {
        SequenceHold hold(data->owner);
        DrawFrame(*data);
    });
    if (!AwaitWorker()) {
        frame_->owner.Abandon();
        return false;
    }
    frame_->owner.Enter();
    frameRunning_ = false;
    worker_->Finish();
    return true;
}

// Answers events until the worker is done with the frame: false when the run was stopped first.
bool RunDriver::AwaitWorker() {
    while (!worker_->Done()) {
        host_.WaitForEvents(RunHost::kForever);
        if (stopRequested_) return false;
    }
    return true;
}

// A whole present also paints black what no buffer covers: the margins around the buffers, and
// where no monitor shows a rain. New scenes' first frame leaves nothing of the old picture there.
void RunDriver::Present(bool whole) {
    for (const PlacedScene& placed : frame_->scenes)
        host_.Present(*placed.scene->Surfaces().BackBuffer, placed.left, placed.top, whole);
    if (!whole) return;
    std::vector<PixelRect> buffers;
    for (const PlacedScene& placed : frame_->scenes) {
        const SceneGeometry& g = placed.scene->Geometry();
        buffers.push_back({placed.left, placed.top, placed.left + g.BuffWid, placed.top + g.BuffHei});
    }
    for (const PixelRect& area : Uncovered({0, 0, host_.ClientWidth(), host_.ClientHeight()}, buffers))
        host_.FillBlack(area);
}

// Answers events until `due` (of the host's Now), a stop or a rest.
void RunDriver::WaitUntil(double due) {
    for (;;) {
        host_.WaitForEvents(due);
        if (stopRequested_ || resting_) return;
        if (!(host_.Now() < due)) return;
    }
}

void RunDriver::Stop() { stopRequested_ = true; }

bool RunDriver::PointerMoved(int32_t x, int32_t y) {
    if (x == LastMouseX && y == LastMouseY) return false;
    LastMouseX = x;
    LastMouseY = y;
    if (MouseMoveCount >= 3) return true;
    ++MouseMoveCount;
    return false;
}

void RunDriver::RestNotice(RestReason reason, bool holds) {
    // A long frame reads the clock: it changes once that frame has ended.
    if (frameRunning_) {
        deferredNotices_.emplace_back(reason, holds);
        return;
    }
    frame_->owner.AssertHeld();
    Hold(reason, holds);
}

void RunDriver::Hold(RestReason reason, bool holds) {
    if (frame_->clock.Hold(reason, holds)) showAll_ = true;
    resting_ = frame_->clock.Resting();
}

void RunDriver::Exposed() {
    if (frameRunning_) {
        exposedDuringFrame_ = true;
        return;
    }
    frame_->owner.AssertHeld();
    if (built_) Present(true);
}

void RunDriver::Resized() { resized_ = true; }

void RunDriver::Release() {
    stopRequested_ = true;
    if (frameRunning_) return;  // the frame keeps what it uses
    frame_->owner.AssertHeld();
    DropScene();
}

}  // namespace zarnek
