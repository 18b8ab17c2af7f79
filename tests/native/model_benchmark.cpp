// Frames of the rain with a surface that does nothing: time per frame, live cells and memory.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

#include "model/Letter.h"
#include "model/LetterCollecter.h"
#include "model/Row.h"
#include "saver/SceneMath.h"

namespace zarnek {
namespace {

// Heap in use, large blocks (which glibc maps separately) included.
size_t HeapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

class NullSurface : public DrawSurface {
public:
    DCHandle DC() const override { return nullptr; }
    void DrawPictureDC(DCHandle, int32_t, int32_t, int32_t, int32_t, DCHandle, int32_t, int32_t,
                       int32_t, int32_t, uint32_t, uint8_t) override {
        benchmark::ClobberMemory();
    }
};

class SteppingClock : public TickClock {
public:
    uint32_t now = 0;
    uint32_t Now() override { return now; }
};

void RunRain(benchmark::State& state, int W, int H, SaverSettingsRecord settings) {
    SeededUniformSource rnd(12345);
    SteppingClock clock;
    ModelEnv env{settings, rnd, clock};
    auto reg = std::make_shared<LetterCollecter>(env);
    auto surface = std::make_shared<NullSurface>();
    reg->BackBuffer = reg->NormalLetter = reg->HilightLetter = surface;
    int bw = BufferLength(W, settings.LetterWidth), bh = BufferLength(H, settings.LetterHeight);
    int streams = MaxRowIndexFor(W, H, settings.LetterWidth, settings.LetterHeight, settings.Volume,
                                 settings.Destroy, settings.FromUpperSide) + 1;
    std::vector<std::unique_ptr<Row>> rows;
    for (int i = 0; i < streams; ++i) {
        auto row = std::make_unique<Row>(env);
        row->SetScreenSettting(bw, bh, bw / settings.LetterWidth, bh / settings.LetterHeight);
        row->Letters = reg;
        row->Reset();
        rows.push_back(std::move(row));
    }
    auto frame = [&] {
        clock.now += 100;
        for (auto& row : rows) row->AddLetter();
        reg->DrawAllLetters();
    };
    size_t heapBeforeCells = HeapInUse();
    for (int i = 0; i < 300; ++i) frame();  // reach the steady state first
    size_t liveBefore = reg->LiveLetters().size();
    double bytesPerCell = liveBefore ? double(HeapInUse() - heapBeforeCells) / liveBefore : 0;
    int64_t frames = 0;
    double liveSum = 0;
    for (auto _ : state) {
        frame();
        liveSum += static_cast<double>(reg->LiveLetters().size());
        ++frames;
    }
    state.counters["streams"] = streams;
    state.counters["live_cells"] = frames ? liveSum / frames : 0;
    state.counters["heap_bytes_per_cell"] = bytesPerCell;  // includes the vector's spare capacity
    state.counters["cell_size"] = sizeof(Letter);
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
