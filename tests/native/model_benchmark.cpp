// Frames of the rain with a surface that does nothing: time per frame, live cells, draws and
// heap per live cell, for the scene as the saver builds it.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "saver/Scene.h"

namespace {

// Bytes the program holds from operator new, by the allocator's own measure of each block.
size_t heapInUse = 0;

void* Allocate(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    heapInUse += malloc_usable_size(p);
    return p;
}

void Free(void* p) noexcept {
    if (!p) return;
    heapInUse -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }

namespace zarnek {
namespace {

class NullSurface : public DrawSurface {
public:
    int64_t draws = 0;
    DCHandle DC() const override { return nullptr; }
    void DrawPictureDC(DCHandle, int32_t, int32_t, int32_t, int32_t, DCHandle, int32_t, int32_t,
                       int32_t, int32_t, uint32_t, uint8_t) override {
        ++draws;
        benchmark::ClobberMemory();
    }
};

class SteppingClock : public TickClock {
public:
    uint32_t now = 0;
    uint32_t Now() override { return now; }
};

// Streams from the top of a 2160-line screen need 540 frames to reach the bottom: after 1,000
// frames every case is at its steady state.
constexpr int kWarmUpFrames = 1000;
constexpr uint32_t kFramePeriod = 100;  // ms, the default pacing

void RunRain(benchmark::State& state, int W, int H, const SaverSettingsRecord& settings) {
    SeededUniformSource rnd(12345);
    SteppingClock clock;
    auto surface = std::make_shared<NullSurface>();
    Scene scene(settings, RunKind{}, MessageListType{""}, W, H,
                [&](const SceneGeometry&, const SaverSettingsRecord&) { return SceneSurfaces{surface, surface, surface}; },
                rnd, clock);
    auto frame = [&] {
        clock.now += kFramePeriod;
        scene.Frame();
    };
    const size_t heapBefore = heapInUse;
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    const double liveAfterWarmUp = static_cast<double>(scene.Collecter().LiveLetters().size());
    const double heapGrowth = static_cast<double>(heapInUse) - static_cast<double>(heapBefore);

    const int64_t drawsBefore = surface->draws;
    double liveSum = 0;
    for (auto _ : state) {
        frame();
        liveSum += static_cast<double>(scene.Collecter().LiveLetters().size());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["streams"] = scene.MaxRowIndex() + 1;
    state.counters["live_cells"] = frames ? liveSum / frames : 0;
    state.counters["draws_per_frame"] = frames ? static_cast<double>(surface->draws - drawsBefore) / frames : 0;
    // Container spare capacity included.
    state.counters["bytes_per_live_cell"] = liveAfterWarmUp ? heapGrowth / liveAfterWarmUp : 0;
}

void BM_Default1080p(benchmark::State& state) { RunRain(state, 1920, 1080, SaverSettingsRecord{.Character = 0}); }

void BM_Densest2160p(benchmark::State& state) {
    SaverSettingsRecord s;
    s.Character = 0;
    s.Volume = 7.0f;
    s.LetterWidth = s.LetterHeight = 4;
    s.FillRate = 100;
    s.Destroy = s.FromUpperSide = true;
    s.LifeLength = 100;
    RunRain(state, 3840, 2160, s);
}

BENCHMARK(BM_Default1080p)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Densest2160p)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarnek

BENCHMARK_MAIN();
