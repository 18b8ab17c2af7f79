#pragma once
// The surfaces whose pixels the program draws on itself: a copy or a constant-opacity blend
// between two of them runs on their pixels instead of going through GDI, with the same result.
// It also keeps what changed on each of them since it was last shown.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "surface/ChangedArea.h"
#include "surface/DrawSurface.h"
#include "surface/PixelComposer.h"

namespace zarnek {

class SurfaceComposer {
public:
    // The surface drawn on through `dc` keeps these pixels until it is detached.
    void Attach(DCHandle dc, PixelView pixels);
    void Detach(DCHandle dc);

    // Same-size draws between two distinct attached surfaces run here and return true. Anything
    // else (an unknown context, one surface drawn onto itself, an empty or mirrored size) draws
    // nothing and returns false, so that the caller hands it to GDI.
    bool Copy(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs, int32_t ys);
    bool Blend(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs, int32_t ys,
               uint8_t alpha);

    // In a frame, the draws onto one surface that fall on a grid of equal cells wait, and run at
    // its end cell by cell in position order; whatever a later opaque copy covers is not drawn.
    // The pixels end exactly as if every draw had run when it was made. Anything else that
    // touches the pixels (another kind of draw, GDI through Settle, TakeChanged, Attach, Detach)
    // first carries out what waits.
    void BeginFrame() { framing_ = true; }
    void EndFrame();
    void Settle();

    // Draws that went to GDI report here what they changed; an unknown context is ignored.
    void MarkChanged(DCHandle dc, const PixelRect& r);
    // What changed on the surface since the last call, as few rectangles.
    std::vector<PixelRect> TakeChanged(DCHandle dc);

private:
    struct Member {
        DCHandle dc;
        PixelView pixels;
        ChangedArea changed;
    };
    // A waiting draw: source member, its glyph cell, and the opacity (or a copy).
    struct Entry {
        uint8_t source, column, row, alpha;
        bool copy;
    };
    // The draws of one cell since the last opaque copy over it, in order.
    struct Cell {
        static constexpr uint32_t kSize = 3;
        Entry entries[kSize];
        uint32_t count;
    };

    Member* Find(DCHandle dc);
    bool Pair(DCHandle dst, DCHandle src, int32_t w, int32_t h, Member*& d, Member*& s);
    bool Defer(const Member* d, const Member* s, int32_t xd, int32_t yd, int32_t w, int32_t h, int32_t xs, int32_t ys,
               bool copy, uint8_t alpha);
    void StartGrid(size_t target, int32_t w, int32_t h);
    void Run(size_t cell);

    std::vector<Member> members_;

    bool framing_ = false;
    bool waiting_ = false;
    size_t target_ = 0;  // the member drawn on
    int32_t cellWid_ = 0, cellHei_ = 0, columns_ = 0, lines_ = 0;
    std::vector<int32_t> xCell_, yCell_;  // a pixel position's cell, or -1 off the grid
    std::vector<Cell> cells_;
    std::vector<uint64_t> waitingCells_;  // one bit a cell, line after line
};

}  // namespace zarnek
