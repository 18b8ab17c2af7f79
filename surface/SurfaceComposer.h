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
    // The lines of a frame with `minDraws` draws to show or more run in up to `bands` bands side
    // by side through `run`; the draws are logged, hidden and sorted as before, in one walk. 1 (the
    // start) runs them here.
    void DrawInBands(size_t bands, ParallelFor run, size_t minDraws = kMinBandedDraws);
    // Fewer draws than this run in one band: a hand-over between threads costs more.
    static constexpr size_t kMinBandedDraws = 4096;

    // A frame's waiting draws are bounded: past this many, they run and the frame goes on.
    static constexpr size_t kMaxWaiting = size_t{1} << 23;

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
    // Whether a draw copies, and whether its glyph lies wholly inside the source. A copy of a
    // whole glyph (kCover) hides what came before it in its cell.
    enum Kind : uint8_t { kBlendPart, kBlend, kCopyPart, kCover };
    // Made as whole-glyph bit | copy bit << 1, and tested as kind <= kBlend for a blend.
    static_assert(kBlendPart == 0 && kBlend == 1 && kCopyPart == 2 && kCover == 3);
    // A waiting draw in 8 bytes: its cell's column and line (16 bits each), the glyph's column in
    // the source, the opacity, the glyph's row (8 bits each), and the source member (6 bits) with
    // the draw's kind (2 bits). Column, line and glyph are the 16-bit lanes of four quotients.
    struct Entry {
        uint64_t bits;
        uint32_t Column() const { return static_cast<uint32_t>(bits & 0xFFFF); }
        uint32_t Line() const { return static_cast<uint32_t>(bits >> 16 & 0xFFFF); }
        uint32_t GlyphColumn() const { return static_cast<uint32_t>(bits >> 32 & 0xFF); }
        uint8_t Alpha() const { return static_cast<uint8_t>(bits >> 40); }
        uint32_t GlyphRow() const { return static_cast<uint32_t>(bits >> 48 & 0xFF); }
        uint32_t Source() const { return static_cast<uint32_t>(bits >> 56 & 0x3F); }
        Kind GetKind() const { return static_cast<Kind>(bits >> 62); }
        static uint64_t Rest(uint8_t alpha, size_t source, Kind kind) {
            return uint64_t{alpha} << 40 | uint64_t{source} << 56 | uint64_t{kind} << 62;
        }
    };
    static constexpr size_t kMaxSources = 64;
    static_assert(kMaxSources <= 1 << 6, "the source member takes 6 bits of an entry");

    // The target's grid of cells, as a draw is placed on it.
    struct Cells {
        static constexpr uint32_t kMaxPosition = 65535;
        uint32_t width = 0, height = 0;
        uint32_t xLimit = 0, yLimit = 0;            // target positions lie below these,
        uint32_t xGlyphLimit = 0, yGlyphLimit = 0;  // and source positions of glyph 255 at most
        // Sizes above the limit make no grid.
        static bool Usable(int32_t w, int32_t h);
        Cells(int32_t w, int32_t h, const PixelView& target);
        Cells() = default;
        // The draw as an entry, when its cell and its glyph (of a source with `wholeColumns` x
        // `wholeRows` whole glyphs) lie on the grid.
        bool Place(int32_t xd, int32_t yd, int32_t xs, int32_t ys, uint32_t wholeColumns, uint32_t wholeRows,
                   size_t source, bool copy, uint8_t alpha, Entry& entry) const;
    };

    Member* Find(DCHandle dc);
    bool Pair(DCHandle dst, DCHandle src, int32_t w, int32_t h, Member*& d, Member*& s);
    // Copy or Blend between two members, waiting if the frame allows.
    void Draw(Member* d, const Member* s, int32_t xd, int32_t yd, int32_t w, int32_t h, int32_t xs, int32_t ys,
              bool copy, uint8_t alpha);
    // Whether w x h draws from member `source` onto member `target` may wait now (the grid is
    // started when nothing waits); then Queue lets one wait if it lies on the grid.
    bool CanWait(size_t target, size_t source, int32_t w, int32_t h);
    bool Queue(size_t source, int32_t xd, int32_t yd, int32_t xs, int32_t ys, bool copy, uint8_t alpha);
    void StartGrid(size_t target, int32_t w, int32_t h);
    // The draws of a frame go to one log in the order they come, in writes that bypass the
    // cache: the walk that makes them keeps the cache busy with its cells. The order by position
    // comes after the walk, in passes of their own.
    void Log(Entry entry);
    // Room in the log for one more entry, composing what waits when it is full.
    void MakeRoom();
    // Logs the longest run of draws at the start of `draws` that are w x h, come from `source`
    // (drawn through `dc`) and lie on the grid; returns how many. Without SSE2 it logs none, and
    // each draw waits through the one-draw path.
    size_t LogRun(const GlyphDraw* draws, size_t count, DCHandle dc, size_t source, bool blending);
    size_t WaitingCount() const { return static_cast<size_t>(next_ - log_.data()); }
    bool Waiting() const { return next_ != log_.data(); }
    // The passes after the walk: hide what later covers hide, keep the rest by line, run each line.
    size_t DropHidden(size_t count);
    void SortByLine(size_t first, size_t count);
    // What one band of lines needs of its own: the columns drawn on in the line that runs, and
    // the rectangles that changed, marked once the bands are done.
    struct Band {
        std::vector<uint8_t> drawn;
        std::vector<PixelRect> changed;
    };
    void RunLine(uint32_t line, const Entry* entries, size_t count, Band& band);
    // Lines [first, last) of byLine_.
    void RunLines(uint32_t first, uint32_t last, Band& band);

    std::vector<Member> members_;

    bool framing_ = false;
    size_t target_ = 0;  // the member drawn on
    int32_t cellWid_ = 0, cellHei_ = 0;
    bool gridUsable_ = false;
    Cells cells_;
    uint32_t columns_ = 0, lines_ = 0;
    // Per member as a source: glyph columns and rows that lie wholly inside it.
    std::vector<uint32_t> wholeColumns_, wholeRows_;
    std::vector<Entry> log_;  // the waiting draws in order, up to next_
    Entry* next_ = nullptr;
    std::vector<Entry> byLine_;        // the draws that show, line after line
    std::vector<uint32_t> lineStart_;  // per line: its first entry in byLine_, then its end
    std::vector<uint64_t> covered_;    // a bit per cell: a later draw covers it
    std::vector<Band> bandWork_;       // per band
    size_t bands_ = 1;
    ParallelFor runBands_;
    size_t minBandedDraws_ = kMinBandedDraws;
};

// Glyph draws onto `surface` through `composer`; whatever the composer refuses goes to the
// surface's DrawPictureDC, so that the order of all of them stays.
void ComposeGlyphs(SurfaceComposer& composer, DrawSurface& surface, bool blending, const GlyphDraw* draws,
                   size_t count, int32_t w, int32_t h);

}  // namespace zarnek
