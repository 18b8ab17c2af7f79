// Glyph draws on pixels: copies and blends of 4 x 4 and 16 x 16 cells onto a 3840 x 2160 buffer,
// at random cell positions (the order in which a frame's cells come) and in position order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "surface/PixelComposer.h"

namespace zarnek {
namespace {

struct Surface {
    std::vector<uint32_t> bits;
    PixelView view;
    Surface(int32_t w, int32_t h) : bits(static_cast<size_t>(w) * h, 0x00336633), view{bits.data(), w, h, w} {}
};

struct Cell {
    int32_t x, y, xs, ys;
};

// Times 65,536 draws of size-square cells per iteration, from a 50 by 8 cell strip onto the back
// buffer. Positions are multiples of size that keep each cell inside both surfaces, and the fixed
// seed gives every run the same cells.
void Draws(benchmark::State& state, bool blend, bool sorted) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    Surface back(3840, 2160), strip(50 * size, 8 * size);
    std::mt19937 rnd(7);
    std::vector<Cell> cells(1 << 16);
    for (Cell& c : cells)
        c = {static_cast<int32_t>(rnd() % (3840 / size)) * size, static_cast<int32_t>(rnd() % (2160 / size)) * size,
             static_cast<int32_t>(rnd() % 50) * size, static_cast<int32_t>(rnd() % 8) * size};
    // Sorting by row, then column, makes consecutive draws touch neighbouring memory, in contrast
    // to the random order.
    if (sorted) std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    for (auto _ : state) {
        for (const Cell& c : cells) {
            // Blends are at alpha 128.
            if (blend)
                BlendPixels(back.view, c.x, c.y, size, size, strip.view, c.xs, c.ys, 128);
            else
                CopyPixels(back.view, c.x, c.y, size, size, strip.view, c.xs, c.ys);
        }
        // Keeps the draws' writes from being dropped as unread.
        benchmark::ClobberMemory();
    }
    // Items are cell draws, so the rate reads as draws per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cells.size()));
}

void BM_Copy(benchmark::State& state) { Draws(state, false, false); }
void BM_Blend(benchmark::State& state) { Draws(state, true, false); }
void BM_BlendInPositionOrder(benchmark::State& state) { Draws(state, true, true); }

// Arg is the cell size in pixels, read back as state.range(0).
BENCHMARK(BM_Copy)->Arg(4)->Arg(16);
BENCHMARK(BM_Blend)->Arg(4)->Arg(16);
BENCHMARK(BM_BlendInPositionOrder)->Arg(4)->Arg(16);

}  // namespace
}  // namespace zarnek

BENCHMARK_MAIN();
