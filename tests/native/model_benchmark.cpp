// Frames of the rain with a surface that does nothing: time per frame, live cells, draws and
// heap per live cell, for the scene as the saver builds it. The Composed cases draw the frames
// with the saver's composer into memory surfaces and take the changed rectangles as a flip does.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "saver/Scene.h"
#include "surface/SurfaceComposer.h"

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
    // Counting is all a null surface does: a batch is counted whole.
    void DrawGlyphs(const GlyphDraw*, size_t count, int32_t, int32_t) override {
        draws += static_cast<int64_t>(count);
        benchmark::ClobberMemory();
    }
};

// Pixels in memory, drawn on as the saver's surfaces are (the same batches through the same
// composer as clsDC): every glyph draw is same-size, so none would go to GDI.
class ComposedSurface : public DrawSurface {
public:
    ComposedSurface(std::shared_ptr<SurfaceComposer> composer, int32_t w, int32_t h, bool blending)
        : composer_(std::move(composer)), pixels_(static_cast<size_t>(w) * static_cast<size_t>(h)), blending_(blending) {
        SeededUniformSource rnd(w);
        for (uint32_t& p : pixels_) p = static_cast<uint32_t>(rnd.Next() * 16777216.0f);
        composer_->Attach(this, {pixels_.data(), w, h, w});
    }
    ~ComposedSurface() override { composer_->Detach(this); }
    DCHandle DC() const override { return const_cast<ComposedSurface*>(this); }
    void DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD, DCHandle hSrcDC,
                       int32_t xSrc, int32_t ySrc, int32_t, int32_t, uint32_t, uint8_t Alpha) override {
        if (Alpha != 255 && blending_)
            composer_->Blend(DhDC, XD, YD, WidD, HeiD, hSrcDC, xSrc, ySrc, Alpha);
        else
            composer_->Copy(DhDC, XD, YD, WidD, HeiD, hSrcDC, xSrc, ySrc);
    }
    // The walk draws on the back buffer only through these batches.
    void DrawGlyphs(const GlyphDraw* batch, size_t count, int32_t WidSrc, int32_t HeiSrc) override {
        draws += static_cast<int64_t>(count);
        ComposeGlyphs(*composer_, *this, blending_, batch, count, WidSrc, HeiSrc);
    }
    int64_t draws = 0;

private:
    std::shared_ptr<SurfaceComposer> composer_;
    std::vector<uint32_t> pixels_;
    bool blending_;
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

void RunRain(benchmark::State& state, int W, int H, const SaverSettingsRecord& settings, bool composed = false) {
    SeededUniformSource rnd(12345);
    SteppingClock clock;
    auto nothing = std::make_shared<NullSurface>();
    auto composer = std::make_shared<SurfaceComposer>();
    std::shared_ptr<ComposedSurface> back;
    Scene scene(
        settings, RunKind{}, MessageListType{""}, W, H,
        [&](const SceneGeometry& g, const SaverSettingsRecord& run) {
            if (!composed) return SceneSurfaces{nothing, nothing, nothing};
            back = std::make_shared<ComposedSurface>(composer, g.BuffWid, g.BuffHei, run.Alpha);
            return SceneSurfaces{back, std::make_shared<ComposedSurface>(composer, g.StripWid, g.StripHei, false),
                                 std::make_shared<ComposedSurface>(composer, g.StripWid, g.StripHei, false)};
        },
        rnd, clock);
    auto frame = [&] {
        clock.now += kFramePeriod;
        composer->BeginFrame();
        scene.Frame();
        composer->EndFrame();
        if (back) benchmark::DoNotOptimize(composer->TakeChanged(back.get()));
    };
    auto draws = [&] { return back ? back->draws : nothing->draws; };
    const size_t heapBefore = heapInUse;
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    const double liveAfterWarmUp = static_cast<double>(scene.Collecter().LiveCount());
    const double heapGrowth = static_cast<double>(heapInUse) - static_cast<double>(heapBefore);

    const int64_t drawsBefore = draws();
    double liveSum = 0;
    for (auto _ : state) {
        frame();
        liveSum += static_cast<double>(scene.Collecter().LiveCount());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["streams"] = scene.MaxRowIndex() + 1;
    state.counters["live_cells"] = frames ? liveSum / frames : 0;
    state.counters["draws_per_frame"] = frames ? static_cast<double>(draws() - drawsBefore) / frames : 0;
    // Container spare capacity included.
    state.counters["bytes_per_live_cell"] = liveAfterWarmUp ? heapGrowth / liveAfterWarmUp : 0;
}

void BM_Default1080p(benchmark::State& state) { RunRain(state, 1920, 1080, SaverSettingsRecord{.Character = 0}); }

SaverSettingsRecord Densest() {
    SaverSettingsRecord s;
    s.Character = 0;
    s.Volume = 7.0f;
    s.LetterWidth = s.LetterHeight = 4;
    s.FillRate = 100;
    s.Destroy = s.FromUpperSide = true;
    s.LifeLength = 100;
    return s;
}

void BM_Densest2160p(benchmark::State& state) { RunRain(state, 3840, 2160, Densest()); }
void BM_Default1080pComposed(benchmark::State& state) {
    RunRain(state, 1920, 1080, SaverSettingsRecord{.Character = 0}, true);
}
void BM_Densest2160pComposed(benchmark::State& state) { RunRain(state, 3840, 2160, Densest(), true); }

// The look's settings: a colour changes only the strips, never a frame; own letters are chosen as
// a kinds mask's characters are (digits, of the same count).
SaverSettingsRecord Looking(SaverSettingsRecord s, bool own) {
    s.LetterColor = "#FFB000";
    if (own) s.OwnLetters = "Ж漢ｱ4567@9";
    else s.Character = 2;
    return s;
}
void BM_Digits1080p(benchmark::State& state) { RunRain(state, 1920, 1080, Looking({}, false)); }
void BM_OwnLetters1080p(benchmark::State& state) { RunRain(state, 1920, 1080, Looking({}, true)); }
void BM_Digits1080pComposed(benchmark::State& state) { RunRain(state, 1920, 1080, Looking({}, false), true); }
void BM_OwnLetters1080pComposed(benchmark::State& state) { RunRain(state, 1920, 1080, Looking({}, true), true); }
void BM_ColouredDefault1080pComposed(benchmark::State& state) {
    SaverSettingsRecord s{.Character = 0};
    s.LetterColor = "#FFB000";
    RunRain(state, 1920, 1080, s, true);
}

BENCHMARK(BM_Default1080p)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Digits1080p)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnLetters1080p)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Digits1080pComposed)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnLetters1080pComposed)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColouredDefault1080pComposed)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Densest2160p)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Default1080pComposed)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Densest2160pComposed)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarnek

BENCHMARK_MAIN();
