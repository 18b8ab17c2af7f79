#include "surface/SurfaceComposer.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarnek {

void SurfaceComposer::Attach(DCHandle dc, PixelView pixels) {
    Detach(dc);
    members_.push_back({dc, pixels, ChangedArea(pixels.Width, pixels.Height)});
}

void SurfaceComposer::Detach(DCHandle dc) {
    Settle();  // waiting draws name members by their place
    std::erase_if(members_, [dc](const Member& m) { return m.dc == dc; });
    cellWid_ = 0;
}

SurfaceComposer::Member* SurfaceComposer::Find(DCHandle dc) {
    for (Member& m : members_)
        if (m.dc == dc) return &m;
    return nullptr;
}

bool SurfaceComposer::Pair(DCHandle dst, DCHandle src, int32_t w, int32_t h, Member*& d, Member*& s) {
    if (w <= 0 || h <= 0 || dst == src) return false;
    d = Find(dst);
    s = Find(src);
    return d && s;
}

bool SurfaceComposer::Copy(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs,
                           int32_t ys) {
    Member *d, *s;
    if (!Pair(dst, src, w, h, d, s)) return false;
    Draw(d, s, xd, yd, w, h, xs, ys, true, 255);
    return true;
}

bool SurfaceComposer::Blend(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs,
                            int32_t ys, uint8_t alpha) {
    Member *d, *s;
    if (!Pair(dst, src, w, h, d, s)) return false;
    Draw(d, s, xd, yd, w, h, xs, ys, false, alpha);
    return true;
}

bool SurfaceComposer::Cells::Usable(int32_t w, int32_t h) {
    return static_cast<uint32_t>(w) - 1 < kMaxPosition && static_cast<uint32_t>(h) - 1 < kMaxPosition;
}

SurfaceComposer::Cells::Cells(int32_t w, int32_t h, const PixelView& target)
    : width(static_cast<uint32_t>(w)),
      height(static_cast<uint32_t>(h)),
      xLimit(std::min<uint32_t>(static_cast<uint32_t>(std::max(target.Width, 0)), kMaxPosition + 1)),
      yLimit(std::min<uint32_t>(static_cast<uint32_t>(std::max(target.Height, 0)), kMaxPosition + 1)),
      xGlyphLimit(std::min<uint32_t>(256 * width, kMaxPosition + 1)),
      yGlyphLimit(std::min<uint32_t>(256 * height, kMaxPosition + 1)) {}

bool SurfaceComposer::Cells::Place(int32_t xd, int32_t yd, int32_t xs, int32_t ys, uint32_t wholeColumns,
                                   uint32_t wholeRows, size_t source, bool copy, uint8_t alpha, Entry& entry) const {
    // As unsigned numbers, negative positions fail the same test as those past the end.
    const uint32_t x = static_cast<uint32_t>(xd), y = static_cast<uint32_t>(yd);
    const uint32_t gx = static_cast<uint32_t>(xs), gy = static_cast<uint32_t>(ys);
    if (x >= xLimit || y >= yLimit || gx >= xGlyphLimit || gy >= yGlyphLimit) return false;
    if (x % width || y % height || gx % width || gy % height) return false;
    const uint64_t gc = gx / width, gr = gy / height;
    const Kind kind = static_cast<Kind>((gc < wholeColumns && gr < wholeRows) | copy << 1);
    entry.bits =
        uint64_t{x / width} | uint64_t{y / height} << 16 | gc << 32 | gr << 48 | Entry::Rest(alpha, source, kind);
    return true;
}

void SurfaceComposer::StartGrid(size_t target, int32_t w, int32_t h) {
    const PixelView& p = members_[target].pixels;
    target_ = target;
    cellWid_ = w;
    cellHei_ = h;
    gridUsable_ = Cells::Usable(w, h);
    if (!gridUsable_) return;
    cells_ = Cells(w, h, p);
    wholeColumns_.clear();
    wholeRows_.clear();
    for (const Member& m : members_) {
        wholeColumns_.push_back(static_cast<uint32_t>(std::max(m.pixels.Width, 0)) / cells_.width);
        wholeRows_.push_back(static_cast<uint32_t>(std::max(m.pixels.Height, 0)) / cells_.height);
    }
    const uint32_t columns = (cells_.xLimit + cells_.width - 1) / cells_.width;
    const uint32_t lines = (cells_.yLimit + cells_.height - 1) / cells_.height;
    if (columns == columns_ && lines == lines_) return;
    columns_ = columns;
    lines_ = lines;
    // A bit a cell of the target: never larger than the target's pixels.
    covered_.assign((static_cast<size_t>(columns) * lines + 63) / 64, 0);
    for (Band& band : bandWork_) band.drawn.assign(columns, 0);
    lineStart_.assign(static_cast<size_t>(lines) + 1, 0);
}

bool SurfaceComposer::CanWait(size_t target, size_t source, int32_t w, int32_t h) {
    if (!framing_ || source >= kMaxSources) return false;
    if (target != target_ || w != cellWid_ || h != cellHei_) {
        if (Waiting()) return false;  // drawn now, after what waits
        StartGrid(target, w, h);
    }
    return gridUsable_;
}

void SurfaceComposer::MakeRoom() {
    const size_t count = WaitingCount();
    if (count == kMaxWaiting) return Settle();
#if defined(__SSE2__)
    _mm_sfence();  // the entries written past the cache are read as the log moves
#endif
    log_.resize(std::min(std::max<size_t>(2 * log_.size(), 32768), kMaxWaiting));
    next_ = log_.data() + count;
}

void SurfaceComposer::Log(Entry entry) {
    if (next_ == log_.data() + log_.size()) MakeRoom();
#if defined(__SSE2__) && defined(__x86_64__)
    _mm_stream_si64(reinterpret_cast<long long*>(next_), static_cast<long long>(entry.bits));
#else
    *next_ = entry;
#endif
    ++next_;
}

bool SurfaceComposer::Queue(size_t source, int32_t xd, int32_t yd, int32_t xs, int32_t ys, bool copy,
                            uint8_t alpha) {
    Entry entry;
    if (!cells_.Place(xd, yd, xs, ys, wholeColumns_[source], wholeRows_[source], source, copy, alpha, entry))
        return false;
    Log(entry);
    return true;
}

void SurfaceComposer::Draw(Member* d, const Member* s, int32_t xd, int32_t yd, int32_t w, int32_t h, int32_t xs,
                           int32_t ys, bool copy, uint8_t alpha) {
    const size_t source = static_cast<size_t>(s - members_.data());
    if (CanWait(static_cast<size_t>(d - members_.data()), source, w, h) && Queue(source, xd, yd, xs, ys, copy, alpha))
        return;
    Settle();
    d->changed.Mark(copy ? CopyPixels(d->pixels, xd, yd, w, h, s->pixels, xs, ys)
                         : BlendPixels(d->pixels, xd, yd, w, h, s->pixels, xs, ys, alpha));
}

size_t SurfaceComposer::LogRun(const GlyphDraw* draws, size_t count, DCHandle dc, size_t source, bool blending) {
#if defined(__SSE2__) && defined(__x86_64__)
    const uint32_t wholeColumns = wholeColumns_[source], wholeRows = wholeRows_[source];
    Entry* next = next_;
    Entry* end = log_.data() + log_.size();
    size_t i = 0;
    // A draw's first 32 bytes in two loads: XD, YD, WidD, HeiD and xSrc, ySrc, hSrcDC. Its four
    // positions are tested and divided together: in floats below 2^16, the quotient of an exact
    // division is exact, and it is exact when it multiplies back (in 16 bits) to the position.
    static_assert(offsetof(GlyphDraw, XD) == 0 && offsetof(GlyphDraw, WidD) == 8 && offsetof(GlyphDraw, xSrc) == 16 &&
                  offsetof(GlyphDraw, hSrcDC) == 24 && sizeof(DCHandle) == 8);
    const Cells& c = cells_;
    const auto lanes = [](uint32_t x, uint32_t y) {
        return _mm_set_epi32(static_cast<int>(y), static_cast<int>(x), static_cast<int>(y), static_cast<int>(x));
    };
    const __m128i sizes = lanes(c.width, c.height);
    const __m128i sizeAndContext =
        _mm_unpackhi_epi64(sizes, _mm_set_epi64x(static_cast<long long>(reinterpret_cast<uintptr_t>(dc)), 0));
    // Unsigned comparisons as signed ones, both sides moved down by 2^31: negative positions fail.
    const __m128i sign = _mm_set1_epi32(INT32_MIN);
    const __m128i limits = _mm_xor_si128(
        _mm_unpacklo_epi64(lanes(c.xLimit, c.yLimit), lanes(c.xGlyphLimit, c.yGlyphLimit)), sign);
    const __m128i whole = _mm_unpacklo_epi64(_mm_set1_epi32(INT32_MAX), lanes(wholeColumns, wholeRows));
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_cvtepi32_ps(sizes)), half = _mm_set1_ps(0.5f);
    const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi32(0x8000), bias16 = _mm_set1_epi16(-0x8000);
    const uint8_t opaque = blending ? 0 : 255;  // without blending every draw copies
    for (; i < count; ++i) {
        const GlyphDraw& g = draws[i];
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&g.XD));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&g.xSrc));
        // WidD, HeiD and hSrcDC as expected; XD, YD, xSrc, ySrc below their limits.
        const __m128i same = _mm_cmpeq_epi32(_mm_unpackhi_epi64(a, b), sizeAndContext);
        const __m128i p = _mm_unpacklo_epi64(a, b);
        const __m128i inside = _mm_cmplt_epi32(_mm_xor_si128(p, sign), limits);
        const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(p), inverse), half));
        const __m128i exact = _mm_cmpeq_epi32(_mm_mullo_epi16(q, sizes), p);
        const __m128i ok = _mm_and_si128(_mm_and_si128(same, inside), exact);
        if (_mm_movemask_ps(_mm_castsi128_ps(ok)) != 0xF) break;
        const bool wholeGlyph = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(q, whole))) == 0xF;
        // The quotients as 16-bit lanes; the pack saturates signed, so they pass it moved down by 2^15.
        const __m128i q16 = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(q, bias), zero), bias16);
        const uint8_t alpha = g.Alpha | opaque;
        const bool copy = alpha == 255;
        const uint64_t bits = static_cast<uint64_t>(_mm_cvtsi128_si64(q16)) |
                              Entry::Rest(alpha, source, static_cast<Kind>(wholeGlyph | copy << 1));
        if (next == end) {
            next_ = next;
            MakeRoom();
            next = next_;
            end = log_.data() + log_.size();
        }
        _mm_stream_si64(reinterpret_cast<long long*>(next++), static_cast<long long>(bits));
    }
    next_ = next;
    return i;
#else
    // Elsewhere every draw takes the one-draw path, which waits as well.
    (void)draws, (void)count, (void)dc, (void)source, (void)blending;
    return 0;
#endif
}

size_t SurfaceComposer::Glyphs(DCHandle dst, const GlyphDraw* draws, size_t count, int32_t w, int32_t h,
                               bool blending) {
    Member* d = Find(dst);
    if (!d || w <= 0 || h <= 0) return 0;
    const size_t target = static_cast<size_t>(d - members_.data());
    for (size_t i = 0; i < count;) {
        const GlyphDraw& g = draws[i];
        if (g.WidD != w || g.HeiD != h || g.hSrcDC == dst) return i;
        const Member* s = Find(g.hSrcDC);
        if (!s) return i;
        const size_t source = static_cast<size_t>(s - members_.data());
        // Runs from one strip are long: a frame's draws come from two.
        if (CanWait(target, source, w, h))
            if (const size_t logged = LogRun(draws + i, count - i, g.hSrcDC, source, blending)) {
                i += logged;
                continue;
            }
        const bool copy = !blending || g.Alpha == 255;
        Draw(d, s, g.XD, g.YD, w, h, g.xSrc, g.ySrc, copy, copy ? 255 : g.Alpha);
        ++i;
    }
    return count;
}

// Walking back from the last draw: whatever comes before a cover in its cell would be overwritten.
// The draws that show move to the end of the log, in their order. Without a jump per draw: most
// are hidden, in no foreseeable pattern.
size_t SurfaceComposer::DropHidden(size_t count) {
    Entry* log = log_.data();
    uint64_t* covered = covered_.data();
    const size_t columns = columns_;
    size_t first = count;
#pragma GCC unroll 4  // a few instructions a draw: the loop's own count matters
    for (size_t i = count; i-- > 0;) {
        const Entry e = log[i];
        const size_t cell = e.Line() * columns + e.Column();
        uint64_t& word = covered[cell / 64];
        const uint32_t bit = cell % 64;
        const uint32_t shows = ~word >> bit & 1;
        word |= uint64_t{e.bits >= uint64_t{kCover} << 62} << bit;
        log[first - 1] = e;  // a free place, or this draw's own when it shows
        first -= shows;
    }
    std::fill(covered_.begin(), covered_.end(), 0);
    return first;
}

// A counting sort: each line's draws follow the lines before it, in their order.
void SurfaceComposer::SortByLine(size_t first, size_t count) {
    const Entry* log = log_.data();
    std::fill(lineStart_.begin(), lineStart_.end(), 0);
    for (size_t i = first; i < count; ++i) ++lineStart_[log[i].Line()];
    uint32_t start = 0;
    for (uint32_t& n : lineStart_) {
        const uint32_t lineCount = n;
        n = start;
        start += lineCount;
    }
    byLine_.resize(count - first);
    Entry* to = byLine_.data();
    uint32_t* next = lineStart_.data();
    for (size_t i = first; i < count; ++i) to[next[log[i].Line()]++] = log[i];
    // Each line's start has moved to its end, which is where the next line starts.
}

void SurfaceComposer::RunLine(uint32_t line, const Entry* entries, size_t count, Band& band) {
    Member& target = members_[target_];
    const PixelView& t = target.pixels;
    const int32_t w = cellWid_, h = cellHei_, y = static_cast<int32_t>(line) * h;
    // Cells wholly inside the target; the rest are cut at its edges.
    const uint32_t wholeColumns = y + h <= t.Height ? static_cast<uint32_t>(t.Width / w) : 0;
    uint32_t* row = t.Bits + static_cast<std::ptrdiff_t>(y) * t.Stride;
    uint8_t* drawn = band.drawn.data();
    for (const Entry* e = entries; e != entries + count; ++e) {
        const PixelView& s = members_[e->Source()].pixels;
        const uint32_t column = e->Column();
        drawn[column] = 1;
        const int32_t x = static_cast<int32_t>(column) * w;
        const int32_t xs = static_cast<int32_t>(e->GlyphColumn()) * w, ys = static_cast<int32_t>(e->GlyphRow()) * h;
        const Kind kind = e->GetKind();
        if (column < wholeColumns && (kind == kBlend || kind == kCover)) {
            const uint32_t* glyph = s.Bits + static_cast<std::ptrdiff_t>(ys) * s.Stride + xs;
            if (kind == kBlend)
                BlendCell(row + x, t.Stride, glyph, s.Stride, w, h, e->Alpha());
            else
                CopyCell(row + x, t.Stride, glyph, s.Stride, w, h);
        } else if (kind <= kBlend) {
            BlendPixels(t, x, y, w, h, s, xs, ys, e->Alpha());
        } else {
            CopyPixels(t, x, y, w, h, s, xs, ys);
        }
    }

    // The cells drawn on, as runs along the line.
    for (uint32_t c = 0; c < columns_;) {
        if (!drawn[c]) {
            ++c;
            continue;
        }
        const uint32_t first = c;
        while (c < columns_ && drawn[c]) drawn[c++] = 0;
        band.changed.push_back({static_cast<int32_t>(first) * w, y, static_cast<int32_t>(c) * w, y + h});
    }
}

void SurfaceComposer::RunLines(uint32_t first, uint32_t last, Band& band) {
    for (uint32_t line = first, start = first ? lineStart_[first - 1] : 0; line < last; ++line) {
        const uint32_t end = lineStart_[line];
        if (end != start) RunLine(line, byLine_.data() + start, end - start, band);
        start = end;
    }
}

void SurfaceComposer::DrawInBands(size_t bands, ParallelFor run, size_t minDraws) {
    Settle();
    bands_ = run ? std::max<size_t>(bands, 1) : 1;
    runBands_ = std::move(run);
    minBandedDraws_ = minDraws;
}

void SurfaceComposer::Settle() {
    if (!Waiting()) return;
#if defined(__SSE2__)
    _mm_sfence();  // the log was written past the cache
#endif
    const size_t count = WaitingCount();
    next_ = log_.data();
    const size_t first = DropHidden(count);
    SortByLine(first, count);
    const size_t shown = count - first;
    // Bands of about as many draws each; lines touch rows of their own, so bands draw apart.
    std::vector<uint32_t> cuts{0};
    if (bands_ > 1 && shown >= minBandedDraws_)
        for (uint32_t line = 0; line < lines_ && cuts.size() < bands_; ++line)
            if (lineStart_[line] * bands_ >= shown * cuts.size()) cuts.push_back(line + 1);
    if (cuts.back() != lines_) cuts.push_back(lines_);
    const size_t bandCount = cuts.size() - 1;
    if (bandWork_.size() < bandCount) bandWork_.resize(bandCount, Band{std::vector<uint8_t>(columns_, 0), {}});
    if (bandCount == 1)
        RunLines(0, lines_, bandWork_[0]);
    else
        runBands_(bandCount, [&](size_t b) { RunLines(cuts[b], cuts[b + 1], bandWork_[b]); });
    ChangedArea& changed = members_[target_].changed;
    for (size_t b = 0; b < bandCount; ++b) {
        for (const PixelRect& r : bandWork_[b].changed) changed.Mark(r);
        bandWork_[b].changed.clear();
    }
}

void SurfaceComposer::EndFrame() {
    Settle();
    framing_ = false;
}

void SurfaceComposer::MarkChanged(DCHandle dc, const PixelRect& r) {
    if (Member* m = Find(dc)) m->changed.Mark(r);
}

std::vector<PixelRect> SurfaceComposer::TakeChanged(DCHandle dc) {
    Settle();
    Member* m = Find(dc);
    return m ? m->changed.Take() : std::vector<PixelRect>{};
}

void ComposeGlyphs(SurfaceComposer& composer, DrawSurface& surface, bool blending, const GlyphDraw* draws,
                   size_t count, int32_t w, int32_t h) {
    while (count) {
        const size_t done = composer.Glyphs(surface.DC(), draws, count, w, h, blending);
        draws += done;
        count -= done;
        if (!count) return;
        surface.DrawPictureDC(surface.DC(), draws->XD, draws->YD, draws->WidD, draws->HeiD, draws->hSrcDC,
                              draws->xSrc, draws->ySrc, w, h, kSrcCopy, draws->Alpha);
        ++draws;
        --count;
    }
}

}  // namespace zarnek
