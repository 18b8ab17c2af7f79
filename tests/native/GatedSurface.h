#pragma once
// The back buffer of the run driver's scripted windows (its tests and its fuzz target): frames
// take scripted time, and one that a thread other than the window's begins waits at a gate until
// the script lets it pass, so that events come while the worker draws.
//
// What the two threads share here is relaxed atomics: they order nothing between the threads, so
// that ThreadSanitizer judges the driver's own hand-overs alone.

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <utility>

#include "model/TickClock.h"
#include "tests/native/ScriptedWindow.h"

namespace zarnek {

// The scripted time and what the gate tells of the frames. A script's stage adds the gate itself
// and how long each frame takes.
class GateStage : public TickClock {
public:
    static constexpr auto kRelaxed = std::memory_order_relaxed;

    double Ms() const { return ms.load(kRelaxed); }
    void Advance(double by) {
        double t = ms.load(kRelaxed);
        while (!ms.compare_exchange_weak(t, t + by, kRelaxed)) {
        }
    }
    // Whether the window's thread reads the model's ticks while the worker draws a frame.
    bool TicksReadDuringFrame() const {
        return std::this_thread::get_id() == window && inWorkerFrame.load(kRelaxed);
    }

    const std::thread::id window = std::this_thread::get_id();
    std::atomic<double> ms{0};
    // Off for runs of several scenes, whose frames any thread of the team may begin.
    bool gated = true;
    std::atomic<bool> inWorkerFrame{false};
    std::atomic<int> framesBegun{0};
    std::atomic<int> backBuffersAlive{0};

protected:
    friend class GatedSurface;
    // Frame n, begun off the window's thread, waits here until it may pass.
    virtual void AtGate(int n) = 0;
    // How long frame n takes; a frame may fail here.
    virtual double FrameMs(int n) = 0;
    // The bands the back buffer draws in from now on.
    virtual void BandsChanged(size_t bands) { (void)bands; }
};

class GatedSurface final : public ForwardingSurface {
public:
    GatedSurface(std::shared_ptr<GateStage> stage, std::shared_ptr<PixelSurface> inner)
        : ForwardingSurface(std::move(inner)), stage_(std::move(stage)) {
        stage_->backBuffersAlive.fetch_add(1, GateStage::kRelaxed);
    }
    ~GatedSurface() override { stage_->backBuffersAlive.fetch_sub(1, GateStage::kRelaxed); }

    void BeginFrame() override {
        const int n = stage_->framesBegun.fetch_add(1, GateStage::kRelaxed);
        if (stage_->gated && std::this_thread::get_id() != stage_->window) {
            stage_->inWorkerFrame.store(true, GateStage::kRelaxed);
            stage_->AtGate(n);
        }
        stage_->Advance(stage_->FrameMs(n));
        ForwardingSurface::BeginFrame();
    }
    void EndFrame() override {
        ForwardingSurface::EndFrame();
        stage_->inWorkerFrame.store(false, GateStage::kRelaxed);
    }
    void DrawInBands(size_t bands, ParallelFor run) override {
        stage_->BandsChanged(bands);
        ForwardingSurface::DrawInBands(bands, std::move(run));
    }

private:
    std::shared_ptr<GateStage> stage_;
};

}  // namespace zarnek
