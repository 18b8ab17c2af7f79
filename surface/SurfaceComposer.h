#pragma once
// The surfaces whose pixels the program draws on itself: a copy or a constant-opacity blend
// between two of them runs on their pixels instead of going through GDI, with the same result.
// It also keeps what changed on each of them since it was last shown.

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // Glyph draws onto `dst` as DrawSurface::DrawGlyphs gives them: a blend where `blending` and the
    // opacity is below 255, else a copy. Runs them in order up to the first that Copy or Blend
    // would refuse (or that is not w x h) and returns how many it ran.
    size_t Glyphs(DCHandle dst, const GlyphDraw* draws, size_t count, int32_t w, int32_t h, bool blending);

    // In a frame, the draws onto one surface that fall on a grid of equal cells wait, and run
    // line of cells after line of cells; whatever a later opaque copy of the same cell covers is
    // not drawn. The pixels end exactly as if every draw had run when it was made. Anything else
    // that touches the pixels (another kind of draw, GDI through Settle, TakeChanged, Attach,
    // Detach) first carries out what waits.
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
    enum Kind : uint8_t { kBlend, kCopy, kCover, kHidden };
    // A waiting draw in its line of cells: the cell's column, the source member, the glyph cell
    // in it, the opacity, and what it does (kCover: a copy of a whole glyph, which hides what
    // came before it in the cell; kHidden: hidden by a later cover).
    struct Entry {
        uint16_t column;
        uint8_t source, glyphColumn, glyphRow, alpha;
        Kind kind;
    };
    // A frame's waiting draws are bounded: past this many, they run and the frame goes on.
    static constexpr size_t kMaxWaiting = size_t{1} << 23;
    // A line's draws gather eight at a time (one cache line) and then go to its blocks in one
    // write that bypasses the cache: the frame's millions of draws would otherwise read every
    // cache line of the log from memory before writing it.
    static constexpr size_t kStaged = 8, kBlockEntries = 512;
    struct alignas(64) Stage {
        Entry entries[kStaged];
    };
    struct alignas(64) Block {
        Entry entries[kBlockEntries];
    };
    struct Line {
        std::vector<uint32_t> blocks;  // into blocks_, in order
        uint32_t fill = 0;              // entries in the last block
        uint32_t staged = 0;            // entries in its stage
    };

    Member* Find(DCHandle dc);
    bool Pair(DCHandle dst, DCHandle src, int32_t w, int32_t h, Member*& d, Member*& s);
    // Copy or Blend between two members, waiting if the frame allows.
    void Draw(Member* d, const Member* s, int32_t xd, int32_t yd, int32_t w, int32_t h, int32_t xs, int32_t ys,
              bool copy, uint8_t alpha);
    bool Defer(const Member* d, const Member* s, int32_t xd, int32_t yd, int32_t w, int32_t h, int32_t xs, int32_t ys,
               bool copy, uint8_t alpha);
    void StartGrid(size_t target, int32_t w, int32_t h);
    void Push(size_t line, const Entry& entry);
    void RunLine(int32_t line, std::vector<Entry>& entries);

    std::vector<Member> members_;

    bool framing_ = false;
    bool waiting_ = false;
    size_t waitingCount_ = 0;
    size_t target_ = 0;  // the member drawn on
    int32_t cellWid_ = 0, cellHei_ = 0, columns_ = 0;
    std::vector<int32_t> xCell_, yCell_;  // a pixel position's cell, or -1 off the grid
    // The waiting draws of each line of cells, in order: its blocks, then its stage.
    std::vector<Line> lines_;
    std::vector<Stage> stages_;
    std::vector<std::unique_ptr<Block>> blocks_;  // kept from frame to frame
    size_t usedBlocks_ = 0;
    std::vector<Entry> lineEntries_;  // the line that runs, gathered
    // Per column of cells, while a line runs: 2 x round_ when it has a draw, one more once a cover
    // is found in it (walking back); older values mean nothing, so no line clears them.
    std::vector<uint32_t> columnState_;
    uint32_t round_ = 0;
};

// Glyph draws onto `surface` through `composer`; whatever the composer refuses goes to the
// surface's DrawPictureDC, so that the order of all of them stays.
void ComposeGlyphs(SurfaceComposer& composer, DrawSurface& surface, bool blending, const GlyphDraw* draws,
                   size_t count, int32_t w, int32_t h);

}  // namespace zarnek
