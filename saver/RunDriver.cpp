#include "saver/RunDriver.h"

#include <condition_variable>
#include <exception>
#include <functional>

#include "saver/SceneSetUp.h"

namespace zarnek {

// What the window's thread and the worker share. Shared, so that a worker left with a frame when
// the run ends keeps it while it finishes that frame.
struct RunDriver::Worker {
    Mutex lock;
    std::condition_variable_any changed;
    std::function<void()> work GUARDED_BY(lock);
    bool done GUARDED_BY(lock) = false;
    std::exception_ptr error GUARDED_BY(lock);
    // Woken when a frame is done; null once the driver is gone, and the worker then ends.
    RunHost* host GUARDED_BY(lock);

    explicit Worker(RunHost& h) : host(&h) {}

    static void Run(const std::shared_ptr<Worker>& self) {
        for (;;) {
            std::function<void()> work;
            {
                MutexLock hold(self->lock);
                while (!self->work && self->host) self->changed.wait(self->lock);
                if (!self->work) return;
                work = std::exchange(self->work, nullptr);
            }
            std::exception_ptr error;
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            work = nullptr;  // what the frame held goes here if the driver let go of it
            MutexLock hold(self->lock);
            self->done = true;
            self->error = error;
            if (!self->host) return;
            self->host->Wake();
        }
    }
};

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
    if (worker_) {
        {
            MutexLock hold(worker_->lock);
            worker_->host = nullptr;
        }
        worker_->changed.notify_all();
        // A frame still at work keeps its data and ends the worker when it is done.
        if (frameRunning_)
            workerThread_.detach();
        else
            workerThread_.join();
    }
    if (!frameRunning_) frame_->owner.Leave();
}

bool RunDriver::SetUp() {
    frame_->owner.AssertHeld();
    return BuildScene();
}

// A new scene for the client area as it is now; the old one goes first, so the two are never held
// at once.
bool RunDriver::BuildScene() {
    DropScene();
    const int32_t W = host_.ClientWidth(), H = host_.ClientHeight();
    auto scene = SetUpScene(settings_, kind_, messages_, W, H, host_.SurfaceMaker(), random_, frame_->clock,
                            tuning_.StreamsPerSlice, [this] {
                                host_.WaitForEvents(RunHost::kJustLook);
                                return !stopRequested_;
                            });
    if (!scene) return false;
    frame_->left = CentringOffset(W, scene->Geometry().BuffWid);
    frame_->top = CentringOffset(H, scene->Geometry().BuffHei);
    frame_->scene = std::move(scene);
    lastFrameMs_ = -1;
    // Whatever the window showed before belongs to another scene or to nothing.
    showAll_ = true;
    return true;
}

void RunDriver::DropScene() {
    if (!frame_->scene) return;
    host_.BackBufferGone();
    frame_->scene.reset();
}

// Frame k is due at the schedule's start + k periods: a wait that ends late delays one frame, not
// all that follow. While nobody can see the run it draws nothing and waits for events only.
RunDriver::End RunDriver::DrawLoop() {
    frame_->owner.AssertHeld();
    if (!frame_->scene) return End::Stopped;
    FramePacer pacer(FramePeriod(frame_->scene->Settings().Speed));
    while (!stopRequested_) {
        if (resting_) {
            host_.WaitForEvents(RunHost::kForever);
            continue;
        }
        if (resized_) {
            resized_ = false;
            if (!BuildScene()) break;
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

void RunDriver::DrawFrame(FrameData& data) {
    DrawSurface& back = *data.scene->Surfaces().BackBuffer;
    back.BeginFrame();
    data.scene->Frame();
    back.EndFrame();
}

// A frame that takes long (the last one did, or the scene holds streams enough for it) runs on the
// worker while this thread answers events; a short one runs here, which spares every frame of the
// usual scene two hand-overs between threads. False when the run was stopped during a long
// frame: that frame is left to run on.
bool RunDriver::RunFrame() {
    const bool isLong = lastFrameMs_ < 0 ? frame_->scene->MaxRowIndex() >= tuning_.StreamsOfALongFrame
                                         : lastFrameMs_ >= tuning_.LongFrameMs;
    const double start = host_.Now();
    if (isLong) {
        if (!RunLongFrame()) return false;
    } else {
        DrawFrame(*frame_);
    }
    lastFrameMs_ = host_.Now() - start;
    return true;
}

bool RunDriver::RunLongFrame() {
    if (!worker_) {
        worker_ = std::make_shared<Worker>(host_);
        workerThread_ = std::thread(&Worker::Run, worker_);
    }
    frameRunning_ = true;
    frame_->owner.Leave();
    {
        MutexLock hold(worker_->lock);
        worker_->done = false;
        worker_->work = [data = data_] {
            data->owner.Enter();
            DrawFrame(*data);
            data->owner.Leave();
        };
    }
    worker_->changed.notify_all();
    if (!AwaitWorker()) {
        frame_->owner.Abandon();
        return false;
    }
    frame_->owner.Enter();
    frameRunning_ = false;
    std::exception_ptr error;
    {
        MutexLock hold(worker_->lock);
        error = std::exchange(worker_->error, nullptr);
    }
    if (error) std::rethrow_exception(error);
    return true;
}

// Answers events until the worker is done with the frame: false when the run was stopped first.
bool RunDriver::AwaitWorker() {
    for (;;) {
        {
            MutexLock hold(worker_->lock);
            if (worker_->done) return true;
        }
        host_.WaitForEvents(RunHost::kForever);
        if (stopRequested_) return false;
    }
}

// A whole present also paints black what lies around the buffer: a new scene's first frame leaves
// nothing of the old picture there.
void RunDriver::Present(bool whole) {
    const int32_t left = frame_->left, top = frame_->top;
    host_.Present(*frame_->scene->Surfaces().BackBuffer, left, top, whole);
    if (!whole) return;
    const SceneGeometry& g = frame_->scene->Geometry();
    const int32_t width = host_.ClientWidth(), height = host_.ClientHeight();
    const int32_t right = left + g.BuffWid, bottom = top + g.BuffHei;
    for (const PixelRect& margin : {PixelRect{0, 0, width, top}, PixelRect{0, bottom, width, height},
                                    PixelRect{0, top, left, bottom}, PixelRect{right, top, width, bottom}})
        if (!margin.Empty()) host_.FillBlack(margin);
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
    if (frame_->scene) Present(true);
}

void RunDriver::Resized() { resized_ = true; }

void RunDriver::Release() {
    stopRequested_ = true;
    if (frameRunning_) return;  // the frame keeps what it uses
    frame_->owner.AssertHeld();
    DropScene();
}

}  // namespace zarnek
